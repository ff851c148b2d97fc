// Upgrade data formulas, the three cards, the manager, offer prompts and the rewarded decoration.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <limits>

#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"
#include "game/monetization/IncrementalManager.h"
#include "game/monetization/MonetizationFixture.h"
#include "game/monetization/OfferPrompt.h"
#include "game/monetization/RWManager.h"
#include "game/monetization/RewardedButtons.h"
#include "game/monetization/UpgradeShop.h"
#include "game/progress/GameEconomy.h"
#include "game/shell/MoneyFormatter.h"

namespace {

using namespace CVVelk::Monetization;
using CV::Velk::Economy::GameEconomy;
using monetizationtest::MonetizationFixture;
using engine::GameObject;

TEST(IncrementalDataTest, ValueAndPriceInsideAndBeyondTheTable) {
    IncrementalData d;
    d.priceIncreaseValue = 5;
    d.valueMultiplier = 2;
    struct C {
        int index;
        float value;
        int32_t price;
    };
    // Past the tables the value grows evenly and the price ever faster. With a value step of 2,
    // index 7 is two steps beyond the last value: 5 + 2 * 2 = 9. With a price step of 5, indexes
    // 5, 6, 7 and 8 add 1, 3, 6 and 10 steps to the last price of 25, so index 8 costs 25 + 50 =
    // 75.
    for (C c : {C{0, 1, 10}, C{4, 4.5f, 25}, C{5, 5, 25 + 5}, C{6, 5 + 2, 25 + 3 * 5}, C{7, 5 + 2 * 2, 25 + 6 * 5},
                C{8, 11, 75}}) {
        EXPECT_FLOAT_EQ(IncrementalData::ValueAt(d, c.index), c.value) << c.index;
        EXPECT_EQ(IncrementalData::PriceAt(d, c.index), c.price) << c.index;
    }
    // At index 100000 the sum of the steps is about five billion, and each is worth a million
    // here, far more than an int32_t holds. The price has to stop at the largest value, since a
    // wrapped, negative one would make the upgrade pay the player.
    d.priceIncreaseValue = 1000000;
    EXPECT_EQ(IncrementalData::PriceAt(d, 100000), std::numeric_limits<int32_t>::max()); // no wrap-around
    // With no table there is no last entry to continue from, so both lookups answer 0 instead of
    // reading from an empty vector.
    IncrementalData empty;
    empty.values.clear();
    empty.priceValues.clear();
    EXPECT_EQ(IncrementalData::ValueAt(empty, 3), 0.f);
    EXPECT_EQ(IncrementalData::PriceAt(empty, 3), 0);
    EXPECT_EQ(d.IndexKey(), "UpgradeIndex_Add");
    d.upgradeType = UpgradeType::Income;
    EXPECT_EQ(d.IndexKey(), "UpgradeIndex_Income");
    EXPECT_EQ(d.MaxLevel(), 6);
}

class OffersTest : public MonetizationFixture {
protected:
    // Builds the objects a card refers to first, collects them in a prototype and adds the card
    // last, so the component starts with its references and data in place. Each card gets its own
    // IncrementalData, but cards of the same type still share one stored level, because the key
    // depends on the type alone.
    template <class Card> Card& MakeCard(UpgradeType type = UpgradeType::Add, int bars = 0) {
        auto& go = engine::UI::CreateElement("Card");
        auto& buttonObject = engine::UI::CreateElement("Buy", &go.transform());
        auto& button = buttonObject.AddComponent<engine::Button>();
        auto& price = engine::UI::CreateElement("Price", &go.transform()).AddComponent<engine::Text>();
        auto& level = engine::UI::CreateElement("Level", &go.transform()).AddComponent<engine::Text>();
        auto& cover = engine::UI::CreateElement("Cover", &go.transform());
        Card prototype;
        prototype.currencyButton = engine::Handle<engine::Button>(&button);
        prototype.priceLabel = engine::Handle<engine::Text>(&price);
        prototype.levelLabel = engine::Handle<engine::Text>(&level);
        prototype.disabledCard = cover.handle();
        prototype.incrementalData = std::make_shared<IncrementalData>();
        prototype.incrementalData->upgradeType = type;
        // True for IncrementalFiniteCard itself and for whatever derives from it. With if
        // constexpr the branch is dropped for other cards, so a card type without these members
        // still compiles.
        if constexpr (std::is_base_of_v<IncrementalFiniteCard, Card>) {
            auto& max = engine::UI::CreateElement("Max", &go.transform());
            prototype.maxText = max.handle();
            prototype.closeOnMax.push_back(buttonObject.handle());
        }
        if constexpr (std::is_same_v<Card, IncrementalLevelBarCard>)
            for (int i = 0; i < bars; ++i)
                prototype.levelBarObjects.push_back(engine::UI::CreateElement("Bar", &go.transform()).handle());
        return go.AddComponent<Card>(prototype);
    }
    /// A closed offer prompt: its panel and overlay hidden, its refuse button waiting for the delay.
    struct Prompt {
        RewardedOfferBasePrompt& prompt;
        GameObject& panel;
        GameObject& overlay;
        engine::Button& accept;
        engine::Button& refuse;
    };
    // The objects start in the closed state, which the prompt component expects to find when it is
    // added at the end. The refuse button is hidden by its own flag, apart from the panel's, so a
    // test can tell whether it shows while the panel is open.
    Prompt MakePrompt(const std::string& rewardedID) {
        auto& root = engine::UI::CreateElement("Prompt");
        auto& overlay = engine::UI::CreateElement("Overlay", &root.transform());
        auto& panel = engine::UI::CreateElement("Panel", &root.transform());
        auto& accept = engine::UI::CreateElement("Accept", &panel.transform()).AddComponent<engine::Button>();
        auto& refuse = engine::UI::CreateElement("Refuse", &panel.transform()).AddComponent<engine::Button>();
        panel.SetActive(false);
        overlay.SetActive(false);
        refuse.gameObject().SetActive(false);
        RewardedOfferBasePrompt proto;
        proto.promptPanel = panel.handle();
        proto.overlay = overlay.handle();
        proto.acceptButton = engine::Handle<engine::Button>(&accept);
        proto.refuseButton = engine::Handle<engine::Button>(&refuse);
        proto.rewardedID = rewardedID;
        // The values follow the member order of Prompt, and callers unpack them by position. The
        // members are references, so they hold only while the prompt's objects live.
        return {root.AddComponent<RewardedOfferBasePrompt>(proto), panel, overlay, accept, refuse};
    }
};

TEST_F(OffersTest, ACardShowsPriceLevelAndItsCover) {
    // 5 is below the first price of 10, so the card starts covered; the 20 added later makes 25,
    // which is enough. The label counts from 1 while the stored index counts from 0.
    GameEconomy::AdjustPlayerMoney(5);
    auto& card = MakeCard<IncrementalCard>();
    EXPECT_EQ(card.priceLabel->text(), CV::Velk::Economy::MoneyFormatter::FormatMoney(int32_t{10}));
    EXPECT_EQ(card.levelLabel->text(), "Lv.1");
    EXPECT_TRUE(card.IsCovered());
    GameEconomy::AdjustPlayerMoney(20); // money rises: the cover goes without a click
    EXPECT_FALSE(card.IsCovered());
}

TEST_F(OffersTest, BuyingSpendsStoresTheLevelAndARefusedPurchaseSpendsNothing) {
    // 15 pays the first price of 10 and leaves 5. The stored index goes from 0 to 1, and the label
    // from Lv.1 to Lv.2.
    GameEconomy::AdjustPlayerMoney(15);
    auto& card = MakeCard<IncrementalCard>();
    int bought = 0;
    card.OnCurrency([&] { ++bought; });
    card.currencyButton->onClick.Invoke();
    EXPECT_EQ(bought, 1);
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 5.f);
    EXPECT_EQ(engine::Prefs::GetInt("UpgradeIndex_Add", -1), 1);
    EXPECT_EQ(card.levelLabel->text(), "Lv.2");
    EXPECT_TRUE(card.IsCovered()); // 12 cannot be paid with 5
    // Invoking the click directly goes past the cover, so it is the purchase itself that must
    // refuse: no callback, no spending and no new level.
    card.currencyButton->onClick.Invoke();
    EXPECT_EQ(bought, 1);
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 5.f);
    EXPECT_EQ(engine::Prefs::GetInt("UpgradeIndex_Add", -1), 1);
}

TEST_F(OffersTest, FiniteAndLevelBarCardsReachTheirMaximum) {
    GameEconomy::AdjustPlayerMoney(1000);
    // The level is stored before the card is made, so the card starts at index 4, one purchase
    // short of the last value.
    engine::Prefs::SetInt("UpgradeIndex_Add", 4);
    auto& finite = MakeCard<IncrementalFiniteCard>(UpgradeType::Add);
    EXPECT_FALSE(finite.MaxedOut());
    finite.currencyButton->onClick.Invoke();
    EXPECT_TRUE(finite.MaxedOut()); // index 5: the last of six values, a level beyond gives nothing more
    EXPECT_FLOAT_EQ(finite.incrementalData->CurrentValue(), 5.f);
    EXPECT_TRUE(finite.IsCovered());
    EXPECT_TRUE(finite.maxText->activeSelf());
    EXPECT_FALSE(finite.closeOnMax[0]->activeSelf());
    const float money = GameEconomy::PlayerMoney();
    // A click that reaches the cover of a maxed card must not buy either, however much money is
    // left.
    finite.OnDisabledCardClicked();
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), money);

    engine::Prefs::SetInt("UpgradeIndex_Income", 5);
    auto& bar = MakeCard<IncrementalLevelBarCard>(UpgradeType::Income, 6);
    EXPECT_TRUE(bar.MaxedOut()); // one level earlier
    // The bars below the index are lit: index 5 lights bars 0 to 4 and leaves the sixth dark.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bar.levelBarObjects[i]->activeSelf(), i < 5) << i;

    std::vector<std::string> errors;
    // The callback writes to the local errors vector, so it is unsubscribed as soon as the card
    // under test has been made.
    int id = engine::Log::Subscribe([&](const std::string& text, const std::string&, engine::LogKind kind) {
        if (kind == engine::LogKind::Error) errors.push_back(text);
    });
    engine::Prefs::SetInt("UpgradeIndex_Add", 0);
    // Three bars are too few for the default data, whose MaxLevel is 6. The card reports this once
    // and still works from its data: at index 0 it is not maxed out.
    auto& short_ = MakeCard<IncrementalLevelBarCard>(UpgradeType::Add, 3);
    engine::Log::Unsubscribe(id);
    EXPECT_EQ(errors, std::vector<std::string>{"Max level should be less or equal than total level bar objects!"});
    EXPECT_FALSE(short_.MaxedOut());
}

// Every purchase a card allows raises what it sells, up to its last level: bought with ample money
// until the card refuses, each card of each kind over the shop's data and the defaults.
TEST_F(OffersTest, EveryPurchaseACardAllowsRaisesItsValue) {
    struct Case {
        const char* name;
        IncrementalData data;
        int maxPurchases; // a card that sells on beyond its table stops here
    };
    IncrementalData growing; // the defaults, with a value step beyond the table
    // A step of 1 keeps the value rising past the table, as the check after each purchase needs:
    // eight purchases lead to index 8, worth 5 + 3 * 1 = 8.
    growing.valueMultiplier = 1;
    const std::vector<Case> cases{{"coin bonus", UpgradeShop::CoinBonusData(), 20},
                                  {"defaults", IncrementalData{}, 20},
                                  {"growing", growing, 8}};
    for (const Case& c : cases) {
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(std::string(c.name) + (kind == 0   ? " card"
                                                : kind == 1 ? " finite card"
                                                            : " level-bar card"));
            // Money and levels live in the same store, so the wipe has to come before the money is
            // given. Without it a card would start at the level the previous card of its type had
            // reached.
            engine::Prefs::DeleteAll();
            GameEconomy::AdjustPlayerMoney(1e6f);
            IncrementalCard* card = nullptr;
            if (kind == 0) card = &MakeCard<IncrementalCard>(c.data.upgradeType);
            if (kind == 1) card = &MakeCard<IncrementalFiniteCard>(c.data.upgradeType);
            if (kind == 2)
                card = &MakeCard<IncrementalLevelBarCard>(c.data.upgradeType, static_cast<int>(c.data.values.size()));
            *card->incrementalData = c.data;
            // The data was replaced inside the card's existing object after the card had been set
            // up from the defaults, so price, level and cover have to be worked out again.
            card->UpdateCardData();
            int bought = 0;
            card->OnCurrency([&] { ++bought; });
            for (int i = 0; i < c.maxPurchases; ++i) {
                const float value = card->incrementalData->CurrentValue();
                const float money = GameEconomy::PlayerMoney();
                card->CurrencyPurchase();
                // A refusal leaves the balance untouched, so an exact comparison is enough to see
                // it. A float holds whole numbers up to 16,777,216 exactly, so a price of 10 taken
                // from a million does show.
                if (GameEconomy::PlayerMoney() == money) break; // refused
                EXPECT_GT(card->incrementalData->CurrentValue(), value) << "purchase " << bought << " raised nothing";
            }
            // Only the plain card sells beyond its table, and only where the data gives a value
            // step there. For the others the table is the limit: six values mean five purchases,
            // since the first value is owned from the start.
            const bool sellsOn = kind == 0 && c.data.valueMultiplier > 0;
            if (sellsOn) {
                EXPECT_EQ(bought, c.maxPurchases);
            } else {
                EXPECT_EQ(bought, static_cast<int>(c.data.values.size()) - 1)
                    << "one purchase per level after the first";
                EXPECT_FLOAT_EQ(card->incrementalData->CurrentValue(), c.data.values.back()) << "up to the last value";
                EXPECT_TRUE(card->IsCovered());
            }
            // The old card goes before the next round wipes the store and changes the money, and
            // the frame lets the engine finish removing it.
            engine::Destroy(&card->gameObject());
            eng.Frame();
        }
    }
}

TEST_F(OffersTest, APurchaseStoresTheMoneyAndTheLevelInOneCommit) {
    // The process id keeps test processes that run side by side out of each other's files. The
    // directory is emptied first in case an earlier run with the same id left something behind.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ringboard-card-buy-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // Two stores are open on one file. The game writes through file, while other is a separate
        // reader that sees a change once it has been committed.
        engine::KeyValueStore file(dir / "settings.sqlite3");
        engine::KeyValueStore other(dir / "settings.sqlite3"); // what a process ending now would leave
        engine::Prefs::Use(&file);
        GameEconomy::AdjustPlayerMoney(50.f);
        auto& card = MakeCard<IncrementalCard>();
        std::vector<std::pair<float, int>> seen;
        // The watcher is added after the 50 has been given, so it records the purchase alone. It
        // runs in the middle of the purchase and notes what the file holds at that moment.
        const engine::Subscription watching = GameEconomy::OnPlayerMoneyUpdate->Add(
            [&] { seen.emplace_back(other.GetFloat("PlayerMoney"), other.GetInt("UpgradeIndex_Add")); });
        card.CurrencyPurchase();
        // Prefs goes back to the fixture's store before the first ASSERT, because a failing ASSERT
        // leaves the test at once and would destroy file while Prefs still points to it.
        engine::Prefs::Use(&store);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], (std::pair<float, int>{50.f, 0})) << "the spend waits for the level it buys";
        // Once the purchase has returned, both halves are in the file: 50 - 10 = 40 and level
        // index 1.
        EXPECT_FLOAT_EQ(other.GetFloat("PlayerMoney"), 40.f);
        EXPECT_EQ(other.GetInt("UpgradeIndex_Add"), 1);
        engine::Destroy(&card.gameObject());
        eng.Frame();
    }
    // Both stores have been closed by the end of the inner block, so no file in the directory is
    // still open when it is removed.
    std::filesystem::remove_all(dir);
}

TEST_F(OffersTest, TheManagerFindsCardsByType) {
    auto& add = MakeCard<IncrementalCard>(UpgradeType::Add);
    auto& income = MakeCard<IncrementalFiniteCard>(UpgradeType::Income);
    IncrementalManager prototype;
    // The finite card is held through a handle to its base type, so the manager can keep different
    // kinds of card in one list and pick them by upgrade type.
    prototype.incrementalList = {engine::Handle<IncrementalCard>(&add), engine::Handle<IncrementalCard>(&income)};
    auto& m = GameObject::Create("Upgrades").AddComponent<IncrementalManager>(prototype);
    EXPECT_EQ(m.GetUpgradeCard(UpgradeType::Income), &income);
    // This compares pointers: the manager hands out the card's own data and not a copy, so both
    // see the same changes.
    EXPECT_EQ(m.GetUpgradeData(UpgradeType::Add), add.incrementalData);
}

// The openings of one prompt, each answered by the player: it opens with its panel and overlay and
// without its refusal, which shows only after its delay (also after an earlier refusal) and never
// once the offer is accepted; the first answer counts and closes the prompt, taps while it closes
// or after count nothing, and each opening and refusal is reported once, in order.
TEST_F(OffersTest, APromptTakesOneAnswerPerOpeningAndShowsRefuseLateEveryTime) {
    struct Opening {
        const char* what;
        bool accept; // else refuse
        double at;   // seconds after the opening
        bool tapsAgain;
    };
    const Opening openings[] = {
        {"refused after the delay", false, 2.1, false},
        {"accepted before the delay", true, 0.5, false},
        {"refused, a second tap and the other button while it closes", false, 2.2, true},
        {"refused again", false, 2.2, true},
        {"refused a third time", false, 2.2, true},
        {"accepted, tapped again while it closes and once it is closed", true, 0.5, true},
    };
    // The names are bound by position and refer to the live objects, so the same prompt goes
    // through all the openings.
    auto [prompt, panel, overlay, accept, refuse] = MakePrompt("hammer");
    // The reports are shared by the whole process, so whatever earlier tests reported is dropped
    // before the exact list is compared.
    OfferReports::reports->clear();
    int accepted = 0, refused = 0;
    // The callbacks are registered once, before the first opening, and have to survive each
    // closing.
    prompt.OnAccept([&] { ++accepted; }).OnRefuse([&] { ++refused; });
    std::vector<std::string> reports;

    for (const Opening& o : openings) {
        SCOPED_TRACE(o.what);
        const int acceptedBefore = accepted, refusedBefore = refused;
        prompt.OpenPanel();
        reports.push_back("prompt_offered_hammer");
        EXPECT_TRUE(panel.activeSelf());
        EXPECT_TRUE(overlay.activeSelf());
        EXPECT_FALSE(refuse.gameObject().activeSelf());
        RunFor(0.2);
        EXPECT_FALSE(refuse.gameObject().activeSelf()) << "no refusal before the delay";
        // The 0.2 s already run are taken off, so the answer comes o.at seconds after the opening:
        // for 2.1 that is 12 + 114 frames.
        RunFor(o.at - 0.2);
        if (o.accept) {
            EXPECT_FALSE(refuse.gameObject().activeSelf());
            accept.onClick.Invoke();
        } else {
            ASSERT_TRUE(refuse.gameObject().activeSelf());
            EXPECT_NEAR(panel.transform().localScale().x, 1.f, 1e-4f);
            refuse.onClick.Invoke();
            reports.push_back("prompt_decline_hammer");
        }
        if (o.tapsAgain) {
            // 0.1 s after the answer the panel is still closing, so its buttons can still be
            // tapped. Neither the same button nor the other one may count now.
            RunFor(0.1);
            if (o.accept) {
                accept.onClick.Invoke(); // a double tap: the panel is closing
            } else {
                refuse.onClick.Invoke();
                accept.onClick.Invoke();
            }
        }
        RunFor(0.4);
        EXPECT_FALSE(panel.activeSelf());
        EXPECT_FALSE(overlay.activeSelf());
        if (o.tapsAgain && o.accept) accept.onClick.Invoke(); // closed
        if (o.accept) {
            // The wait for the refusal began when the panel opened. Running 3 s more passes the
            // moment it would have ended, so a wait that acceptance failed to stop would show
            // here.
            RunFor(3.0);
            EXPECT_FALSE(refuse.gameObject().activeSelf()) << "an accepted offer's refusal shows late";
        }
        // The counters run on through all the openings, so the difference shows what this opening
        // added: one answer of one kind, even after several taps.
        EXPECT_EQ(accepted - acceptedBefore, o.accept ? 1 : 0);
        EXPECT_EQ(refused - refusedBefore, o.accept ? 0 : 1);
    }
    // Six openings and four refusals make ten entries. Acceptances add none to this list.
    EXPECT_EQ(*OfferReports::reports, reports);
    EXPECT_EQ(prompt.GetPromptShowCount(), 0);
}

TEST_F(OffersTest, SpinnerFollowsTheRewardedStatus) {
    RWManager& m = RWManager::Create();
    eng.RunFrames(1);
    auto& go = engine::UI::CreateElement("Watch");
    auto& ads = engine::UI::CreateElement("AdIcon", &go.transform());
    auto& spinner = engine::UI::CreateElement("Spinner", &go.transform());
    // The button is added while its object is inactive, so its references are set before
    // SetActive(true) enables it and it first looks at the ad status.
    go.SetActive(false);
    SpinnerBtn proto;
    proto.adsIcon = ads.handle();
    proto.spinnerIcon = spinner.handle();
    auto& btn = go.AddComponent<SpinnerBtn>(proto);
    go.SetActive(true);
    EXPECT_FALSE(btn.IsAdAvailable());
    EXPECT_TRUE(btn.IsSpinning());
    EXPECT_TRUE(spinner.activeSelf());
    EXPECT_FALSE(ads.activeSelf());
    RunFor(0.2); // the availability check
    EXPECT_TRUE(btn.IsAdAvailable());
    EXPECT_FALSE(btn.IsSpinning());
    EXPECT_TRUE(ads.activeSelf());
    EXPECT_FALSE(spinner.activeSelf());
    // The handler passes the change on at once: the button spins again without a frame in between.
    m.rwStatusHandler()->SetRwStatus(RWStatus::Watching);
    EXPECT_TRUE(btn.IsSpinning());
    // Hiding the button stops the spinner and turns off both icons, so neither is left over from
    // the last status when it is shown again.
    go.SetActive(false);
    EXPECT_FALSE(btn.IsSpinning());
    EXPECT_FALSE(ads.activeSelf());
    EXPECT_FALSE(spinner.activeSelf());
}

} // namespace
