#pragma once
// A small board for the merge, pop and level tests: a level scene made by the level scene's part
// builders (its tray fills as in a game), and holders placed straight onto cells.
// Board events are recorded with the real time at which they happened.
#include <span>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "engine/schedule/Time.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/board/BoardEvents.h"
#include "game/board/LevelProgressBar.h"
#include "game/level/LevelScene.h"
#include "game/progress/GameEconomy.h"

namespace boardtest {

struct TransferSeen {
    glm::ivec2 from, to;
    MatchColor color;
    int rings;
    bool toStart;
    bool othersInFlight; // another ring was still flying when this run started
};

struct BlastSeen {
    glm::ivec2 cell;
    MatchColor color;
    int rings;
};

struct ProgressSeen {
    float total;
    double time;
};

class MatchFixture : public BoardFixture {
protected:
    using Row = Main::Remotes::Level_Remote::LevelRemote::LevelData;

    MatchFixture() {
        using Main::Scripts::Board::BoardEvents;
        listening.push_back(
            BoardEvents::Transfer->Add([this](glm::ivec2 from, glm::ivec2 to, MatchColor c, int32_t n, bool toStart) {
                transfers.push_back({from, to, c, n, toStart, AnyRingInFlight()});
                log.push_back("T" + Cell(from) + Cell(to));
            }));
        listening.push_back(BoardEvents::Blast->Add([this](glm::ivec2 cell, MatchColor c, int32_t n) {
            blasts.push_back({cell, c, n});
            log.push_back("B" + Cell(cell));
        }));
        listening.push_back(BoardEvents::Progress->Add([this](float total) {
            progress.push_back({total, engine::Time::realtimeSinceStartup()});
            log.push_back("P" + std::to_string(static_cast<int>(total)));
        }));
        listening.push_back(BoardEvents::MatchEnd->Add([this] { ++matchEnds; }));
        listening.push_back(BoardEvents::Removed->Add([this](glm::ivec2 cell) {
            removed.push_back(cell);
            log.push_back("X" + Cell(cell));
        }));
    }
    ~MatchFixture() override { engine::SceneManager::ClearRegistry(); }

    /// The level scene's parts but the interface manager (it would start the level at once; the
    /// level tests start it themselves).
    static constexpr Main::Scripts::Board::LevelPartBuilder kParts[] = {
        Main::Scripts::Board::LevelParts::Camera,      Main::Scripts::Board::LevelParts::Pools,
        Main::Scripts::Board::LevelParts::Board,       Main::Scripts::Board::LevelParts::Tray,
        Main::Scripts::Board::LevelParts::Inputs,      Main::Scripts::Board::LevelParts::Generator,
        Main::Scripts::Board::LevelParts::ProgressBar, Main::Scripts::Board::LevelParts::Rules,
        Main::Scripts::Board::LevelParts::Preplaced,   Main::Scripts::Board::LevelParts::Installer,
    };

    /// A level scene of a width × height board from the level scene's part builders, with the
    /// feedback managers, the level's goal and blast threshold; loaded, then one frame.
    void MakeBoard(int width, int height, int goal = 100, int threshold = 6) {
        Main::Scripts::Board::LevelSceneInput input;
        input.name = "MatchTest";
        input.board = Main::Scripts::Grid::FGridSo::Rectangle(width, height);
        input.parameters.levelDataOverride = Row{goal, 40, 0, 2, 4};
        input.parameters.sameColorAmountToBlastOverride = threshold;
        LoadLevelScene(input, kParts);
        eng.Frame();
    }

    /// Registers and loads the level scene of `input` made by `builders` (eight rings of each
    /// colour, the feedback managers beside it); the fixture's handles point at its parts.
    void LoadLevelScene(const Main::Scripts::Board::LevelSceneInput& input,
                        std::span<const Main::Scripts::Board::LevelPartBuilder> builders) {
        Main::Scripts::Board::LevelSceneSettings settings;
        settings.ringsPerColor = 8;
        engine::SceneManager::ClearRegistry();
        engine::SceneManager::Register(input.name, [this, input, settings, builders](engine::Scene&) {
            MakeFeedback();
            parts = Main::Scripts::Board::LevelScene::Build(input, settings, &templates, builders);
            rings = parts.ringPooler;
            particles = parts.particlePooler;
            manualParticles = parts.manualParticlePooler;
            grid = parts.grid;
            level = parts.level;
            bar = parts.progressBar;
            matches = parts.matchManager;
        });
        engine::SceneManager::LoadScene(input.name);
    }

    /// A holder from the real template standing on cell (x, y).
    RingHolder& PlaceHolder(int x, int y, const std::vector<MatchColor>& colors,
                            RingHolderTipsType tips = RingHolderTipsType::BothOpen) {
        Main::Scripts::Grid::FTile& cell = *grid->GetFTile(x, y);
        RingHolder& holder = MakeHolder(colors, tips, cell.WorldPos());
        holder._fGrid = grid;
        Main::Scripts::Grid::IPlaceableTile* tiles[] = {&cell};
        holder.Place(tiles);
        return holder;
    }

    RingHolder* HolderAt(int x, int y) const { return grid->GetFTile(x, y)->PlacedRingHolder(); }
    std::vector<MatchColor> ColorsAt(int x, int y) const {
        const RingHolder* h = HolderAt(x, y);
        return h ? ColorsOf(*h) : std::vector<MatchColor>{};
    }

    /// Runs frames until merge resolution has settled (MatchEnd seen `ends` times in all).
    bool Settle(int ends = 1, int maxFrames = 1200) {
        return eng.RunUntil([&] { return matchEnds >= ends && !matches->IsMerging(); }, maxFrames);
    }

    static std::string Cell(glm::ivec2 c) { return std::to_string(c.x) + std::to_string(c.y); }

    /// Any ring of the scene is being carried by a transfer.
    static bool AnyRingInFlight() {
        for (Ring* r : engine::FindObjectsOfType<Ring>())
            if (r->IsAnimatedFromHolder) return true;
        return false;
    }

    Main::Scripts::Board::LevelSceneParts parts;
    engine::Handle<Main::Scripts::Grid::FGrid> grid;
    engine::Handle<MatchManager> matches;
    engine::Handle<Main::Scripts::Managers::Level> level;
    engine::Handle<Main::Scripts::UI::LevelProgressBar> bar;

    /// The fixture's board listeners, removed with it.
    std::vector<engine::Subscription> listening;
    std::vector<TransferSeen> transfers;
    std::vector<BlastSeen> blasts;
    std::vector<ProgressSeen> progress;
    std::vector<glm::ivec2> removed;
    /// Transfers "T<from><to>", removals "X<cell>", blasts "B<cell>" and progress "P<total>" in the
    /// order they happened.
    std::vector<std::string> log;
    int matchEnds = 0;
};

} // namespace boardtest
