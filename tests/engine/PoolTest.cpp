/*
 * Checks the pool allocator through Allocate and Free: a freed block comes back for the next
 * request of its size class, live blocks do not share bytes, and sizes above the pooled limit
 * still work. Free is told the block's size, so each test passes the size it allocated with.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/base/Pool.h"

namespace {

TEST(PoolTest, AFreedBlockIsHandedOutAgainForTheSameSize) {
    for (std::size_t size : {1u, 16u, 24u, 200u, 4096u, 5000u, 100000u}) {
        void* a = engine::pool::Allocate(size);
        engine::pool::Free(a, size);
        void* b = engine::pool::Allocate(size);
        EXPECT_EQ(a, b) << size;
        engine::pool::Free(b, size);
    }
}

// Above 4 KiB a block serves every size up to the next power of two.
TEST(PoolTest, ALargerListBlockServesTheSizesOfItsClass) {
    void* a = engine::pool::Allocate(5000);
    engine::pool::Free(a, 5000);
    void* b = engine::pool::Allocate(8192);
    EXPECT_EQ(a, b);
    // Writing the last byte uses the whole 8192, although the block was first requested as 5000.
    static_cast<char*>(b)[8191] = 1;
    engine::pool::Free(b, 8192);
}

TEST(PoolTest, BlocksAreAlignedAndKeepTheirBytes) {
    std::vector<unsigned char*> blocks;
    // Sizes run 1, 8, 15 up to 295, and all 43 blocks stay live together, so an overlap would
    // damage an earlier pattern.
    for (std::size_t size = 1; size < 300; size += 7) {
        auto* p = static_cast<unsigned char*>(engine::pool::Allocate(size));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
        for (std::size_t i = 0; i < size; ++i)
            p[i] = static_cast<unsigned char>(size + i);
        blocks.push_back(p);
    }
    // No sizes are stored, so these steps must match the filling loop for Free to get the right
    // one.
    std::size_t size = 1;
    for (unsigned char* p : blocks) {
        for (std::size_t i = 0; i < size; ++i)
            ASSERT_EQ(p[i], static_cast<unsigned char>(size + i));
        engine::pool::Free(p, size);
        size += 7;
    }
}

TEST(PoolTest, LargeBlocksComeFromTheHeapAndContainersWork) {
    const std::size_t large = engine::pool::kLargestPooled + 1;
    void* big = engine::pool::Allocate(large);
    ASSERT_NE(big, nullptr);
    engine::pool::Free(big, large);

    std::vector<int, engine::PoolAllocator<int>> v;
    for (int i = 0; i < 300000; ++i)
        v.push_back(i); // grows past the largest pooled block
    EXPECT_EQ(v[299999], 299999);
    auto shared = engine::MakePooledShared<std::vector<int>>(3, 7);
    EXPECT_EQ(shared->at(2), 7);
}

} // namespace
