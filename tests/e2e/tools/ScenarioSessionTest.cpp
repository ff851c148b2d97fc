// The headless session under the QA tools: placements reported once each, by whoever made them,
// and the board's rest after a move.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/schedule/Time.h"
#include "game/board/BoardEvents.h"
#include "game/board/MatchManager.h"
#include "tools/qa/Session.h"
#include "tools/qa/Snapshot.h"

namespace {

using Main::Scripts::QA::ReadBoard;
using Main::Scripts::QA::Session;
using Main::Scripts::QA::SessionOptions;

struct PlacedRecord {
    glm::ivec2 cell;
    std::string by;
};

// Two open holders side by side whose facing ends show Red: a placement between them sets off a
// chain.
std::optional<Main::Scripts::Managers::LevelContent> Row() {
    return Main::Scripts::Managers::LevelContent::FromJson(nlohmann::json::parse(R"({
        "board": {"width": 3, "height": 1}, "levelColors": ["Red", "Blue"],
        "firstColorSets": [["Blue", "Red"], ["Red", "Blue"], ["Red"]]})"),
                                                           "row");
}

void Place(Session& s, size_t slot, int x) {
    const auto board = ReadBoard(s.parts());
    ASSERT_TRUE(board.tray[slot].has_value());
    s.DragWorld(board.tray[slot]->pickPoint, board.At(x, 0)->world, 8);
}

TEST(ScenarioSessionTest, EveryPlacementIsReportedOnceWithWhoMadeIt) {
    SessionOptions options;
    options.seed = 1;
    Session s(options);
    std::vector<PlacedRecord> placed;
    auto listening46 = s.Placed.Add([&](glm::ivec2 cell, const std::string& by) { placed.push_back({cell, by}); });
    // The row with a designer's green holder on its middle cell: no placement beside it merges.
    auto withDesigner = [] {
        std::optional<Main::Scripts::Managers::LevelContent> level = Row();
        if (level) level->preplaced.push_back({{1, 0}, {Main::Scripts::Utilities::MatchColor::Green}, {}});
        return level;
    };
    ASSERT_TRUE(s.LoadLevel("Row", withDesigner));
    s.engine().Frame();
    ASSERT_TRUE(s.WaitForSetUp());
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].cell, glm::ivec2(1, 0));
    EXPECT_EQ(placed[0].by, "level");

    Place(s, 0, 0);
    ASSERT_TRUE(s.Settle(30));
    Place(s, 2, 2);
    ASSERT_TRUE(s.Settle(30));
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[1].cell, glm::ivec2(0, 0));
    EXPECT_EQ(placed[1].by, "drag");
    EXPECT_EQ(placed[2].cell, glm::ivec2(2, 0));
    EXPECT_EQ(placed[2].by, "drag");

    // A drop on the occupied middle cell places nothing and reports nothing.
    Place(s, 1, 1);
    ASSERT_TRUE(s.Settle(30));
    EXPECT_EQ(placed.size(), 3u);
}

TEST(ScenarioSessionTest, TheBoardIsBusyWhileAChainPlaysAndAtRestAfterSettling) {
    SessionOptions options;
    options.seed = 1;
    Session s(options);
    ASSERT_TRUE(s.LoadLevel("Row", Row));
    s.engine().Frame();
    ASSERT_TRUE(s.WaitForSetUp());
    Place(s, 0, 0); // [Blue, Red]
    ASSERT_TRUE(s.Settle(30));
    Place(s, 1, 1); // [Red, Blue]: the Reds meet
    EXPECT_TRUE(s.Busy());
    EXPECT_FALSE(s.BusyReason().empty());
    ASSERT_TRUE(s.Settle(30));
    EXPECT_FALSE(s.Busy());
    EXPECT_FALSE(s.parts().matchManager->IsMerging());
    // The Red run jumps onto (0, 0)'s end, then the Blue left behind onto its start: the holder on
    // (1, 0) is empty and gone.
    const auto board = ReadBoard(s.parts());
    ASSERT_TRUE(board.At(0, 0)->holder.has_value());
    EXPECT_EQ(board.At(0, 0)->holder->rings,
              (std::vector<Main::Scripts::Utilities::MatchColor>{
                  Main::Scripts::Utilities::MatchColor::Blue, Main::Scripts::Utilities::MatchColor::Blue,
                  Main::Scripts::Utilities::MatchColor::Red, Main::Scripts::Utilities::MatchColor::Red}));
    EXPECT_TRUE(board.At(1, 0)->Free());
}

} // namespace
