#pragma once
// The money part of a level's interface: the money panel (CurrencyUI) with the counter and its coin
// in the top bar, the coin template of the "MoneyIcon" pool and the pool's ObjectPooler, and the
// pre-placed coins that fly from the success screen's prize into the counter. Called by the
// level's panel builder.
#include "engine/base/Object.h"
#include "game/shell/ShellLook.h"

namespace engine {
class GameObject;
class Image;
class Transform;
} // namespace engine

namespace CV::Velk::UI::Currency {
class CurrencyUI;
}

namespace shell {

class MoneyPanel {
public:
    /// The material name the desktop renderer draws as a gold coin.
    static constexpr const char* kCoinMaterialName = "UI/Coin";

    /// Makes the money panel as a child canvas of the interface root (drawn with the in-game panel's
    /// sorting order, so the sibling position decides: it draws over it). `prizeAt` is where the
    /// success card's prize row sits, from the screen's centre: the pre-placed coins start there.
    static CV::Velk::UI::Currency::CurrencyUI& Build(engine::Transform& root, int sortingOrder, glm::vec2 prizeAt,
                                                     const ShellLook& look);
    /// Adds the prize row to a success screen's card (its centre `rowY` above the card's centre) and
    /// the component that sends the level's prize flying into the counter once the screen is shown.
    static void AddSuccessPrize(engine::GameObject& screen, engine::Transform& card, float rowY, const ShellLook& look);
    /// A coin picture on the element.
    static engine::Image& Coin(engine::GameObject& go);
};

} // namespace shell
