#pragma once
// The level of a level scene: its rules (start prize, success, failure, the end of play) and its
// parameters (goal, prizes, blast threshold, the tray generator's settings), read afresh on every
// use from the records in effect. A level ends once: the first result (success or failure) stands
// and later calls do nothing.
#include <cstdint>
#include <string>

#include "engine/EngineLocal.h"
#include "engine/base/Event.h"
#include "engine/base/Object.h"
#include "engine/scene/Component.h"
#include "engine/schedule/Routine.h"
#include "game/board/LevelParameters.h"

namespace Main::Scripts::Grid {
class FGrid;
}
namespace Main::Scripts::Input {
class DragInput;
class TapInput;
} // namespace Main::Scripts::Input
namespace Main::Scripts::UI {
class LevelProgressBar;
}

namespace Main::Scripts::Managers {

class Level : public engine::Component {
public:
    using LevelData = Remotes::Level_Remote::LevelRemote::LevelData;

    Level() = default;
    explicit Level(LevelParameters parameters) : parameters(std::move(parameters)) {}
    /// A copy takes the authored parameters; its play state starts afresh.
    Level(const Level& other) : engine::Component(other), parameters(other.parameters) {}

    /// A level is being played: set by the level panel's tap-to-start, cleared when a level ends.
    static inline engine::EngineLocal<bool> PlayingLevel = false;

    // ---- what the level's interface hears: the shell's money panel and result screens listen for
    // the whole process (shell/UIManager.cpp, from its static start); a scene without them hears
    // nothing. constinit, so they exist before any listener is added; nothing clears them.
    /// The level pays money (the starting money, a won level's prize). A money panel takes it
    /// with its plain add (it stores the money and shows it) and sets `taken`; untaken, the level
    /// stores it itself.
    static constinit inline engine::Event<float, bool&> PayingMoney;
    /// The level has its result ("success" or "fail"): raised after the report, the end of play and
    /// the sound, inside the transaction of what the level stores, so the result screen's step
    /// (the level numbers it moves on) is stored with the prize.
    static constinit inline engine::Event<const std::string&> ResultReached;

    // ---- authored parameters (levelIndex, levelRemoteSo, prizeRemoteSo and content overrides) ----
    LevelParameters parameters;

    // ---- injected collaborators ----
    engine::Handle<Input::DragInput> _dragInput;
    /// The power-ups' taps on the board (a scene may have none).
    engine::Handle<Input::TapInput> _tapInput;
    engine::Handle<Grid::FGrid> _fGrid;
    engine::Handle<UI::LevelProgressBar> _levelProgress;

    // ---- parameter properties (a missing row throws LevelConfigError naming the index) ----
    int32_t levelIndex() const { return parameters.levelIndex; }
    LevelData GetLevelData() const { return parameters.LevelData(); }
    int32_t MergeAmountToBeat() const { return parameters.MergeAmountToBeat(); }
    int32_t MinRingAmount() const { return parameters.MinRingAmount(); }
    int32_t MaxRingAmount() const { return parameters.MaxRingAmount(); }
    int32_t SameColorPercentage() const { return parameters.SameColorPercentage(); }
    int32_t OneTipClosedPercentage() const { return parameters.OneTipClosedPercentage(); }
    int32_t MinAmountToBlast() const { return parameters.MinAmountToBlast(); }
    /// The level's prize, its effort bonus (LevelParameters::EffortBonus) and the bonus a won level
    /// pays on top of it (LevelPrizeBonus).
    int32_t CashPrize() const;
    int32_t InitialCoin() const { return parameters.InitialCoin(); }

    // ---- rules ----
    /// The goal is reached: prize, completion report, end of play, success sound, success panel
    /// (ResultReached), then BoardEvents::LevelEnd.
    void SuccessLevel();
    /// The board is full and settled: end of play, failure report, failure sound, failure panel
    /// (ResultReached), then BoardEvents::LevelEnd.
    void FailLevel();
    /// Play stops: PlayingLevel off, the drag input closed (a carried holder is dropped first) and
    /// the tap input closed, so that no power-up reaches the board behind the result screen, every
    /// board cell freed so that no later sweep finds a holder.
    void OnLevelEnd();

    /// The level has a result; later successes and failures change nothing.
    bool HasEnded() const { return _ended; }
    /// "success", "fail", or empty while playing.
    const std::string& Result() const { return _result; }

protected:
    void Start() override;
    void OnInject(engine::Container& container) override;

private:
    engine::Routine StartLevelSequence();

    bool _ended = false;
    std::string _result;
};


} // namespace Main::Scripts::Managers
