// The saved level state's stored text is written straight into a buffer, without a JSON tree; it
// must stay byte for byte what the tree's compact dump wrote, so that a stored state reads (and
// tells boards apart) the same whichever build wrote it.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/board/LevelResume.h"

namespace {

using Main::Scripts::Board::SavedBoardHolder;
using Main::Scripts::Board::SavedHolder;
using Main::Scripts::Board::SavedLevelState;
using Main::Scripts::Utilities::MatchColor;
using Main::Scripts::Utilities::RingHolderTipsType;

// Builds the fields a board holder and a tray holder share; TreeDump extends the result for the
// board and stores it unchanged for a tray slot. Colours and tips go in as their integer values,
// and the rings keep their order.
nlohmann::json TreeHolder(const SavedHolder& h) {
    // Starts as an explicit array so that a holder without rings dumps as [] and not as null,
    // which a default-made json value would give.
    nlohmann::json rings = nlohmann::json::array();
    for (MatchColor c : h.rings)
        rings.push_back(static_cast<int32_t>(c));
    return {{"name", h.name}, {"rings", std::move(rings)}, {"tips", static_cast<int32_t>(h.tips)}};
}

// The state as a JSON tree, dumped: how the stored text was written before.
std::string TreeDump(const SavedLevelState& s) {
    nlohmann::json board = nlohmann::json::array();
    for (const SavedBoardHolder& h : s.board) {
        nlohmann::json j = TreeHolder(h);
        // The library's default object keeps its keys sorted, so adding these late does not put
        // them last: a board holder dumps as designer, name, rings, tips, x, y.
        j["x"] = h.x;
        j["y"] = h.y;
        j["designer"] = h.designer;
        board.push_back(std::move(j));
    }
    nlohmann::json tray = nlohmann::json::array();
    // An empty slot becomes null instead of being skipped, so the others keep their positions: the
    // tray of Played() dumps as null, an object, null.
    for (const auto& slot : s.tray)
        tray.push_back(slot ? TreeHolder(*slot) : nlohmann::json());
    // A braced list of string-first pairs becomes an object. Its keys come out sorted, from
    // blasted and board to tray and tryCount, whatever order they have here.
    const nlohmann::json j = {{"format", SavedLevelState::kFormat},
                              {"level", s.level},
                              {"name", s.name},
                              {"content", s.content},
                              {"board", board},
                              {"tray", tray},
                              {"moves", s.moves},
                              {"blasted", s.blasted},
                              {"holderIndex", s.holderIndex},
                              {"tryCount", s.tryCount},
                              {"duration", s.duration}};
    // Without an indent argument dump() adds no whitespace. It writes NaN and infinity as null and
    // throws type_error on a string that is not valid UTF-8.
    return j.dump();
}

// The base state the tests vary. They index board[0], board[1] and tray[1] unchecked, so both
// holders and the filled middle slot must stay.
SavedLevelState Played() {
    SavedLevelState s;
    s.level = 7;
    s.name = "Level5";
    s.content = "9f3a0c11d2e4b577";
    SavedBoardHolder a;
    a.name = "RingHolder12";
    a.rings = {MatchColor::Red, MatchColor::Red, MatchColor::Blue};
    a.tips = RingHolderTipsType::EndClosed;
    a.x = 3;
    a.y = 0;
    SavedBoardHolder b;
    b.name = "Designer";
    b.rings = {MatchColor::Green};
    b.tips = RingHolderTipsType::BothClosed;
    b.x = 0;
    b.y = 6;
    b.designer = true;
    s.board = {a, b};
    SavedHolder t;
    t.name = "RingHolder13";
    t.rings = {MatchColor::Orange, MatchColor::Purple};
    s.tray = {std::nullopt, t, std::nullopt};
    s.moves = 14;
    s.blasted = 36;
    s.holderIndex = 14;
    s.tryCount = 2;
    s.duration = 61.3;
    return s;
}

TEST(SavedLevelStateText, IsTheTreesCompactDumpByteForByte) {
    struct Case {
        const char* what;
        SavedLevelState state;
    };
    std::vector<Case> cases;
    cases.push_back({"a played board", Played()});
    cases.push_back({"nothing on the board, an empty tray list", SavedLevelState{}});
    // Applies one change to a fresh Played(), so no case sees the change of another.
    auto with = [](auto change) {
        SavedLevelState s = Played();
        change(s);
        return s;
    };
    cases.push_back({"a tray of empty slots", with([](SavedLevelState& s) { s.tray.assign(3, std::nullopt); })});
    cases.push_back({"a holder without rings or name", with([](SavedLevelState& s) {
                         s.board[0].rings.clear();
                         s.board[0].name.clear();
                     })});
    cases.push_back({"quotes, backslashes and control characters", with([](SavedLevelState& s) {
                         // The NUL is appended as a char because inside the literal it would end
                         // the string early. The slash and 0x7f are there as characters the dump
                         // leaves unescaped.
                         s.name = std::string("a\"b\\c/d\b\f\n\r\t") + '\0' + "\x01\x1f\x7f";
                         s.board[0].name = "tab\there";
                     })});
    cases.push_back({"text beyond ASCII", with([](SavedLevelState& s) {
                         s.name = "Niveau \xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xaf";
                         s.tray[1]->name = "\xe6\x97\xa5\xe6\x9c\xac";
                     })});
    cases.push_back({"the largest numbers", with([](SavedLevelState& s) {
                         s.moves = std::numeric_limits<int32_t>::max();
                         s.level = std::numeric_limits<int32_t>::min();
                         s.board[0].x = -1;
                     })});
    // Mixes plain and exponent notation, negative zero, the smallest subnormal and normal values,
    // the largest double, and two values JSON has no number for.
    for (double d : {0.0, -0.0, 0.1, 1.0, 12.5, 100.0, 1e9, 123456789.123, 1e15, 1e16, 1e21, 1e-5, 5e-324,
                     2.2250738585072014e-308, 1.7976931348623157e308, 1.0 / 3.0,
                     std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        cases.push_back({"a play time", with([d](SavedLevelState& s) { s.duration = d; })});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The play time cases share one label, so the duration tells which of them failed.
        SCOPED_TRACE(c.state.duration);
        EXPECT_EQ(c.state.ToJson(), TreeDump(c.state));
    }
}

// Text that is not UTF-8 cannot be stored as JSON: the writer refuses it as the tree did.
TEST(SavedLevelStateText, RefusesTextThatIsNotUtf8AsTheTreeDid) {
    // In order: a byte UTF-8 never uses, a cut two-byte sequence, an overlong slash, a surrogate,
    // a code point above U+10FFFF and a cut three-byte sequence.
    for (const char* bad : {"\xff", "a\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82"}) {
        SavedLevelState s = Played();
        s.board[1].name = bad;
        EXPECT_THROW((void)TreeDump(s), nlohmann::json::type_error);
        EXPECT_THROW((void)s.ToJson(), nlohmann::json::type_error);
    }
}

TEST(SavedLevelStateText, ReadsBackAsTheStateItWasWrittenFrom) {
    const SavedLevelState s = Played();
    std::string why;
    const std::optional<SavedLevelState> back = SavedLevelState::FromJson(s.ToJson(), why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->ToJson(), s.ToJson());
    // Compared exactly: the text must carry enough digits for 61.3 to read back as the same
    // double.
    EXPECT_EQ(back->duration, s.duration);
}

} // namespace
