#pragma once
// The autoplay bot: plays real levels on the headless device as a player would. It looks only at
// what is on screen (the holders on the board and in the tray, their ring colours and caps, the
// free cells, the progress bar's numbers, the end of the level, whether anything still moves) and
// acts only through the pointer: press on a tray holder, carry it over the board, lift the finger
// over a cell. It moves once the picture has come to rest.
//
// Its choice: every tray holder on every free cell is tried on its own picture of the rules
// (neighbours whose open ends show the same colour pass that run; six of a colour that can no
// longer be passed on blast), and the placement that blasts the most, then exchanges the most and
// leaves the board tidiest (colours gathered, cells free) is played. A placement that fills the
// last free cell without winning is taken only when nothing else is left.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "game/monetization/AdsSetup.h"
#include "tools/qa/Snapshot.h"

namespace Main::Scripts::QA {

class Session;

struct BotSettings {
    /// Rings of one colour that blast, as the player knows the rule.
    int32_t minAmountToBlast = 6;
    /// Frames over which the finger carries a holder to its cell.
    int moveFrames = 8;
    /// Game seconds the screen must stay still (nothing animating, the picture unchanged) before
    /// the bot takes it that the board has come to rest: longer than the game's still pauses
    /// inside a resolution (0.1 s at most).
    double stillSeconds = 0.3;
    /// Game seconds after which a level counts as not finished.
    double maxLevelSeconds = 900.0;
};

struct BotMove {
    size_t slot = 0;
    glm::ivec2 cell{0, 0};
    double score = 0;
    /// What the bot expects of the move.
    int32_t expectedBlast = 0;
    int32_t expectedTransfer = 0;
};

struct LevelOutcome {
    int32_t number = 0;  // the level number played (CurrentLevel), 0 for a level chosen by name
    std::string level;   // the content level's name
    std::string result; // "success", "fail", "timeout" (not ended in time), "stuck" (moves did not land), "error"
    int32_t moves = 0;
    int32_t blasted = 0;
    int32_t goal = 0;
    double simulatedSeconds = 0;
    double realMilliseconds = 0;
    uint64_t frames = 0;
    /// Why the level could not be played ("error"): its content does not load, or its level
    /// parameters have no row for it.
    std::string reason;
};

class AutoplayBot {
public:
    /// The move a decent player makes here; none without a tray holder or a free cell.
    /// `ringsToGoal`: what the progress bar still asks for (a move that reaches it wins outright).
    static std::optional<BotMove> ChooseMove(const BoardView& board, int32_t ringsToGoal,
                                             const BotSettings& settings = {});

    /// Plays the level scene loaded in the session until the level ends (or the time is up).
    static LevelOutcome PlayLevel(Session& session, const BotSettings& settings = {});
};

struct AutoplayOptions {
    int levels = 5;
    /// Seeds the engine's random source; none: a seed drawn from the machine (reported).
    std::optional<int32_t> seed;
    /// Plays this content level every time instead of following the stored level number.
    std::optional<std::string> level;
    double step = 1.0 / 60.0;
    /// Where the progress is stored (and read from); empty: a fresh temporary directory.
    std::filesystem::path dataDir;
    /// The ad manager the game starts with: the hooks without a service, as the window has them by
    /// default. The bot closes no placeholder, so the stand-in service would hold it at the first ad.
    CVVelk::Monetization::AdsMode ads = CVVelk::Monetization::AdsMode::None;
    BotSettings bot;
    /// Game seconds the bot waits for a level scene to come up (after a tap; at the start on top
    /// of HandshakeSeconds()).
    double levelSceneSeconds = 30.0;
};

/// The longest the SDK's start-up handshake can take with a backend set: its three calls, each
/// ended by the SDK's own time-out at the latest; 0 without a backend.
double HandshakeSeconds();

struct AutoplayReport {
    std::vector<LevelOutcome> levels;
    int32_t seed = 0;
    int won = 0;
    double meanMoves = 0;
    /// Frames simulated per second of real time over the whole run.
    double framesPerRealSecond = 0;
    double realSeconds = 0;
};

/// Plays levels one after another in one headless session. Without a chosen level it boots from
/// the start scene as the game does and goes on as a player does, by tapping the result screen's
/// button through the pointer (continue after a win, retry after a loss; the top bar's restart for
/// a level that did not end), so the game's level flow picks each level (tutorial levels once,
/// then the game levels in a cycle; a failed level is played again). onLevel is called after each
/// level.
AutoplayReport RunAutoplay(const AutoplayOptions& options,
                           const std::function<void(const LevelOutcome&)>& onLevel = {});

/// "level 3 Level1: success, 14 moves, 40/40 rings, 61.2 s simulated, 180 ms"; a level that could
/// not be played: "level 1 Tutorial1: error (<reason>)"
std::string FormatLevelLine(const LevelOutcome& outcome);
/// "5 levels: 4 won, mean 15.2 moves, 61234 simulated frames per real second (seed 7)"
std::string FormatSummary(const AutoplayReport& report);

} // namespace Main::Scripts::QA
