#pragma once
// A small board for the merge, pop and level tests: a grid, the pools, merge resolution, the level
// and its progress bar wired by hand (no scene installer), and holders placed straight onto cells.
// Board events are recorded with the real time at which they happened.
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "engine/Time.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/board/BoardEvents.h"
#include "game/board/LevelProgressBar.h"
#include "game/shell/GameEconomy.h"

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
        Main::Scripts::Board::BoardEvents::ClearAll();
        CV::Velk::Analytics::AnalyticsManager::ClearReports();
        using Main::Scripts::Board::BoardEvents;
        BoardEvents::Transfer.Add([this](glm::ivec2 from, glm::ivec2 to, MatchColor c, int32_t n, bool toStart) {
            transfers.push_back({from, to, c, n, toStart, AnyRingInFlight()});
            log.push_back("T" + Cell(from) + Cell(to));
        });
        BoardEvents::Blast.Add([this](glm::ivec2 cell, MatchColor c, int32_t n) {
            blasts.push_back({cell, c, n});
            log.push_back("B" + Cell(cell));
        });
        BoardEvents::Progress.Add([this](float total) {
            progress.push_back({total, engine::Time::realtimeSinceStartup()});
            log.push_back("P" + std::to_string(static_cast<int>(total)));
        });
        BoardEvents::MatchEnd.Add([this] { ++matchEnds; });
        BoardEvents::Removed.Add([this](glm::ivec2 cell) {
            removed.push_back(cell);
            log.push_back("X" + Cell(cell));
        });
    }
    ~MatchFixture() override { Main::Scripts::Board::BoardEvents::ClearAll(); }

    /// Grid, pools, feedback, merge manager, level (goal, threshold) and bar, then one frame.
    void MakeBoard(int width, int height, int goal = 100, int threshold = 6) {
        namespace G = Main::Scripts::Grid;
        MakePools();
        MakeFeedback();
        BoardTemplates::CreateBezierManager();
        auto& gridGo = engine::GameObject::Create("Board");
        grid = engine::Handle<G::FGrid>(&gridGo.AddComponent<G::FGrid>(G::FGridSo::Rectangle(width, height)));

        Main::Scripts::Managers::LevelParameters parameters;
        parameters.levelDataOverride = Row{goal, 40, 0, 2, 4};
        parameters.sameColorAmountToBlastOverride = threshold;
        level = engine::Handle<Main::Scripts::Managers::Level>(
            &engine::GameObject::Create("Level").AddComponent<Main::Scripts::Managers::Level>(parameters));
        bar = engine::Handle<Main::Scripts::UI::LevelProgressBar>(
            &engine::GameObject::Create("LevelBar").AddComponent<Main::Scripts::UI::LevelProgressBar>());
        matches = engine::Handle<MatchManager>(&engine::GameObject::Create("MatchManager").AddComponent<MatchManager>());

        matches->_fGrid = grid;
        matches->_level = level;
        grid->_matchManager = matches;
        grid->_ringPooler = rings;
        grid->_levelProgressBar = bar;
        bar->_level = level;
        level->_fGrid = grid;
        level->_levelProgress = bar;
        eng.Frame();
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

    engine::Handle<Main::Scripts::Grid::FGrid> grid;
    engine::Handle<MatchManager> matches;
    engine::Handle<Main::Scripts::Managers::Level> level;
    engine::Handle<Main::Scripts::UI::LevelProgressBar> bar;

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
