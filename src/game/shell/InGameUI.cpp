/*
 * Runs the panel shown during a level. Initialize looks up the child widgets, connects their
 * handlers and then starts the level through TapToStart. The two result screens stay hidden until
 * opened from outside, and their buttons share one path that asks GameManager for the next scene.
 * Widgets that are not found leave empty handles, which the code tests before use.
 */
#include "game/shell/InGameUI.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/ui/UI.h"
#include "game/board/Level.h"
#include "game/progress/StoredKeys.h"
#include "game/shell/FillBar.h"
#include "game/shell/GameManager.h"
#include "game/shell/LevelManager.h"

namespace CV::Velk::UI::InGame {

namespace {
engine::GameObject* Child(engine::Transform& parent, std::string_view name) {
    engine::Transform* t = parent.Find(name);
    return t ? &t->gameObject() : nullptr;
}
} // namespace

UI::FillBar* InGameUI::FillBar() const { return fillBar.get(); }

void InGameUI::Initialize() {
    UIPanel::Initialize();
    engine::Transform& root = transform();
    InGameUIPanel = engine::Handle<engine::GameObject>(&gameObject());
    if (engine::GameObject* bar = Child(root, "LevelBar"))
        levelText = engine::Handle<engine::Text>(bar->GetComponentInChildren<engine::Text>(true));
    if (engine::GameObject* tap = Child(root, "FullscreenTapToStart"))
        tapToStartEventTrigger = engine::Handle<engine::EventTrigger>(tap->GetComponent<engine::EventTrigger>());
    if (engine::GameObject* fail = Child(root, "FullscreenFail")) {
        failPanel = engine::Handle<engine::GameObject>(fail);
        tapToRetryBtn = engine::Handle<engine::Button>(fail->GetComponentInChildren<engine::Button>(true));
    }
    if (engine::GameObject* success = Child(root, "FullscreenSuccess")) {
        successPanel = engine::Handle<engine::GameObject>(success);
        tapToContinueBtn = engine::Handle<engine::Button>(success->GetComponentInChildren<engine::Button>(true));
    }
    fillBar = engine::Handle<UI::FillBar>(gameObject().GetComponentInChildren<UI::FillBar>(true));
    shownLevel = StoredKeys::CurrentLevel();
    if (auto* label = levelText.get()) label->SetText("LEVEL " + std::to_string(shownLevel));

    // Handlers are added once even if Initialize runs again; otherwise one tap would call them
    // twice.
    if (!_wired) {
        _wired = true;
        if (auto* b = tapToContinueBtn.get()) b->onClick.Add([this] { TapToContinue(); }, this);
        if (auto* b = tapToRetryBtn.get()) b->onClick.Add([this] { TapToRetry(); }, this);
        if (auto* t = tapToStartEventTrigger.get())
            t->AddListener(
                engine::EventTriggerType::PointerDown, [this] { TapToStart(); }, this);
    }
    if (auto* p = successPanel.get()) p->SetActive(false);
    if (auto* p = failPanel.get()) p->SetActive(false);
    // the level starts at once, without waiting for a tap
    TapToStart();
}

void InGameUI::OpenSuccessPanel() {
    if (auto* p = successPanel.get()) p->SetActive(true);
}

void InGameUI::OpenFailPanel() {
    if (auto* p = failPanel.get()) p->SetActive(true);
}

void InGameUI::TapToStart() {
    // Both Initialize and the tap trigger lead here, so the second arrival must do nothing.
    if (isStarted) return;
    Main::Scripts::Managers::Level::PlayingLevel = true;
    // Set before the event is raised, so a listener that calls TapToStart again returns at once.
    isStarted = true;
    OnLevelStart.Invoke();
    if (auto* t = tapToStartEventTrigger.get()) t->gameObject().SetActive(false);
    SceneManagement::LevelManager::StartLevel();
}

// Continue and retry can share one method because the stored level has already decided the
// outcome. After level 5, a win has made LevelManager store 6, while a loss leaves 5 to be played
// again.
void InGameUI::TapToContinue() { LoadCurrentLevel(); }
void InGameUI::TapToRetry() { LoadCurrentLevel(); }

void InGameUI::LoadCurrentLevel() {
    // The two buttons share this flag and nothing in this class clears it, so a quick second tap,
    // on either button, cannot request another load.
    if (isTyringLoadScene) return;
    isTyringLoadScene = true;
    if (auto manager = SceneManagement::GameManager::Instance())
        manager->LoadCurrentLevelScene(false);
    else
        engine::Log::Error("InGameUI: no GameManager; the next scene cannot be loaded");
}

} // namespace CV::Velk::UI::InGame
