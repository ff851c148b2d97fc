#pragma once
// The interface root of a level scene: initialises the in-game, money and settings panels, brings one
// panel to the front (and back), and carries the level's two results: only the first result of a
// scene goes through, to the level manager, and opens the success or failure screen.
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/base/Event.h"
#include "engine/scene/Singleton.h"

namespace CV::Velk::UI {

class UIPanel;
class SettingsUI;
namespace InGame {
class InGameUI;
}
namespace Currency {
class CurrencyUI;
}

class UIManager : public engine::Singleton<UIManager> {
public:
    UIManager() = default;
    UIManager(const UIManager& other)
        : engine::Singleton<UIManager>(other), settingsUI(other.settingsUI), currencyUI(other.currencyUI),
          inGameUI(other.inGameUI), focusablePanels(other.focusablePanels) {}

    engine::Handle<SettingsUI> settingsUI;
    engine::Handle<Currency::CurrencyUI> currencyUI;
    engine::Handle<InGame::InGameUI> inGameUI;
    /// The panels FocusPanel switches, in order.
    std::vector<engine::Handle<UIPanel>> focusablePanels;

    engine::Event<std::type_index> OnPanelFocus;
    engine::Event<std::type_index> OnPanelUnfocus;

    InGame::InGameUI* InGameUI() const;
    UI::SettingsUI* SettingsUI() const;
    Currency::CurrencyUI* CurrencyUI() const;
    bool IsFocusingPanel() const { return _isFocusingPanel; }
    /// The class of the panel in front, if any.
    std::optional<std::type_index> focusingPanelType() const { return _focusingPanelType; }
    /// The canvas states recorded at the scene's start, in focusablePanels order.
    const std::vector<bool>& defaultCanvasValues() const { return _defaultCanvasValues; }

    /// Switches on exactly the canvases of the focusable panels of class `type`.
    void FocusPanel(std::type_index type);
    /// Gives every focusable panel's canvas back its state at the scene's start.
    void UnfocusPanel();

    /// The first result of the scene: LevelManager.InitLevelComplete, then the success screen.
    void SuccessGame();
    /// The first result of the scene: LevelManager.InitLevelFail, then the failure screen.
    void FailGame();

    /// The level of the scene was started.
    bool isStarted() const;
    /// A result went through in this scene.
    bool isContinueOrFailed() const { return _isContinueOrFailed; }
    /// "success", "fail", or empty.
    const std::string& shownPanel() const { return _shownPanel; }

protected:
    void Awake() override;

private:
    void Initialize();
    /// Without an in-game panel the root starts the level itself, as the panel's tap-to-start would.
    void StartWithoutPanel();

    std::vector<bool> _defaultCanvasValues;
    bool _isFocusingPanel = false;
    std::optional<std::type_index> _focusingPanelType;
    bool _isContinueOrFailed = false;
    bool _startedWithoutPanel = false;
    std::string _shownPanel;
};

} // namespace CV::Velk::UI
