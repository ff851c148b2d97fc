#include "game/board/FGridSo.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "BoardTestSupport.h"

namespace Main::Scripts::Grid {
namespace {
using boardtest::LogLines;
using engine::LogKind;

class FGridSoTest : public ::testing::Test {
protected:
    FGridSoTest() { engine::Log::SetConsole(false); }
    ~FGridSoTest() override { engine::Log::SetConsole(true); }
};

TEST_F(FGridSoTest, AssetAnswersItsRectangleFromTheCells) {
    FGridSo empty;
    EXPECT_EQ(empty.XAmount(), 0);
    EXPECT_EQ(empty.YAmount(), 0);
    std::vector<glm::ivec2> holes = {{0, 2}, {3, 0}};
    auto so = FGridSo::Rectangle(4, 3, holes);
    EXPECT_EQ(so->XAmount(), 4);
    EXPECT_EQ(so->YAmount(), 3);
    EXPECT_EQ(so->ActiveCount(), 10);
    // Centred on the grid's position when no offsets are given.
    EXPECT_EQ(so->XOffset, -1.5f);
    EXPECT_EQ(so->YOffset, -1.0f);
    const FTile& cell = *so->FTiles[2 * 4 + 1]; // (1, 2), row order
    EXPECT_EQ(cell.XIndex, 1);
    EXPECT_EQ(cell.YIndex, 2);
    EXPECT_EQ(cell.LocalPos, glm::vec3(-0.5f, 0.0f, 1.0f));
    EXPECT_FALSE(so->FTiles[2 * 4 + 0]->IsActive);
    EXPECT_EQ(so->FTiles[2 * 4 + 0]->MarkedFillType(), Utilities::FillType::Empty);
}

TEST_F(FGridSoTest, JsonFormRoundTripsAndTheShortFormBuildsTheSameLayout) {
    auto so = FGridSo::Rectangle(2, 2, std::vector<glm::ivec2>{{1, 1}}, 0.5f, 1.0f, 2.0f);
    const std::string text = so->ToJson();
    EXPECT_TRUE(text.starts_with(
        R"({"Size":0.5,"XOffset":1.0,"YOffset":2.0,"FTiles":[{"XIndex":0,"YIndex":0,"LocalPos":{"x":1.0,"y":0.0,)"))
        << text;
    EXPECT_NE(text.find(R"({"XIndex":1,"YIndex":1,"LocalPos":{"x":1.5,"y":0.0,"z":2.5},"IsActive":false,)"
                        R"("IsWaitingForMatch":false,"_filledType":0})"),
              std::string::npos)
        << text;
    auto back = FGridSo::FromJson(nlohmann::json::parse(text), "round trip");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ToJson(), text);

    auto shortForm = FGridSo::FromJson(
        nlohmann::json::parse(R"({"width":2,"height":2,"holes":[[1,1]],"size":0.5,"xOffset":1,"yOffset":2})"),
        "short");
    ASSERT_TRUE(shortForm);
    EXPECT_EQ(shortForm->ToJson(), text);
}

TEST_F(FGridSoTest, ACellWithoutLocalPosOrMarkSitsOnTheLatticeAndFollowsIsActive) {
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
    const Case cases[] = {
        {R"([1,2])", "must be a JSON object"},
        {R"({"Size":1.0})", "neither"},
        {R"({"FTiles":[]})", "non-empty list"},
        {R"({"FTiles":[{"XIndex":0,"YIndex":0,"IsActive":true},{"XIndex":0,"YIndex":1,"IsActive":true},
            {"XIndex":1,"YIndex":1,"IsActive":true}]})",
         "cell (1, 0) is missing"},
        {R"({"FTiles":[{"XIndex":1,"YIndex":0,"IsActive":true},{"XIndex":0,"YIndex":0,"IsActive":true}]})",
         "cell (0, 0) is missing or out of place"},
        {R"({"FTiles":[{"XIndex":0,"YIndex":0,"IsActive":true},{"XIndex":0,"YIndex":0,"IsActive":true}]})",
         "holds 2 entries for a 1 x 1 board"},
        {R"({"FTiles":[{"XIndex":0,"YIndex":0,"IsActive":false}]})", "no cell is active"},
        {R"({"FTiles":[{"XIndex":-1,"YIndex":0}]})", "outside"},
        {R"({"FTiles":[{"XIndex":0,"YIndex":0,"IsActive":true,"_filledType":4}]})", "mark 4"},
        {R"({"Size":0,"FTiles":[{"XIndex":0,"YIndex":0,"IsActive":true}]})", "\"Size\" must be a positive"},
        {R"({"FTiles":[3]})", "not a cell object"},
        {R"({"width":0,"height":3})", "\"width\" and \"height\""},
        {R"({"width":3})", "\"width\" and \"height\""},
        {R"({"width":2.5,"height":3})", "\"width\" and \"height\""},
        {R"({"width":3,"height":3,"holes":[[3,0]]})", "hole [3, 0] lies outside"},
        {R"({"width":3,"height":3,"holes":[[1]]})", "is not an [x, y] cell"},
        {R"({"width":1,"height":1,"holes":[[0,0]]})", "every cell is a hole"},
        {R"({"width":2,"height":2,"size":-1})", "\"size\" must be a positive"},
    };
    for (const Case& c : cases) {
        LogLines log;
        EXPECT_EQ(FGridSo::FromJson(nlohmann::json::parse(c.text), "boards/Test"), nullptr) << c.text;
        EXPECT_TRUE(log.Has(LogKind::Error, c.message)) << c.text << "\n" << log.All();
        EXPECT_TRUE(log.Has(LogKind::Error, "Board \"boards/Test\"")) << c.text;
    }
}

} // namespace
} // namespace Main::Scripts::Grid
