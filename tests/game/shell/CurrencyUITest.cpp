// The money panel on the headless device, in the interface the level scenes use: the counter, the
// plain and flying adds, the spend and its burst, the pre-placed coins, and the pool that makes
// every icon in advance.
#include "game/shell/CurrencyUI.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/schedule/Time.h"
#include "engine/ui/UI.h"
#include "engine/world/Camera.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/board/Level.h"
#include "game/feedback/HapticManager.h"
#include "game/framework/ObjectPooler.h"
#include "game/level/LevelPanels.h"
#include "game/progress/GameEconomy.h"
#include "game/shell/LevelManager.h"
#include "game/shell/MoneyFormatter.h"
#include "game/shell/MoneyIconGroup.h"
#include "game/shell/UIManager.h"

namespace {

using CV::Velk::Economy::GameEconomy;
using CV::Velk::UI::UIManager;
using CV::Velk::UI::Currency::CurrencyUI;
using CV::Velk::UI::Currency::MoneyIconAnimations;
using CV::Velk::UI::Currency::MoneyIconGroup;
using engine::Prefs;

// Runs the panel inside a real engine on a headless device. Much of what it touches is global
// (preferences, the scene registry, the log, the money event), so the constructor points these at
// the fixture or resets them, and the destructor detaches what refers to the fixture before its
// members die.
class CurrencyUITest : public ::testing::Test {
protected:
    // The device steps 1/60 s a frame, which is what turns the frame counts in the tests into
    // seconds.
    CurrencyUITest() : device(1.0 / 60.0, {540, 960}), eng(device), store(engine::KeyValueStore::InMemory()) {
        engine::Log::SetConsole(false);
        // Prefs holds a pointer to a member of this fixture, so the destructor has to take it back
        // with Use(nullptr).
        Prefs::Use(&store);
        feedback::HapticManager::ResetState();
        // A fixed seed makes random choices repeat from run to run.
        engine::Random::InitState(11);
        Main::Scripts::Managers::Level::PlayingLevel = false;
        CV::Velk::SceneManagement::LevelManager::IsLevelPlaying = false;
        CV::Velk::Analytics::AnalyticsManager::ClearReports();
        engine::SceneManager::ClearRegistry();
        // The callback captures this, so the subscription must end before logs is destroyed; logId
        // is kept for that.
        logId = engine::Log::Subscribe([this](const std::string& text, const std::string&, engine::LogKind kind) {
            logs.push_back({kind, text});
        });
        // The last argument marks this fixture as the owner, which lets RemoveAll(this) take the
        // listener off in the destructor.
        storedId = GameEconomy::OnPlayerMoneyStored->Add(
            [this](float amount, float balance) {
                changes.push_back({amount, balance});
            },
            this);
    }
    ~CurrencyUITest() override {
        GameEconomy::OnPlayerMoneyStored->RemoveAll(this);
        engine::Log::Unsubscribe(logId);
        engine::SceneManager::ClearRegistry();
        feedback::HapticManager::ResetState();
        Prefs::Use(nullptr);
        engine::Log::SetConsole(true);
    }

    /// A scene with a camera and the level's interface, with `money` stored before it starts.
    CurrencyUI& Open(float money) {
        // The money goes into the store first because the panel takes its opening balance from
        // there when the scene starts.
        Prefs::SetFloat(GameEconomy::kPlayerMoney, money);
        engine::SceneManager::Register("Money", [](engine::Scene&) {
            engine::GameObject& camera = engine::GameObject::Create("Main Camera");
            camera.SetTag("MainCamera");
            camera.AddComponent<engine::Camera>();
            camera.transform().SetPosition({0.f, 0.f, -10.f});
            shell::LevelPanels::Build(engine::GameObject::Create("UIManager").AddComponent<UIManager>());
        });
        engine::SceneManager::LoadScene("Money");
        // One frame lets the scene load and its components start, so the panel can be found
        // through UIManager afterwards.
        eng.RunFrames(1);
        // Drops whatever was reported while opening, so a test sees just the changes it causes
        // itself.
        changes.clear();
        CurrencyUI* panel = UIManager::Instance()->CurrencyUI();
        // A fatal ASSERT returns without a value and can't be used in a function that returns a
        // reference, hence EXPECT.
        EXPECT_NE(panel, nullptr);
        return *panel;
    }

    std::string Counter(const CurrencyUI& panel) const { return panel.moneyText->text(); }
    // Collects the pooled icons from the pool's own container, skipping handles whose object is
    // gone. The at() call throws if no pool with this tag was made.
    std::vector<engine::GameObject*> Icons() const {
        std::vector<engine::GameObject*> out;
        for (const auto& h : ObjectPooler::Instance()->PoolDictionary.at(CurrencyUI::kMoneyIconTag))
            if (h) out.push_back(h.get());
        return out;
    }
    int ActiveIcons() const {
        int n = 0;
        // activeSelf is the icon's own flag, so an inactive parent does not change the count; true
        // adds 1.
        for (engine::GameObject* icon : Icons())
            n += icon->activeSelf();
        return n;
    }
    // Comparing this count before and after an action shows whether the action left new objects
    // behind.
    static int ObjectsInScenes() {
        int n = 0;
        engine::detail::ForEachLoadedObject([&](engine::GameObject&) {
            ++n;
            return true;
        });
        return n;
    }
    int Warnings(const std::string& text) const {
        return static_cast<int>(std::count_if(logs.begin(), logs.end(), [&](const auto& l) {
            return l.first == engine::LogKind::Warning && l.second == text;
        }));
    }
    // Exceptions are gathered with the errors, so a failure that the engine logs instead of
    // passing on still fails the test.
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& l : logs)
            if (l.first == engine::LogKind::Error || l.first == engine::LogKind::Exception)
                out.push_back(l.second);
        return out;
    }
    /// Runs frames for `seconds` and gives the counter's distinct texts in order.
    std::vector<std::string> WatchCounter(const CurrencyUI& panel, float seconds) {
        // The list starts with the present text, so back() is valid from the first comparison on
        // and the last entry is the text the counter settled on.
        std::vector<std::string> texts{Counter(panel)};
        // Rounds up to whole frames: 2.5 s becomes 150. Only changes from the previous text are
        // added, so a text that returns later would be listed again.
        const int frames = static_cast<int>(std::ceil(seconds * 60.f));
        for (int i = 0; i < frames; ++i) {
            eng.RunFrames(1);
            if (Counter(panel) != texts.back()) texts.push_back(Counter(panel));
        }
        return texts;
    }

    // Members are built in the order they are declared and destroyed in reverse. eng is
    // constructed from device, so device has to stay above it.
    devices::HeadlessDevice device;
    engine::Engine eng;
    engine::KeyValueStore store;
    std::vector<std::pair<engine::LogKind, std::string>> logs;
    // Pairs of the amount and the resulting balance, as the money event reported them.
    std::vector<std::pair<float, float>> changes;
    int logId = 0;
    uint64_t storedId = 0;
};

TEST_F(CurrencyUITest, TheCounterShowsTheStoredMoneyInTheMoneyText) {
    // Below a thousand the text ends in a space where K or M would stand, so "999 " is intended.
    // 1234.5 is cut to two decimals, and 1500000 drops the needless zero.
    const std::pair<float, const char*> cases[] = {
        {0.f, "0 "}, {999.f, "999 "}, {1234.5f, "1.23K"}, {1500000.f, "1.5M"}, {-40.f, "0 "}, // negative reads 0
    };
    for (const auto& [money, text] : cases) {
        CurrencyUI& panel = Open(money);
        EXPECT_EQ(Counter(panel), text) << money;
    }
}

TEST_F(CurrencyUITest, StartingMakesTheIconPoolAndPutsThePanelOverItsSiblings) {
    CurrencyUI& panel = Open(10.f);
    ASSERT_NE(panel.moneyText.get(), nullptr);
    EXPECT_EQ(panel.moneyText->transform().parent()->gameObject().name(), "PlayerMoney");
    ASSERT_NE(panel.moneyIconGroup.get(), nullptr);
    // Six pre-placed coins, counted apart from the pooled icons checked next.
    EXPECT_EQ(panel.moneyIconGroup->anims.size(), 6u);
    EXPECT_EQ(Icons().size(), static_cast<size_t>(CurrencyUI::kMoneyIconPoolSize));
    EXPECT_EQ(ActiveIcons(), 0);
    engine::Transform* root = panel.transform().parent();
    // The last sibling index is the topmost place in the drawing order.
    EXPECT_EQ(panel.transform().GetSiblingIndex(), root->childCount() - 1);
    EXPECT_FLOAT_EQ(panel.moneyAnimationDuration, 1.5f);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(CurrencyUITest, APlainAddStoresAtOnceAndShowsTheComputedAmountWithTwoPunches) {
    struct Case {
        float stored, amount, storedAfter;
        // Kept apart from storedAfter because the two can disagree: 300 - 500 shows as -200 while
        // the store stops at 0.
        const char* shown;
    } cases[] = {
        {300.f, 200.f, 500.f, "500 "},
        {300.f, -500.f, 0.f, "-200 "}, // the counter shows the computed amount, the store never goes below 0
        {999.f, 1.f, 1000.f, "1K"},
    };
    for (const Case& c : cases) {
        CurrencyUI& panel = Open(c.stored);
        panel.AddMoney(c.amount, false);
        EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), c.storedAfter);
        EXPECT_EQ(Counter(panel), c.shown) << "in the same frame";
        EXPECT_FALSE(panel.isMoneyCounting);
        ASSERT_EQ(changes.size(), 1u);
        // The event carries the amount asked for, not the one applied: taking 500 from 300 reports
        // -500 with a balance of 0.
        EXPECT_FLOAT_EQ(changes[0].first, c.amount);
        EXPECT_FLOAT_EQ(changes[0].second, c.storedAfter);
        // the label and the coin swell, then settle where they were
        eng.RunFrames(2);
        EXPECT_GT(panel.moneyText->transform().localScale().x, 1.05f);
        EXPECT_GT(panel.target->localScale().x, 1.05f);
        // Together with the two frames above this makes 22 frames, about 0.37 s, by which time
        // both punches must be over.
        eng.RunFrames(20);
        EXPECT_FLOAT_EQ(panel.moneyText->transform().localScale().x, 1.f);
        EXPECT_FLOAT_EQ(panel.target->localScale().x, 1.f);
    }
}

TEST_F(CurrencyUITest, AnAnimatedPlainAddFliesThePrePlacedCoinsInBeforeTheCounterChanges) {
    CurrencyUI& panel = Open(40.f);
    MoneyIconGroup& group = *panel.moneyIconGroup;
    // The places are noted before the add because the coins leave them during the flight and have
    // to be back at the end.
    std::vector<glm::vec3> starts;
    for (const auto& a : group.anims)
        starts.push_back(a->transform().position());

    panel.AddMoney(100.f, true);
    // The store does not wait for the animation, so money is not lost if the panel goes away in
    // mid-flight. Only the counter lags behind.
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 140.f) << "stored at once";
    EXPECT_TRUE(panel.isMoneyCounting);
    for (const auto& a : group.anims)
        EXPECT_TRUE(a->gameObject().activeSelf());
    eng.RunFrames(74); // 1.23 s of real time: still the old amount
    EXPECT_EQ(Counter(panel), "40 ");
    // 76 frames are about 1.27 s, just past the moment of the change. Two frames of room keep the
    // check off the exact boundary.
    eng.RunFrames(2); // 1.25 s
    EXPECT_EQ(Counter(panel), "140 ");
    EXPECT_FALSE(panel.isMoneyCounting);
    // 96 frames in all, or 1.6 s.
    eng.RunFrames(20); // past 1.5 s every coin has reached the counter's coin and gone out
    for (size_t i = 0; i < group.anims.size(); ++i) {
        EXPECT_FALSE(group.anims[i]->gameObject().activeSelf()) << i;
        EXPECT_NEAR(glm::distance(group.anims[i]->transform().position(), starts[i]), 0.f, 1e-3f) << "back in place";
    }
    eng.RunFrames(60); // 2.5 s after the start the coin is back at its size
    EXPECT_FLOAT_EQ(panel.target->localScale().x, 1.f);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(CurrencyUITest, AFlyingAddSendsOneIconPerUnitUpToTenAndTheCounterGoesHalfWayAtEachArrival) {
    struct Case {
        float amount;
        bool multiple;
        int icons;
    } cases[] = {{3.5f, true, 4}, {250.f, true, 10}, {0.5f, true, 1}, {250.f, false, 1}, {-20.f, true, 1}};
    // The icon count is the amount rounded up and held between 1 and 10: 3.5 gives 4, 250 gives
    // 10, 0.5 gives 1. Without multiple it is 1 whatever the amount, and a negative amount also
    // sends a single icon.
    for (const Case& c : cases) {
        CurrencyUI& panel = Open(100.f);
        panel.AddMoney(c.amount, glm::vec3(0.f), c.multiple);
        const float next = 100.f + c.amount;
        EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), std::max(0.f, next)) << "stored at once";
        // The peak of the active icons over the run. It equals the number sent because the icons
        // of one add are all out together before the first one lands.
        int most = 0;
        std::vector<std::string> texts{Counter(panel)};
        for (int i = 0; i < 150; ++i) {
            eng.RunFrames(1);
            most = std::max(most, ActiveIcons());
            if (Counter(panel) != texts.back()) texts.push_back(Counter(panel));
        }
        EXPECT_EQ(most, c.icons) << c.amount;
        EXPECT_EQ(ActiveIcons(), 0) << "every icon went out on arrival";
        // Fatal, because texts[1] is read below and would not exist if the counter had not
        // changed.
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts.back(), CV::Velk::Economy::MoneyFormatter::FormatMoney(next));
        // the first arrival shows half way from the first icon's worth to the end; the count is kept
        // fractional (3.5 flies four icons worth 1 each)
        const float count = !c.multiple ? 1.f : c.amount < 1.f ? 1.f : std::min(c.amount, 10.f);
        // For 250 in ten icons the first is worth 25, so first is 125, next is 350 and the counter
        // shows 237.5 on the first arrival. For 3.5 it goes from 101 half way to 103.5, which is
        // 102.25. With a single icon first equals next and the end value shows at once.
        const float first = 100.f + c.amount / count;
        EXPECT_EQ(texts[1], CV::Velk::Economy::MoneyFormatter::FormatMoney(first + (next - first) * 0.5f)) << c.amount;
    }
}

TEST_F(CurrencyUITest, ZeroFliesNothingAndTheTesterButtonAddsFifty) {
    CurrencyUI& panel = Open(7.f);
    // Zero is a case of its own: the rule of at least one icon does not apply, and no change is
    // reported either.
    panel.AddMoney(0.f, glm::vec3(1.f, 2.f, 3.f), true);
    eng.RunFrames(5);
    EXPECT_EQ(ActiveIcons(), 0);
    EXPECT_TRUE(changes.empty()) << "nothing is stored for 0";
    EXPECT_EQ(Counter(panel), "7 ");

    // Adds 50, so 7 becomes 57 in the store at once. The counter is given 2.5 s to catch up.
    panel.Add100K();
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 57.f);
    EXPECT_EQ(WatchCounter(panel, 2.5f).back(), "57 ");
}

TEST_F(CurrencyUITest, ASpendBeyondTheMoneyWarnsAndChangesNothing) {
    CurrencyUI& panel = Open(99.f);
    // A spend is all or nothing: with 99 stored, asking for 100 takes nothing, unlike a negative
    // add, which takes what there is and stops at 0.
    panel.SpendMoney(100.f, true);
    EXPECT_EQ(Warnings("Not enough money"), 1);
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 99.f);
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(panel.isMoneyCounting);
    eng.RunFrames(30);
    EXPECT_EQ(ActiveIcons(), 0);
    EXPECT_EQ(Counter(panel), "99 ");
}

TEST_F(CurrencyUITest, ASpendCountsTheCounterAndBurstsUpToSixIconsATenthOfASecondApart) {
    struct Case {
        float amount;
        bool animated;
        // Here too the count is the amount rounded up, but with a ceiling of 6: 2.5 gives 3 and 20
        // gives 6. An unanimated spend sends no icons yet still counts the counter.
        int icons;
    } cases[] = {{20.f, true, 6}, {0.5f, true, 1}, {2.5f, true, 3}, {6.f, true, 6}, {20.f, false, 0}};
    for (const Case& c : cases) {
        CurrencyUI& panel = Open(500.f);
        const std::string shown = CV::Velk::Economy::MoneyFormatter::FormatMoney(500.f - c.amount);
        panel.SpendMoney(c.amount, c.animated);
        EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 500.f - c.amount);
        EXPECT_TRUE(panel.isMoneyCounting);
        ASSERT_EQ(changes.size(), 1u);
        // Spends are reported through the same event as adds, with a negative amount.
        EXPECT_FLOAT_EQ(changes[0].first, -c.amount);

        // when each icon comes out (a spend takes fewer than the pool holds, so each is a new one)
        std::map<engine::GameObject*, double> firstOut;
        const double start = engine::Time::realtimeSinceStartup();
        // Notes the time at which an icon is first seen active and leaves later sightings alone,
        // so the map ends up with one start time per icon.
        auto look = [&] {
            for (engine::GameObject* icon : Icons())
                if (icon->activeSelf() && !firstOut.contains(icon))
                    firstOut[icon] = engine::Time::realtimeSinceStartup() - start;
        };
        // Looks once before any frame has run, so an icon that comes out within the SpendMoney
        // call is timed at its true start.
        look();
        eng.RunFrames(1);
        EXPECT_EQ(Counter(panel), shown) << "the new balance from the first update on";
        // 180 frames are 3 s: six icons a tenth apart need 0.5 s to come out, and the rest leaves
        // time for the last one to fade.
        for (int i = 0; i < 180; ++i) {
            look();
            eng.RunFrames(1);
        }
        std::vector<double> outAt;
        for (const auto& [icon, at] : firstOut)
            outAt.push_back(at);
        // The map is ordered by the icons' addresses, which say nothing about time, so the times
        // are sorted before neighbours are compared.
        std::sort(outAt.begin(), outAt.end());
        ASSERT_EQ(static_cast<int>(outAt.size()), c.icons) << c.amount;
        // Icons are seen at frame steps, so a gap can be off by about a frame; the tolerance is
        // one and a half frames, 0.025 s.
        for (size_t i = 1; i < outAt.size(); ++i)
            EXPECT_NEAR(outAt[i] - outAt[i - 1], 0.1, 1.5 / 60.0) << i;
        EXPECT_FALSE(panel.isMoneyCounting);
        EXPECT_EQ(Counter(panel), shown);
        // every icon faded out, went back to its pool and has its full alpha again
        EXPECT_EQ(ActiveIcons(), 0) << c.amount;
        // An icon put back while still faded would be invisible at its next use, so the alpha has
        // to be restored on the way to the pool.
        for (engine::GameObject* icon : Icons())
            EXPECT_FLOAT_EQ(icon->GetComponent<engine::Image>()->color().w, 1.f);
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(CurrencyUITest, NoAddOrSpendMakesAnObjectOnceThePoolIsMade) {
    CurrencyUI& panel = Open(1000.f);
    // Counted after Open, when the pool already exists; from here on the number must not grow.
    const int before = ObjectsInScenes();
    panel.AddMoney(25.f, false);
    panel.AddMoney(25.f, true);
    panel.AddMoney(250.f, glm::vec3(0.f), true);
    panel.SpendMoney(20.f, true);
    panel.SpendMoney(3.f, true);
    eng.RunFrames(60);
    for (int i = 0; i < 12; ++i) { // more icons at once than the pool holds: the pool turns over
        // Twelve adds of ten icons, one frame apart, ask for 120 icons while earlier ones are
        // still flying. The pool has to reuse icons in flight instead of making more, and the
        // money must come out right even so.
        panel.AddMoney(10.f, glm::vec3(0.f), true);
        eng.RunFrames(1);
    }
    // Four seconds for all the flights and counts to end before the totals are compared.
    eng.RunFrames(240);
    EXPECT_EQ(ObjectsInScenes(), before);
    // Overlapping animations don't disturb the balance because each call stores its own change at
    // once: 300 added, 23 spent, then 12 times 10.
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 1000.f + 25.f + 25.f + 250.f - 23.f + 120.f);
    // 1.397 thousand rounds to 1.40 and the last zero is dropped.
    EXPECT_EQ(Counter(panel), "1.4K"); // 1397
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

} // namespace

namespace {

// A hidden panel runs no sequence; its adds still keep the money and write the counter.
TEST_F(CurrencyUITest, AHiddenPanelStillKeepsEveryAdd) {
    CurrencyUI& panel = Open(10.f);
    // Hidden before the first add, so all three calls below meet an inactive panel.
    panel.gameObject().SetActive(false);
    panel.AddMoney(100.f, true);
    panel.AddMoney(5.f, glm::vec3(0.f), true);
    panel.SpendMoney(15.f, true);
    // 10 + 100 + 5 - 15 = 100. Asking for animation makes no difference to what is stored.
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 100.f);
    // One report per call, the same as for a visible panel.
    EXPECT_EQ(changes.size(), 3u);
    eng.RunFrames(100);
    // The counter must not depend on the sequences to reach the balance, or a panel shown again
    // later would hold an old amount.
    EXPECT_EQ(Counter(panel), "100 ");
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

} // namespace
