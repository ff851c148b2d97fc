/*
 * Builds and runs the window that sells one upgrade, extra coins for a win, against coins. Create
 * assembles the objects in code and leaves the window hidden; Show reuses the shop it finds, or
 * creates one, and opens it. The card component handles the purchase and raises an event, on which
 * the shop rewrites its bonus text. The shop stores no bonus of its own: it is worked out from the
 * upgrade data at each use, so the text and CoinBonus() agree.
 */
#include "game/monetization/UpgradeShop.h"

#include <cmath>
#include <string>

#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "game/monetization/IncrementalManager.h"
#include "game/shell/ShellLook.h"

namespace CVVelk::Monetization {

// Builds the table anew for each caller: the card keeps a copy, while CoinBonus() and ShowBonus()
// use a temporary one. A change to the numbers made here reaches all three.
IncrementalData UpgradeShop::CoinBonusData() {
    IncrementalData d;
    d.upgradeType = UpgradeType::Income;
    // Needs one entry more than the prices, since a price leads from one value to the next: 20
    // coins go from +0 to +5, 160 from +20 to +25, and the whole ladder costs 400.
    d.values = {0.f, 5.f, 10.f, 15.f, 20.f, 25.f};
    // the price of each level's next one: five purchases from +0 to +25
    d.priceValues = {20, 40, 70, 110, 160};
    d.priceIncreaseValue = 0;
    d.valueMultiplier = 0;
    return d;
}

UpgradeShop& UpgradeShop::Create() {
    const shell::ShellLook look;
    engine::Canvas& canvas = shell::look::RootCanvas("UpgradeShop", 1400, look);
    engine::GameObject& root = canvas.gameObject();
    engine::GameObject& dim = shell::look::Fill("Dim", root.transform());
    shell::look::Rounded(dim, look.dim, 0.f, true);
    engine::GameObject& panel =
        shell::look::Centered("Panel", dim.transform(), {0.5f, 0.5f}, {440.f, 420.f}, {0.f, 0.f});
    shell::look::Rounded(panel, look.card, 28.f);
    engine::GameObject& title =
        shell::look::Centered("Title", panel.transform(), {0.5f, 1.f}, {360.f, 60.f}, {0.f, -48.f});
    shell::look::Label(title, "UPGRADES", 34, look.cardText, true);
    engine::GameObject& close = shell::look::Element("CloseButton", &panel.transform(), {1.f, 1.f}, {1.f, 1.f},
                                                     {0.5f, 0.5f}, {64.f, 64.f}, {-46.f, -46.f});
    engine::Button& closeBtn = shell::look::TextButton(close, "\u2715", 28, look.red, 32.f, look.white);

    engine::GameObject& cardGo =
        shell::look::Centered("CoinBonusCard", panel.transform(), {0.5f, 0.5f}, {380.f, 240.f}, {0.f, -30.f});
    shell::look::Rounded(cardGo, look.chip, 22.f);
    engine::GameObject& name =
        shell::look::Centered("Name", cardGo.transform(), {0.5f, 1.f}, {340.f, 44.f}, {0.f, -34.f});
    shell::look::Label(name, "Coin bonus", 26, look.white, true);
    engine::GameObject& level =
        shell::look::Centered("Level", cardGo.transform(), {0.5f, 1.f}, {340.f, 32.f}, {0.f, -72.f});
    engine::Text& levelLabel = shell::look::Label(level, "Lv.1", 22, look.gold, true);
    engine::GameObject& bonus =
        shell::look::Centered("Bonus", cardGo.transform(), {0.5f, 1.f}, {340.f, 32.f}, {0.f, -108.f});
    // A starting text only; Open() runs ShowBonus(), which replaces it.
    engine::Text& bonusText = shell::look::Label(bonus, "+0 coins a win", 20, look.white, false);
    engine::GameObject& buy = shell::look::Centered("Buy", cardGo.transform(), {0.5f, 0.f}, {240.f, 64.f}, {0.f, 56.f});
    engine::Button& buyBtn = shell::look::TextButton(buy, "0", 26, look.green, 32.f, look.white);
    // The button helper returns the button and not its text, so the text is looked up by its child
    // name. Without such a child the pointer is null, and the uses below check for that.
    engine::Text* priceLabel = buy.transform().Find("Label")
                                   ? buy.transform().Find("Label")->gameObject().GetComponent<engine::Text>()
                                   : nullptr;
    // the price is paid in coins: a coin before it, the number moved over to make room
    if (auto* labelRect = priceLabel ? priceLabel->GetComponent<engine::RectTransform>() : nullptr)
        labelRect->SetAnchoredPosition({18.f, 0.f});
    // Centred 34 left of the middle and 30 wide, the coin covers -49 to -19, while the number's
    // centre moves to +18.
    engine::GameObject& coin = shell::look::Centered("Coin", buy.transform(), {0.5f, 0.5f}, {30.f, 30.f}, {-34.f, 0.f});
    // A corner radius of half the size makes a circle: 15 for the 30 wide rim, 11 for the 22 wide
    // face inside it.
    shell::look::Rounded(coin, {0.80f, 0.55f, 0.10f, 1.f}, 15.f);
    engine::GameObject& coinFace =
        shell::look::Centered("Face", coin.transform(), {0.5f, 0.5f}, {22.f, 22.f}, {0.f, 0.f});
    shell::look::Rounded(coinFace, look.gold, 11.f);
    // Made after the buy button so that it lies over it and takes the presses meant for it while
    // shown.
    engine::GameObject& cover = shell::look::Fill("Cover", cardGo.transform());
    shell::look::Rounded(cover, {0.1f, 0.1f, 0.15f, 0.55f}, 22.f, true);
    // a press on the cover shakes the card: the player sees why nothing was bought
    engine::Button& coverButton = cover.AddComponent<engine::Button>();
    // Has the same place and size as the buy button, because it stands in for it at the top level:
    // the card receives the button in closeOnMax and this label in maxText.
    engine::GameObject& max = shell::look::Centered("Max", cardGo.transform(), {0.5f, 0.f}, {240.f, 64.f}, {0.f, 56.f});
    shell::look::Label(max, "MAX", 28, look.gold, true);
    max.SetActive(false);

    // The card is added before the manager and the shop, since both are given a handle to it.
    IncrementalFiniteCard cardProto;
    cardProto.currencyButton = engine::Handle<engine::Button>(&buyBtn);
    if (priceLabel) cardProto.priceLabel = engine::Handle<engine::Text>(priceLabel);
    cardProto.levelLabel = engine::Handle<engine::Text>(&levelLabel);
    cardProto.disabledCard = cover.handle();
    cardProto.incrementalData = std::make_shared<IncrementalData>(CoinBonusData());
    cardProto.closeOnMax = {buy.handle()};
    cardProto.maxText = max.handle();
    IncrementalFiniteCard& card = cardGo.AddComponent<IncrementalFiniteCard>(cardProto);
    engine::Handle<IncrementalFiniteCard> cardHandle(&card);
    coverButton.onClick.Add(
        [cardHandle] {
            if (IncrementalFiniteCard* c = cardHandle.get()) c->CurrencyPurchase();
        },
        &coverButton);

    IncrementalManager managerProto;
    managerProto.incrementalList = {engine::Handle<IncrementalCard>(&card)};
    root.AddComponent<IncrementalManager>(managerProto);

    UpgradeShop proto;
    // This is the dim layer and not the object named "Panel". The visible panel is its child, so
    // switching this one object shows or hides the whole window.
    proto.panel = dim.handle();
    proto.card = engine::Handle<IncrementalFiniteCard>(&card);
    proto.closeButton = engine::Handle<engine::Button>(&closeBtn);
    proto.bonusLabel = engine::Handle<engine::Text>(&bonusText);
    UpgradeShop& shop = root.AddComponent<UpgradeShop>(proto);
    // Only the dim layer is hidden. The root with the shop component stays active, and Show()
    // looks that component up by type.
    dim.SetActive(false);
    return shop;
}

// Rounds to the nearest whole coin, so a float that came out as 14.9999 would give 15, where a
// plain cast would give 14.
int32_t UpgradeShop::CoinBonus() { return static_cast<int32_t>(std::lround(CoinBonusData().CurrentValue())); }

UpgradeShop& UpgradeShop::Show() {
    UpgradeShop* shop = engine::FindObjectOfType<UpgradeShop>();
    if (!shop) shop = &Create();
    shop->Open();
    return *shop;
}

void UpgradeShop::Awake() {
    if (engine::Button* b = closeButton.get()) b->onClick.Add([this] { Close(); }, this);
    // A purchase can raise the bonus while the window is open, so the text is rewritten from the
    // card's event as well as at opening.
    if (IncrementalFiniteCard* c = card.get()) c->OnCurrencyPurchase.Add([this] { ShowBonus(); }, this);
}

void UpgradeShop::ShowBonus() {
    engine::Text* t = bonusLabel.get();
    if (!t) return;
    const int32_t now = CoinBonus();
    if (now > 0) {
        t->SetText("+" + std::to_string(now) + " coins a win");
        return;
    }
    // nothing bought yet: say what the first level brings, not "+0"
    const IncrementalData& data = CoinBonusData();
    // The reference above keeps the temporary table alive to the end of the function. At index 0
    // the next value is 5, so the text reads "Buy for +5 coins a win".
    const auto next = static_cast<int32_t>(std::lround(IncrementalData::ValueAt(data, data.CurrentIndex() + 1)));
    t->SetText(next > 0 ? "Buy for +" + std::to_string(next) + " coins a win" : "No bonus yet");
}

void UpgradeShop::Open() {
    if (engine::GameObject* p = panel.get()) p->SetActive(true);
    // Coins may have been earned or spent while the window was closed, so the card is refreshed at
    // each opening.
    if (IncrementalFiniteCard* c = card.get()) c->UpdateCardData();
    ShowBonus();
}

void UpgradeShop::Close() {
    if (engine::GameObject* p = panel.get()) p->SetActive(false);
}

bool UpgradeShop::IsOpen() const {
    const engine::GameObject* p = panel.get();
    // Reads the layer's own active flag, so there is no second record of the state to keep in
    // step; a missing layer counts as closed.
    return p && p->activeSelf();
}

} // namespace CVVelk::Monetization
