/*
 * Builds a column of level entries by cloning a template, and turns a tap on one into a stored
 * level number and a scene load. The controller's Start creates a copy, activates it and calls
 * Setup, which picks the panel and whether the button responds; the button's listener calls back
 * into OnLevelUIClicked. Setup works through the handles that Awake fills, so Awake has to run
 * first or the entry's look stays unchanged.
 */
#include "game/shell/LevelUI.h"

#include <stdexcept>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/UI.h"
#include "game/shell/GameManager.h"
#include "game/shell/GameSettings.h"
#include "game/shell/StoredKeys.h"

namespace CV::Velk::UI::LevelScene {

void LevelUI::Awake() {
    levelText = engine::Handle<engine::Text>(gameObject().GetComponentInChildren<engine::Text>(true));
    button = engine::Handle<engine::Button>(gameObject().GetComponentInChildren<engine::Button>(true));
    if (engine::Transform* holder = transform().Find("StatusHolder")) {
        if (auto* t = holder->Find("SuccessPanel")) successPanel = engine::Handle<engine::GameObject>(&t->gameObject());
        if (auto* t = holder->Find("CurrentLevelPanel"))
            currentLevelPanel = engine::Handle<engine::GameObject>(&t->gameObject());
        if (auto* t = holder->Find("LockedPanel")) lockedPanel = engine::Handle<engine::GameObject>(&t->gameObject());
    }
    // The listener reads controller and levelID when the click comes, so it can be added here,
    // before Setup has assigned either.
    if (auto* b = button.get())
        b->onClick.Add(
            [this] {
                if (auto* c = controller.get()) c->OnLevelUIClicked(levelID);
            },
            this);
}

void LevelUI::Setup(int32_t id, LevelUIController& owner, LevelUIStage stage) {
    levelID = id;
    controller = engine::Handle<LevelUIController>(&owner);
    // All three go off first, so calling Setup again with another stage leaves just one panel
    // showing.
    for (auto* panel : {successPanel.get(), currentLevelPanel.get(), lockedPanel.get()})
        if (panel) panel->SetActive(false);
    if (auto* label = levelText.get()) label->SetText(std::to_string(id));
    engine::GameObject* show = nullptr;
    bool usable = true;
    switch (stage) {
    case LevelUIStage::Success:
        show = successPanel.get();
        break;
    case LevelUIStage::CurrentLevel:
        show = currentLevelPanel.get();
        break;
    case LevelUIStage::Locked:
        show = lockedPanel.get();
        usable = false;
        break;
    default:
        throw std::out_of_range("stage");
    }
    if (auto* b = button.get()) b->SetInteractable(usable);
    if (show) show->SetActive(true);
}

// With reachedLevel 5, level 4 is Success, 5 is CurrentLevel and 6 is Locked; unlockAll is tested
// first, so it makes all three Success.
LevelUIStage LevelUIController::StageOf(int32_t levelID, int32_t reachedLevel, bool unlockAll) {
    if (unlockAll || levelID < reachedLevel) return LevelUIStage::Success;
    if (levelID == reachedLevel) return LevelUIStage::CurrentLevel;
    return LevelUIStage::Locked;
}

void LevelUIController::Start() {
    LevelUI* entryTemplate = templateEntry.get();
    if (!entryTemplate) return;
    engine::Transform* parent = entryTemplate->transform().parent();
    if (!parent) return;
    content = engine::Handle<engine::RectTransform>(parent->gameObject().GetComponent<engine::RectTransform>());
    std::shared_ptr<SceneManagement::SceneLoadSettingsSO> lists = GameSettings::SelectedSceneLoadSettings();
    // Missing settings give no entries and a content height of 0.
    const int count = lists ? 2 * static_cast<int>(lists->gameSceneList.size()) : 0;
    const int reached = StoredKeys::ReachedLevel();
    for (int id = 1; id <= count; ++id) {
        engine::GameObject& copy = engine::GameObject::Instantiate(entryTemplate->gameObject(), parent);
        copy.SetName("Level " + std::to_string(id));
        // the map runs down the screen from level 1, swinging left and right
        if (auto* rect = copy.GetComponent<engine::RectTransform>()) {
            // With the default spacing 130 and zigzag 90, entry 1 sits at (0, -65), entry 2 at
            // (90, -195) and entry 4 at (-90, -455). Taking off half a step centres an entry in
            // its own band of 130, which fits the total height set after the loop.
            static const float kSwing[4] = {0.f, 1.f, 0.f, -1.f};
            rect->SetAnchoredPosition({zigzag * kSwing[(id - 1) % 4], -spacing * (static_cast<float>(id) - 0.5f)});
        }
        copy.SetActive(true);
        if (auto* entry = copy.GetComponent<LevelUI>()) entry->Setup(id, *this, StageOf(id, reached, UnlockAll));
    }
    if (auto* rect = content.get()) rect->SetSizeDelta({rect->sizeDelta().x, spacing * static_cast<float>(count)});
}

void LevelUIController::OnLevelUIClicked(int32_t buttonId) {
    if (isLoadingScene) return;
    // Stored before the load, since LoadCurrentLevelScene is not given the level number.
    StoredKeys::SetCurrentLevel(buttonId);
    if (auto manager = SceneManagement::GameManager::Instance())
        manager->LoadCurrentLevelScene(false);
    else
        engine::Log::Error("LevelUIController: no GameManager; the level cannot be loaded");
    isLoadingScene = true;
}

} // namespace CV::Velk::UI::LevelScene
