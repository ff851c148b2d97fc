// The autoplay bot: its choice of move on boards a player would read at a glance, and whole levels
// played through the pointer on the headless device.
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/io/KeyValueStore.h"
#include "game/board/BoardEvents.h"
#include "game/board/LevelContent.h"
#include "game/board/MatchManager.h"
#include "tools/qa/AutoplayBot.h"
#include "tools/qa/ScenarioRunner.h"
#include "tools/qa/Session.h"

namespace {

using namespace Main::Scripts::QA;
using Main::Scripts::Utilities::MatchColor;
using Main::Scripts::Utilities::RingHolderTipsType;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

constexpr MatchColor R = MatchColor::Red, G = MatchColor::Green, B = MatchColor::Blue, O = MatchColor::Orange;

struct Holder {
    glm::ivec2 cell;
    std::vector<MatchColor> rings;
    RingHolderTipsType tips = RingHolderTipsType::BothOpen;
};

// A width × height board, every cell active but the holes, with holders on some cells and a tray.
BoardView MakeBoard(int w, int h, const std::vector<Holder>& holders,
                    const std::vector<std::vector<MatchColor>>& tray, const std::vector<glm::ivec2>& holes = {}) {
    BoardView b;
    b.width = w;
    b.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            CellView c;
            c.cell = {x, y};
            c.active = true;
            for (glm::ivec2 hole : holes)
                if (hole == c.cell) c.active = false;
            for (const Holder& hd : holders)
                if (hd.cell == c.cell) {
                    c.occupant = Occupant::Holder;
                    c.holder = HolderView{hd.rings, hd.tips, {}};
                }
            b.cells.push_back(c);
        }
    for (const auto& rings : tray) {
        if (rings.empty())
            b.tray.emplace_back(std::nullopt);
        else
            b.tray.emplace_back(HolderView{rings, RingHolderTipsType::BothOpen, {}});
    }
    return b;
}

TEST(AutoplayBotTest, ChoosesThePlacementAPlayerWouldMake) {
    struct Case {
        const char* name;
        BoardView board;
        int32_t ringsToGoal;
        size_t slot;
        glm::ivec2 cell;
    };
    const std::vector<Case> cases = {
        // The sixth Red beside five Reds blasts; the Blue holder would only sit there.
        {"the blast", MakeBoard(3, 1, {{{0, 0}, {R, R, R, R, R}}}, {{B}, {R}}), 100, 1, {1, 0}},
        // Beside the five only: at (2, 0) the Red would not be passed on.
        {"the cell next to it", MakeBoard(3, 1, {{{0, 0}, {R, R, R, R, R}}}, {{R}}), 100, 0, {1, 0}},
        // Green beside a Green end passes rings; Blue there would not.
        {"an exchange", MakeBoard(3, 1, {{{0, 0}, {R, G}}}, {{B}, {G, B}}), 100, 1, {1, 0}},
        // The last free cell: the Blue would fill the board and lose; the Red empties into its
        // neighbour, whose cell frees, so play goes on.
        {"not the losing fill", MakeBoard(2, 1, {{{0, 0}, {R}}}, {{B}, {R}}), 100, 1, {1, 0}},
        // A closed start cannot take the Red; the Blue goes where it empties into the open end
        // (its cell frees) rather than where it would take the Blue off.
        {"through an open end",
         MakeBoard(3, 1, {{{1, 0}, {R, B}, RingHolderTipsType::StartClosed}}, {{R}, {B}}),
         100,
         1,
         {2, 0}},
        // Two rings short of the goal, the blast that wins beats everything.
        {"the win", MakeBoard(3, 2, {{{0, 0}, {G, G, G, G, G}}, {{2, 1}, {B, B}}}, {{B, B}, {G}}), 6, 1, {1, 0}},
        // Holes are no place for a holder.
        {"around a hole", MakeBoard(3, 1, {{{0, 0}, {R, R, R, R, R}}}, {{R}}, {{1, 0}}), 100, 0, {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<BotMove> move = AutoplayBot::ChooseMove(c.board, c.ringsToGoal);
        ASSERT_TRUE(move.has_value());
        EXPECT_EQ(move->slot, c.slot);
        EXPECT_EQ(move->cell, c.cell);
    }
}

// The same board as an inline scenario level: the holders placed by the designer, the tray
// replaced by the given holders, the goal out of reach.
nlohmann::json ScenarioOf(int w, int h, const std::vector<Holder>& holders,
                          const std::vector<std::vector<MatchColor>>& tray) {
    auto names = [](const std::vector<MatchColor>& rings) {
        nlohmann::json out = nlohmann::json::array();
        for (MatchColor c : rings)
            out.push_back(std::string(Main::Scripts::Utilities::ToString(c)));
        return out;
    };
    nlohmann::json level = {{"board", {{"width", w}, {"height", h}}},
                            {"levelColors", {"Red", "Green", "Blue", "Orange"}},
                            {"levelData", {{"BlastAmountToBeat", 1000}}},
                            {"traySlots", tray.size()}};
    nlohmann::json preplaced = nlohmann::json::array();
    for (const Holder& hd : holders)
        preplaced.push_back({{"cell", {hd.cell.x, hd.cell.y}},
                             {"colors", names(hd.rings)},
                             {"tips", std::string(Main::Scripts::Utilities::ToString(hd.tips))}});
    level["preplaced"] = preplaced;
    nlohmann::json trayStep = nlohmann::json::array();
    for (const auto& rings : tray)
        trayStep.push_back({{"colors", names(rings)}});
    return {{"prefs", {{"GainInitialPrize", 0}}}, {"level", level}, {"steps", {{{"tray", trayStep}}}}};
}

// What the bot expects of its move is what the game then plays: the rings passed and the rings
// blasted, summed over the events of the whole resolution.
TEST(AutoplayBotTest, ExpectsWhatTheGameThenPlays) {
    struct Case {
        const char* name;
        int w, h;
        std::vector<Holder> holders;
        std::vector<std::vector<MatchColor>> tray;
        int32_t transfers, blasts;
    };
    const std::vector<Case> cases = {
        // C gives its Green to B, then B its Blue to A.
        {"the worked example", 3, 1, {{{0, 0}, {R, B}}, {{2, 0}, {G}}}, {{B, G}}, 2, 0},
        // The Red from the tray makes six Reds on the middle holder, which shows Red at both ends:
        // no neighbour matches it, so its six Reds and its six Greens blast together.
        {"two colours blast at once", 3, 1, {{{0, 0}, {G}}, {{1, 0}, {R, R, R, G, G, G, G, G, G, R, R}}}, {{R}}, 1, 12},
        // One pair step after the placement, the sweep, a fresh scan: the holder that took the
        // closed holder's Blue passes all three on.
        {"a chain after the first step", 3, 3, {{{1, 0}, {B, B}}, {{0, 1}, {B}, RingHolderTipsType::StartClosed}}, {{B, B}}, 4, 0},
        // The blast uncovers an Orange end, which the Orange neighbour then takes.
        {"a blast opens a match", 3, 1, {{{0, 0}, {O}}, {{1, 0}, {B, B, B, O, R}}}, {{B, B, B}}, 4, 6},
        // The closed end takes nothing; the Reds go onto the open start and blast.
        {"onto the open start", 2, 1, {{{0, 0}, {R, R, B}, RingHolderTipsType::EndClosed}}, {{R, R, R, R}}, 4, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<BotMove> move = AutoplayBot::ChooseMove(MakeBoard(c.w, c.h, c.holders, c.tray), 1000);
        ASSERT_TRUE(move.has_value());
        EXPECT_EQ(move->expectedTransfer, c.transfers);
        EXPECT_EQ(move->expectedBlast, c.blasts);

        nlohmann::json scenario = ScenarioOf(c.w, c.h, c.holders, c.tray);
        scenario["steps"].push_back({{"drag", {{"slot", move->slot}, {"to", {move->cell.x, move->cell.y}}}}});
        scenario["steps"].push_back({{"settle", true}});
        const ScenarioResult played = ScenarioRunner::Run(scenario);
        ASSERT_TRUE(played.ran) << played.Text();
        int32_t transfers = 0, blasts = 0, placed = 0;
        for (const auto& e : played.document["events"]) {
            if (e["type"] == "transfer") transfers += e["rings"].get<int32_t>();
            if (e["type"] == "blast") blasts += e["rings"].get<int32_t>();
            if (e["type"] == "placed" && e["by"] == "drag") ++placed;
            EXPECT_NE(e["type"], "error") << e.dump();
        }
        ASSERT_EQ(placed, 1) << played.Text();
        EXPECT_EQ(transfers, move->expectedTransfer) << played.Text();
        EXPECT_EQ(blasts, move->expectedBlast) << played.Text();
    }
}

TEST(AutoplayBotTest, HasNoMoveWithoutATrayHolderOrAFreeCell) {
    EXPECT_FALSE(AutoplayBot::ChooseMove(MakeBoard(2, 1, {}, {{}, {}}), 100).has_value());
    EXPECT_FALSE(AutoplayBot::ChooseMove(MakeBoard(2, 1, {{{0, 0}, {R}}, {{1, 0}, {B}}}, {{G}}), 100).has_value());
    EXPECT_FALSE(AutoplayBot::ChooseMove(MakeBoard(1, 1, {}, {{G}}, {{0, 0}}), 100).has_value());
}

TEST(AutoplayBotTest, PlaysRealLevelsToTheirEndAndFollowsTheLevelFlow) {
    AutoplayOptions options;
    options.levels = 3;
    options.seed = 5;
    std::vector<std::string> lines;
    const AutoplayReport report =
        RunAutoplay(options, [&](const LevelOutcome& o) { lines.push_back(FormatLevelLine(o)); });
    ASSERT_EQ(report.levels.size(), 3u);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(report.seed, 5);
    int won = 0;
    for (size_t i = 0; i < report.levels.size(); ++i) {
        const LevelOutcome& o = report.levels[i];
        SCOPED_TRACE(lines[i]);
        EXPECT_TRUE(o.result == "success" || o.result == "fail");
        EXPECT_GT(o.moves, 0);
        EXPECT_GT(o.frames, 0u);
        EXPECT_GT(o.goal, 0);
        if (o.result == "success") {
            ++won;
            EXPECT_EQ(o.blasted, o.goal);
        }
        // A won level moves the stored level on; a lost one is played again.
        if (i > 0) {
            const LevelOutcome& prev = report.levels[i - 1];
            EXPECT_EQ(o.number, prev.result == "success" ? prev.number + 1 : prev.number);
        }
    }
    EXPECT_EQ(report.levels[0].number, 1);
    EXPECT_EQ(report.levels[0].level, "Tutorial1");
    EXPECT_EQ(report.won, won);
    EXPECT_GE(won, 1) << "a decent player wins the first tutorial";
    EXPECT_THAT(lines[0], MatchesRegex(R"(level 1 Tutorial1: (success|fail), [0-9]+ moves, [0-9]+/[0-9]+ rings, )"
                                       R"([0-9.]+ s simulated, [0-9]+ ms)"));
    EXPECT_THAT(FormatSummary(report), HasSubstr("3 levels: " + std::to_string(won) + " won, mean "));
}

// The bot goes by the screen, and a ring sliding along its holder or jumping to the next is on
// the screen: it places its next holder only after the last one's resolution has played out.
TEST(AutoplayBotTest, MovesOnlyOnceTheBoardHasComeToRest) {
    using Main::Scripts::Board::BoardEvents;
    SessionOptions options;
    options.seed = 2;
    Session session(options);
    ASSERT_TRUE(session.LoadLevel("Autoplay Level1",
                                  [] { return Main::Scripts::Managers::LevelContent::Load("Level1"); }));
    int drags = 0, resolutionsEnded = 0, transfers = 0;
    std::vector<std::string> early;
    engine::Subscription placed = BoardEvents::Placed->Add([&](glm::ivec2 cell, const std::string& by) {
        if (by != "drag") return;
        const MatchManager* matches = session.parts().matchManager.get();
        if (resolutionsEnded < drags || (matches && matches->IsMerging()))
            early.push_back("move " + std::to_string(drags + 1) + " onto " + std::to_string(cell.x) + "," +
                            std::to_string(cell.y));
        ++drags;
    });
    engine::Subscription ended = BoardEvents::MatchEnd->Add([&] { ++resolutionsEnded; });
    engine::Subscription passed =
        BoardEvents::Transfer->Add([&](glm::ivec2, glm::ivec2, MatchColor, int32_t, bool) { ++transfers; });
    session.engine().Frame();
    const LevelOutcome outcome = AutoplayBot::PlayLevel(session);
    placed.Reset();
    ended.Reset();
    passed.Reset();

    EXPECT_TRUE(outcome.result == "success" || outcome.result == "fail") << FormatLevelLine(outcome);
    EXPECT_EQ(drags, outcome.moves);
    EXPECT_GT(transfers, drags / 2) << "the level had chains to wait for";
    EXPECT_TRUE(early.empty()) << early.size() << " moves while the board still played, first: " << early.front();
}

TEST(AutoplayBotTest, TheSameSeedPlaysTheSameGame) {
    AutoplayOptions options;
    options.levels = 1;
    options.level = "Level1";
    options.seed = 9;
    const AutoplayReport a = RunAutoplay(options);
    const AutoplayReport b = RunAutoplay(options);
    ASSERT_EQ(a.levels.size(), 1u);
    ASSERT_EQ(b.levels.size(), 1u);
    EXPECT_EQ(a.levels[0].level, "Level1");
    EXPECT_EQ(a.levels[0].result, b.levels[0].result);
    EXPECT_EQ(a.levels[0].moves, b.levels[0].moves);
    EXPECT_EQ(a.levels[0].blasted, b.levels[0].blasted);
    EXPECT_EQ(a.levels[0].frames, b.levels[0].frames);
}

TEST(AutoplayBotTest, AnUnknownLevelIsAnErrorNotAnEndlessRun) {
    AutoplayOptions options;
    options.levels = 4;
    options.level = "NoSuchLevel";
    options.seed = 1;
    const AutoplayReport report = RunAutoplay(options);
    ASSERT_EQ(report.levels.size(), 1u);
    EXPECT_EQ(report.levels[0].result, "error");
}

// A stored level of the smallest int (a damaged or hand-edited store) is played as level 1 by the
// bot, as by the game, and winning it moves on to level 2: no sign wraps anywhere on the way.
TEST(AutoplayBotTest, AStoredLevelOfTheSmallestIntPlaysLevelOneAndMovesOnToTwo) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ringboard-bot-intmin-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    {
        engine::KeyValueStore store(dir / "settings.sqlite3");
        store.SetInt("CurrentLevel", std::numeric_limits<int>::min());
        store.SetInt("ReachedLevel", std::numeric_limits<int>::min());
    }
    AutoplayOptions options;
    options.levels = 2;
    options.seed = 5;
    options.dataDir = dir;
    const AutoplayReport report = RunAutoplay(options);
    ASSERT_EQ(report.levels.size(), 2u);
    EXPECT_EQ(report.levels[0].level, "Tutorial1");
    EXPECT_EQ(report.levels[0].number, std::numeric_limits<int>::min());
    ASSERT_EQ(report.levels[0].result, "success") << FormatLevelLine(report.levels[0]);
    EXPECT_EQ(report.levels[1].number, 2);
    EXPECT_EQ(report.levels[1].level, "Tutorial2");
    std::filesystem::remove_all(dir);
}

// The bot measures a level as it is: a full board's second chance (a hammer held) is declined, and
// the level ends as a failure rather than standing under the offer until the bot gives up.
TEST(AutoplayBotTest, DeclinesTheSecondChanceOfAFullBoard) {
    SessionOptions options;
    options.seed = 4;
    Session session(options);
    engine::Prefs::SetInt("HammerUnlocked", 1);
    engine::Prefs::SetInt("HammerCount", 3);
    // one free cell beside a holder nothing matches: the first drop fills the board
    ASSERT_TRUE(session.LoadLevel("Full", [] {
        return Main::Scripts::Managers::LevelContent::FromJson(nlohmann::json::parse(R"({
            "board": {"width": 2, "height": 1}, "levelColors": ["Red", "Blue"],
            "firstColorSets": [["Blue"], ["Blue"], ["Blue"]],
            "preplaced": [{"cell": [0, 0], "colors": ["Red", "Red"], "tips": "BothClosed"}]})"),
                                                               "full");
    }));
    session.engine().Frame();
    const LevelOutcome outcome = AutoplayBot::PlayLevel(session);
    EXPECT_EQ(outcome.result, "fail") << FormatLevelLine(outcome);
    EXPECT_EQ(outcome.moves, 1);
    EXPECT_EQ(engine::Prefs::GetInt("HammerCount", 0), 3) << "nothing spent";
}

} // namespace
