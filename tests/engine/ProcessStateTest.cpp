// State that no engine holds registers its reset; ResetProcessState runs every one of them.
#include <gtest/gtest.h>

#include "engine/base/ProcessState.h"

namespace {

int resets = 0;
// Constructing this object registers the reset before any test runs.
const engine::ProcessReset kCounterReset{"test counter", [] { ++resets; }};

TEST(ProcessStateTest, RunsEveryRegisteredResetEachTime) {
    // Other tests in the process may have run the resets already, so the difference is checked.
    const int before = resets;
    engine::ResetProcessState();
    engine::ResetProcessState();
    EXPECT_EQ(resets, before + 2);
}

} // namespace
