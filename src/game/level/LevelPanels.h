#pragma once
// The interface part of a level scene: the interface root (UIManager) with the in-game panel (top
// bar with the level label, the restart and settings buttons; the tap-to-start area; the success
// and failure screens), the money panel (the counter with its coin under the settings button; the
// success card's prize) and the settings panel (over a dimmed board: vibration and sound switches,
// the level-map button, a close button). The level scene's Panels part builder (LevelScene.h) calls it.
#include "engine/base/Object.h"
#include "game/shell/ShellLook.h"

namespace CV::Velk::UI {
class UIManager;
class SettingsUI;
namespace InGame {
class InGameUI;
}
namespace Currency {
class CurrencyUI;
}
} // namespace CV::Velk::UI

namespace shell {

struct LevelPanelParts {
    engine::Handle<CV::Velk::UI::UIManager> uiManager;
    engine::Handle<CV::Velk::UI::InGame::InGameUI> inGameUI;
    engine::Handle<CV::Velk::UI::SettingsUI> settingsUI;
    engine::Handle<CV::Velk::UI::Currency::CurrencyUI> currencyUI;
};

class LevelPanels {
public:
    /// Adds the panels under the interface root's object and hands them to the root.
    static LevelPanelParts Build(CV::Velk::UI::UIManager& root, const ShellLook& look = {});
};

} // namespace shell
