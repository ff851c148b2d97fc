#pragma once
// What every harness does once: no log lines on the console (the fuzzer's own output stays
// readable; errors are the expected answer to bad input) and the source tree's content folder,
// so that levels naming a board and records with a default file read what the game reads.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/io/Resources.h"

namespace fuzz {

inline void SetUpOnce() {
    static const bool done = [] {
        engine::Log::SetConsole(false);
        engine::Resources::SetContentDir(RINGBOARD_FUZZ_CONTENT_DIR);
        return true;
    }();
    (void)done;
}

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace fuzz
