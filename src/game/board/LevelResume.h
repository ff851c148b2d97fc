#pragma once
// The level's state, kept as it is played, so that a game closed, killed or reloaded comes back to
// the same board: the holders on the board with their rings and ends, the tray, the progress bar,
// the move count, and the try and play time of the level's analytics records.
//
// The state is written, whole, in one transaction of the settings store each time the board has
// settled after a change (never while a chain, a sweep or a hammered holder is under way) and when
// the game loses focus on a settled board; a process that dies leaves the last settled state, or
// the one before. The next start of the same level builds that board instead of a fresh one. A
// won or lost level clears it in the transaction that stores the result; a state that does not
// read, or does not fit the level's board any more, is logged once, dropped, and the level starts
// afresh.
//
// A power-up use charged after the last saved state (its count went down, the board it changed
// was never saved) is noted with the charge; resuming the older board gives the use back (a use no
// power-up of the game takes back stays noted). A saved holder that cannot be built again is left
// out with an error naming it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/EngineLocal.h"
#include "engine/base/Object.h"
#include "engine/scene/Component.h"
#include "engine/schedule/Routine.h"
#include "game/board/MatchColor.h"
#include "game/board/RingHolderTipsType.h"

class MatchManager;
namespace Main::Scripts::Grid {
class FGrid;
}
namespace Main::Scripts::Input {
class DragInput;
}
namespace Main::Scripts::Managers {
class Level;
}
namespace Main::Scripts::UI {
class LevelProgressBar;
}
namespace Main::Scripts::RingHolders {
class RingHolderGenerator;
class RingHolder;
} // namespace Main::Scripts::RingHolders

namespace Main::Scripts::Board {

/// One holder of a saved state: its rings (start end first) and ends.
struct SavedHolder {
    std::string name;
    std::vector<Utilities::MatchColor> rings;
    Utilities::RingHolderTipsType tips = Utilities::RingHolderTipsType::BothOpen;
};

/// A holder standing on a board cell; `designer`: put there by the level, not by the player.
struct SavedBoardHolder : SavedHolder {
    int32_t x = 0, y = 0;
    bool designer = false;
};

/// What a level's saved state holds.
struct SavedLevelState {
    static constexpr int32_t kFormat = 1;
    /// The stored level number (CurrentLevel) and the content level's name.
    int32_t level = 0;
    std::string name;
    /// The level's content as it was (board, tray, colours, designer holders): a state saved under
    /// other content is not resumed.
    std::string content;
    std::vector<SavedBoardHolder> board;
    /// One entry per tray slot; none for an empty slot.
    std::vector<std::optional<SavedHolder>> tray;
    int32_t moves = 0;
    int32_t blasted = 0;
    /// The generator's running number of holder names.
    int32_t holderIndex = 0;
    /// The try of the level's analytics records, and its play time so far in seconds.
    int32_t tryCount = 0;
    double duration = 0;

    std::string ToJson() const;
    /// A short text that tells boards apart: FNV-1a over the compact JSON of "board" and "tray" (in
    /// hexadecimal), so that a reader of the stored text can tell which board was resumed.
    std::string BoardDigest() const;
    /// Reads the stored text; nothing, with `why` set, when it does not read as a saved state.
    static std::optional<SavedLevelState> FromJson(const std::string& text, std::string& why);
};

/// What the start of a resumed level reports: the try it goes on with and its play time so far.
struct ResumedStart {
    int32_t tryCount = 0;
    double duration = 0;
};

class LevelResume : public engine::Component {
public:
    /// The stored text of the saved state.
    static constexpr const char* kStateKey = "SavedLevelState";
    /// Power-up uses charged since the state was saved (a list of PowerUpType values).
    static constexpr const char* kChargedUsesKey = "SavedLevelStateChargedUses";
    /// The remote setting that switches the feature off ("False").
    static constexpr const char* kRemoteSwitch = "level_resume_enabled";

    // ---- set by the level scene's builder ----
    /// The stored level number and content name of this scene, and its content's fingerprint.
    int32_t level = 0;
    std::string name;
    std::string content;
    /// The state this scene is built from; none for a fresh start.
    std::optional<SavedLevelState> resumed;
    /// The feature is on for this scene (the remote switch, and not a tutorial level).
    bool enabled = true;

    // ---- injected collaborators ----
    engine::Handle<Grid::FGrid> _fGrid;
    engine::Handle<RingHolders::RingHolderGenerator> _generator;
    engine::Handle<Input::DragInput> _dragInput;
    engine::Handle<UI::LevelProgressBar> _progressBar;
    engine::Handle<Managers::Level> _level;
    engine::Handle<MatchManager> _matchManager;

    /// The saved state of `level` named `name` under `content`, when it can be resumed on a board
    /// of `width` x `height` cells with the given active cells (row order) and `slots` tray slots.
    /// A state that does not read or fit is logged once (naming why) and dropped; a state of another
    /// level is dropped without a word (one board is kept: the level being played).
    static std::optional<SavedLevelState> Load(int32_t level, const std::string& name, const std::string& content,
                                               int32_t width, int32_t height, const std::vector<bool>& active,
                                               int32_t slots, int32_t goal, int32_t designerHolders);
    /// Drops the saved state and the charge notes (a finished or restarted level, the debug panel).
    /// Joins the caller's transaction when one is open.
    static void ClearSaved();
    /// Notes a power-up use charged now: called by the power-up counts in the transaction that
    /// lowers the count.
    static void NoteChargedUse(int32_t powerUpType);
    /// The power-up uses noted since the last saved state.
    static std::vector<int32_t> ChargedUses();
    /// Gives back a use noted since the saved state (the power-ups' counts are raised through this
    /// hook, set by the power-ups); false when no power-up of the game takes it back. Notes of
    /// uses given back are dropped, the others stay.
    static inline bool (*giveBackUse)(int32_t powerUpType) = nullptr;
    /// The remote switch: true unless the remote settings say "False".
    static bool Enabled();

    /// The resumed level's start, once: taken by the level's start report.
    static std::optional<ResumedStart> TakeResumedStart();
    static inline engine::EngineLocal<std::optional<ResumedStart>> pendingStart;

    /// The board was built from the saved state and stands.
    bool Resumed() const { return resumed.has_value(); }
    bool Restored() const { return _restored; }
    /// The board, tray, bar and moves as they stand now.
    SavedLevelState Capture() const;
    /// Nothing moves on the board: no chain, sweep or hammered holder under way, the level set up
    /// and still being played.
    bool Settled() const;
    /// Writes the state now when the board has settled; false otherwise (nothing written).
    bool SaveNow();
    /// States written by this scene.
    int32_t Saves() const { return _saves; }

protected:
    void OnInject(engine::Container& container) override;
    void Start() override;
    void LateUpdate() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    engine::Routine Restore();
    void Build(const SavedLevelState& state);
    /// The holder built again on its cell; null, with `why` set, when it cannot be.
    RingHolders::RingHolder* MakeBoardHolder(const SavedBoardHolder& saved, const char*& why);
    /// Writes the state of a board known to be settled.
    void WriteSettled();
    /// The stored text of Capture(), written into `out` without building the state.
    void CaptureText(std::string& out) const;
    /// The try of the level's analytics records (AnalyticsManager::LevelTryCount).
    int32_t TryCount() const;
    /// What changes with every move, refill, blast or hammer blow (cheap to compare each frame).
    struct Signature {
        int64_t scans = 0;
        int32_t moves = 0, holders = 0, blasted = 0, tray = 0, index = 0;
        bool operator==(const Signature&) const = default;
    };
    Signature Sign() const;

    bool _restored = false;
    std::optional<Signature> _savedSignature;
    int32_t _saves = 0;
    /// The text of the last save; kept so that its room is reused.
    std::string _text;
    /// Charged uses the resume could not give back: they stay noted with every later save.
    std::vector<int32_t> _keptUses;
    mutable int32_t _tryCount = 0;
    /// The settings' revision the try count was read at (0: never read; the revision never is 0).
    mutable uint64_t _tryCountRevision = 0;
};


} // namespace Main::Scripts::Board
