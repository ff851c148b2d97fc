// The steps of a scenario: each one done as a player (or QA) would, through the pointer, the
// interface or the device; a step that cannot be done is an "error" event and the run goes on.
#include "tools/qa/ScenarioRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "engine/io/JsonReader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/board/DragSlot.h"
#include "game/board/FGrid.h"
#include "game/board/RingHolder.h"
#include "game/board/RingHolderGenerator.h"
#include "game/monetization/AdHooks.h"
#include "game/monetization/CoinOffer.h"
#include "game/monetization/RWManager.h"
#include "game/monetization/SimulatedAdService.h"
#include "game/monetization/UpgradeShop.h"
#include "game/sdk/Orvo.h"
#include "tools/qa/Snapshot.h"
#include "tools/qa/UiView.h"

namespace Main::Scripts::QA::detail {

namespace {

// [x, y] as written in the scenario, for messages.
std::string CellText(const nlohmann::json& j) {
    // A value that is not a list is shown as plain JSON, so "x" keeps its quotes; a list is joined
    // by hand with ", ", giving [3, 4] where dump() would give [3,4].
    if (!j.is_array()) return j.dump();
    std::string out = "[";
    for (size_t i = 0; i < j.size(); ++i)
        out += (i ? ", " : "") + j[i].dump();
    return out + "]";
}

} // namespace

// The step's only key picks the handler and its value goes along unchecked, so each handler tests
// its own argument. {"wait": 2} ends in Wait with the number 2.
void ScenarioRun::DoStep(const nlohmann::json& step) {
    // This must come before begin() is read below: an empty object has no first key. Two keys are
    // refused because a JSON object here does not keep the written order, so it could not say
    // which to do first.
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
std::optional<glm::vec3> ScenarioRun::CellCentre(const nlohmann::json& cell, const char* step) {
    // The tests run left to right, so the elements are indexed only once the list is known to hold
    // two. 2.0 counts as a floating-point number and is refused.
    if (!cell.is_array() || cell.size() != 2 || !cell[0].is_number_integer() || !cell[1].is_number_integer()) {
        Error(fmt::format("{}: a cell is [x, y] (two whole numbers), not {}", step, CellText(cell)));
        return std::nullopt;
    }
    // The board is read anew for each step, since the steps before may have changed it.
    const BoardView board = ReadBoard(session_->parts());
    const int64_t x = cell[0].get<int64_t>(), y = cell[1].get<int64_t>();
    // Clamping to one past each edge comes before the narrowing to 32 bits. Without it x =
    // 4294967296 would become 0 and name a real cell; on a board 5 wide it becomes 5, which is off
    // the board.
    const CellView* c = board.At(static_cast<int32_t>(std::clamp<int64_t>(x, -1, board.width)),
                                 static_cast<int32_t>(std::clamp<int64_t>(y, -1, board.height)));
    if (!c) {
        Error(fmt::format("{}: cell {} is off the board ({} × {})", step, CellText(cell), board.width, board.height));
        return std::nullopt;
    }
    return c->world;
}

// The slot, its holder and the target are all checked before the pointer is pressed, so a step
// that ends in an error leaves the board untouched.
void ScenarioRun::Drag(const nlohmann::json& arg) {
    if (!arg.is_object() || !arg.contains("slot")) {
        Error("drag: expects {\"slot\": n, \"to\": [x, y]} or {\"slot\": n, \"toWorld\": [x, z]}");
        return;
    }
    // Reading a missing key of a const JSON object is undefined, so this relies on the contains
    // test above.
    const nlohmann::json& slotJ = arg["slot"];
    const BoardView board = ReadBoard(session_->parts());
    // Slots count from 0: a tray of three takes 0 to 2. The sign is tested before the value is
    // used as an index, and the size is cast so that both sides compare as signed numbers.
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
    // Refused outright, as the branches below would otherwise take "to" and silently ignore
    // "toWorld".
    if (arg.contains("to") && arg.contains("toWorld")) {
        Error("drag: give either \"to\" or \"toWorld\", not both");
        return;
    }
    if (auto to = arg.find("to"); to != arg.end()) {
        // CellCentre logs its own error and returns nothing on failure, which the test before the
        // drag picks up.
        target = CellCentre(*to, "drag");
    } else if (auto tw = arg.find("toWorld"); tw != arg.end()) {
        // a point within the float range: converting a larger number to float is undefined
        float x = 0.f, z = 0.f;
        // The shape is tested before the elements are read. The reader's own error is dropped
        // because the one message below covers both a wrong shape and a bad number; x and z are
        // used only when both reads succeed.
        if (!tw->is_array() || tw->size() != 2 ||
            !engine::json::TryRead(
                [&] {
                    x = engine::json::Reader((*tw)[0]).As<float>();
                    z = engine::json::Reader((*tw)[1]).As<float>();
                },
                [](const engine::json::ReadError&) {})) {
            // By default dump throws on text that is not valid UTF-8; the replace handler puts a
            // substitute character there, so the message can still be written.
            Error("drag: \"toWorld\" is [x, z] on the board's plane (numbers within the float range), not " +
                  tw->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
            return;
        }
        // The scenario gives only x and z, so the height comes from the grid's own position, or is
        // 0 when there is no grid.
        const Grid::FGrid* grid = session_->parts().grid.get();
        const float planeY = grid ? grid->transform().position().y : 0.f;
        target = glm::vec3(x, planeY, z);
    } else {
        Error("drag: says neither \"to\" nor \"toWorld\"");
        return;
    }
    // Only a failed "to" gets here without a target, and its error event is already written, so
    // nothing more is said.
    if (!target) return;
    // The drag starts at the holder's pick point, not at the slot, and takes kDragMoveFrames
    // frames to reach the target before release. Whether the game accepts the drop is not checked
    // here.
    session_->DragWorld(holder->pickPoint, *target, kDragMoveFrames);
}

void ScenarioRun::Tap(const nlohmann::json& arg) {
    if (std::optional<glm::vec3> at = CellCentre(arg, "tap")) session_->TapWorld(*at);
}

// Entry i belongs to slot i. A bad entry is an error event of its own and the loop goes on, so in
// [bad, good] the second slot is still filled.
void ScenarioRun::Tray(const nlohmann::json& arg) {
    if (!arg.is_array()) {
        Error("tray: expects a list with one entry (or null) per tray slot");
        return;
    }
    const Board::LevelSceneParts& parts = session_->parts();
    for (size_t i = 0; i < arg.size(); ++i) {
        const nlohmann::json& entry = arg[i];
        // Tested before the slot range, so a null beyond the last slot is no error.
        if (entry.is_null()) continue;
        if (i >= parts.slots.size()) {
            Error(fmt::format("tray: there is no tray slot {} (the tray has {})", i, parts.slots.size()));
            continue;
        }
        // Both are made afresh for each entry: ParseHolder appends to the colours, so a shared
        // list would carry rings from one slot to the next. Tips stay BothOpen when the entry
        // names none.
        std::vector<MatchColor> colors;
        RingHolderTipsType tips = RingHolderTipsType::BothOpen;
        if (!ParseHolder(entry, i, colors, tips)) continue;
        std::string error = ReplaceTrayHolder(parts, i, colors, tips);
        if (!error.empty()) Error(error);
    }
}

// Fills colors in the listed order and changes tips only when the entry has that key. It logs its
// own error; after false, colors may be partly filled and must not be used.
bool ScenarioRun::ParseHolder(const nlohmann::json& entry, size_t slot, std::vector<MatchColor>& colors,
                              RingHolderTipsType& tips) {
    if (!entry.is_object() || !entry.contains("colors") || !entry["colors"].is_array()) {
        Error(fmt::format("tray: slot {} needs {{\"colors\": [...], \"tips\": ...}}, not {}", slot, entry.dump()));
        return false;
    }
    for (const auto& c : entry["colors"]) {
        // The type is tested first because get<std::string>() throws on anything but a string; a
        // number such as 3 becomes an unknown colour instead.
        std::optional<MatchColor> color = c.is_string() ? Utilities::ParseMatchColor(c.get<std::string>())
                                                        : std::nullopt;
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
    // Leaving "tips" out keeps the caller's default, but "tips": null is present without being
    // text and so is an error.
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
std::string ScenarioRun::ReplaceTrayHolder(const Board::LevelSceneParts& parts, size_t slotIndex,
                                           const std::vector<MatchColor>& colors, RingHolderTipsType tips) {
    RingHolders::RingHolderGenerator* generator = parts.generator.get();
    // The index is not checked here; Tray has already compared it with the number of slots.
    RingHolders::DragSlot* slot = parts.slots[slotIndex].get();
    if (!generator || !slot) return "tray: the scene has no tray generator";
    // The last check before anything changes: up to here a refusal leaves the holder waiting in
    // the slot as it was.
    if (!generator->ringHolderTemplate || !generator->gameObject().scene())
        return "tray: the tray generator has no holder template";

    if (!slot->IsEmpty) {
        // The occupant is fetched before SetEmpty, while the slot still holds it. If it is not a
        // RingHolder the cast gives null, and the slot is emptied without destroying anything.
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
    // The slot has to be empty by now. An empty string returned means success; Tray turns any
    // other text into an error event.
    if (!generator->CreateRingHolder(*slot, colors, tips)) return "tray: the holder could not be made";
    return {};
}

void ScenarioRun::Wait(const nlohmann::json& arg) {
    // Writing the test as !(x >= 0) also catches NaN, which fails every comparison; isfinite then
    // stops infinity.
    if (!arg.is_number() || !(arg.get<double>() >= 0) || !std::isfinite(arg.get<double>())) {
        Error("wait: expects a number of seconds (0 or more), not " + engine::json::Describe(arg));
        return;
    }
    if (arg.get<double>() > kMaxWaitSeconds) {
        Error(fmt::format("wait: {} s is more than {} s of game time; no frame runs", arg.dump(), kMaxWaitSeconds));
        return;
    }
    // The time limit alone does not bound the work, as the frame count depends on the step. At
    // 1/60 s, 3600 s is exactly 216000 frames and passes; at 0.001 s, 300 s would be 300000 frames
    // and is refused.
    if (session_->FramesFor(arg.get<double>()) > kMaxStepFrames) {
        Error(fmt::format("wait: {} s at a step of {} s is more than {} frames; no frame runs", arg.dump(),
                          session_->step(), kMaxStepFrames));
        return;
    }
    // Seconds are rounded to the nearest whole frame: at 1/60 s, a wait of 0.01 runs one frame and
    // a wait of 0.005 runs none.
    session_->engine().RunFrames(session_->FramesFor(arg.get<double>()));
}

// {"ad": "interstitial"}, {"ad": "rewarded"} (placement "scenario"), {"ad": "close"} (the
// placeholder's close button, once it is there).
void ScenarioRun::Ad(const nlohmann::json& arg) {
    using namespace CVVelk::Monetization;
    // Anything but text becomes an empty string, which matches no branch below and so ends in an
    // error event, not an exception.
    const std::string what = arg.is_string() ? arg.get<std::string>() : "";
    // The shop steps branch off before the manager is looked up, so they also work in a scenario
    // without ads.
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
        // Only the simulated service has a placeholder to close; with another service, or none,
        // the cast gives null and the step reports that there is no close button.
        auto* service = dynamic_cast<SimulatedAdService*>(AdHooks::Service());
        AdPlaceholder* shown = service ? service->Showing() : nullptr;
        if (!shown || !shown->CanClose()) {
            Error("ad: there is no close button on screen");
            return;
        }
        shown->Close();
        // One frame runs after the press, so a snapshot in the next step shows the game a frame
        // later.
        session_->engine().Frame();
    } else if (what == "offer") {
        // A prompt already in the scene is used again; one is created only when none is found.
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
        // The click is invoked directly and does not go through the pointer as tapUI does, so the
        // checks above are what keeps a closed or hidden prompt from being answered.
        button->onClick.Invoke();
        session_->engine().Frame();
    } else {
        Error("ad: expects \"interstitial\", \"rewarded\", \"close\", \"offer\", \"acceptOffer\", "
              "\"refuseOffer\", \"shop\" or \"buyUpgrade\", not " +
              arg.dump());
    }
}

// The upgrade shop: {"ad": "shop"} opens it, {"ad": "buyUpgrade"} presses its card's button.
void ScenarioRun::Shop(const std::string& what) {
    using namespace CVVelk::Monetization;
    if (what == "shop") {
        UpgradeShop::Show();
        return;
    }
    UpgradeShop* shop = engine::FindObjectOfType<UpgradeShop>();
    // A shop that is missing or closed gives no card, so the purchase cannot run behind a closed
    // panel.
    IncrementalFiniteCard* card = shop && shop->IsOpen() ? shop->card.get() : nullptr;
    if (!card) {
        Error("ad: the upgrade shop is not open");
        return;
    }
    card->CurrencyPurchase();
}

void ScenarioRun::Frames(const nlohmann::json& arg) {
    // The range is checked in 64 bits before the cast to int below, so a huge number cannot wrap
    // into a valid count. 0 is allowed and 10.0 is not.
    if (!arg.is_number_integer() || arg.get<int64_t>() < 0 || arg.get<int64_t>() > kMaxStepFrames) {
        Error(fmt::format("frames: expects a whole number of frames from 0 to {}, not {}; no frame runs",
                          kMaxStepFrames, arg.dump()));
        return;
    }
    session_->engine().RunFrames(static_cast<int>(arg.get<int64_t>()));
}

void ScenarioRun::Settle(const nlohmann::json& arg) {
    // Only the JSON value true passes; 1 is a number and does not equal it.
    if (arg != true) {
        Error("settle: expects true, not " + arg.dump());
        return;
    }
    // The option replaces the default of 120 s, and the frame limit then applies to either one.
    // Session::Settle wants two quiet checks in a row with a frame between them, so a single quiet
    // moment between two animations does not end the wait.
    const double limit = BoundedSeconds(options_.settleLimitSeconds.value_or(kSettleLimitSeconds));
    if (!session_->Settle(limit))
        Error(fmt::format("settle: the board is still busy after {} s ({})", limit, session_->BusyReason()));
}

void ScenarioRun::Focus(const nlohmann::json& arg) {
    if (!arg.is_boolean()) {
        Error("focus: expects true or false, not " + arg.dump());
        return;
    }
    session_->engine().SetFocus(arg.get<bool>());
}

// Offline, the device reports itself unreachable and every request fails as a connection
// error until the network is back.
void ScenarioRun::Network(const nlohmann::json& arg) {
    if (!arg.is_boolean()) {
        Error("network: expects true (reachable) or false (offline), not " + arg.dump());
        return;
    }
    session_->device().SetNetworkReachable(arg.get<bool>());
}

// Frames until the SDK's network work is at rest (no transfer in flight, no queued post awaiting
// its callback, nothing the queue would send now), bounded in real time: transfers take real
// time however fast the headless frames run.
void ScenarioRun::WaitNetwork(const nlohmann::json& arg) {
    if (arg != true) {
        Error("waitNetwork: expects true, not " + arg.dump());
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kNetworkWaitSeconds);
    // The reason is asked before the first frame, so a network already at rest runs none.
    // Otherwise the number of frames depends on how long the transfers take.
    while (!OrvoSDK::Orvo::NetworkBusyReason().empty() && std::chrono::steady_clock::now() < deadline) {
        session_->engine().Frame();
        // The pause leaves time for the transfers and keeps the loop from spinning; at 1 ms a
        // turn, 60 s allows at most about 60000 frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more because the loop ends either at rest or at the deadline; work that finished
    // in the last frame is no error.
    if (const std::string why = OrvoSDK::Orvo::NetworkBusyReason(); !why.empty())
        Error(fmt::format("waitNetwork: still busy after {} s of real time ({})", kNetworkWaitSeconds, why));
}

void ScenarioRun::Snapshot(const nlohmann::json& arg) {
    if (!arg.is_string()) {
        Error("snapshot: expects a label text, not " + arg.dump());
        return;
    }
    // Labels are not compared, so two snapshots with the same label give two records, in the order
    // they were taken.
    snapshots_.push_back(Snap(arg.get<std::string>()));
}

// The snapshot record with what the shell shows: the active scene and the interface.
json ScenarioRun::Snap(const std::string& label) {
    // In a scene without a level, such as the map, the session's parts are empty, and the scene
    // and interface added below still say what is shown.
    json snap = SnapshotJson(label, session_->parts());
    snap["scene"] = session_->ActiveScene();
    snap["ui"] = UiJson();
    return snap;
}

void ScenarioRun::TapUI(const nlohmann::json& arg) {
    if (!arg.is_string() || arg.get<std::string>().empty()) {
        Error("tapUI: expects the name of an interface element (or \"Parent/Child\"), not " + arg.dump());
        return;
    }
    // The session returns an empty text once it has tapped the element's centre, and otherwise the
    // reason it could not.
    if (std::string why = session_->TapUI(arg.get<std::string>()); !why.empty()) Error("tapUI: " + why);
}

void ScenarioRun::WaitScene(const nlohmann::json& arg) {
    if (!arg.is_string() || arg.get<std::string>().empty()) {
        Error("waitScene: expects a scene name, not " + arg.dump());
        return;
    }
    const std::string name = arg.get<std::string>();
    // Checked first, so that a misspelt name fails at once and does not use up the whole waiting
    // time.
    if (!engine::SceneManager::Exists(name)) {
        Error(fmt::format("waitScene: there is no scene \"{}\" in the scene list", name));
        return;
    }
    const double limit = BoundedSeconds(kWaitSceneSeconds);
    // A scene that is already active succeeds without running a frame.
    if (!session_->WaitForScene(name, limit))
        Error(fmt::format("waitScene: \"{}\" is not active after {} s (the active scene is \"{}\")", name, limit,
                          session_->ActiveScene()));
}

// A step's time limit, held to kMaxStepFrames frames (which only a step far below 1/60 s reaches).
double ScenarioRun::BoundedSeconds(double seconds) const {
    // At 1/60 s the frame limit is worth 3600 s, so the 120 s and 30 s limits stand. At 0.0001 s
    // it is worth 21.6 s and cuts both short.
    return std::min(seconds, static_cast<double>(kMaxStepFrames) * session_->step());
}

} // namespace Main::Scripts::QA::detail
