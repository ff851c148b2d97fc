#pragma once
// FNV-1a, 64 bits: a fast hash of bytes for fingerprints and cache keys (not for anything an
// adversary chooses). Bytes are fed in order; feeding the same bytes in several pieces gives the
// same value as feeding them at once.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

class Fnv1a {
public:
    static constexpr uint64_t kOffsetBasis = 14695981039346656037ull;
    static constexpr uint64_t kPrime = 1099511628211ull;

    constexpr Fnv1a& Add(std::string_view text) {
        for (char ch : text)
            Mix(static_cast<unsigned char>(ch));
        return *this;
    }
    /// The object representation of `size` bytes at `data` (a value's bytes, a sample buffer).
    Fnv1a& Add(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            Mix(bytes[i]);
        return *this;
    }
    constexpr uint64_t Value() const { return hash_; }

    /// The hash of one text.
    static constexpr uint64_t Of(std::string_view text) { return Fnv1a().Add(text).Value(); }

private:
    constexpr void Mix(unsigned char byte) {
        hash_ ^= byte;
        hash_ *= kPrime;
    }

    uint64_t hash_ = kOffsetBasis;
};

} // namespace engine
