// What a scenario run hears: the log's errors, the board's, the shell's, the power-ups', the
// feedback's, the ads' and the SDK's events, each as one record of the result's "events".
#include "tools/qa/ScenarioRun.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/board/BoardEvents.h"
#include "game/feedback/MessageSender.h"
#include "game/feedback/TapFeedback.h"
#include "game/monetization/AdHooks.h"
#include "game/powerups/PowerUpEvents.h"
#include "game/progress/GameEconomy.h"
#include "game/progress/StoredKeys.h"
#include "game/sdk/RequestQueueSystem.h"
#include "game/shell/LevelManager.h"
#include "tools/qa/Snapshot.h"

namespace Main::Scripts::QA::detail {

namespace {

// x comes first: cell (2, 3) is written as [2, 3].
json CellJson(glm::ivec2 c) { return json::array({c.x, c.y}); }

// A whole float total as an integer, otherwise its shortest digits.
json NumberJson(float v) {
    // 40.0f gives 40, while 2.5f goes on to FloatJson. Finiteness is tested first because NaN or
    // infinity has no integer value to cast to, and the bound of 1e9 keeps the cast well inside
    // int64_t; whole values from 1e9 up are left to FloatJson too.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e9f) return static_cast<int64_t>(v);
    return FloatJson(v);
}

} // namespace

// The log's errors and exceptions: {"type": "log", "level", "text"}.
void ScenarioRun::ListenToLog() {
    // Called from the constructor, before there is a session, so errors logged during the set-up
    // are heard as well. The handler holds this run's pointer, which is why the destructor
    // unsubscribes with the stored id.
    logListener_ = engine::Log::Subscribe([this](const std::string& text, const std::string&, engine::LogKind kind) {
        // Only these two kinds get past this line, so the two-way choice of "level" below covers
        // every case.
        if (kind != engine::LogKind::Error && kind != engine::LogKind::Exception) return;
        json e = Event("log");
        e["level"] = kind == engine::LogKind::Error ? "error" : "exception";
        e["text"] = text;
        events_.push_back(std::move(e));
    });
}

// Needs session_ to hold a session, and runs before the level or the start scene is loaded, so
// events raised during loading are recorded too. Each handler captures this run; the subscriptions
// kept in boardListeners_ are dropped in the destructor, before the session goes.
void ScenarioRun::ListenToBoard() {
    using Board::BoardEvents;
    // This event belongs to the session object itself, unlike the board events below, which are
    // reached through BoardEvents.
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
        // Through NumberJson a whole total reads 12 in the result, not 12.0.
        e["total"] = NumberJson(total);
        events_.push_back(std::move(e));
    }));
    // The event carries no values, so the record is just the frame and the type.
    boardListeners_.push_back(BoardEvents::MatchEnd->Add([this] { events_.push_back(Event("matchEnd")); }));
    boardListeners_.push_back(BoardEvents::LevelEnd->Add([this](const std::string& r) {
        json e = Event("levelEnd");
        e["result"] = r;
        events_.push_back(std::move(e));
    }));
    // Money is kept as a float, so both numbers go through NumberJson: a change of 50 is written
    // as 50 and one of 0.5 keeps its fraction.
    boardListeners_.push_back(CV::Velk::Economy::GameEconomy::OnPlayerMoneyStored->Add([this](float amount, float balance) {
        json e = Event("money");
        e["amount"] = NumberJson(amount);
        e["balance"] = NumberJson(balance);
        events_.push_back(std::move(e));
    }));
}

// What the player is shown beside the board: tap ripples (screen points) and toasts.
void ScenarioRun::ListenToFeedback() {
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
void ScenarioRun::ListenToAds() {
    // Subscribed before InstallAds() installs the ad manager and runs a frame for it, so anything
    // reported during that first frame is in the list.
    boardListeners_.push_back(
        CVVelk::Monetization::AdHooks::OnAdEvent->Add([this](const std::string& kind, const std::string& event) {
            json e = Event("ad");
            e["kind"] = kind;
            e["event"] = event;
            events_.push_back(std::move(e));
        }));
}

void ScenarioRun::ListenToShell() {
    boardListeners_.push_back(engine::SceneManager::sceneLoaded().Add([this](const std::string& name) {
        json e = Event("scene");
        e["name"] = name;
        events_.push_back(std::move(e));
    }));
    boardListeners_.push_back(CV::Velk::SceneManagement::LevelManager::Changed->Add([this](const std::string& what) {
        json e = Event("levelManager");
        e["event"] = what;
        // The event says only what changed; both level numbers are read from the stored keys while
        // it is being handled. The record therefore keeps the values of that moment, whatever is
        // stored later.
        e["currentLevel"] = shell::StoredKeys::CurrentLevel();
        e["reachedLevel"] = shell::StoredKeys::ReachedLevel();
        events_.push_back(std::move(e));
    }));
}

// Hears two sources: the power-ups' own actions, and the analytics reports, which become records
// of type "analytics".
void ScenarioRun::ListenToPowerUps() {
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
        // A custom report goes by its own name; the others are named by their kind.
        e["name"] = report.kind == "custom" ? report.name : report.kind;
        json data = json::object();
        // A level-only report has the bare level as its "data", not an object, so a reader of the
        // result must expect both shapes.
        if (report.levelOnly) {
            e["data"] = report.level;
        } else {
            // The level goes in first, and the parameters are assigned by key after it, so a
            // parameter called "level" would replace it. A custom report gets no level of its own;
            // with no parameters its "data" is an empty object, not null.
            if (report.kind != "custom") data["level"] = report.level;
            for (const auto& [key, value] : report.parameters)
                data[key] = AnalyticsValueJson(value);
            e["data"] = std::move(data);
        }
        events_.push_back(std::move(e));
    }));
}

// Tries the alternatives one by one and takes what remains as a double. std::get throws if the
// value holds something else, so a new alternative in EventValue needs its own branch here. Floats
// go to FloatJson directly, without NumberJson's turning of whole values into integers.
json ScenarioRun::AnalyticsValueJson(const CV::Velk::Analytics::EventValue& value) {
    if (const auto* f = std::get_if<float>(&value)) return FloatJson(*f);
    if (const auto* b = std::get_if<bool>(&value)) return *b;
    if (const auto* t = std::get_if<std::string>(&value)) return *t;
    if (const auto* i = std::get_if<int32_t>(&value)) return *i;
    if (const auto* l = std::get_if<int64_t>(&value)) return *l;
    return std::get<double>(value);
}

// These subscriptions go into sdkListeners_, a list apart from the board's; the destructor clears
// both.
void ScenarioRun::ListenToSdk() {
    using OrvoSDK::RequestQueueSystem;
    sdkListeners_.push_back(RequestQueueSystem::Queued().Add([this](const OrvoSDK::DataModels::OrvoRequest& r) {
        json e = Event("sdk");
        e["kind"] = OrvoSDK::DataModels::OrvoRequest::NameOf(r.requestType);
        // The false turns exceptions off: text that is not JSON gives a discarded value instead of
        // throwing inside the event handler.
        json body = json::parse(r.data, nullptr, false);
        // A request body of {"a":1} is nested as an object, while unparsable text is kept as a
        // plain string, so the record still shows what was queued.
        e["body"] = body.is_discarded() ? json(r.data) : std::move(body);
        events_.push_back(std::move(e));
    }));
    // Sending is recorded apart from queueing, with the status as the event hands it over; the
    // body is only in the "sdk" record.
    sdkListeners_.push_back(RequestQueueSystem::Sent().Add([this](const OrvoSDK::DataModels::OrvoRequest& r, long status) {
        json e = Event("sdkSent");
        e["kind"] = OrvoSDK::DataModels::OrvoRequest::NameOf(r.requestType);
        e["status"] = status;
        events_.push_back(std::move(e));
    }));
}

} // namespace Main::Scripts::QA::detail
