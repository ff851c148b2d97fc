// A level played for a while, the process ended without warning (nothing is written at the end of
// a run, so dropping the session is what a kill leaves), and the game started again on the same data
// directory: the level comes back to the board it had, drawn and playable, and can be won from
// there. Saved states that do not read start the level afresh with one logged line.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UI.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/board/DragInput.h"
#include "game/board/FGrid.h"
#include "game/board/FTile.h"
#include "game/board/LevelContent.h"
#include "game/board/LevelProgressBar.h"
#include "game/board/LevelResume.h"
#include "game/board/MatchManager.h"
#include "game/board/RingHolder.h"
#include "game/board/RingHolderGenerator.h"
#include "game/powerups/HammerUI.h"
#include "game/sdk/RemoteConfigs.h"
#include "tools/qa/AutoplayBot.h"
#include "tools/qa/Session.h"

namespace {
namespace fs = std::filesystem;
using namespace Main::Scripts::QA;
using Main::Scripts::Board::LevelResume;
using Main::Scripts::Board::SavedLevelState;
using ::testing::HasSubstr;

constexpr const char* kLevel = "Level2";

// What a player sees of a state: the board, the tray, the bar and the moves (not the play time).
std::string Seen(SavedLevelState s) {
    s.duration = 0;
    s.tryCount = 0;
    return s.ToJson();
}

std::optional<SavedLevelState> Stored() {
    if (!engine::Prefs::HasKey(LevelResume::kStateKey)) return std::nullopt;
    std::string why;
    return SavedLevelState::FromJson(engine::Prefs::GetString(LevelResume::kStateKey), why);
}

class ResumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "resume-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // RINGBOARD_RESUME_SEED repeats a run.
        const char* given = std::getenv("RINGBOARD_RESUME_SEED");
        seed = given && *given ? static_cast<uint32_t>(std::atoi(given)) : (std::random_device{}() & 0xffff);
        std::printf("resume test seed %u\n", seed);
        random.seed(seed);
    }
    void TearDown() override {
        OrvoSDK::RemoteConfigs::Clear();
        fs::remove_all(dir);
    }

    // A start of the game on the data directory; `remote`: the remote settings it gets.
    // `prefs`: stored integers set before the level loads.
    std::unique_ptr<Session> Start(std::vector<OrvoSDK::DataModels::RemoteConfigData> remote = {},
                                   std::vector<std::pair<std::string, int>> prefs = {}) {
        SessionOptions options;
        options.dataDir = dir;
        options.seed = static_cast<int32_t>(seed);
        auto session = std::make_unique<Session>(options);
        if (!remote.empty()) OrvoSDK::RemoteConfigs::SetRemoteConfigData(std::move(remote));
        for (const auto& [key, value] : prefs)
            engine::Prefs::SetInt(key, value);
        EXPECT_TRUE(session->LoadLevel(kLevel, [] { return Main::Scripts::Managers::LevelContent::Load(kLevel); }));
        EXPECT_TRUE(session->WaitForSetUp(5.0));
        session->Settle(5.0);
        return session;
    }

    static LevelResume& Resume(Session& s) { return *s.parts().resume.get(); }

    // One move as the bot would choose it, dragged with the pointer; false when there is none.
    static bool Drag(Session& s) {
        const BoardView board = ReadBoard(s.parts());
        const LevelView level = ReadLevel(s.parts());
        const std::optional<BotMove> move = AutoplayBot::ChooseMove(board, level.goal - level.blasted);
        if (!move) return false;
        s.DragWorld(board.tray[move->slot]->pickPoint, board.At(move->cell.x, move->cell.y)->world, 8);
        return true;
    }

    // Plays `moves` moves, each to its settled end; the state seen after each.
    std::vector<std::string> PlaySettled(Session& s, int moves) {
        std::vector<std::string> seen;
        for (int i = 0; i < moves && ReadLevel(s.parts()).state == "playing"; ++i) {
            EXPECT_TRUE(Drag(s));
            EXPECT_TRUE(s.Settle(60.0)) << s.BusyReason();
            seen.push_back(Seen(Resume(s).Capture()));
        }
        return seen;
    }

    // The resumed board stands as the state says: holders on their cells, drawn there, and the
    // bar showing its count.
    static void ExpectDrawn(Session& s, const SavedLevelState& state) {
        const Main::Scripts::Grid::FGrid& grid = *s.parts().grid.get();
        for (const auto& h : state.board) {
            const Main::Scripts::Grid::FTile* cell = grid.GetFTile(h.x, h.y);
            ASSERT_NE(cell, nullptr);
            const auto* holder = cell->PlacedRingHolder();
            ASSERT_NE(holder, nullptr) << h.x << "," << h.y;
            EXPECT_TRUE(holder->gameObject().activeInHierarchy());
            EXPECT_EQ(holder->transform().position(), cell->WorldPos());
            EXPECT_EQ(holder->Rings.size(), h.rings.size());
        }
        const auto& bar = *s.parts().progressBar.get();
        EXPECT_EQ(bar.currentAmountText->text(), std::to_string(state.blasted));
    }

    fs::path dir;
    uint32_t seed = 0;
    std::mt19937 random;
};

TEST_F(ResumeTest, AKillAfterASettledMoveComesBackToThatBoardAndTheLevelCanBeWonFromThere) {
    const int moves = std::uniform_int_distribution<int>(3, 10)(random);
    std::string last;
    {
        auto first = Start();
        ASSERT_FALSE(Resume(*first).Resumed());
        const std::vector<std::string> seen = PlaySettled(*first, moves);
        ASSERT_FALSE(seen.empty());
        last = seen.back();
        ASSERT_TRUE(Stored());
        EXPECT_EQ(Seen(*Stored()), last) << "the store holds the last settled move";
    } // the process ends here, with nothing written at its end

    auto second = Start();
    LevelResume& resume = Resume(*second);
    ASSERT_TRUE(resume.Resumed());
    ASSERT_TRUE(resume.Restored());
    EXPECT_EQ(Seen(resume.Capture()), last);
    ExpectDrawn(*second, resume.Capture());
    EXPECT_EQ(ReadLevel(second->parts()).moves, resume.resumed->moves);
    // The start report says the level was resumed.
    const auto& reports = CV::Velk::Analytics::AnalyticsManager::Reports();
    const auto start =
        std::find_if(reports.rbegin(), reports.rend(), [](const auto& r) { return r.kind == "start"; });
    ASSERT_NE(start, reports.rend());
    ASSERT_EQ(start->parameters.size(), 1u);
    EXPECT_EQ(start->parameters[0].first, "resumed");

    const LevelOutcome outcome = AutoplayBot::PlayLevel(*second);
    EXPECT_EQ(outcome.result, "success") << FormatLevelLine(outcome);
    EXPECT_GT(outcome.moves, resume.resumed->moves) << "the moves go on from the saved count";
    EXPECT_FALSE(engine::Prefs::HasKey(LevelResume::kStateKey)) << "a won level keeps no saved board";
}

TEST_F(ResumeTest, AKillAtAnyMomentComesBackToASettledBoardOfThatRun) {
    const int moves = std::uniform_int_distribution<int>(2, 8)(random);
    const int frames = std::uniform_int_distribution<int>(0, 90)(random);
    std::string atKill;
    {
        auto first = Start();
        const std::vector<std::string> settled = PlaySettled(*first, moves);
        ASSERT_FALSE(settled.empty());
        const int saves = Resume(*first).Saves();
        ASSERT_TRUE(Drag(*first)); // one more move, cut off after a random number of frames
        first->engine().RunFrames(frames);
        ASSERT_TRUE(Stored());
        atKill = Seen(*Stored());
        if (Resume(*first).Saves() == saves) {
            EXPECT_EQ(atKill, settled.back()) << "cut off after " << frames << " frames: the move before";
        } else {
            // The move had played out: its board is saved, and on it no two neighbours can pass rings.
            EXPECT_EQ(atKill, Seen(Resume(*first).Capture())) << "cut off after " << frames << " frames";
            const auto& grid = *first->parts().grid.get();
            for (const auto& cell : grid.FGridSoTiles()) {
                const auto* a = cell->PlacedRingHolder();
                for (const glm::ivec2 d : {glm::ivec2{1, 0}, glm::ivec2{0, 1}}) {
                    const auto* next = grid.GetFTile(cell->XIndex + d.x, cell->YIndex + d.y);
                    const auto* b = next ? next->PlacedRingHolder() : nullptr;
                    if (a && b)
                        EXPECT_FALSE(MatchManager::HasMatchBetween(*a, *b)) << cell->XIndex << "," << cell->YIndex;
                }
            }
        }
    }

    auto second = Start();
    LevelResume& resume = Resume(*second);
    ASSERT_TRUE(resume.Resumed());
    EXPECT_EQ(Seen(resume.Capture()), atKill);
    ExpectDrawn(*second, resume.Capture());
    const LevelOutcome outcome = AutoplayBot::PlayLevel(*second);
    EXPECT_EQ(outcome.result, "success") << FormatLevelLine(outcome);
}

// The hammer comes down on a holder and the process dies while its rings blast: the board comes
// back with the holder, and the use is given back. Once the blow has played out, its board is saved
// and the use stays spent.
TEST_F(ResumeTest, AHammerBlowCutOffByAKillIsGivenBackWithTheBoardFromBeforeIt) {
    const std::vector<std::pair<std::string, int>> hammers = {{"HammerUnlocked", 1}, {"HammerCount", 2}};
    std::string before;
    auto strike = [](Session& s) {
        const std::vector<Main::Scripts::Board::SavedBoardHolder> board = Stored()->board;
        EXPECT_EQ(s.TapUI("HammerUI"), "");
        s.engine().RunFrames(2);
        s.TapWorld(s.parts().grid->GetFTile(board[0].x, board[0].y)->WorldPos());
    };
    {
        auto first = Start({}, hammers);
        before = PlaySettled(*first, 3).back();
        strike(*first);
        first->engine().RunFrames(3); // the rings are still swelling
        EXPECT_EQ(engine::Prefs::GetInt("HammerCount"), 1) << "the use is charged as the hammer acts";
        EXPECT_EQ(LevelResume::ChargedUses(), std::vector<int32_t>{0});
        EXPECT_EQ(Seen(*Stored()), before);
    }
    {
        auto second = Start();
        ASSERT_TRUE(Resume(*second).Resumed());
        EXPECT_EQ(Seen(Resume(*second).Capture()), before) << "the hammered holder is back";
        EXPECT_EQ(engine::Prefs::GetInt("HammerCount"), 2) << "and so is the use";
        EXPECT_TRUE(LevelResume::ChargedUses().empty());
        // This time the blow plays out: the board without the holder is saved, the use stays spent.
        strike(*second);
        EXPECT_TRUE(second->Settle(10.0)) << second->BusyReason();
        second->engine().RunFrames(2);
        EXPECT_NE(Seen(*Stored()), before);
        EXPECT_TRUE(LevelResume::ChargedUses().empty());
    }
    {
        auto third = Start();
        ASSERT_TRUE(Resume(*third).Resumed());
        EXPECT_EQ(engine::Prefs::GetInt("HammerCount"), 1);
        // A hammer raised but not yet come down when the process dies...
        EXPECT_EQ(third->TapUI("HammerUI"), "");
        third->engine().RunFrames(2);
        ASSERT_TRUE(engine::FindObjectOfType<Main::Scripts::UI::PowerUpUIs::HammerUI>()->IsPowerUpActive);
    }
    // ...is put down again, uncharged.
    auto fourth = Start();
    ASSERT_TRUE(Resume(*fourth).Resumed());
    EXPECT_FALSE(engine::FindObjectOfType<Main::Scripts::UI::PowerUpUIs::HammerUI>()->IsPowerUpActive);
    EXPECT_EQ(engine::Prefs::GetInt("HammerCount"), 1);
}

TEST_F(ResumeTest, FocusLossOnASettledBoardSavesItAndTheRemoteSwitchTurnsResumingOff) {
    {
        auto first = Start();
        PlaySettled(*first, 2);
        const int saves = Resume(*first).Saves();
        first->engine().SetFocus(false);
        EXPECT_EQ(Resume(*first).Saves(), saves + 1);
        first->engine().SetFocus(true);
    }
    auto second = Start({{LevelResume::kRemoteSwitch, "False"}});
    EXPECT_FALSE(Resume(*second).Resumed());
    EXPECT_FALSE(engine::Prefs::HasKey(LevelResume::kStateKey)) << "a switched-off game keeps no old board";
    PlaySettled(*second, 2);
    EXPECT_FALSE(engine::Prefs::HasKey(LevelResume::kStateKey));
}

// Damaged, foreign or outdated states: the level starts afresh (a full new tray, no moves), says so
// in one line, and drops the state, so the next start says nothing.
TEST_F(ResumeTest, AStateThatDoesNotReadStartsTheLevelAfreshWithOneLoggedLine) {
    std::string valid;
    {
        auto first = Start();
        PlaySettled(*first, 3);
        ASSERT_TRUE(Stored());
        valid = engine::Prefs::GetString(LevelResume::kStateKey);
    }
    nlohmann::json j = nlohmann::json::parse(valid);
    auto with = [&j](const char* key, nlohmann::json value) {
        nlohmann::json changed = j;
        changed[key] = std::move(value);
        return changed.dump();
    };
    nlohmann::json offBoard = j;
    offBoard["board"][0]["x"] = 9;
    nlohmann::json badRing = j;
    badRing["board"][0]["rings"][0] = 6;
    struct Case {
        std::string name, text, why;
    };
    const std::vector<Case> cases = {
        {"truncated", valid.substr(0, valid.size() / 2), "does not read as JSON"},
        {"not an object", "[1,2]", "expected a saved level state"},
        {"moves as text", with("moves", "ten"), "moves: expected"},
        {"tray not a list", with("tray", 3), "tray: expected"},
        {"unknown ring colour", badRing.dump(), "board[0].rings[0]: expected"},
        {"a cell off the board", offBoard.dump(), "cell (9, "},
        {"other content", with("content", "0123456789abcdef"), "other content"},
        {"a board that no longer exists", with("name", "Level2 (old)"), "former board"},
        {"a newer format", with("format", 2), "format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            engine::KeyValueStore store(dir / "settings.sqlite3");
            store.SetString(LevelResume::kStateKey, c.text);
        }
        std::vector<std::string> lines;
        const int id =
            engine::Log::Subscribe([&lines](const std::string& text, const std::string&, engine::LogKind kind) {
                if (kind != engine::LogKind::Log && text.find("saved state") != std::string::npos)
                    lines.push_back(text);
            });
        {
            auto again = Start();
            EXPECT_FALSE(Resume(*again).Resumed());
            EXPECT_EQ(ReadLevel(again->parts()).moves, 0);
            for (const auto& slot : ReadBoard(again->parts()).tray)
                EXPECT_TRUE(slot.has_value());
            EXPECT_FALSE(engine::Prefs::HasKey(LevelResume::kStateKey));
        }
        {
            auto third = Start();
            EXPECT_FALSE(Resume(*third).Resumed());
        }
        engine::Log::Unsubscribe(id);
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_THAT(lines[0], HasSubstr("The saved state of level 1 (Level2) cannot be resumed: "));
        EXPECT_THAT(lines[0], HasSubstr(c.why));
        EXPECT_THAT(lines[0], HasSubstr("the level starts afresh"));
    }
}

// What a save stores is the compact JSON of the state it holds, whichever way it was written: the
// text read back and written again from the state comes out byte for byte the same.
TEST_F(ResumeTest, EachSaveStoresTheCompactTextOfTheStateItHolds) {
    auto s = Start();
    for (int i = 0; i < 4 && ReadLevel(s->parts()).state == "playing"; ++i) {
        ASSERT_TRUE(Drag(*s));
        ASSERT_TRUE(s->Settle(60.0)) << s->BusyReason();
        s->engine().RunFrames(2);
        const std::string stored = engine::Prefs::GetString(LevelResume::kStateKey);
        const std::optional<SavedLevelState> state = Stored();
        ASSERT_TRUE(state) << stored;
        EXPECT_EQ(state->ToJson(), stored);
        EXPECT_EQ(nlohmann::json::parse(stored).dump(), stored);
        EXPECT_EQ(Seen(*state), Seen(Resume(*s).Capture()));
    }
}

// A saved holder that cannot stand again (here: the level lost its holder template before the
// board was built) is left out with an error that names it and where it stood.
TEST_F(ResumeTest, AHolderThatCannotBeBuiltAgainIsLeftOutWithAnErrorNamingIt) {
    std::optional<SavedLevelState> saved;
    {
        auto first = Start();
        PlaySettled(*first, 2);
        saved = Stored();
        ASSERT_TRUE(saved);
    }
    std::vector<std::string> errors;
    const int id = engine::Log::Subscribe([&errors](const std::string& text, const std::string&, engine::LogKind kind) {
        if (kind == engine::LogKind::Error) errors.push_back(text);
    });
    SessionOptions options;
    options.dataDir = dir;
    options.seed = static_cast<int32_t>(seed);
    Session second(options);
    ASSERT_TRUE(second.LoadLevel(kLevel, [] { return Main::Scripts::Managers::LevelContent::Load(kLevel); }));
    second.parts().generator->ringHolderTemplate = nullptr;
    second.engine().RunFrames(10);
    engine::Log::Unsubscribe(id);
    ASSERT_TRUE(Resume(second).Resumed());
    std::string all;
    for (const std::string& e : errors)
        all += e + "\n";
    ASSERT_FALSE(saved->board.empty());
    for (const auto& h : saved->board)
        EXPECT_THAT(all, HasSubstr(fmt::format("the saved holder \"{}\" on cell ({}, {}) cannot be built again "
                                               "(the level has no holder template)",
                                               h.name, h.x, h.y)));
    for (size_t i = 0; i < saved->tray.size(); ++i)
        if (saved->tray[i])
            EXPECT_THAT(all, HasSubstr(fmt::format("the saved holder \"{}\" in tray slot {} cannot be built again",
                                                   saved->tray[i]->name, i + 1)));
}

// A charged use that no power-up of the game takes back (a type it does not have, or no power-ups
// at all) is not forgotten at the resume: it stays noted, through later saves too, while the uses
// the game can give back are given back.
TEST_F(ResumeTest, ChargedUsesThatCannotBeGivenBackStayNoted) {
    {
        auto first = Start({}, {{"HammerCount", 0}});
        PlaySettled(*first, 2);
        LevelResume::NoteChargedUse(0); // a hammer
        LevelResume::NoteChargedUse(7); // no power-up of this game
        ASSERT_EQ(LevelResume::ChargedUses(), (std::vector<int32_t>{0, 7}));
    }
    {
        auto second = Start();
        ASSERT_TRUE(Resume(*second).Resumed());
        EXPECT_EQ(engine::Prefs::GetInt("HammerCount"), 1) << "the hammer is given back";
        EXPECT_EQ(LevelResume::ChargedUses(), std::vector<int32_t>{7});
        PlaySettled(*second, 1);
        EXPECT_EQ(LevelResume::ChargedUses(), std::vector<int32_t>{7}) << "a later save keeps the note";
        LevelResume::NoteChargedUse(1);
    }
    // Without power-ups to take them back, every note stays.
    const auto hook = LevelResume::giveBackUse;
    LevelResume::giveBackUse = nullptr;
    {
        auto third = Start();
        ASSERT_TRUE(Resume(*third).Resumed());
        EXPECT_EQ(LevelResume::ChargedUses(), (std::vector<int32_t>{7, 1}));
    }
    LevelResume::giveBackUse = hook;
}

} // namespace
