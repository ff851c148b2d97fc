/*
 * Loads level and board JSON through LevelContent and checks both the result and the messages
 * logged on the way. The first tests walk the shipped content, comparing the scene lists with the
 * level files and the holders with the boards they stand on. Others feed inline JSON to FromJson,
 * first valid and then broken, and look for the message that points at the bad field. The last
 * group swaps the content directory for a temporary one, so that broken files go through the same
 * Load path as shipped levels. A LogLines object collects what is logged during its own scope,
 * which is why the loops make a new one per case.
 */
#include "game/board/LevelContent.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "BoardTestSupport.h"
#include "engine/io/Resources.h"
#include "game/board/FGrid.h"
#include "game/shell/GameSettings.h"
#include "game/shell/LevelOrder.h"

namespace Main::Scripts::Managers {
namespace {
namespace fs = std::filesystem;
using boardtest::LogLines;
using engine::LogKind;
using Utilities::MatchColor;
using Utilities::RingHolderTipsType;

// Looks only at the directory itself, not at subfolders, and throws if the directory does not
// exist. The set sorts the names, so comparing two results does not depend on the order in which
// the file system lists the files.
std::set<std::string> Stems(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".json") out.insert(entry.path().stem().string());
    return out;
}

// Mutes console output for the length of each test, since many cases provoke errors on purpose.
// The messages still reach LogLines. A derived fixture's SetUp runs after this constructor, so its
// work is muted too.
class LevelContentTest : public ::testing::Test {
protected:
    LevelContentTest() { engine::Log::SetConsole(false); }
    ~LevelContentTest() override { engine::Log::SetConsole(true); }
};

TEST_F(LevelContentTest, EveryShippedBoardLoadsWithAtLeastOneActiveCell) {
    const std::set<std::string> boards = Stems(engine::Resources::ContentDir() / "boards");
    // Guards the loop below: with an empty folder it would run zero times and the test would pass
    // without checking a single board.
    ASSERT_GE(boards.size(), 6u);
    for (const std::string& name : boards) {
        LogLines log;
        auto so = LoadBoard(name);
        // Must be an ASSERT, because the lines after it dereference the board. The log is printed
        // along with the name to show why a load failed.
        ASSERT_TRUE(so) << name << "\n" << log.All();
        EXPECT_EQ(log.lines.size(), 0u) << name << "\n" << log.All();
        // A hole keeps its tile and is only marked inactive, so the tile count is the full
        // rectangle. Looking up a cell as y * width + x depends on that.
        EXPECT_EQ(so->FTiles.size(), static_cast<size_t>(so->XAmount() * so->YAmount())) << name;
        EXPECT_GT(so->ActiveCount(), 0) << name;
        // The authored positions lie on the lattice the nearest-cell look-up assumes.
        for (const auto& t : so->FTiles)
            EXPECT_EQ(t->LocalPos,
                      glm::vec3(so->XOffset + t->XIndex * so->Size, 0.0f, so->YOffset + t->YIndex * so->Size))
                << name;
    }
    // A few shapes the levels rely on.
    EXPECT_EQ(LoadBoard("Tutorial3x3")->ActiveCount(), 9);
    EXPECT_EQ(LoadBoard("Ring6x6")->ActiveCount(), 32);
    EXPECT_EQ(LoadBoard("Cross7x7")->ActiveCount(), 33);
    EXPECT_EQ(LoadBoard("Square5x5Holes")->ActiveCount(), 21);
}

TEST_F(LevelContentTest, EveryShippedLevelLoadsAndTheSceneListsNameThemAllInOrder) {
    CV::Velk::GameSettings::Unload();
    auto list = shell::ShippedLevels();
    ASSERT_TRUE(list);
    std::set<std::string> listed;
    // Runs on through both lists without a reset: after n tutorial levels the first game level
    // must carry index n.
    int expectedIndex = 0;
    // Iterates over pointers to the two lists, so that the address can tell further down which
    // list a name came from, without a separate flag.
    for (const auto* names : {&list->tutorialLevels, &list->gameLevels}) {
        for (const std::string& name : *names) {
            LogLines log;
            auto level = LevelContent::Load(name);
            ASSERT_TRUE(level) << name << "\n" << log.All();
            EXPECT_EQ(log.lines.size(), 0u) << name << "\n" << log.All();
            EXPECT_EQ(level->name, name);
            EXPECT_EQ(level->isTutorial, names == &list->tutorialLevels) << name;
            // The macro evaluates its arguments once, so the increment inside it is one step per
            // level.
            EXPECT_EQ(level->levelIndex, expectedIndex++) << name; // one parameter row per level, in play order
            EXPECT_FALSE(level->levelColors.empty()) << name;
            // the remote settings tune every shipped level: none brings its own row or threshold
            EXPECT_FALSE(level->levelData) << name;
            EXPECT_FALSE(level->sameColorAmountToBlast) << name;
            listed.insert(name);
        }
    }
    // Finds level files that neither list names. A listed name without a file has already failed
    // at its load, and a name listed twice, which the set would hide, fails the index check
    // because the expected index has moved on.
    EXPECT_EQ(listed, Stems(engine::Resources::ContentDir() / "levels"));
}

// A designer's holder is part of the puzzle, never a dead cell: it keeps an open end, and its cell
// has at least two playable neighbours to exchange with.
TEST_F(LevelContentTest, NoDesignerHolderOfAShippedLevelIsSealedOrWalledIn) {
    auto list = shell::ShippedLevels();
    ASSERT_TRUE(list);
    for (const auto* names : {&list->tutorialLevels, &list->gameLevels}) {
        for (const std::string& name : *names) {
            auto level = LevelContent::Load(name);
            ASSERT_TRUE(level) << name;
            const Grid::FGridSo& board = *level->board;
            // Treats a cell beyond the edge like a hole. The range test has to come first: a
            // negative coordinate cast to size_t would become a huge index, and x equal to the
            // width would silently read the first cell of the next row.
            auto active = [&board](int x, int y) {
                if (x < 0 || y < 0 || x >= board.XAmount() || y >= board.YAmount()) return false;
                return board.FTiles[static_cast<size_t>(y * board.XAmount() + x)]->IsActive;
            };
            for (const PreplacedHolder& h : level->preplaced) {
                // Adds the level and the cell to failures raised inside this block, since the
                // checks themselves print only bare values.
                SCOPED_TRACE(name + " holder at " + std::to_string(h.cell.x) + "," + std::to_string(h.cell.y));
                EXPECT_NE(h.tips, RingHolderTipsType::BothClosed);
                // Adds four bools as 0 or 1, so the sum runs from 0 to 4; diagonal cells do not
                // count. A holder in the corner of a board without holes gets exactly 2 and still
                // passes.
                const int neighbours = active(h.cell.x + 1, h.cell.y) + active(h.cell.x - 1, h.cell.y) +
                                       active(h.cell.x, h.cell.y + 1) + active(h.cell.x, h.cell.y - 1);
                EXPECT_GE(neighbours, 2);
            }
        }
    }
}

TEST_F(LevelContentTest, TheFirstTutorialCarriesItsPresetsAndHolders) {
    auto level = LevelContent::Load("Tutorial1");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->board->XAmount(), 3);
    EXPECT_TRUE(level->FirstSetsInUse());
    // The outer parentheses keep the preprocessor from splitting the braced list at its commas
    // into extra macro arguments.
    EXPECT_EQ(level->firstColorSets[0], (std::vector<MatchColor>{MatchColor::Red, MatchColor::Red, MatchColor::Red}));
    // Stops here when the size is wrong, because the next lines index into the list.
    ASSERT_EQ(level->preplaced.size(), 2u);
    EXPECT_EQ(level->preplaced[0].cell, glm::ivec2(0, 1));
    EXPECT_EQ(level->preplaced[0].tips, RingHolderTipsType::StartClosed);
    EXPECT_EQ(level->traySlots, 3);
    auto unlocking = LevelContent::Load("Level1");
    ASSERT_TRUE(unlocking);
    EXPECT_EQ(unlocking->powerUpUnlocks, std::vector<int32_t>{0}); // Hammer
}

// Sets each field to a value that can be told apart afterwards, then loads a second level with
// nothing but a board to show the defaults.
TEST_F(LevelContentTest, TheInlineScenarioFormReadsEveryField) {
    auto j = nlohmann::json::parse(R"({"board": {"width": 3, "height": 3, "holes": [[0, 2]]},
        "levelColors": ["Red", "Blue"],
        "levelData": {"BlastAmountToBeat": 100, "FieldColorPercentage": 40, "ClosedTipPercentage": 0,
                      "MinRingAmount": 2, "MaxRingAmount": 4},
        "sameColorAmountToBlast": 6, "traySlots": 3,
        "firstColorSets": [["Red"], ["Blue"], ["Red", "Blue"]],
        "preplaced": [{"cell": [0, 0], "colors": ["Red", "Blue"], "tips": "BothOpen"}]})");
    LogLines log;
    auto level = LevelContent::FromJson(j, "scenario");
    ASSERT_TRUE(level) << log.All();
    // Nine cells of the 3 x 3 board less the one hole.
    EXPECT_EQ(level->board->ActiveCount(), 8);
    // Holes are written as [x, y], so [0, 2] is x 0 in row 2, which is tile 2 * 3 + 0 = 6. Reading
    // the pair the wrong way round would clear tile 2 instead and fail here.
    EXPECT_FALSE(level->board->FTiles[2 * 3 + 0]->IsActive);
    EXPECT_EQ(level->levelColors, (std::vector<MatchColor>{MatchColor::Red, MatchColor::Blue}));
    ASSERT_TRUE(level->levelData);
    // The expected row is filled by position: goal, field colour percentage, closed tip
    // percentage, then the smallest and largest ring amount.
    EXPECT_EQ(*level->levelData, (Remotes::Level_Remote::LevelRemote::LevelData{100, 40, 0, 2, 4}));
    EXPECT_EQ(level->sameColorAmountToBlast, 6);
    EXPECT_TRUE(level->FirstSetsInUse());
    ASSERT_EQ(level->preplaced.size(), 1u);
    EXPECT_EQ(level->preplaced[0].colors, (std::vector<MatchColor>{MatchColor::Red, MatchColor::Blue}));

    // Only the board is required; the rest takes its defaults.
    auto minimal = LevelContent::FromJson(nlohmann::json::parse(R"({"board":"Square4x4"})"), "minimal");
    ASSERT_TRUE(minimal);
    // Without a list of its own a level plays with six colours, as many as the colour error
    // message further down names.
    EXPECT_EQ(minimal->levelColors.size(), 6u);
    EXPECT_EQ(minimal->traySlots, 3);
    EXPECT_EQ(minimal->levelIndex, 0);
    EXPECT_FALSE(minimal->levelData);
    EXPECT_FALSE(minimal->sameColorAmountToBlast);
    EXPECT_FALSE(minimal->isTutorial);
}

// Tiles report whether they are empty, so a board shared between two loads could carry one game's
// holders into the next.
TEST_F(LevelContentTest, EachLoadGivesAFreshBoardThatAGridLoadsWithAllCellsFree) {
    auto first = LevelContent::Load("Level1");
    auto second = LevelContent::Load("Level1");
    ASSERT_TRUE(first && second);
    // Compares the pointers, not the contents: two boards with equal cells still have to be
    // separate objects.
    EXPECT_NE(first->board, second->board);
    // Declared before the engine that is built on it, so it is destroyed after the engine.
    devices::HeadlessDevice device;
    engine::Engine eng(device);
    auto& grid = engine::GameObject::Create("Board").AddComponent<Grid::FGrid>(first->board);
    // One frame has to pass before the grid is asked whether it is initialized.
    eng.Frame();
    ASSERT_TRUE(grid.Initialized());
    EXPECT_EQ(grid.width(), 4);
    for (const auto& t : grid.FGridSoTiles())
        EXPECT_TRUE(t->IsEmpty());
}

TEST_F(LevelContentTest, BadLevelsAreRefusedWithAMessageNamingTheLevel) {
    // The message is a fragment of the logged line, so a case pins the part that matters and
    // leaves the rest of the wording free.
    struct Case {
        const char* text;
        const char* message;
    };
    // Messages give the path to the bad value with indexes from 0: in ["Red","Teal"] the culprit
    // is levelColors[1]. Several cases sit just past a limit: cell [4, 0] on a 4 x 4 board, where
    // x ends at 3, 13 rings where 12 are allowed, or 4 colour sets where 3 are. Others use values
    // that are fine alone and clash together, such as a minimum of 5 rings with a maximum of 3, or
    // rings up to 4 with a single level colour.
    const Case cases[] = {
        {R"({"levelColors":["Red"]})", "has no \"board\""},
        {R"({"board":"NoSuchBoard"})", "board \"NoSuchBoard\" could not be loaded"},
        {R"({"board":{"width":2}})", "inline board is not valid"},
        {R"({"board":7})", "board: must name a board in content/boards or be a layout object, found 7"},
        {R"({"board":"Square4x4","levelColors":["Red","Teal"]})",
         "levelColors[1]: expected a colour (Red, Green, Blue, Orange, Pink, Purple), found \"Teal\""},
        {R"({"board":"Square4x4","levelColors":["red"]})", "levelColors[0]: expected a colour"},
        {R"({"board":"Square4x4","levelColors":[]})", "at least one colour"},
        {R"({"board":"Square4x4","levelColors":["Red","Red"]})", "names a colour twice"},
        {R"({"board":"Square4x4","traySlots":0})", "traySlots: expected a whole number from 1 to 8, found 0"},
        {R"({"board":"Square4x4","traySlots":"3"})", "traySlots: expected a whole number from 1 to 8, found \"3\""},
        {R"({"board":"Square4x4","firstColorSets":[["Red"],["Red"],["Red"],["Red"]]})",
         "firstColorSets: expected a list of at most 3, found a list of 4"},
        {R"({"board":"Square4x4","traySlots":4,"firstColorSets":[["Red"],["Red"],["Blue"]]})", "at most 3 slots"},
        {R"({"board":"Square4x4","firstColorSets":[["Red"],["Pinkish"],["Blue"]]})", "firstColorSets[1]"},
        {R"({"board":"Square4x4","preplaced":[{"colors":["Red"]}]})", "preplaced[0]: \"cell\" is missing"},
        {R"({"board":"Square4x4","preplaced":[{"cell":[0,0]}]})", "preplaced[0]: \"colors\" is missing"},
        {R"({"board":"Square4x4","preplaced":[{"cell":[0,0],"colors":[]}]})",
         "preplaced[0].colors: a holder needs at least one ring"},
        {R"({"board":"Square4x4","preplaced":[{"cell":[0,0],"colors":["Red","Red","Red","Blue","Blue","Blue","Green","Green","Green","Pink","Pink","Pink","Red"]}]})",
         "preplaced[0].colors: expected a list of at most 12, found a list of 13"},
        {R"({"board":"Square4x4","preplaced":[{"cell":[0,"x"],"colors":["Red"]}]})", "preplaced[0].cell: expected [x, y]"},
        {R"({"board":"Square4x4","preplaced":[{"cell":[4,0],"colors":["Red"]}]})",
         "preplaced[0].cell: [4, 0] lies outside the 4 x 4 board"},
        {R"({"board":"Square5x5Holes","preplaced":[{"cell":[1,1],"colors":["Red"]}]})",
         "preplaced[0].cell: [1, 1] is a hole of the board"},
        {R"({"board":"Square4x4","preplaced":[{"cell":[0,0],"colors":["Red"]},{"cell":[0,0],"colors":["Blue"]}]})",
         "preplaced[1].cell: [0, 0] is already taken by another holder"},
        {R"({"board":"Square4x4","preplaced":[{"cell":[0,0],"colors":["Red"],"tips":"Open"}]})",
         "preplaced[0].tips: expected BothOpen, StartClosed, EndClosed or BothClosed, found \"Open\""},
        {R"({"board":"Square4x4","levelIndex":-1})", "levelIndex: expected a whole number from 0 to 1000000, found -1"},
        {R"({"board":"Square4x4","sameColorAmountToBlast":0})",
         "sameColorAmountToBlast: expected a whole number from 1 to 12, found 0"},
        {R"({"board":"Square4x4","levelData":{"BlastAmountToBeat":0}})",
         "levelData.BlastAmountToBeat: expected a whole number from 1 to 9999, found 0"},
        {R"({"board":"Square4x4","levelData":{"BlastAmountToBeat":"12"}})",
         "levelData.BlastAmountToBeat: expected a whole number from 1 to 9999, found \"12\""},
        {R"({"board":"Square4x4","levelData":{"MaxRingAmount":2147483647}})",
         "levelData.MaxRingAmount: expected a whole number from 1 to 8, found 2147483647"},
        {R"({"board":"Square4x4","levelData":{"MinRingAmount":100000,"MaxRingAmount":100000}})",
         "levelData.MinRingAmount: expected a whole number from 1 to 8"},
        {R"({"board":"Square4x4","levelData":{"MinRingAmount":5,"MaxRingAmount":3}})", "MinRingAmount <= MaxRingAmount"},
        {R"({"board":"Square4x4","levelData":{"FieldColorPercentage":140}})",
         "levelData.FieldColorPercentage: expected a whole number from 0 to 100, found 140"},
        {R"({"board":"Square4x4","levelColors":["Red"],"levelData":{"MaxRingAmount":4}})", "two level colours"},
        {R"({"board":"Square4x4","levelData":[1]})",
         "levelData: expected an object of level parameters, found a list of 1"},
        {R"({"board":"Square4x4","isTutorial":1})", "isTutorial: expected true or false, found 1"},
        {R"({"board":"Square4x4","powerUpUnlocks":["Bomb"]})",
         "powerUpUnlocks[0]: expected Hammer, Refresh or MoveSwap, found \"Bomb\""},
        {R"({"board":{"width":2,"height":2},"isTutorial":true})", "at least 3 x 3"},
        {R"({"board":"Tutorial3x3","isTutorial":true,"preplaced":[{"cell":[2,2],"colors":["Red"]}]})", "corner [2, 2]"},
        {R"([1])", "the top level: a level must be a JSON object, found a list of 1"},
        {R"({"board":{"width":3,"height":3,"holes":[[0,0],"abc"]}})",
         "holes[1]: expected [x, y] (two whole numbers), found \"abc\""},
    };
    for (const Case& c : cases) {
        LogLines log;
        // The text itself must be well-formed JSON, because parse throws otherwise and ends the
        // test. EXPECT rather than ASSERT lets the remaining cases run after one fails.
        EXPECT_FALSE(LevelContent::FromJson(nlohmann::json::parse(c.text), "levels/Bad")) << c.text;
        EXPECT_TRUE(log.Has(LogKind::Error, c.message)) << c.text << "\n" << log.All();
        // The name passed to FromJson has to appear as well, since a field path alone would not
        // say which level to open.
        EXPECT_TRUE(log.Has(LogKind::Error, "Level \"levels/Bad\"")) << c.text << "\n" << log.All();
    }
}

// Builds a small content tree on disk for each test and points the engine at it. No Square4x4
// board is written there, so the files that name one are expected to fail earlier, while their
// text is being read.
class BadContentFilesTest : public LevelContentTest {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "level-content-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place with a unique ending, so it needs a
        // writable buffer and the path is taken from it only afterwards. A failure here skips the
        // test body, but TearDown still runs, with an empty root.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // The folders must exist before the writes below, because an ofstream does not create them
        // and would fail without a word.
        fs::create_directories(root / "levels");
        fs::create_directories(root / "boards");
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before a test loads it.
        std::ofstream(root / "levels" / "Malformed.json") << R"({"board": "Square4x4",)";
        std::ofstream(root / "levels" / "HoleyBoard.json") << R"({"board": "Gappy"})";
        // The tiles (0,0) and (1,1) span a 2 x 2 board, which leaves (1,0) and (0,1) undescribed.
        std::ofstream(root / "boards" / "Gappy.json")
            << R"({"FTiles":[{"XIndex":0,"YIndex":0,"IsActive":true},{"XIndex":1,"YIndex":1,"IsActive":true}]})";
        // The brackets balance, so the depth of 60000 is the only thing wrong with this text; the
        // limit in the expected message is 64.
        const std::string deep = std::string(60000, '[') + std::string(60000, ']');
        std::ofstream(root / "levels" / "DeepColours.json") << R"({"board": "Square4x4", "levelColors": )" + deep + "}";
        // This level is well-formed itself. The fault lies in the board it names, which shows that
        // board files are held to the same depth limit.
        std::ofstream(root / "levels" / "DeepHoles.json") << R"({"board": "Deep"})";
        std::ofstream(root / "boards" / "Deep.json") << R"({"width": 3, "height": 3, "holes": )" + deep + "}";
        // A double ends near 1.8e308, so 1e400 is correct JSON syntax that the parser still
        // refuses as a number overflow.
        std::ofstream(root / "levels" / "Huge.json") << R"({"board": "Square4x4", "traySlots": 1e400})";
        engine::Resources::SetContentDir(root);
    }
    void TearDown() override {
        // The content directory is shared by the whole process. It is set back before the folder
        // goes, so later tests do not look in a deleted place.
        engine::Resources::SetContentDir({});
        fs::remove_all(root);
    }
    fs::path root;
};

TEST_F(BadContentFilesTest, BrokenFilesAreReportedByName) {
    struct Case {
        const char* level;
        const char* message;
    };
    // Where the board is at fault, the message has to name the board file and not only the level
    // that was asked for.
    const Case cases[] = {
        {"Malformed", "levels/Malformed"}, // not valid JSON
        {"Missing", "levels/Missing"},     // no such file
        {"HoleyBoard", "boards/Gappy"},    // the board misses cells
        {"DeepColours", "lists and objects nest deeper than 64 levels"}, // refused before it is parsed
        {"DeepHoles", "\"boards/Deep\" is not valid JSON: lists and objects nest deeper than 64 levels"},
        {"Huge", "\"levels/Huge\" is not valid JSON: number overflow parsing '1e400'"},
    };
    for (const Case& c : cases) {
        LogLines log;
        EXPECT_FALSE(LevelContent::Load(c.level)) << c.level;
        EXPECT_TRUE(log.Has(LogKind::Error, c.message)) << c.level << "\n" << log.All();
    }
}

TEST_F(LevelContentTest, ColourAndTipNamesAreExactAndOutOfRangeValuesAreRefused) {
    for (MatchColor c : Utilities::kAllMatchColors)
        EXPECT_EQ(Utilities::ParseMatchColor(Utilities::ToString(c)), c);
    // The round trip above would also pass if two names were swapped in both directions, so one
    // name is pinned literally.
    EXPECT_EQ(Utilities::ToString(MatchColor::Purple), "Purple");
    EXPECT_FALSE(Utilities::ParseMatchColor("purple"));
    EXPECT_EQ(Utilities::ParseRingHolderTipsType("EndClosed"), RingHolderTipsType::EndClosed);
    // The casts make values that no enumerator has. Only the throw matters, so the returned name
    // is discarded with (void).
    EXPECT_THROW((void)Utilities::ToString(static_cast<MatchColor>(6)), std::out_of_range);
    EXPECT_THROW((void)Utilities::ToString(static_cast<RingHolderTipsType>(-1)), std::out_of_range);
}

} // namespace
} // namespace Main::Scripts::Managers
