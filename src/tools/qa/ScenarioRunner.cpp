#include "tools/qa/ScenarioRunner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/io/Files.h"
#include "engine/scene/GameObject.h"
#include "engine/io/JsonReader.h"
#include "engine/io/KeyValueStore.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/schedule/Time.h"
#include "engine/scene/Transform.h"
#include "game/board/BoardEvents.h"
#include "game/board/DragSlot.h"
#include "game/board/FGrid.h"
#include "game/board/FTile.h"
#include "game/board/LevelContent.h"
#include "game/board/RingHolder.h"
#include "game/board/RingHolderGenerator.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/powerups/PowerUpEvents.h"
#include "game/feedback/MessageSender.h"
#include "game/feedback/TapFeedback.h"
#include "game/monetization/AdHooks.h"
#include "game/monetization/AdsSetup.h"
#include "game/monetization/CoinOffer.h"
#include "game/monetization/UpgradeShop.h"
#include "game/monetization/RWManager.h"
#include "game/monetization/SimulatedAdService.h"
#include "tools/qa/Session.h"
#include "tools/qa/Snapshot.h"
#include "game/sdk/Orvo.h"
#include "tools/qa/UiView.h"
#include "game/sdk/RemoteConfigs.h"
#include "game/sdk/RequestQueueSystem.h"
#include "game/progress/GameEconomy.h"
#include "game/shell/LevelManager.h"
#include "game/progress/StoredKeys.h"

namespace Main::Scripts::QA {

using json = nlohmann::ordered_json;
using Utilities::MatchColor;
using Utilities::RingHolderTipsType;

namespace {

constexpr int32_t kDefaultSeed = ScenarioRunner::kDefaultSeed;
constexpr double kDefaultStep = ScenarioRunner::kDefaultStep;
constexpr double kSettleLimitSeconds = ScenarioRunner::kSettleLimitSeconds;
constexpr int kDragMoveFrames = ScenarioRunner::kDragMoveFrames;
constexpr int64_t kMaxStepFrames = ScenarioRunner::kMaxStepFrames;
constexpr double kMaxWaitSeconds = ScenarioRunner::kMaxWaitSeconds;
constexpr double kNetworkWaitSeconds = ScenarioRunner::kNetworkWaitSeconds;
constexpr double kWaitSceneSeconds = ScenarioRunner::kWaitSceneSeconds;

// Stored keys whose value is a float whatever number is written (a whole amount of money is still
// money); every other key takes the kind of its JSON value.
bool IsFloatKey(std::string_view key) { return key == CV::Velk::Economy::GameEconomy::kPlayerMoney; }

// [x, y] as written in the scenario, for messages.
std::string CellText(const nlohmann::json& j) {
    if (!j.is_array()) return j.dump();
    std::string out = "[";
    for (size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + j[i].dump();
    return out + "]";
}

json CellJson(glm::ivec2 c) { return json::array({c.x, c.y}); }

// A whole float total as an integer, otherwise its shortest digits.
json NumberJson(float v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e9f) return static_cast<int64_t>(v);
    return FloatJson(v);
}

class Run {
public:
    explicit Run(const ScenarioOptions& options) : options_(options) {
        logListener_ = engine::Log::Subscribe([this](const std::string& text, const std::string&, engine::LogKind kind) {
            if (kind != engine::LogKind::Error && kind != engine::LogKind::Exception) return;
            json e = Event("log");
            e["level"] = kind == engine::LogKind::Error ? "error" : "exception";
            e["text"] = text;
            events_.push_back(std::move(e));
        });
    }
    ~Run() {
        engine::Log::Unsubscribe(logListener_);
        boardListeners_.clear(); // before the session goes: its end raises no event into this run
        sdkListeners_.clear();
    }

    ScenarioResult Play(const nlohmann::json& scenario) {
        ScenarioResult result;
        result.ran = PlayInner(scenario);
        result.document["snapshots"] = std::move(snapshots_);
        result.document["events"] = std::move(events_);
        return result;
    }

    /// An "error" event for a scenario that could not be read at all.
    ScenarioResult Refuse(const std::string& why) {
        Error(why);
        ScenarioResult result;
        result.document["snapshots"] = json::array();
        result.document["events"] = std::move(events_);
        return result;
    }

private:
    json Event(const char* type) const {
        json e;
        e["frame"] = engine::Engine::HasCurrent() ? engine::Time::frameCount() : 0;
        e["type"] = type;
        return e;
    }

    void Error(const std::string& text) {
        json e = Event("error");
        if (step_ >= 0) e["step"] = step_;
        e["text"] = text;
        events_.push_back(std::move(e));
    }

    void ListenToBoard() {
        using Board::BoardEvents;
        boardListeners_.push_back(session_->Placed.Add([this](glm::ivec2 cell, const std::string& by) {
            json e = Event("placed");
            e["cell"] = CellJson(cell);
            e["by"] = by;
            events_.push_back(std::move(e));
        }));
        boardListeners_.push_back(BoardEvents::Transfer->Add(
            [this](glm::ivec2 from, glm::ivec2 to, MatchColor color, int32_t rings, bool toStart) {
                json e = Event("transfer");
                e["from"] = CellJson(from);
                e["to"] = CellJson(to);
                e["color"] = std::string(Utilities::ToString(color));
                e["rings"] = rings;
                e["toStart"] = toStart;
                events_.push_back(std::move(e));
            }));
        boardListeners_.push_back(BoardEvents::Removed->Add([this](glm::ivec2 cell) {
            json e = Event("removed");
            e["cell"] = CellJson(cell);
            events_.push_back(std::move(e));
        }));
        boardListeners_.push_back(BoardEvents::Blast->Add([this](glm::ivec2 cell, MatchColor color, int32_t rings) {
            json e = Event("blast");
            e["cell"] = CellJson(cell);
            e["color"] = std::string(Utilities::ToString(color));
            e["rings"] = rings;
            events_.push_back(std::move(e));
        }));
        boardListeners_.push_back(BoardEvents::Progress->Add([this](float total) {
            json e = Event("progress");
            e["total"] = NumberJson(total);
            events_.push_back(std::move(e));
        }));
        boardListeners_.push_back(BoardEvents::MatchEnd->Add([this] { events_.push_back(Event("matchEnd")); }));
        boardListeners_.push_back(BoardEvents::LevelEnd->Add([this](const std::string& r) {
            json e = Event("levelEnd");
            e["result"] = r;
            events_.push_back(std::move(e));
        }));
        boardListeners_.push_back(
            CV::Velk::Economy::GameEconomy::OnPlayerMoneyStored->Add([this](float amount, float balance) {
                json e = Event("money");
                e["amount"] = NumberJson(amount);
                e["balance"] = NumberJson(balance);
                events_.push_back(std::move(e));
            }));
    }

    // What the player is shown beside the board: tap ripples (screen points) and toasts.
    void ListenToFeedback() {
        using CV::Velk::UI::TapFeedback::TapFeedbackController;
        boardListeners_.push_back(TapFeedbackController::RipplePlayed->Add([this](glm::vec2 at) {
            json e = Event("ripple");
            e["x"] = NumberJson(at.x);
            e["y"] = NumberJson(at.y);
            events_.push_back(std::move(e));
        }));
        boardListeners_.push_back(MessageSender::MessageSpawned->Add([this](const std::string& text) {
            json e = Event("toast");
            e["text"] = text;
            events_.push_back(std::move(e));
        }));
    }

    // Every ad request and report: {"type": "ad", "kind", "event"}.
    void ListenToAds() {
        boardListeners_.push_back(CVVelk::Monetization::AdHooks::OnAdEvent->Add(
            [this](const std::string& kind, const std::string& event) {
                json e = Event("ad");
                e["kind"] = kind;
                e["event"] = event;
                events_.push_back(std::move(e));
            }));
    }

    void ListenToShell() {
        boardListeners_.push_back(engine::SceneManager::sceneLoaded().Add([this](const std::string& name) {
            json e = Event("scene");
            e["name"] = name;
            events_.push_back(std::move(e));
        }));
        boardListeners_.push_back(CV::Velk::SceneManagement::LevelManager::Changed->Add([this](const std::string& what) {
            json e = Event("levelManager");
            e["event"] = what;
            e["currentLevel"] = shell::StoredKeys::CurrentLevel();
            e["reachedLevel"] = shell::StoredKeys::ReachedLevel();
            events_.push_back(std::move(e));
        }));
    }

    void ListenToPowerUps() {
        using UI::PowerUpUIs::PowerUpEvents;
        using UI::PowerUpUIs::PowerUpType;
        boardListeners_.push_back(PowerUpEvents::Action->Add([this](PowerUpType type, const std::string& action) {
            json e = Event("powerUp");
            e["powerUp"] = std::string(UI::PowerUpUIs::ToString(type));
            e["action"] = action;
            events_.push_back(std::move(e));
        }));
        using CV::Velk::Analytics::AnalyticsManager;
        boardListeners_.push_back(AnalyticsManager::OnReport->Add([this](const AnalyticsManager::Report& report) {
            json e = Event("analytics");
            e["name"] = report.kind == "custom" ? report.name : report.kind;
            json data = json::object();
            if (report.levelOnly) {
                e["data"] = report.level;
            } else {
                if (report.kind != "custom") data["level"] = report.level;
                for (const auto& [key, value] : report.parameters) data[key] = AnalyticsValueJson(value);
                e["data"] = std::move(data);
            }
            events_.push_back(std::move(e));
        }));
    }

    static json AnalyticsValueJson(const CV::Velk::Analytics::EventValue& value) {
        if (const auto* f = std::get_if<float>(&value)) return FloatJson(*f);
        if (const auto* b = std::get_if<bool>(&value)) return *b;
        if (const auto* t = std::get_if<std::string>(&value)) return *t;
        if (const auto* i = std::get_if<int32_t>(&value)) return *i;
        if (const auto* l = std::get_if<int64_t>(&value)) return *l;
        return std::get<double>(value);
    }

    bool PlayInner(const nlohmann::json& scenario) {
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
    std::optional<bool> BootOf(const nlohmann::json& scenario) {
        auto it = scenario.find("boot");
        if (it == scenario.end()) return false;
        if (it->is_boolean()) return it->get<bool>();
        Error("\"boot\" must be true or false, not " + it->dump());
        return std::nullopt;
    }

    std::optional<int32_t> SeedOf(const nlohmann::json& scenario) {
        int32_t seed = kDefaultSeed;
        engine::json::TryRead([&] { seed = engine::json::Reader(scenario).Get<int32_t>("seed", kDefaultSeed); },
                              [&](const engine::json::ReadError& e) {
                                  Error(fmt::format("{}; using {}", e.what(), kDefaultSeed));
                              });
        return seed;
    }

    double StepOf(const nlohmann::json& scenario) {
        double step = kDefaultStep;
        engine::json::TryRead(
            [&] {
                step = engine::json::Reader(scenario).Get<double>("step", kDefaultStep, ScenarioRunner::kMinStep,
                                                                  ScenarioRunner::kMaxStep);
            },
            [&](const engine::json::ReadError& e) { Error(std::string(e.what()) + "; using 1/60"); });
        return step;
    }

    void ApplyPrefs(const nlohmann::json& scenario) {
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

    void ApplyRemote(const nlohmann::json& scenario) {
        auto it = scenario.find("remote");
        if (it == scenario.end()) return;
        // The backend's answer: the start-up's remote manager reads it into the records (the
        // stand-in start-up of a level run does the same before the level loads).
        if (!OrvoSDK::RemoteConfigs::SetRemoteConfigDataFromJson(*it))
            Error("\"remote\" is not a list of {\"key\", \"value\"} settings; no remote setting applied");
    }

    bool LoadLevel(const nlohmann::json& scenario) {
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

    // ---- steps ----

    void DoStep(const nlohmann::json& step) {
        if (!step.is_object() || step.size() != 1) {
            Error("a step is an object with exactly one key, not " + engine::json::Describe(step));
            return;
        }
        const std::string& kind = step.begin().key();
        const nlohmann::json& arg = step.begin().value();
        if (kind == "drag")
            Drag(arg);
        else if (kind == "tap")
            Tap(arg);
        else if (kind == "tray")
            Tray(arg);
        else if (kind == "wait")
            Wait(arg);
        else if (kind == "frames")
            Frames(arg);
        else if (kind == "settle")
            Settle(arg);
        else if (kind == "focus")
            Focus(arg);
        else if (kind == "snapshot")
            Snapshot(arg);
        else if (kind == "network")
            Network(arg);
        else if (kind == "waitNetwork")
            WaitNetwork(arg);
        else if (kind == "ad")
            Ad(arg);
        else if (kind == "tapUI")
            TapUI(arg);
        else if (kind == "waitScene")
            WaitScene(arg);
        else
            Error("unknown step \"" + kind + "\"");
    }

    // The board cell named by [x, y]; an error event (with the step's name) when there is none.
    std::optional<glm::vec3> CellCentre(const nlohmann::json& cell, const char* step) {
        if (!cell.is_array() || cell.size() != 2 || !cell[0].is_number_integer() || !cell[1].is_number_integer()) {
            Error(fmt::format("{}: a cell is [x, y] (two whole numbers), not {}", step, CellText(cell)));
            return std::nullopt;
        }
        const BoardView board = ReadBoard(session_->parts());
        const int64_t x = cell[0].get<int64_t>(), y = cell[1].get<int64_t>();
        const CellView* c = board.At(static_cast<int32_t>(std::clamp<int64_t>(x, -1, board.width)),
                                     static_cast<int32_t>(std::clamp<int64_t>(y, -1, board.height)));
        if (!c) {
            Error(fmt::format("{}: cell {} is off the board ({} × {})", step, CellText(cell), board.width, board.height));
            return std::nullopt;
        }
        return c->world;
    }

    void Drag(const nlohmann::json& arg) {
        if (!arg.is_object() || !arg.contains("slot")) {
            Error("drag: expects {\"slot\": n, \"to\": [x, y]} or {\"slot\": n, \"toWorld\": [x, z]}");
            return;
        }
        const nlohmann::json& slotJ = arg["slot"];
        const BoardView board = ReadBoard(session_->parts());
        if (!slotJ.is_number_integer() || slotJ.get<int64_t>() < 0 ||
            slotJ.get<int64_t>() >= static_cast<int64_t>(board.tray.size())) {
            Error(fmt::format("drag: there is no tray slot {} (the tray has {})", slotJ.dump(), board.tray.size()));
            return;
        }
        const auto& holder = board.tray[static_cast<size_t>(slotJ.get<int64_t>())];
        if (!holder) {
            Error(fmt::format("drag: tray slot {} is empty", slotJ.dump()));
            return;
        }
        std::optional<glm::vec3> target;
        if (arg.contains("to") && arg.contains("toWorld")) {
            Error("drag: give either \"to\" or \"toWorld\", not both");
            return;
        }
        if (auto to = arg.find("to"); to != arg.end()) {
            target = CellCentre(*to, "drag");
        } else if (auto tw = arg.find("toWorld"); tw != arg.end()) {
            // a point within the float range: converting a larger number to float is undefined
            float x = 0.f, z = 0.f;
            if (!tw->is_array() || tw->size() != 2 ||
                !engine::json::TryRead(
                    [&] {
                        x = engine::json::Reader((*tw)[0]).As<float>();
                        z = engine::json::Reader((*tw)[1]).As<float>();
                    },
                    [](const engine::json::ReadError&) {})) {
                Error("drag: \"toWorld\" is [x, z] on the board's plane (numbers within the float range), not " +
                      tw->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
                return;
            }
            const Grid::FGrid* grid = session_->parts().grid.get();
            const float planeY = grid ? grid->transform().position().y : 0.f;
            target = glm::vec3(x, planeY, z);
        } else {
            Error("drag: says neither \"to\" nor \"toWorld\"");
            return;
        }
        if (!target) return;
        session_->DragWorld(holder->pickPoint, *target, kDragMoveFrames);
    }

    void Tap(const nlohmann::json& arg) {
        if (std::optional<glm::vec3> at = CellCentre(arg, "tap")) session_->TapWorld(*at);
    }

    void Tray(const nlohmann::json& arg) {
        if (!arg.is_array()) {
            Error("tray: expects a list with one entry (or null) per tray slot");
            return;
        }
        const Board::LevelSceneParts& parts = session_->parts();
        for (size_t i = 0; i < arg.size(); ++i) {
            const nlohmann::json& entry = arg[i];
            if (entry.is_null()) continue;
            if (i >= parts.slots.size()) {
                Error(fmt::format("tray: there is no tray slot {} (the tray has {})", i, parts.slots.size()));
                continue;
            }
            std::vector<MatchColor> colors;
            RingHolderTipsType tips = RingHolderTipsType::BothOpen;
            if (!ParseHolder(entry, i, colors, tips)) continue;
            std::string error = ReplaceTrayHolder(parts, i, colors, tips);
            if (!error.empty()) Error(error);
        }
    }

    bool ParseHolder(const nlohmann::json& entry, size_t slot, std::vector<MatchColor>& colors,
                     RingHolderTipsType& tips) {
        if (!entry.is_object() || !entry.contains("colors") || !entry["colors"].is_array()) {
            Error(fmt::format("tray: slot {} needs {{\"colors\": [...], \"tips\": ...}}, not {}", slot, entry.dump()));
            return false;
        }
        for (const auto& c : entry["colors"]) {
            std::optional<MatchColor> color =
                c.is_string() ? Utilities::ParseMatchColor(c.get<std::string>()) : std::nullopt;
            if (!color) {
                Error(fmt::format("tray: slot {}: unknown colour {}", slot, c.dump()));
                return false;
            }
            colors.push_back(*color);
        }
        if (colors.empty()) {
            Error(fmt::format("tray: slot {}: a holder needs at least one ring", slot));
            return false;
        }
        if (auto t = entry.find("tips"); t != entry.end()) {
            std::optional<RingHolderTipsType> parsed =
                t->is_string() ? Utilities::ParseRingHolderTipsType(t->get<std::string>()) : std::nullopt;
            if (!parsed) {
                Error(fmt::format("tray: slot {}: unknown tips {}", slot, t->dump()));
                return false;
            }
            tips = *parsed;
        }
        return true;
    }

    // Puts a holder of the given rings in a tray slot through the generator's own creation path
    // (the holder template copied through the scene's container, rings, tips, the slot). A holder
    // already waiting there is thrown away as the refresh power-up throws the tray away.
    static std::string ReplaceTrayHolder(const Board::LevelSceneParts& parts, size_t slotIndex,
                                         const std::vector<MatchColor>& colors, RingHolderTipsType tips) {
        RingHolders::RingHolderGenerator* generator = parts.generator.get();
        RingHolders::DragSlot* slot = parts.slots[slotIndex].get();
        if (!generator || !slot) return "tray: the scene has no tray generator";
        if (!generator->ringHolderTemplate || !generator->gameObject().scene())
            return "tray: the tray generator has no holder template";

        if (!slot->IsEmpty) {
            auto* old = dynamic_cast<RingHolders::RingHolder*>(slot->PlacedDragObj());
            slot->SetEmpty();
            if (old) {
                old->RemoveAllRings();
                generator->RemoveRingHolder(*old);
                // Off at once, so that its pick volume cannot take the next press before the end
                // of the frame removes it.
                old->gameObject().SetActive(false);
                engine::Destroy(&old->gameObject());
            }
        }
        if (!generator->CreateRingHolder(*slot, colors, tips)) return "tray: the holder could not be made";
        return {};
    }

    void Wait(const nlohmann::json& arg) {
        if (!arg.is_number() || !(arg.get<double>() >= 0) || !std::isfinite(arg.get<double>())) {
            Error("wait: expects a number of seconds (0 or more), not " + engine::json::Describe(arg));
            return;
        }
        if (arg.get<double>() > kMaxWaitSeconds) {
            Error(fmt::format("wait: {} s is more than {} s of game time; no frame runs", arg.dump(),
                              kMaxWaitSeconds));
            return;
        }
        if (session_->FramesFor(arg.get<double>()) > kMaxStepFrames) {
            Error(fmt::format("wait: {} s at a step of {} s is more than {} frames; no frame runs", arg.dump(),
                              session_->step(), kMaxStepFrames));
            return;
        }
        session_->engine().RunFrames(session_->FramesFor(arg.get<double>()));
    }

    // "ads": "simulate" (the stand-in service) or "none" (the hooks without a service); without the
    // key no ad manager is made.
    void InstallAds(const nlohmann::json& scenario) {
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

    // {"ad": "interstitial"}, {"ad": "rewarded"} (placement "scenario"), {"ad": "close"} (the
    // placeholder's close button, once it is there).
    void Ad(const nlohmann::json& arg) {
        using namespace CVVelk::Monetization;
        const std::string what = arg.is_string() ? arg.get<std::string>() : "";
        if (what == "shop" || what == "buyUpgrade") {
            Shop(what);
            return;
        }
        auto manager = RWManager::Instance();
        if (!manager) {
            Error("ad: the scenario has no ad manager (give \"ads\": \"simulate\" or \"none\")");
            return;
        }
        if (what == "interstitial") {
            manager->GetInterHandler().ShowInterstitial();
        } else if (what == "rewarded") {
            manager->GetRewardedVideoHandler().ShowRewarded("scenario");
        } else if (what == "close") {
            auto* service = dynamic_cast<SimulatedAdService*>(AdHooks::Service());
            AdPlaceholder* shown = service ? service->Showing() : nullptr;
            if (!shown || !shown->CanClose()) {
                Error("ad: there is no close button on screen");
                return;
            }
            shown->Close();
            session_->engine().Frame();
        } else if (what == "offer") {
            CoinOfferPrompt* prompt = engine::FindObjectOfType<CoinOfferPrompt>();
            if (!prompt) prompt = &CoinOfferPrompt::Create();
            prompt->OpenPanel();
        } else if (what == "acceptOffer" || what == "refuseOffer") {
            CoinOfferPrompt* prompt = engine::FindObjectOfType<CoinOfferPrompt>();
            engine::Button* button = nullptr;
            if (prompt) button = what == "acceptOffer" ? prompt->acceptButton.get() : prompt->refuseButton.get();
            if (!prompt || !prompt->IsOpen() || !button || !button->gameObject().activeInHierarchy()) {
                Error("ad: the offer's " + std::string(what == "acceptOffer" ? "accept" : "refuse") +
                      " button is not on screen");
                return;
            }
            button->onClick.Invoke();
            session_->engine().Frame();
        } else {
            Error("ad: expects \"interstitial\", \"rewarded\", \"close\", \"offer\", \"acceptOffer\", "
                  "\"refuseOffer\", \"shop\" or \"buyUpgrade\", not " + arg.dump());
        }
    }

    // The upgrade shop: {"ad": "shop"} opens it, {"ad": "buyUpgrade"} presses its card's button.
    void Shop(const std::string& what) {
        using namespace CVVelk::Monetization;
        if (what == "shop") {
            UpgradeShop::Show();
            return;
        }
        UpgradeShop* shop = engine::FindObjectOfType<UpgradeShop>();
        IncrementalFiniteCard* card = shop && shop->IsOpen() ? shop->card.get() : nullptr;
        if (!card) {
            Error("ad: the upgrade shop is not open");
            return;
        }
        card->CurrencyPurchase();
    }

    void Frames(const nlohmann::json& arg) {
        if (!arg.is_number_integer() || arg.get<int64_t>() < 0 || arg.get<int64_t>() > kMaxStepFrames) {
            Error(fmt::format("frames: expects a whole number of frames from 0 to {}, not {}; no frame runs",
                              kMaxStepFrames, arg.dump()));
            return;
        }
        session_->engine().RunFrames(static_cast<int>(arg.get<int64_t>()));
    }

    void Settle(const nlohmann::json& arg) {
        if (arg != true) {
            Error("settle: expects true, not " + arg.dump());
            return;
        }
        const double limit = BoundedSeconds(options_.settleLimitSeconds.value_or(kSettleLimitSeconds));
        if (!session_->Settle(limit))
            Error(fmt::format("settle: the board is still busy after {} s ({})", limit, session_->BusyReason()));
    }

    void Focus(const nlohmann::json& arg) {
        if (!arg.is_boolean()) {
            Error("focus: expects true or false, not " + arg.dump());
            return;
        }
        session_->engine().SetFocus(arg.get<bool>());
    }

    // Offline, the device reports itself unreachable and every request fails as a connection
    // error until the network is back.
    void Network(const nlohmann::json& arg) {
        if (!arg.is_boolean()) {
            Error("network: expects true (reachable) or false (offline), not " + arg.dump());
            return;
        }
        session_->device().SetNetworkReachable(arg.get<bool>());
    }

    // Frames until the SDK's network work is at rest (no transfer in flight, no queued post awaiting
    // its callback, nothing the queue would send now), bounded in real time: transfers take real
    // time however fast the headless frames run.
    void WaitNetwork(const nlohmann::json& arg) {
        if (arg != true) {
            Error("waitNetwork: expects true, not " + arg.dump());
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kNetworkWaitSeconds);
        while (!OrvoSDK::Orvo::NetworkBusyReason().empty() && std::chrono::steady_clock::now() < deadline) {
            session_->engine().Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (const std::string why = OrvoSDK::Orvo::NetworkBusyReason(); !why.empty())
            Error(fmt::format("waitNetwork: still busy after {} s of real time ({})", kNetworkWaitSeconds, why));
    }

    void ListenToSdk() {
        using OrvoSDK::RequestQueueSystem;
        sdkListeners_.push_back(RequestQueueSystem::Queued.Add([this](const OrvoSDK::DataModels::OrvoRequest& r) {
            json e = Event("sdk");
            e["kind"] = OrvoSDK::DataModels::OrvoRequest::NameOf(r.requestType);
            json body = json::parse(r.data, nullptr, false);
            e["body"] = body.is_discarded() ? json(r.data) : std::move(body);
            events_.push_back(std::move(e));
        }));
        sdkListeners_.push_back(
            RequestQueueSystem::Sent.Add([this](const OrvoSDK::DataModels::OrvoRequest& r, long status) {
                json e = Event("sdkSent");
                e["kind"] = OrvoSDK::DataModels::OrvoRequest::NameOf(r.requestType);
                e["status"] = status;
                events_.push_back(std::move(e));
            }));
    }

    void Snapshot(const nlohmann::json& arg) {
        if (!arg.is_string()) {
            Error("snapshot: expects a label text, not " + arg.dump());
            return;
        }
        snapshots_.push_back(Snap(arg.get<std::string>()));
    }

    // The snapshot record with what the shell shows: the active scene and the interface.
    json Snap(const std::string& label) {
        json snap = SnapshotJson(label, session_->parts());
        snap["scene"] = session_->ActiveScene();
        snap["ui"] = UiJson();
        return snap;
    }

    void TapUI(const nlohmann::json& arg) {
        if (!arg.is_string() || arg.get<std::string>().empty()) {
            Error("tapUI: expects the name of an interface element (or \"Parent/Child\"), not " + arg.dump());
            return;
        }
        if (std::string why = session_->TapUI(arg.get<std::string>()); !why.empty()) Error("tapUI: " + why);
    }

    void WaitScene(const nlohmann::json& arg) {
        if (!arg.is_string() || arg.get<std::string>().empty()) {
            Error("waitScene: expects a scene name, not " + arg.dump());
            return;
        }
        const std::string name = arg.get<std::string>();
        if (!engine::SceneManager::Exists(name)) {
            Error(fmt::format("waitScene: there is no scene \"{}\" in the scene list", name));
            return;
        }
        const double limit = BoundedSeconds(kWaitSceneSeconds);
        if (!session_->WaitForScene(name, limit))
            Error(fmt::format("waitScene: \"{}\" is not active after {} s (the active scene is \"{}\")", name,
                              limit, session_->ActiveScene()));
    }

    // A step's time limit, held to kMaxStepFrames frames (which only a step far below 1/60 s reaches).
    double BoundedSeconds(double seconds) const {
        return std::min(seconds, static_cast<double>(kMaxStepFrames) * session_->step());
    }

    ScenarioOptions options_;
    std::optional<Session> session_;
    json snapshots_ = json::array();
    json events_ = json::array();
    int step_ = -1;
    int logListener_ = 0;
    std::vector<engine::Subscription> boardListeners_;
    std::vector<engine::Subscription> sdkListeners_;
};

} // namespace

namespace {

// The result's text: a flat record (a cell, a tray slot, an event: values that are scalars or lists
// of scalars) and anything else that fits on a line of kLineWidth stay on one line; everything
// larger is spread over lines with two spaces of indent per level.
constexpr size_t kLineWidth = 120;

bool IsFlatRecord(const json& j) {
    if (!j.is_object()) return false;
    for (const auto& [key, value] : j.items()) {
        if (value.is_object()) return false;
        if (value.is_array())
            for (const auto& v : value)
                if (v.is_structured()) return false;
    }
    return true;
}

std::string Scalar(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

void WriteFlat(const json& j, std::string& out) {
    if (j.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [key, value] : j.items()) {
            if (!first) out += ", ";
            first = false;
            out += Scalar(key);
            out += ": ";
            WriteFlat(value, out);
        }
        out += '}';
    } else if (j.is_array()) {
        out += '[';
        for (size_t i = 0; i < j.size(); ++i) {
            if (i > 0) out += ", ";
            WriteFlat(j[i], out);
        }
        out += ']';
    } else {
        out += Scalar(j);
    }
}

void WriteText(const json& j, size_t indent, std::string& out) {
    std::string flat;
    WriteFlat(j, flat);
    if (!j.is_structured() || j.empty() || IsFlatRecord(j) || indent + flat.size() <= kLineWidth) {
        out += flat;
        return;
    }
    const std::string pad(indent + 2, ' ');
    const bool object = j.is_object();
    out += object ? "{\n" : "[\n";
    size_t i = 0;
    for (const auto& [key, value] : j.items()) {
        out += pad;
        if (object) {
            out += Scalar(key);
            out += ": ";
        }
        WriteText(value, indent + 2, out);
        out += ++i < j.size() ? ",\n" : "\n";
    }
    out += std::string(indent, ' ');
    out += object ? '}' : ']';
}

} // namespace

std::string ScenarioResult::Text() const {
    std::string out;
    WriteText(document, 0, out);
    out += '\n';
    return out;
}

ScenarioResult ScenarioRunner::Run(const nlohmann::json& scenario, const ScenarioOptions& options) {
    class Run run(options);
    return run.Play(scenario);
}

ScenarioResult ScenarioRunner::RunFile(const std::filesystem::path& file, const ScenarioOptions& options) {
    std::optional<std::string> text = engine::Files::ReadAllText(file);
    if (!text) {
        class Run run(options);
        return run.Refuse("cannot read the scenario file " + file.string());
    }
    std::string error;
    std::optional<nlohmann::json> scenario = engine::json::TryParse(*text, &error);
    if (!scenario) {
        class Run run(options);
        return run.Refuse("the scenario file " + file.string() + " is not valid JSON: " + error);
    }
    return Run(*scenario, options);
}

} // namespace Main::Scripts::QA
