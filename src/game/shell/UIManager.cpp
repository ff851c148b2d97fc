#include "game/shell/UIManager.h"

#include "engine/base/Log.h"
#include "game/board/Level.h"
#include "game/shell/CurrencyUI.h"
#include "game/progress/GameEconomy.h"
#include "game/shell/InGameUI.h"
#include "game/shell/LevelManager.h"
#include "game/shell/SettingsUI.h"

namespace CV::Velk::UI {

void UIManager::Awake() { Initialize(); }

void UIManager::Initialize() {
    if (auto* inGame = inGameUI.get())
        inGame->Initialize();
    else
        StartWithoutPanel();
    if (auto* currency = currencyUI.get()) currency->Initialize();
    if (auto* settings = settingsUI.get()) settings->Initialize();
    _defaultCanvasValues.clear();
    for (const auto& panel : focusablePanels)
        _defaultCanvasValues.push_back(panel && panel->IsCanvasEnable());
}

void UIManager::StartWithoutPanel() {
    if (_startedWithoutPanel) return;
    _startedWithoutPanel = true;
    Main::Scripts::Managers::Level::PlayingLevel = true;
    SceneManagement::LevelManager::StartLevel();
}

InGame::InGameUI* UIManager::InGameUI() const { return inGameUI.get(); }
UI::SettingsUI* UIManager::SettingsUI() const { return settingsUI.get(); }
Currency::CurrencyUI* UIManager::CurrencyUI() const { return currencyUI.get(); }

bool UIManager::isStarted() const {
    if (const auto* inGame = inGameUI.get()) return inGame->isStarted;
    return _startedWithoutPanel;
}

void UIManager::FocusPanel(std::type_index type) {
    for (const auto& h : focusablePanels)
        if (UIPanel* panel = h.get()) panel->SetCanvasEnable(std::type_index(typeid(*panel)) == type);
    _focusingPanelType = type;
    _isFocusingPanel = true;
    OnPanelFocus.Invoke(type);
}

void UIManager::UnfocusPanel() {
    for (size_t i = 0; i < focusablePanels.size() && i < _defaultCanvasValues.size(); ++i)
        if (UIPanel* panel = focusablePanels[i].get()) panel->SetCanvasEnable(_defaultCanvasValues[i]);
    _isFocusingPanel = false;
    if (_focusingPanelType) OnPanelUnfocus.Invoke(*_focusingPanelType);
    _focusingPanelType.reset();
}

void UIManager::SuccessGame() {
    if (_isContinueOrFailed) return;
    SceneManagement::LevelManager::InitLevelComplete();
    _isContinueOrFailed = true;
    _shownPanel = "success";
    if (auto* inGame = inGameUI.get()) inGame->OpenSuccessPanel();
}

void UIManager::FailGame() {
    if (_isContinueOrFailed) return;
    SceneManagement::LevelManager::InitLevelFail();
    _isContinueOrFailed = true;
    _shownPanel = "fail";
    if (auto* inGame = inGameUI.get()) inGame->OpenFailPanel();
}

} // namespace CV::Velk::UI
