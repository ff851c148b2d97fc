// Scenario files as `ringboard scenario FILE` reads and plays them. Steps that only make a run
// long (waits, frame counts, settles) are kept short, so that each input plays in a few hundred
// frames: their length has its own limits in the runner and is not what is searched for here.
#include <string>

#include "FuzzSupport.h"
#include "engine/io/JsonReader.h"
#include "tools/qa/ScenarioRunner.h"

namespace {

// True when the scenario plays within a few thousand frames.
bool Short(const nlohmann::json& scenario) {
    if (!scenario.is_object()) return true;
    auto steps = scenario.find("steps");
    if (steps == scenario.end() || !steps->is_array()) return true;
    if (steps->size() > 40) return false;
    for (const nlohmann::json& step : *steps) {
        if (!step.is_object()) continue;
        for (const auto& [kind, arg] : step.items()) {
            if (kind == "wait" && arg.is_number() && arg.get<double>() > 5.0) return false;
            if (kind == "frames" && arg.is_number() && arg.get<double>() > 300.0) return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpOnce();
    std::optional<nlohmann::json> scenario = engine::json::TryParse(fuzz::Text(data, size));
    if (!scenario || !Short(*scenario)) return 0;
    Main::Scripts::QA::ScenarioOptions options;
    options.settleLimitSeconds = 5.0;
    options.step = 1.0 / 30.0;
    const Main::Scripts::QA::ScenarioResult result = Main::Scripts::QA::ScenarioRunner::Run(*scenario, options);
    (void)result.Text();
    return 0;
}
