#include "engine/base/ProcessState.h"

#include <vector>

namespace engine {

namespace {

struct Entry {
    const char* name;
    ProcessResetFn reset;
};

// A function-local list, so registrations from static initialisers of any order find it made.
std::vector<Entry>& Resets() {
    static std::vector<Entry> resets;
    return resets;
}

} // namespace

void RegisterProcessReset(const char* name, ProcessResetFn reset) {
    if (reset) Resets().push_back({name, reset});
}

void ResetProcessState() {
    for (const Entry& e : Resets())
        e.reset();
}

} // namespace engine
