// Process-wide state registers its reset; ResetProcessState runs every one of them.
#include <gtest/gtest.h>

#include "engine/world/Physics.h"
#include "engine/base/ProcessState.h"

namespace {

int resets = 0;
const engine::ProcessReset kCounterReset{"test counter", [] { ++resets; }};

TEST(ProcessStateTest, RunsEveryRegisteredResetEachTime) {
    const int before = resets;
    engine::ResetProcessState();
    engine::ResetProcessState();
    EXPECT_EQ(resets, before + 2);
}

TEST(ProcessStateTest, TheEnginesLayerNamesAreAmongThem) {
    ASSERT_TRUE(engine::LayerMask::SetLayerName(9, "Board"));
    EXPECT_EQ(engine::LayerMask::NameToLayer("Board"), 9);
    engine::ResetProcessState();
    EXPECT_EQ(engine::LayerMask::NameToLayer("Board"), -1);
    EXPECT_EQ(engine::LayerMask::NameToLayer("UI"), 5);
}

} // namespace
