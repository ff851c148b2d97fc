#include "tools/qa/ScenarioRunner.h"

#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/io/Files.h"
#include "engine/io/JsonReader.h"
#include "engine/io/KeyValueStore.h"
#include "engine/schedule/Time.h"
#include "game/board/LevelContent.h"
#include "game/monetization/AdsSetup.h"
#include "game/progress/GameEconomy.h"
#include "game/sdk/RemoteConfigs.h"
#include "tools/qa/ScenarioRun.h"
#include "tools/qa/Snapshot.h"

namespace Main::Scripts::QA {

namespace detail {

namespace {

// Stored keys whose value is a float whatever number is written (a whole amount of money is still
// money); every other key takes the kind of its JSON value.
bool IsFloatKey(std::string_view key) { return key == CV::Velk::Economy::GameEconomy::kPlayerMoney; }

} // namespace

ScenarioRun::ScenarioRun(const ScenarioOptions& options) : options_(options) { ListenToLog(); }

ScenarioRun::~ScenarioRun() {
    engine::Log::Unsubscribe(logListener_);
    boardListeners_.clear(); // before the session goes: its end raises no event into this run
    sdkListeners_.clear();
}

ScenarioResult ScenarioRun::Play(const nlohmann::json& scenario) {
    ScenarioResult result;
    result.ran = PlayInner(scenario);
    result.document["snapshots"] = std::move(snapshots_);
    result.document["events"] = std::move(events_);
    return result;
}

/// An "error" event for a scenario that could not be read at all.
ScenarioResult ScenarioRun::Refuse(const std::string& why) {
    Error(why);
    ScenarioResult result;
    result.document["snapshots"] = json::array();
    result.document["events"] = std::move(events_);
    return result;
}

json ScenarioRun::Event(const char* type) const {
    json e;
    e["frame"] = engine::Engine::HasCurrent() ? engine::Time::frameCount() : 0;
    e["type"] = type;
    return e;
}

void ScenarioRun::Error(const std::string& text) {
    json e = Event("error");
    if (step_ >= 0) e["step"] = step_;
    e["text"] = text;
    events_.push_back(std::move(e));
}

bool ScenarioRun::PlayInner(const nlohmann::json& scenario) {
    if (!scenario.is_object()) {
        Error("a scenario is a JSON object");
        return false;
    }
    SessionOptions so;
    so.seed = SeedOf(scenario);
    so.step = StepOf(scenario);
    if (options_.seed) so.seed = options_.seed;
    if (options_.step) so.step = *options_.step;
    if (!(so.step >= ScenarioRunner::kMinStep && so.step <= ScenarioRunner::kMaxStep)) {
        Error(fmt::format("step must be a number of seconds from {} to {}, not {}; using 1/60",
                          ScenarioRunner::kMinStep, ScenarioRunner::kMaxStep, so.step));
        so.step = kDefaultStep;
    }
    so.dataDir = options_.dataDir;
    session_.emplace(so);

    ApplyPrefs(scenario);
    ApplyRemote(scenario);
    ListenToBoard();
    ListenToSdk();
    ListenToShell();
    ListenToPowerUps();
    ListenToFeedback();
    ListenToAds();
    if (std::optional<bool> boot = BootOf(scenario); !boot) {
        return false;
    } else if (*boot) {
        if (scenario.contains("level"))
            Error("\"level\" is not used with \"boot\": the start-up plays the stored CurrentLevel (set it in "
                  "\"prefs\")");
        if (!session_->Boot()) {
            Error("the start scene could not be loaded (the game settings give no scene lists)");
            return false;
        }
    } else {
        if (!LoadLevel(scenario)) return false;
        // The scene's first frames: components start, the tray is filled, the designer's
        // holders take their cells.
        session_->engine().Frame();
        if (!session_->WaitForSetUp()) Error("the level did not finish setting up within 2 s");
    }
    InstallAds(scenario);

    if (auto it = scenario.find("steps"); it != scenario.end()) {
        if (!it->is_array()) {
            Error("\"steps\" must be a list");
        } else {
            for (size_t i = 0; i < it->size(); ++i) {
                step_ = static_cast<int>(i);
                DoStep((*it)[i]);
            }
        }
    }
    step_ = -1;
    if (options_.afterSteps) options_.afterSteps();
    // the run ends as the game ends (focus lost, the SDK's queue flushed and written)
    session_->End();
    snapshots_.push_back(Snap("end"));
    return true;
}

// Whether the run boots from the start scene; none (an error event) for a value that is no boolean.
std::optional<bool> ScenarioRun::BootOf(const nlohmann::json& scenario) {
    auto it = scenario.find("boot");
    if (it == scenario.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    Error("\"boot\" must be true or false, not " + it->dump());
    return std::nullopt;
}

std::optional<int32_t> ScenarioRun::SeedOf(const nlohmann::json& scenario) {
    int32_t seed = kDefaultSeed;
    engine::json::TryRead(
        [&] { seed = engine::json::Reader(scenario).Get<int32_t>("seed", kDefaultSeed); },
        [&](const engine::json::ReadError& e) { Error(fmt::format("{}; using {}", e.what(), kDefaultSeed)); });
    return seed;
}

double ScenarioRun::StepOf(const nlohmann::json& scenario) {
    double step = kDefaultStep;
    engine::json::TryRead(
        [&] {
            step = engine::json::Reader(scenario).Get<double>("step", kDefaultStep, ScenarioRunner::kMinStep,
                                                              ScenarioRunner::kMaxStep);
        },
        [&](const engine::json::ReadError& e) { Error(std::string(e.what()) + "; using 1/60"); });
    return step;
}

void ScenarioRun::ApplyPrefs(const nlohmann::json& scenario) {
    auto it = scenario.find("prefs");
    if (it == scenario.end()) return;
    if (!it->is_object()) {
        Error("\"prefs\" must be an object of stored keys");
        return;
    }
    for (const auto& [key, value] : engine::json::Reader(*it, "prefs").Members()) {
        engine::json::TryRead(
            [&] {
                if (value.IsBool()) {
                    engine::Prefs::SetInt(key, value.As<bool>() ? 1 : 0);
                } else if (value.IsNumber() && (IsFloatKey(key) || !value.json().is_number_integer())) {
                    // a stored float holds what a float holds: 1e300 is refused, not stored as infinity
                    engine::Prefs::SetFloat(key, value.As<float>());
                } else if (value.IsNumber()) {
                    engine::Prefs::SetInt(key, value.As<int>());
                } else if (value.IsString()) {
                    engine::Prefs::SetString(key, value.As<std::string>());
                } else {
                    value.Expected("a number, a text or true/false");
                }
            },
            [&](const engine::json::ReadError& e) { Error(std::string(e.what()) + "; the key is not stored"); });
    }
}

void ScenarioRun::ApplyRemote(const nlohmann::json& scenario) {
    auto it = scenario.find("remote");
    if (it == scenario.end()) return;
    // The backend's answer: the start-up's remote manager reads it into the records (the
    // stand-in start-up of a level run does the same before the level loads).
    if (!OrvoSDK::RemoteConfigs::SetRemoteConfigDataFromJson(*it))
        Error("\"remote\" is not a list of {\"key\", \"value\"} settings; no remote setting applied");
}

bool ScenarioRun::LoadLevel(const nlohmann::json& scenario) {
    auto it = scenario.find("level");
    if (it == scenario.end()) {
        Error("the scenario names no \"level\"");
        return false;
    }
    Session::ContentSource source;
    std::string what;
    if (it->is_string()) {
        const std::string name = it->get<std::string>();
        what = "level '" + name + "'";
        source = [name] { return Managers::LevelContent::Load(name); };
    } else if (it->is_object()) {
        const nlohmann::json level = *it;
        what = "the inline level";
        source = [level] { return Managers::LevelContent::FromJson(level, "scenario level"); };
    } else {
        Error("\"level\" must be a content level's name or a level object");
        return false;
    }
    if (!session_->LoadLevel("ScenarioLevel", std::move(source))) {
        Error("cannot load " + what + " (see the log events)");
        return false;
    }
    return true;
}

// "ads": "simulate" (the stand-in service) or "none" (the hooks without a service); without the
// key no ad manager is made.
void ScenarioRun::InstallAds(const nlohmann::json& scenario) {
    auto it = scenario.find("ads");
    if (it == scenario.end()) {
        if (auto mode = CVVelk::Monetization::AdsSetup::DefaultMode()) {
            CVVelk::Monetization::AdsSetup::Install(*mode);
            session_->engine().Frame();
        }
        return;
    }
    const std::optional<CVVelk::Monetization::AdsMode> mode =
        it->is_string() ? CVVelk::Monetization::AdsSetup::ParseMode(it->get<std::string>()) : std::nullopt;
    if (!mode) {
        Error("\"ads\" must be \"simulate\" or \"none\", not " + it->dump());
        return;
    }
    CVVelk::Monetization::AdsSetup::Install(*mode);
    session_->engine().Frame(); // the manager starts (and with it the service)
}

} // namespace detail

using detail::ScenarioRun;

ScenarioResult ScenarioRunner::Run(const nlohmann::json& scenario, const ScenarioOptions& options) {
    ScenarioRun run(options);
    return run.Play(scenario);
}

ScenarioResult ScenarioRunner::RunFile(const std::filesystem::path& file, const ScenarioOptions& options) {
    std::optional<std::string> text = engine::Files::ReadAllText(file);
    if (!text) {
        ScenarioRun run(options);
        return run.Refuse("cannot read the scenario file " + file.string());
    }
    std::string error;
    std::optional<nlohmann::json> scenario = engine::json::TryParse(*text, &error);
    if (!scenario) {
        ScenarioRun run(options);
        return run.Refuse("the scenario file " + file.string() + " is not valid JSON: " + error);
    }
    return Run(*scenario, options);
}

} // namespace Main::Scripts::QA
