/*
 * Checks how a board layout is built, written out and refused. Layouts come from a rectangle with
 * holes, from the long JSON form that lists each cell, or from the short form with a width and
 * height, and equal boards have to give identical JSON text. Cells are stored row by row and found
 * by index, so a hole stays in the list as an inactive cell. A bad layout gives null and an error
 * that names both the source and the faulty field.
 */
#include "game/board/FGridSo.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "BoardTestSupport.h"

namespace Main::Scripts::Grid {
namespace {
using boardtest::LogLines;
using engine::LogKind;

// Layouts are plain data, so this fixture runs no engine. It only turns the console off; the log
// collector still receives the error lines that the tests look for.
class FGridSoTest : public ::testing::Test {
protected:
    FGridSoTest() { engine::Log::SetConsole(false); }
    ~FGridSoTest() override { engine::Log::SetConsole(true); }
};

TEST_F(FGridSoTest, AssetAnswersItsRectangleFromTheCells) {
    // An asset without cells has to answer zero for both sides, as the amounts are read from the
    // cells.
    FGridSo empty;
    EXPECT_EQ(empty.XAmount(), 0);
    EXPECT_EQ(empty.YAmount(), 0);
    std::vector<glm::ivec2> holes = {{0, 2}, {3, 0}};
    auto so = FGridSo::Rectangle(4, 3, holes);
    EXPECT_EQ(so->XAmount(), 4);
    EXPECT_EQ(so->YAmount(), 3);
    // Twelve cells less two holes.
    EXPECT_EQ(so->ActiveCount(), 10);
    // Centred on the grid's position when no offsets are given.
    EXPECT_EQ(so->XOffset, -1.5f);
    // The default offset is minus half the distance between the first and last cell: -(4 - 1) / 2
    // = -1.5 across and -(3 - 1) / 2 = -1 in depth.
    EXPECT_EQ(so->YOffset, -1.0f);
    const FTile& cell = *so->FTiles[2 * 4 + 1]; // (1, 2), row order
    EXPECT_EQ(cell.XIndex, 1);
    EXPECT_EQ(cell.YIndex, 2);
    // The column moves the cell along x and the row along z: -1.5 + 1 = -0.5 and -1 + 2 = 1.
    // Height stays 0.
    EXPECT_EQ(cell.LocalPos, glm::vec3(-0.5f, 0.0f, 1.0f));
    // The hole keeps its place in the list. Leaving it out would shift the cells after it and
    // break the row * width + column lookup.
    EXPECT_FALSE(so->FTiles[2 * 4 + 0]->IsActive);
    EXPECT_EQ(so->FTiles[2 * 4 + 0]->MarkedFillType(), Utilities::FillType::Empty);
}

TEST_F(FGridSoTest, JsonFormRoundTripsAndTheShortFormBuildsTheSameLayout) {
    auto so = FGridSo::Rectangle(2, 2, std::vector<glm::ivec2>{{1, 1}}, 0.5f, 1.0f, 2.0f);
    const std::string text = so->ToJson();
    EXPECT_TRUE(text.starts_with(
        R"({"Size":0.5,"XOffset":1.0,"YOffset":2.0,"FTiles":[{"XIndex":0,"YIndex":0,"LocalPos":{"x":1.0,"y":0.0,)"))
        << text;
    // The hole at (1, 1) is written like any other cell, at 1 + 0.5 = 1.5 and 2 + 0.5 = 2.5, with
    // its inactive flag and a fill mark of 0.
    EXPECT_NE(text.find(R"({"XIndex":1,"YIndex":1,"LocalPos":{"x":1.5,"y":0.0,"z":2.5},"IsActive":false,)"
                        R"("IsWaitingForMatch":false,"_filledType":0})"),
              std::string::npos)
        << text;
    auto back = FGridSo::FromJson(nlohmann::json::parse(text), "round trip");
    ASSERT_TRUE(back);
    // Comparing the whole text catches a field that is lost or changed on the way, without listing
    // the fields here.
    EXPECT_EQ(back->ToJson(), text);

    auto shortForm = FGridSo::FromJson(
        nlohmann::json::parse(R"({"width":2,"height":2,"holes":[[1,1]],"size":0.5,"xOffset":1,"yOffset":2})"), "short");
    ASSERT_TRUE(shortForm);
    EXPECT_EQ(shortForm->ToJson(), text);
}

TEST_F(FGridSoTest, ACellWithoutLocalPosOrMarkSitsOnTheLatticeAndFollowsIsActive) {
    // The first cell has no position, so it gets -1 + 0 * 2 = -1 from the lattice. The second
    // would stand at x = 1 by the same rule, but its authored position wins. Neither has a fill
    // mark, so the mark follows the active flag.
    auto so = FGridSo::FromJson(nlohmann::json::parse(R"({"Size":2.0,"XOffset":-1.0,"YOffset":0.0,"FTiles":[
        {"XIndex":0,"YIndex":0,"IsActive":true},{"XIndex":1,"YIndex":0,"IsActive":false,
         "LocalPos":{"x":5.0,"y":1.0,"z":5.0}}]})"),
                                "partial");
    ASSERT_TRUE(so);
    EXPECT_EQ(so->FTiles[0]->LocalPos, glm::vec3(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(so->FTiles[0]->MarkedFillType(), Utilities::FillType::Fill);
    EXPECT_EQ(so->FTiles[1]->LocalPos, glm::vec3(5.0f, 1.0f, 5.0f)); // as authored
    EXPECT_FALSE(so->FTiles[1]->IsActive);
}

TEST_F(FGridSoTest, BadLayoutsAreRefusedWithAMessageNamingTheSource) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Each text is valid JSON, so what gets refused is the layout and not the syntax. Cell indices
    // end at 11 because a side has at most 12 cells. 1e39 does not fit a float at all, while 3e38
    // fits but lies beyond the limit of 1000000. At size 500000, twelve columns span 11 * 500000 =
    // 5500000, wider than the 2000000 between the two limits, so no offset could make that board
    // fit.
    const Case cases[] = {
        {R"([1,2])", "the top level: expected a board object, found a list of 2"},
        {R"({"Size":1.0})", "neither"},
        {R"({"FTiles":[]})", "FTiles: a layout needs at least one cell"},
        {R"({"FTiles":[{"XIndex":0,"YIndex":0,"IsActive":true},{"XIndex":0,"YIndex":1,"IsActive":true},
            {"XIndex":1,"YIndex":1,"IsActive":true}]})",
         "cell (1, 0) is missing"},
        {R"({"FTiles":[{"XIndex":1,"YIndex":0,"IsActive":true},{"XIndex":0,"YIndex":0,"IsActive":true}]})",
         "cell (0, 0) is missing or out of place"},
        {R"({"FTiles":[{"XIndex":0,"YIndex":0,"IsActive":true},{"XIndex":0,"YIndex":0,"IsActive":true}]})",
         "holds 2 entries for a 1 x 1 board"},
        {R"({"FTiles":[{"XIndex":0,"YIndex":0,"IsActive":false}]})", "no cell is active"},
        {R"({"FTiles":[{"XIndex":-1,"YIndex":0}]})", "FTiles[0].XIndex: expected a whole number from 0 to 11, found -1"},
        {R"({"FTiles":[{"XIndex":0,"YIndex":12}]})", "FTiles[0].YIndex: expected a whole number from 0 to 11, found 12"},
        {R"({"FTiles":[{"XIndex":0,"YIndex":0,"IsActive":"yes"}]})",
         "FTiles[0].IsActive: expected true or false, found \"yes\""},
        {R"({"FTiles":[{"XIndex":0,"YIndex":0,"IsActive":true,"LocalPos":{"x":1e39}}]})",
         "FTiles[0].LocalPos.x: expected a number within the range of a float"},
        {R"({"FTiles":[{"XIndex":0,"YIndex":0,"IsActive":true,"_filledType":4}]})",
         "FTiles[0]._filledType: expected a whole number from 0 to 1, found 4"},
        {R"({"Size":0,"FTiles":[{"XIndex":0,"YIndex":0,"IsActive":true}]})",
         "Size: expected a positive number of at most 1000000, found 0"},
        {R"({"FTiles":[3]})", "FTiles[0]: expected a cell object, found 3"},
        {R"({"width":0,"height":3})", "width: expected a whole number from 1 to 12, found 0"},
        {R"({"width":3,"height":13})", "height: expected a whole number from 1 to 12, found 13"},
        {R"({"width":100000,"height":100000})", "width: expected a whole number from 1 to 12, found 100000"},
        {R"({"width":3})", "\"width\" and \"height\""},
        {R"({"width":2.5,"height":3})", "width: expected a whole number from 1 to 12, found 2.5"},
        {R"({"width":2,"height":2,"holes":[[0,0],[0,1],[1,0],[1,1],[0,0]]})",
         "holes: expected a list of at most 4, found a list of 5"},
        {R"({"width":3,"height":3,"holes":[[3,0]]})", "hole [3, 0] lies outside"},
        {R"({"width":3,"height":3,"holes":[[1]]})", "holes[0]: expected [x, y] (two whole numbers), found a list of 1"},
        {R"({"width":1,"height":1,"holes":[[0,0]]})", "every cell is a hole"},
        {R"({"width":2,"height":2,"size":-1})", "size: expected a positive number of at most 1000000, found -1"},
        // Positions a float holds but no board can be played at: nothing could be placed there.
        {R"({"FTiles":[{"XIndex":0,"YIndex":0,"IsActive":true,"LocalPos":{"x":3e38,"y":0,"z":0}}]})",
         "FTiles[0].LocalPos.x: expected a number from -1000000 to 1000000, found 3e+38"},
        {R"({"FTiles":[{"XIndex":0,"YIndex":0,"IsActive":true,"LocalPos":{"x":0,"y":0,"z":-3e38}}]})",
         "FTiles[0].LocalPos.z: expected a number from -1000000 to 1000000, found -3e+38"},
        {R"({"XOffset":3e38,"FTiles":[{"XIndex":0,"YIndex":0,"IsActive":true,"LocalPos":{"x":0,"y":0,"z":0}}]})",
         "XOffset: expected a number from -1000000 to 1000000, found 3e+38"},
        {R"({"Size":1000000,"FTiles":[{"XIndex":0,"YIndex":0,"IsActive":true},{"XIndex":1,"YIndex":0,"IsActive":true},
            {"XIndex":2,"YIndex":0,"IsActive":true}]})",
         "FTiles[2]: the cell stands on the lattice at (2000000, 0), beyond 1000000 units of the origin"},
        {R"({"width":2,"height":2,"yOffset":3e38})", "yOffset: expected a number from -1000000 to 1000000, found 3e+38"},
        {R"({"width":12,"height":2,"size":500000})",
         "size: the cells of a 12 x 2 board of this size and offset would stand beyond 1000000 units"},
    };
    for (const Case& c : cases) {
        // A new collector for each case keeps an earlier case's error from satisfying a later
        // check.
        LogLines log;
        EXPECT_EQ(FGridSo::FromJson(nlohmann::json::parse(c.text), "boards/Test"), nullptr) << c.text;
        EXPECT_TRUE(log.Has(LogKind::Error, c.message)) << c.text << "\n" << log.All();
        // The second argument of FromJson has to appear in the message, so that an author can tell
        // which board file to correct.
        EXPECT_TRUE(log.Has(LogKind::Error, "Board \"boards/Test\"")) << c.text;
    }
}

} // namespace
} // namespace Main::Scripts::Grid
