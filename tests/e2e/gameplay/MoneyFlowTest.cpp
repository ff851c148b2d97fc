// Money in the shell's real level scenes on the headless device: the counter in the top bar, a won
// level's prize stored and shown, the success card's coins flying into the counter, spends with and
// without enough money, and no object made by any of it once the scene has started.
#include <algorithm>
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
#include "engine/ui/UI.h"
#include "game/analytics/RemoteManager.h"
#include "game/board/Level.h"
#include "game/feedback/AudioManager.h"
#include "game/framework/ObjectPooler.h"
#include "game/level/ShellScenes.h"
#include "game/progress/GameEconomy.h"
#include "game/progress/StoredKeys.h"
#include "game/sdk/SdkState.h"
#include "game/shell/CurrencyUI.h"
#include "game/shell/GameSettings.h"
#include "game/shell/MoneyFormatter.h"
#include "game/shell/MoneyIconGroup.h"
#include "game/shell/SuccessPrize.h"
#include "game/shell/UIManager.h"

namespace {

using CV::Velk::Economy::GameEconomy;
using CV::Velk::UI::UIManager;
using CV::Velk::UI::Currency::CurrencyUI;

// Each test builds its own engine over an in-memory preference store, and Play writes a balance
// there before it loads the level scene, so the scene starts from known money. From then on two
// listeners record what happens: one keeps the log lines, the other the amount and balance of each
// stored change. Tests act on the returned panel, advance frames by hand, and compare three views
// of the same money: the stored balance, the counter's text and the recorded changes.
class MoneyFlowTest : public ::testing::Test {
protected:
    MoneyFlowTest() : device(1.0 / 60.0, {540, 960}), eng(device), store(engine::KeyValueStore::InMemory()) {
        engine::Log::SetConsole(false);
        OrvoSDK::ResetSdkProcessState();
        // Preferences are process-wide, so this store has to be in place before Play writes the
        // balance; otherwise the write would miss it.
        engine::Prefs::Use(&store);
        engine::Random::InitState(3);
        StoredKeys::SetGainInitialPrize(false);
        engine::SceneManager::ClearRegistry();
        CV::Velk::GameSettings::Unload();
        for (const auto& so : CV::Velk::RemoteManager::GameRemoteInfoSos())
            if (so) so->LoadRemoteValues();
        // Log lines are collected from here on and Play does not clear them, so Errors() also
        // covers the loading of the scene.
        logId = engine::Log::Subscribe([this](const std::string& text, const std::string&, engine::LogKind kind) {
            logs.push_back({kind, text});
        });
        // Registered under this fixture as owner, which is the key RemoveAll uses in the
        // destructor.
        GameEconomy::OnPlayerMoneyStored->Add(
            [this](float amount, float balance) {
                changes.push_back({amount, balance});
            },
            this);
    }
    // Both listeners capture this fixture and have to go before its vectors do. The preferences
    // must let go of the store here too: members are destroyed in reverse order, so the store dies
    // before the engine.
    ~MoneyFlowTest() override {
        GameEconomy::OnPlayerMoneyStored->RemoveAll(this);
        engine::Log::Unsubscribe(logId);
        engine::SceneManager::ClearRegistry();
        CV::Velk::GameSettings::Unload();
        OrvoSDK::ResetSdkProcessState();
        engine::Prefs::Use(nullptr);
        engine::Log::SetConsole(true);
    }

    /// The third level's scene of the shell with `money` stored, settled.
    CurrencyUI& Play(float money) {
        // Balance and level are written before LoadScene, so the scene reads them as it starts.
        engine::Prefs::SetFloat(GameEconomy::kPlayerMoney, money);
        StoredKeys::SetCurrentLevel(3);
        StoredKeys::SetReachedLevel(3);
        // the level's power-up is known already: no "New power-up!" card comes and goes meanwhile
        engine::Prefs::SetInt("HammerUnlocked", 1);
        EXPECT_TRUE(shell::ShellScenes::Register());
        engine::SceneManager::LoadScene("GameScene1");
        // 90 frames at 1/60 s are 1.5 s of game time for the scene to settle.
        eng.RunFrames(90);
        // Drops whatever was recorded during the start, so a test counts only the changes it
        // causes itself.
        changes.clear();
        CurrencyUI* panel = UIManager::Instance() ? UIManager::Instance()->CurrencyUI() : nullptr;
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    static std::string Counter(const CurrencyUI& panel) { return panel.moneyText->text(); }
    // Counts the active objects in the icon pool, skipping null entries. The scene must be loaded
    // first, as at() throws when the pool has no such tag.
    int ActiveIcons() const {
        int n = 0;
        for (const auto& h : ObjectPooler::Instance()->PoolDictionary.at(CurrencyUI::kMoneyIconTag))
            n += h && h->activeSelf();
        return n;
    }
    static int ObjectsInScenes() {
        int n = 0;
        engine::detail::ForEachLoadedObject([&](engine::GameObject&) {
            ++n;
            return true;
        });
        return n;
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& l : logs)
            if (l.first == engine::LogKind::Error || l.first == engine::LogKind::Exception)
                out.push_back(l.second);
        return out;
    }
    // Matches the whole text, not a part of it, and only lines logged as warnings.
    int Warnings(const std::string& text) const {
        return static_cast<int>(std::count_if(logs.begin(), logs.end(), [&](const auto& l) {
            return l.first == engine::LogKind::Warning && l.second == text;
        }));
    }

    // The engine is constructed from the device, so the device must stay declared before it.
    devices::HeadlessDevice device;
    engine::Engine eng;
    engine::KeyValueStore store;
    std::vector<std::pair<engine::LogKind, std::string>> logs;
    // Amount of the change first, balance second.
    std::vector<std::pair<float, float>> changes;
    int logId = 0;
};

TEST_F(MoneyFlowTest, TheCounterInTheTopBarShowsTheStoredMoney) {
    // Below a thousand the text ends in a space where larger sums carry a letter. 1234.5 gives
    // 1.2345 thousands and shows two decimals, while 1.5 million shows no trailing zero.
    const std::pair<float, const char*> cases[] = {{0.f, "0 "}, {999.f, "999 "}, {1234.5f, "1.23K"}, {1500000.f, "1.5M"}};
    for (const auto& [money, text] : cases) {
        CurrencyUI& panel = Play(money);
        EXPECT_EQ(Counter(panel), text) << money;
        // Brings the layout up to date before the rectangle is read.
        engine::UI::UpdateLayout();
        const engine::Rect counter =
            panel.moneyText->transform().parent()->gameObject().GetComponent<engine::RectTransform>()->ScreenRect();
        // Screen y grows upwards here: the counter's lower edge must lie above 768 of 960.
        EXPECT_GT(counter.min.y, 960.f * 0.8f) << "in the top bar";
        EXPECT_GT(counter.min.x, 540.f * 0.5f) << "on the right";
    }
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(MoneyFlowTest, AWonLevelsPrizeIsStoredAndTheCardsCoinsFlyIntoTheCounter) {
    CurrencyUI& panel = Play(40.f);
    auto* level = engine::FindObjectOfType<Main::Scripts::Managers::Level>();
    ASSERT_NE(level, nullptr);
    const int prize = level->CashPrize();
    ASSERT_GT(prize, 0);
    level->SuccessLevel();
    // No frame has run since SuccessLevel, so the prize has to be stored within that call.
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 40.f + static_cast<float>(prize));
    EXPECT_EQ(Counter(panel), CV::Velk::Economy::MoneyFormatter::FormatMoney(40.f + static_cast<float>(prize)))
        << "the counter catches up with the prize at once";
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FLOAT_EQ(changes[0].first, static_cast<float>(prize));

    // the success card shows the prize and, once it has faded in, its coins fly into the counter
    const auto* success = engine::FindObjectOfType<shell::SuccessPrize>();
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(success->amountText->text(), "+0") << "the prize counts up once the card is shown";
    const auto& coins = panel.moneyIconGroup->anims;
    ASSERT_FALSE(coins.empty());
    EXPECT_FALSE(coins[0]->gameObject().activeSelf()) << "not before the card is shown";
    ASSERT_TRUE(eng.RunUntil([&] { return success->coinsSent(); }, 120));
    // Turns the counting time into frames at 60 per second, with two to spare.
    eng.RunFrames(static_cast<int>(shell::SuccessPrize::kCountSeconds * 60.f) + 2);
    EXPECT_EQ(success->amountText->text(), "+" + std::to_string(prize));
    for (const auto& c : coins)
        EXPECT_TRUE(c->gameObject().activeSelf());
    ASSERT_TRUE(eng.RunUntil(
        [&] {
            return std::none_of(coins.begin(), coins.end(),
                                [](const auto& c) { return c->gameObject().activeSelf(); });
        },
        120));
    // The punch is short-lived, so it is sampled two frames after the last coin has gone.
    eng.RunFrames(2);
    EXPECT_GT(panel.target->localScale().x, 1.05f) << "the counter's coin punches as they land";
    eng.RunFrames(90);
    EXPECT_FLOAT_EQ(panel.target->localScale().x, 1.f);
    EXPECT_EQ(changes.size(), 1u) << "the flight is a show: nothing more is stored";
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(MoneyFlowTest, SpendsInALevelWarnOrCountAndBurst) {
    CurrencyUI& panel = Play(99.f);
    // One more than the 99 in store: the spend must warn and leave both balance and change list
    // untouched.
    panel.SpendMoney(100.f, true);
    EXPECT_EQ(Warnings("Not enough money"), 1);
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 99.f);
    EXPECT_TRUE(changes.empty());

    // the coin clink's ring of sources is made on its first plays, once for the whole game
    if (auto audio = feedback::AudioManager::Instance())
        for (int i = 0; i < audio->maxSoundCount; ++i)
            audio->PlaySound(feedback::SoundTag::Coin);
    // Taken after the sounds have played, so their sources are part of the baseline.
    const int before = ObjectsInScenes();
    panel.SpendMoney(20.f, true);
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 79.f);
    int most = 0;
    for (int i = 0; i < 150; ++i) {
        eng.RunFrames(1);
        // Sampled after every frame, because a single look at the end would miss the peak of the
        // burst.
        most = std::max(most, ActiveIcons());
    }
    EXPECT_EQ(most, 6);
    EXPECT_EQ(ActiveIcons(), 0) << "every icon is back in its pool";
    EXPECT_EQ(Counter(panel), "79 ");
    // overlapping changes: the counter ends on the total, not on the one that finished last
    panel.AddMoney(250.f, glm::vec3(0.f), true);
    // Added with no frame in between, so both changes are under way together: 79 + 250 + 5 = 334.
    panel.AddMoney(5.f, true);
    eng.RunFrames(240);
    EXPECT_EQ(Counter(panel), "334 ");
    panel.AddMoney(1000.f, true);
    // A gain and a spend overlap this time: 334 + 1000 - 34 = 1300, shown as 1.3K.
    panel.SpendMoney(34.f, true);
    eng.RunFrames(240);
    EXPECT_EQ(Counter(panel), "1.3K");
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 1300.f);
    EXPECT_EQ(ObjectsInScenes(), before) << "no add or spend makes an object";
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

} // namespace
