#include "game/board/Level.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Container.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/board/BoardEvents.h"
#include "game/board/DragInput.h"
#include "game/board/FGrid.h"
#include "game/board/LevelPrizeBonus.h"
#include "game/board/LevelProgressBar.h"
#include "game/board/LevelResume.h"
#include "game/board/TapInput.h"
#include "game/feedback/AudioManager.h"
#include "game/progress/GameEconomy.h"
#include "game/progress/StoredKeys.h"

namespace Main::Scripts::Managers {

namespace {

// Waiting after the scene starts before the starting money is paid.
constexpr float kStartDelay = 0.5f;

// Money is stored at once, through the money panel's plain add when the scene has one.
void AddMoney(float amount) {
    bool taken = false;
    Level::PayingMoney.Invoke(amount, taken);
    if (!taken) CV::Velk::Economy::GameEconomy::AdjustPlayerMoney(amount);
}

} // namespace

void Level::OnInject(engine::Container& container) {
    _dragInput = container.Resolve<Input::DragInput>("Level");
    if (container.HasBinding<Input::TapInput>()) _tapInput = container.Resolve<Input::TapInput>("Level");
    _fGrid = container.Resolve<Grid::FGrid>("Level");
    _levelProgress = container.Resolve<UI::LevelProgressBar>("Level");
}

int32_t Level::CashPrize() const {
    const int64_t prize =
        static_cast<int64_t>(parameters.CashPrize()) + parameters.EffortBonus() + Board::LevelPrizeBonus::Current();
    return static_cast<int32_t>(std::min<int64_t>(prize, std::numeric_limits<int32_t>::max()));
}

void Level::Start() { StartRoutine(StartLevelSequence()); }

engine::Routine Level::StartLevelSequence() {
    engine::WaitForSeconds startDelay{kStartDelay};
    co_await startDelay;
    if (shell::StoredKeys::GainInitialPrize()) {
        const int32_t coins = InitialCoin();
        engine::Log::Info(fmt::format("InitialCoin: {}", coins));
        // The money and the cleared flag are stored together: one without the other would pay the
        // starting money on every start.
        engine::KeyValueStore::Transaction paying(engine::Prefs::Current());
        AddMoney(static_cast<float>(coins));
        shell::StoredKeys::SetGainInitialPrize(false);
    }
}

void Level::SuccessLevel() {
    if (_ended) return;
    _ended = true;
    _result = "success";
    {
        // The prize and the level numbers that the success panel advances are stored together: a
        // prize stored without them would be paid again when the level is replayed.
        engine::KeyValueStore::Transaction winning(engine::Prefs::Current());
        AddMoney(static_cast<float>(CashPrize()));
        // A won level is not resumed: its saved board goes with the prize.
        Board::LevelResume::ClearSaved();
        const int32_t moves = _dragInput ? _dragInput->MoveCount : 0;
        CV::Velk::Analytics::AnalyticsManager::LogLevelCompleteEvent(
            shell::StoredKeys::CurrentLevel(),
            {{"total_goal_count", GetLevelData().BlastAmountToBeat}, {"move_count", moves}});
        OnLevelEnd();
        // the chord waits for the blast that won the level to ring out
        if (auto audio = feedback::AudioManager::Instance())
            audio->PlaySoundAfter(feedback::SoundTag::Success, feedback::SoundTag::RingBlast);
        ResultReached.Invoke(_result);
    }
    Board::BoardEvents::LevelEnd->Invoke(_result);
}

void Level::FailLevel() {
    if (_ended) return;
    _ended = true;
    _result = "fail";
    {
        // A lost level is not resumed: its saved board goes in the transaction of whatever the
        // report and the panel store.
        engine::KeyValueStore::Transaction losing(engine::Prefs::Current());
        Board::LevelResume::ClearSaved();
        OnLevelEnd();
        const int32_t blasted = _levelProgress ? static_cast<int32_t>(_levelProgress->CurrentMergeAmount()) : 0;
        const int32_t moves = _dragInput ? _dragInput->MoveCount : 0;
        CV::Velk::Analytics::AnalyticsManager::LogLevelFailEvent(
            shell::StoredKeys::CurrentLevel(),
            {{"total_goal_count", GetLevelData().BlastAmountToBeat}, {"goal_count", blasted}, {"move_count", moves}});
        if (auto audio = feedback::AudioManager::Instance()) audio->PlaySound(feedback::SoundTag::Fail);
        ResultReached.Invoke(_result);
    }
    Board::BoardEvents::LevelEnd->Invoke(_result);
}

void Level::OnLevelEnd() {
    _ended = true;
    PlayingLevel = false;
    if (auto* input = _dragInput.get()) input->Close();
    if (auto* taps = _tapInput.get()) taps->Close();
    if (auto* grid = _fGrid.get()) grid->ResetFGridSoTiles();
}

} // namespace Main::Scripts::Managers
