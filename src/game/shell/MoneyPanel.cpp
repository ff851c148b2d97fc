/*
 * Builds the money interface in code. Build creates an overlay canvas with the counter, the pool
 * of flying icons and the pre-placed prize coins, then adds a CurrencyUI and wires it to them. The
 * counter's coin is the shared target of both kinds of flying icon. AddSuccessPrize separately
 * adds a prize row to a success screen's card. Every coin picture gets its image from Coin, so all
 * use one material.
 */
#include "game/shell/MoneyPanel.h"

#include <memory>

#include "engine/scene/GameObject.h"
#include "engine/ui/Material.h"
#include "engine/ui/UI.h"
#include "game/framework/ObjectPooler.h"
#include "game/shell/CurrencyUI.h"
#include "game/shell/MoneyIconGroup.h"
#include "game/shell/SuccessPrize.h"

namespace shell {

namespace {

using CV::Velk::UI::Currency::CurrencyUI;
using CV::Velk::UI::Currency::MoneyIconAnimations;
using CV::Velk::UI::Currency::MoneyIconGroup;

constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec2 kTopRight{1.f, 1.f};

// The counter: a chip under the settings button, its coin standing out over the chip's left end.
constexpr glm::vec2 kCounterSize{150.f, 46.f};
// Measured from the top right corner to the chip's centre: the chip spans 24 to 174 units in from
// the right and 99 to 145 down.
constexpr glm::vec2 kCounterPosition{-99.f, -122.f};
constexpr float kCounterCoin = 54.f;
constexpr float kIconSize = 48.f;
// The pre-placed coins start around the success card's prize row.
constexpr float kPrizeCoin = 40.f;
// Offsets from the group's centre, three on each side. When that centre matches the prize row's,
// the inner left coin ends at -82, just clear of the row's own coin, which starts at -76.
const glm::vec2 kPrizeCoins[] = {{-170.f, 4.f}, {-136.f, -10.f}, {-102.f, 6.f},
                                 {102.f, 6.f},  {136.f, -10.f},  {170.f, 4.f}};

// The static local is created on the first call and then shared by every coin.
std::shared_ptr<const engine::Material> CoinMaterial() {
    static const auto material = std::make_shared<const engine::Material>(MoneyPanel::kCoinMaterialName);
    return material;
}

} // namespace

engine::Image& MoneyPanel::Coin(engine::GameObject& go) {
    auto& image = go.AddComponent<engine::Image>();
    image.SetSharedMaterial(CoinMaterial());
    // Coins are decoration and must not catch taps meant for what lies beneath.
    image.SetRaycastTarget(false);
    return image;
}

CurrencyUI& MoneyPanel::Build(engine::Transform& root, int sortingOrder, glm::vec2 prizeAt, const ShellLook& look) {
    engine::GameObject& panel = engine::UI::CreateElement("CurrencyUI", &root);
    panel.AddComponent<engine::Canvas>(engine::RenderMode::ScreenSpaceOverlay, sortingOrder);
    panel.AddComponent<engine::CanvasScaler>(look.referenceResolution, 1.f);
    engine::Transform& p = panel.transform();

    engine::GameObject& counter =
        look::Element("PlayerMoney", &p, kTopRight, kTopRight, kCentre, kCounterSize, kCounterPosition);
    look::Rounded(counter, look.chip, kCounterSize.y * 0.5f);
    // Stretched over the chip, then narrowed by 39 and shifted right by 19.5: the text runs from
    // 39 units in to the chip's right end. The coin reaches 33 units in, which leaves a gap of 6.
    engine::GameObject& text = look::Element("MoneyText", &counter.transform(), {0.f, 0.f}, {1.f, 1.f}, kCentre,
                                             {-kCounterCoin * 0.5f - 12.f, 0.f}, {kCounterCoin * 0.25f + 6.f, 0.f});
    look::Label(text, "0", 26, look.white, true);
    engine::GameObject& coin = look::Element("Coin", &counter.transform(), {0.f, 0.5f}, {0.f, 0.5f}, kCentre,
                                             {kCounterCoin, kCounterCoin}, {6.f, 0.f});
    Coin(coin);

    // The pool's home: resting icons are inactive children of the pooler, sized in canvas units.
    engine::GameObject& poolGo = look::Fill("MoneyIconPool", p);
    auto& pooler = poolGo.AddComponent<ObjectPooler>();
    (void)pooler;
    engine::GameObject& iconTemplate =
        look::Centered("MoneyIcon", poolGo.transform(), kCentre, {kIconSize, kIconSize}, {0.f, 0.f});
    Coin(iconTemplate);
    // The template is a pattern for CurrencyUI and must not show as a coin itself.
    iconTemplate.SetActive(false);

    // Pre-placed coins around the success card's prize, woken by the success screen.
    engine::GameObject& groupGo = look::Centered("PrizeCoins", p, kCentre, {0.f, 0.f}, prizeAt);
    auto& group = groupGo.AddComponent<MoneyIconGroup>();
    group.target = engine::Handle<engine::Transform>(&coin.transform());
    for (const glm::vec2& at : kPrizeCoins) {
        engine::GameObject& c = look::Centered("PrizeCoin", groupGo.transform(), kCentre, {kPrizeCoin, kPrizeCoin}, at);
        Coin(c);
        c.AddComponent<MoneyIconAnimations>();
        // Being enabled is what launches an icon, so each one rests inactive until the group's
        // Init wakes it.
        c.SetActive(false);
    }

    auto& currency = panel.AddComponent<CurrencyUI>();
    currency.target = engine::Handle<engine::Transform>(&coin.transform());
    currency.moneyIconTemplate = engine::Handle<engine::GameObject>(&iconTemplate);
    return currency;
}

void MoneyPanel::AddSuccessPrize(engine::GameObject& screen, engine::Transform& card, float rowY, const ShellLook& look) {
    engine::GameObject& row = look::Centered("Prize", card, kCentre, {200.f, 48.f}, {0.f, rowY});
    engine::GameObject& coin = look::Element("Coin", &row.transform(), {0.f, 0.5f}, {0.f, 0.5f}, kCentre,
                                             {kPrizeCoin, kPrizeCoin}, {44.f, 0.f});
    Coin(coin);
    // The same stretch and shift: the amount starts 76 units into the 200-wide row, 12 past the
    // coin, which ends at 64, and runs to the right end.
    engine::GameObject& amount =
        look::Element("Amount", &row.transform(), {0.f, 0.f}, {1.f, 1.f}, kCentre, {-76.f, 0.f}, {38.f, 0.f});
    engine::Text& label = look::Label(amount, "+0", 32, look.cardText, true, engine::Text::Anchor::MiddleLeft);
    // The component sits on the screen while the row and its text live in the card, so it reaches
    // both through handles.
    auto& prize = screen.AddComponent<SuccessPrize>();
    prize.row = engine::Handle<engine::GameObject>(&row);
    prize.amountText = engine::Handle<engine::Text>(&label);
}

} // namespace shell
