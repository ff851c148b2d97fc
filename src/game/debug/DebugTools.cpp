/*
 * Carries out the debug actions and gathers the readouts that the panel shows. The actions go
 * through the game's own managers and stored preferences, and several refuse bad input with a
 * warning and false. ReadBoard and ReadSdk copy the current state into plain structs, so drawing
 * code needs no access to scene objects. The object itself keeps only the frame history, the
 * capture state and the panel's own settings. OnPhase feeds the history at the end of each frame
 * and keeps creative capture applied, while OnScenesUnloading drops the canvas handles.
 */
#include "game/debug/DebugTools.h"

#include <tuple>

#include <algorithm>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/schedule/Time.h"
#include "engine/ui/DebugOverlay.h"
#include "engine/ui/UI.h"
#include "game/board/DragInput.h"
#include "game/board/FGrid.h"
#include "game/board/FTile.h"
#include "game/board/FTileVisual.h"
#include "game/board/LevelResume.h"
#include "game/board/MatchColor.h"
#include "game/board/MatchManager.h"
#include "game/board/Ring.h"
#include "game/board/RingHolder.h"
#include "game/debug/DebugPanel.h"
#include "game/progress/GameEconomy.h"
#include "game/progress/StoredKeys.h"
#include "game/sdk/Orvo.h"
#include "game/sdk/RemoteConfigs.h"
#include "game/sdk/RequestQueueSystem.h"
#include "game/shell/CurrencyUI.h"
#include "game/shell/GameManager.h"
#include "game/shell/GameSettings.h"
#include "game/shell/OutsideInterface.h"
#include "game/shell/UIManager.h"

namespace CV::Velk::Debug {

using CV::Velk::SceneManagement::GameManager;

// Colour of a lattice marker by cell state; the white after the switch is reached only by a value
// outside the four states.
glm::vec4 MarkerColor(LatticeMarker::State state) {
    switch (state) {
    case LatticeMarker::State::Free: return {0.f, 1.f, 0.f, 1.f};
    case LatticeMarker::State::Occupied: return {1.f, 0.f, 0.f, 1.f};
    case LatticeMarker::State::Inactive: return {0.f, 0.f, 0.f, 1.f};
    case LatticeMarker::State::NotInitialised: return {1.f, 0.92f, 0.016f, 1.f};
    }
    return {1.f, 1.f, 1.f, 1.f};
}

const char* MarkerName(LatticeMarker::State state) {
    switch (state) {
    case LatticeMarker::State::Free: return "free";
    case LatticeMarker::State::Occupied: return "occupied";
    case LatticeMarker::State::Inactive: return "inactive";
    case LatticeMarker::State::NotInitialised: return "not initialised";
    }
    return "?";
}

// ---------------------------------------------------------------- installing

DebugTools& DebugTools::Install(engine::Engine& engine, bool open) {
    DebugTools& tools = Of(engine);
    engine::DebugOverlay& overlay = engine.Module<engine::DebugOverlay>();
    // A repeated call leaves an existing panel in place, but sets it again if the overlay has lost
    // it. The callback keeps a reference to the tools, so they must outlive the panel.
    if (!tools.installed_ || !overlay.hasPanel()) {
        tools.installed_ = true;
        overlay.SetPanel([&tools](engine::DebugUi& ui) { DrawDebugPanel(tools, ui); });
    }
    // This only ever opens the overlay; passing false leaves one that is already open as it is.
    if (open) overlay.SetOpen(true);
    return tools;
}

bool DebugTools::StartsOpen() {
    const std::shared_ptr<GameSettingsSO> settings = GameSettings::GameSettingsSo();
    // Without loaded settings the panel starts closed.
    return settings && settings->IsDebugBuild();
}

// ---------------------------------------------------------------- time

bool DebugTools::SetTimeScale(float scale) {
    // Written as a negated comparison because any comparison with NaN is false, so NaN is refused
    // here too; the second test refuses infinity. Zero passes and pauses the game.
    if (!(scale >= 0.f) || !std::isfinite(scale)) {
        engine::Log::Warning(fmt::format("DebugTools: the time scale {} is not a number of 0 or more", scale));
        return false;
    }
    engine::Time::SetTimeScale(scale);
    return true;
}

float DebugTools::TimeScale() { return engine::Time::timeScale(); }

// ---------------------------------------------------------------- progress and money

bool DebugTools::AddMoney(float amount) {
    // The same test as for the time scale: negative, NaN and infinite amounts are refused, while
    // zero is accepted.
    if (!(amount >= 0.f) || !std::isfinite(amount)) {
        engine::Log::Warning(fmt::format("DebugTools: {} is no amount of money to add", amount));
        return false;
    }
    // With a currency panel present the money goes through it, otherwise straight to the economy.
    // Exactly one of the two paths runs, so the amount isn't added twice.
    UI::UIManager* ui = UI::UIManager::Instance().get();
    if (UI::Currency::CurrencyUI* panel = ui ? ui->CurrencyUI() : nullptr) {
        panel->AddMoney(amount, false);
        return true;
    }
    Economy::GameEconomy::AdjustPlayerMoney(amount);
    return true;
}

// Forgets the player's progress, money, power-ups and saved board, then reloads the current level.
// Stored keys that are neither listed nor matched by the two prefixes are kept, so a new progress
// key has to be added here to be reset.
void DebugTools::ResetProgress() {
    engine::KeyValueStore& store = engine::Prefs::Current();
    {
        // every key of the progress goes together, or none does
        engine::KeyValueStore::Transaction together(store);
        for (const char* key : {StoredKeys::kCurrentLevel, StoredKeys::kReachedLevel, StoredKeys::kCurrentLeague,
                                StoredKeys::kGainInitialPrize, Economy::GameEconomy::kPlayerMoney})
            engine::Prefs::DeleteKey(key);
        // Each power-up has two keys, and both must go: a count left behind would return with the
        // next unlock.
        for (const PowerUpKeys& p : kPowerUpKeys) {
            engine::Prefs::DeleteKey(p.countKey);
            engine::Prefs::DeleteKey(p.unlockedKey);
        }
        Main::Scripts::Board::LevelResume::ClearSaved();
        // the offer-prompt counters, and the upgrades bought with the money just forgotten
        for (const std::string_view prefix : {std::string_view(StoredKeys::kPromptShownCountPrefix),
                                              std::string_view(StoredKeys::kUpgradeIndexPrefix)})
            for (const engine::KeyValueStore::Entry& e : engine::Prefs::Keys())
                if (std::string_view(e.key).substr(0, prefix.size()) == prefix) engine::Prefs::DeleteKey(e.key);
    }
    engine::Log::Info("DebugTools: progress reset");
    // Raised after the transaction's block has closed, so listeners that read the money find the
    // reset value.
    Economy::GameEconomy::OnPlayerMoneyUpdate->Invoke();
    // The scene is loaded again so that play doesn't go on with a board from before the reset;
    // without a GameManager only the stored data changes.
    if (GameManager* flow = GameManager::Instance().get()) flow->LoadCurrentLevelScene(false);
}

bool DebugTools::ClearSavedLevel() {
    using Main::Scripts::Board::LevelResume;
    // Asked before clearing, since afterwards the key could no longer tell whether there was a
    // save.
    const bool had = engine::Prefs::HasKey(LevelResume::kStateKey);
    LevelResume::ClearSaved();
    engine::Log::Info(had ? "DebugTools: the saved board is cleared" : "DebugTools: there is no saved board");
    return had;
}

// Has three outcomes: an empty string when nothing is saved, "unreadable" when the text can't be
// parsed, and otherwise a line such as "level 12, 8 moves, 30 rings".
std::string DebugTools::SavedLevelSummary() {
    using Main::Scripts::Board::LevelResume;
    if (!engine::Prefs::HasKey(LevelResume::kStateKey)) return {};
    std::string why;
    const auto state =
        Main::Scripts::Board::SavedLevelState::FromJson(engine::Prefs::GetString(LevelResume::kStateKey), why);
    if (!state) return "unreadable";
    return fmt::format("level {}, {} moves, {} rings", state->level, state->moves, state->blasted);
}

bool DebugTools::JumpToLevel(int levelNo) {
    // Only the lower bound is checked here; a number above the last level is passed on to
    // GameManager.
    if (levelNo < 1) {
        engine::Log::Warning(fmt::format("DebugTools: there is no level {}", levelNo));
        return false;
    }
    GameManager* flow = GameManager::Instance().get();
    if (!flow) {
        engine::Log::Warning("DebugTools: no scene flow (GameManager) to load a level with");
        return false;
    }
    flow->LoadLevelSceneByLevelNo(levelNo, false);
    return true;
}

bool DebugTools::OpenLevelMap() {
    GameManager* flow = GameManager::Instance().get();
    if (!flow) {
        engine::Log::Warning("DebugTools: no scene flow (GameManager) to open the level map with");
        return false;
    }
    flow->LoadLevelSelectScene(false);
    return true;
}

// ---------------------------------------------------------------- power-ups

bool DebugTools::UnlockPowerUp(int type) {
    if (type < 0 || type >= static_cast<int>(kPowerUpKeys.size())) {
        engine::Log::Warning(fmt::format("DebugTools: no power-up of type {}", type));
        return false;
    }
    // the unlock and its use are stored together, as the unlock by level does
    const auto powerUp = static_cast<PowerUps::PowerUpType>(type);
    // Lives until the function returns, so it spans both writes below. The range check comes
    // first, so a bad type opens no transaction.
    engine::KeyValueStore::Transaction together(engine::Prefs::Current());
    PowerUps::PowerUpPrefs::SetPowerUpUnlocked(powerUp);
    // The count rises on each call, also for a type that is already unlocked: three calls add
    // three uses.
    PowerUps::PowerUpPrefs::IncreasePowerUpCount(powerUp);
    return true;
}

void DebugTools::UnlockAllPowerUps() {
    // Each type is stored in its own transaction, so the types are not written as one unit.
    for (int t = 0; t < static_cast<int>(kPowerUpKeys.size()); ++t)
        UnlockPowerUp(t);
}

// An unknown type reads as locked, and so does a key that was never stored, because the default is
// 0.
bool DebugTools::PowerUpUnlocked(int type) {
    if (type < 0 || type >= static_cast<int>(kPowerUpKeys.size())) return false;
    return engine::Prefs::GetInt(kPowerUpKeys[static_cast<size_t>(type)].unlockedKey, 0) != 0;
}

int DebugTools::PowerUpCount(int type) {
    if (type < 0 || type >= static_cast<int>(kPowerUpKeys.size())) return 0;
    return engine::Prefs::GetInt(kPowerUpKeys[static_cast<size_t>(type)].countKey, 0);
}

// ---------------------------------------------------------------- creative capture

void DebugTools::SetCreativeCapture(bool on) {
    // Setting the same value again does nothing.
    if (on == creativeCapture_) return;
    creativeCapture_ = on;
    if (on) {
        HideCanvases();
        return;
    }
    // Restores just the canvases that capture itself switched off; those already disabled
    // beforehand were never listed and stay disabled. A handle whose canvas has since been
    // destroyed is empty and is skipped.
    for (const engine::Handle<engine::Canvas>& canvas : hidden_)
        if (canvas) canvas->SetEnabled(true);
    hidden_.clear();
}

// Runs when capture is switched on and again at the end of each frame while it lasts, so it must
// be repeatable. Canvases it has already disabled fail the enabled test and are not listed a
// second time.
void DebugTools::HideCanvases() {
    if (!engine::Engine::HasCurrent()) return;
    engine::UIModule* ui = engine::Engine::Current().FindModule<engine::UIModule>();
    if (!ui) return;
    // disabling a canvas takes it off the list
    const std::vector<engine::Handle<engine::Canvas>> shown = ui->canvases();
    for (const engine::Handle<engine::Canvas>& canvas : shown) {
        if (!canvas || !canvas->enabled()) continue;
        // an ad on screen stays: hidden, it would leave the game paused with nothing to close
        if (canvas->GetComponentInParent<shell::OutsideInterface>()) continue;
        canvas->SetEnabled(false);
        hidden_.push_back(canvas);
    }
}

// ---------------------------------------------------------------- board

BoardGizmos DebugTools::ReadBoard() {
    using Main::Scripts::Grid::FGrid;
    using Main::Scripts::Grid::FTile;
    using Main::Scripts::RingHolders::RingHolder;
    // The grid, hovered cell, holders and merge manager are looked up independently, so a scene
    // that lacks one of them leaves just that part at its defaults.
    BoardGizmos out;
    FGrid* grid = engine::FindObjectOfType<FGrid>();
    if (grid) {
        out.hasGrid = true;
        out.gridInitialised = grid->Initialized();
        out.markerRadius = grid->scaleOnGizmos();
        const auto& tiles = grid->Tiles();
        for (int32_t x = 0; x < tiles.width(); ++x) {
            for (int32_t y = 0; y < tiles.height(); ++y) {
                const FTile* cell = tiles(x, y);
                // The lattice can have gaps, which get no marker.
                if (!cell) continue;
                LatticeMarker m;
                m.x = x;
                m.y = y;
                m.world = cell->WorldPos();
                // The order of the tests matters: an uninitialised grid overrides everything, and
                // an inactive cell is reported as such whether or not it is empty.
                m.state = !out.gridInitialised ? LatticeMarker::State::NotInitialised
                          : !cell->IsActive    ? LatticeMarker::State::Inactive
                          : cell->IsEmpty()    ? LatticeMarker::State::Free
                                               : LatticeMarker::State::Occupied;
                out.markers.push_back(m);
            }
        }
    }
    if (auto* drag = engine::FindObjectOfType<Main::Scripts::Input::DragInput>()) {
        // The hovered cell is filled in only if the whole chain from drag input to visual to tile
        // exists; otherwise hovering stays false.
        if (Main::Scripts::Grid::FTileVisual* visual = drag->HoveringTileVisual()) {
            if (const FTile* cell = visual->AttachedFTile()) {
                out.hovering = true;
                out.hoveredCell = {cell->XIndex, cell->YIndex};
                out.hoveredWorld = cell->WorldPos();
            }
        }
    }
    for (RingHolder* holder : engine::FindObjectsOfType<RingHolder>()) {
        const FTile* cell = holder->PlacedCell();
        if (!cell) continue; // still in the tray
        HolderGizmo g;
        g.x = cell->XIndex;
        g.y = cell->YIndex;
        g.cells = static_cast<int32_t>(holder->PlacedTiles.size());
        const glm::vec3 centre = holder->transform().position();
        // Both ends start at the holder's centre and move to the first and last ring below. A
        // holder without rings, or with an empty handle at an end, keeps the centre and an empty
        // colour there.
        g.start.world = g.end.world = centre;
        g.start.open = holder->Tips().StartOpen();
        g.end.open = holder->Tips().EndOpen();
        // Empty handles in the list are not counted, so this can be less than the list's size.
        for (const auto& ring : holder->Rings)
            if (ring) ++g.rings;
        if (!holder->Rings.empty()) {
            if (const Ring* first = holder->Rings.front().get()) {
                g.start.color = std::string(Main::Scripts::Utilities::ToString(first->Color));
                g.start.world = first->transform().position();
            }
            if (const Ring* last = holder->Rings.back().get()) {
                g.end.color = std::string(Main::Scripts::Utilities::ToString(last->Color));
                g.end.world = last->transform().position();
            }
        }
        out.holders.push_back(std::move(g));
    }
    // Sorted by column, then row, so the readout doesn't depend on the order of the scene search:
    // (1,5) comes before (2,0).
    std::sort(out.holders.begin(), out.holders.end(),
              [](const HolderGizmo& a, const HolderGizmo& b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); });
    if (MatchManager* merges = MatchManager::Instance().get()) {
        out.hasMergeManager = true;
        out.merging = merges->IsMerging();
        out.chains = static_cast<int32_t>(merges->allMergeList.size());
    }
    return out;
}

// ---------------------------------------------------------------- SDK

SdkState DebugTools::ReadSdk() {
    using OrvoSDK::RequestQueueSystem;
    // Start-up begun and start-up finished are separate flags, so the panel can show a start that
    // is still under way.
    SdkState s;
    s.initStarted = OrvoSDK::Orvo::IsInitStarted();
    s.initialised = OrvoSDK::Orvo::IsInit();
    s.consentSet = OrvoSDK::Orvo::IsConsentSet();
    s.complianceRequired = OrvoSDK::Orvo::IsComplianceRequired();
    s.queued = RequestQueueSystem::requestQueue().size();
    s.failed = RequestQueueSystem::failedRequestQueue().size();
    constexpr size_t kShown = 5;
    // Walks from the back of the queue and stops after five: with seven requests it lists the
    // seventh down to the third. The queued count above still gives the full size.
    for (auto it = RequestQueueSystem::requestQueue().rbegin();
         it != RequestQueueSystem::requestQueue().rend() && s.lastRequests.size() < kShown; ++it)
        s.lastRequests.push_back(
            fmt::format("{} {} (tries {})", OrvoSDK::DataModels::OrvoRequest::NameOf(it->requestType),
                        OrvoSDK::DataModels::OrvoRequest::PathOf(it->requestType), it->tryCount));
    for (const auto& c : OrvoSDK::RemoteConfigs::remoteConfigData())
        s.remoteSettings.emplace_back(c.key, c.value);
    return s;
}

// ---------------------------------------------------------------- frame times

void DebugTools::RecordFrame(float seconds) {
    // The history is a ring buffer: next_ is the slot to write, and once the buffer is full that
    // slot holds the oldest frame. The count stops growing at kHistory.
    frames_[next_] = seconds;
    next_ = (next_ + 1) % kHistory;
    frameCount_ = std::min(frameCount_ + 1, kHistory);
}

std::vector<float> DebugTools::FrameTimes() const {
    std::vector<float> out;
    out.reserve(frameCount_);
    // Finds the oldest frame, so the result runs from oldest to newest. Were kHistory 4, three
    // frames would give (3 + 4 - 3) % 4 = 0, and six frames (2 + 4 - 4) % 4 = 2. Adding kHistory
    // first keeps the subtraction from going below zero.
    const size_t first = (next_ + kHistory - frameCount_) % kHistory;
    for (size_t i = 0; i < frameCount_; ++i)
        out.push_back(frames_[(first + i) % kHistory]);
    return out;
}

float DebugTools::Fps() const {
    if (frameCount_ == 0) return 0.f;
    double sum = 0;
    for (float f : FrameTimes())
        sum += f;
    // Frames divided by total time, not the mean of the separate rates: frames of 0.01 s and 0.03
    // s give 2 / 0.04 = 50, where averaging 100 and 33.3 would give about 67. A zero sum returns 0
    // instead of dividing.
    return sum > 0 ? static_cast<float>(static_cast<double>(frameCount_) / sum) : 0.f;
}

float DebugTools::WorstFrame() const {
    // Starting from zero makes an empty history give 0.
    float worst = 0.f;
    for (float f : FrameTimes())
        worst = std::max(worst, f);
    return worst;
}

void DebugTools::OnPhase(engine::FramePhase phase) {
    if (phase != engine::FramePhase::EndOfFrame) return;
    // Unscaled time keeps the readings true while the game is paused or slowed from this panel.
    RecordFrame(engine::Time::unscaledDeltaTime());
    // canvases of a scene loaded meanwhile are hidden as well
    if (creativeCapture_) HideCanvases();
}

// Capture itself stays on, so the next end of frame hides the new scenes' canvases and fills the
// list again.
void DebugTools::OnScenesUnloading() {
    // the scenes' canvases go with them
    hidden_.clear();
}

} // namespace CV::Velk::Debug
