#include "game/sdk/SdkState.h"

#include "game/sdk/Utilities.h"
#include "game/sdk/bridge/OrvoController.h"

namespace OrvoSDK {

namespace {
// The SDK outside every engine: remote settings or records read by a tool or a test that runs no
// engine. Process-wide because no engine owns it; ResetSdkProcessState clears it.
SdkState& OutsideEngines() {
    static SdkState state;
    return state;
}
} // namespace

SdkState& Sdk() {
    if (!engine::Engine::HasCurrent()) return OutsideEngines();
    return engine::Engine::Current().Module<SdkModule>().state;
}

void ResetSdkProcessState() {
    OutsideEngines() = SdkState{};
    DataModels::recordEnvironment = OrvoEnvironment::Development;
    Utilities::clockForTests = nullptr;
}

} // namespace OrvoSDK
