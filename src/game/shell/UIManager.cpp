#include "game/shell/UIManager.h"

#include "engine/base/Log.h"
#include "game/board/Level.h"
#include "game/progress/GameEconomy.h"
#include "game/shell/CurrencyUI.h"
#include "game/shell/InGameUI.h"
#include "game/shell/LevelManager.h"
#include "game/shell/SettingsUI.h"

namespace CV::Velk::UI {

namespace {
using Main::Scripts::Managers::Level;

// The level reaches its interface through its events, for the whole process: what it pays goes
// through the money panel of the scene's interface root when there is one, and its result to that
// root. Listening from the static start is the same as asking the root each time: without this
// file linked there is no root to ask.
const engine::Subscription kLevelPaysThroughTheMoneyPanel = Level::PayingMoney.Add([](float amount, bool& taken) {
    auto ui = UIManager::Instance();
    if (auto* currency = ui ? ui->CurrencyUI() : nullptr) {
        currency->AddMoney(amount, false);
        taken = true;
    }
});
const engine::Subscription kLevelResultOpensItsScreen = Level::ResultReached.Add([](const std::string& result) {
    if (auto ui = UIManager::Instance()) {
        if (result == "success")
            ui->SuccessGame();
        else
            ui->FailGame();
    }
});

} // namespace

void UIManager::Awake() { Initialize(); }

void UIManager::Initialize() {
    if (auto* inGame = inGameUI.get())
        inGame->Initialize();
    else
        StartWithoutPanel();
    if (auto* currency = currencyUI.get()) currency->Initialize();
    if (auto* settings = settingsUI.get()) settings->Initialize();
    // Recorded after the panels are initialised, so canvas changes made there count as the
    // defaults. An empty handle records false, which keeps the indices in step with
    // focusablePanels.
    _defaultCanvasValues.clear();
    for (const auto& panel : focusablePanels)
        _defaultCanvasValues.push_back(panel && panel->IsCanvasEnable());
}

void UIManager::StartWithoutPanel() {
    if (_startedWithoutPanel) return;
    _startedWithoutPanel = true;
    // Set before StartLevel, so code run by that call already sees the level as playing.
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
    // Compares the exact runtime class, so a panel derived from the requested class is switched
    // off.
    for (const auto& h : focusablePanels)
        if (UIPanel* panel = h.get()) panel->SetCanvasEnable(std::type_index(typeid(*panel)) == type);
    _focusingPanelType = type;
    _isFocusingPanel = true;
    OnPanelFocus.Invoke(type);
}

void UIManager::UnfocusPanel() {
    // Returns to the recorded start states, not to a previously focused panel. Panels added after
    // the recording have no entry and are left alone.
    for (size_t i = 0; i < focusablePanels.size() && i < _defaultCanvasValues.size(); ++i)
        if (UIPanel* panel = focusablePanels[i].get()) panel->SetCanvasEnable(_defaultCanvasValues[i]);
    _isFocusingPanel = false;
    // The event needs the type, so it is cleared only afterwards; with nothing focused, no event
    // is sent.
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
