/*
 * Fills the level map with copies of a template entry and loads the level whose entry is clicked.
 * Start makes and places the entries, Setup gives each its number and stage, and Update glides the
 * map down to the reached level. A click passes from the button through LevelUI to the controller,
 * which stores the number and asks GameManager to load it. Setup works on the handles that Awake
 * looks up, so Awake has to run first.
 */
#include "game/shell/LevelUI.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/schedule/Time.h"
#include "engine/ui/UI.h"
#include "game/progress/StoredKeys.h"
#include "game/progress/ViewSettings.h"
#include "game/shell/GameManager.h"
#include "game/shell/GameSettings.h"

namespace CV::Velk::UI::LevelScene {

void LevelUI::Awake() {
    levelText = engine::Handle<engine::Text>(gameObject().GetComponentInChildren<engine::Text>(true));
    button = engine::Handle<engine::Button>(gameObject().GetComponentInChildren<engine::Button>(true));
    // Each panel is optional: one that is not found leaves an empty handle, which Setup skips.
    if (engine::Transform* holder = transform().Find("StatusHolder")) {
        if (auto* t = holder->Find("SuccessPanel"))
            successPanel = engine::Handle<engine::GameObject>(&t->gameObject());
        if (auto* t = holder->Find("CurrentLevelPanel"))
            currentLevelPanel = engine::Handle<engine::GameObject>(&t->gameObject());
        if (auto* t = holder->Find("LockedPanel"))
            lockedPanel = engine::Handle<engine::GameObject>(&t->gameObject());
    }
    if (auto* b = button.get())
        b->onClick.Add(
            [this] {
                // The number and controller are read at the click, not now, so the listener can be
                // added before Setup has set them.
                if (auto* c = controller.get()) c->OnLevelUIClicked(levelID);
            },
            this);
}

void LevelUI::Setup(int32_t id, LevelUIController& owner, LevelUIStage stage) {
    levelID = id;
    controller = engine::Handle<LevelUIController>(&owner);
    // All panels are hidden first, so an entry can be set up again for another stage without
    // showing two.
    for (auto* panel : {successPanel.get(), currentLevelPanel.get(), lockedPanel.get()})
        if (panel) panel->SetActive(false);
    if (auto* label = levelText.get()) label->SetText(std::to_string(id));
    engine::GameObject* show = nullptr;
    bool usable = true;
    switch (stage) {
    case LevelUIStage::Success: show = successPanel.get(); break;
    case LevelUIStage::CurrentLevel: show = currentLevelPanel.get(); break;
    case LevelUIStage::Locked:
        show = lockedPanel.get();
        // Only locked entries refuse clicks; levels already won stay open for replay.
        usable = false;
        break;
    default: throw std::out_of_range("stage");
    }
    if (auto* b = button.get()) b->SetInteractable(usable);
    if (show) show->SetActive(true);
}

// With reachedLevel 5, level 4 is Success, 5 is CurrentLevel and 6 is Locked. unlockAll makes all
// of them Success, level 5 included.
LevelUIStage LevelUIController::StageOf(int32_t levelID, int32_t reachedLevel, bool unlockAll) {
    if (unlockAll || levelID < reachedLevel) return LevelUIStage::Success;
    if (levelID == reachedLevel) return LevelUIStage::CurrentLevel;
    return LevelUIStage::Locked;
}

namespace {
// The entries run down the map from level 1, swinging left and right.
constexpr float kSwing[4] = {0.f, 1.f, 0.f, -1.f};
// Expects id to be 1 or more. With spacing 200 and zigzag 100, level 1 is at (0, -100), level 2 at
// (100, -300) and level 4 at (-100, -700); the half step centres each entry in its own band.
glm::vec2 EntryPlace(int32_t id, float spacing, float zigzag) {
    return {zigzag * kSwing[(id - 1) % 4], -spacing * (static_cast<float>(id) - 0.5f)};
}
} // namespace

float LevelUIController::ScrollFor(int32_t id, int32_t count, float viewHeight) const {
    const float contentHeight = spacing * static_cast<float>(count);
    const float centre = spacing * (static_cast<float>(id) - 0.5f);
    // Centres the entry, but stops at the ends of the map. With spacing 200, 10 entries and a view
    // of 800, level 6 gives 1100 - 400 = 700, while level 1 would give -300 and stays at 0. The
    // inner max keeps the upper limit from falling below 0 when the map is shorter than the view.
    return std::clamp(centre - viewHeight * 0.5f, 0.f, std::max(0.f, contentHeight - viewHeight));
}

void LevelUIController::Start() {
    LevelUI* entryTemplate = templateEntry.get();
    if (!entryTemplate) return;
    engine::Transform* parent = entryTemplate->transform().parent();
    if (!parent) return;
    content = engine::Handle<engine::RectTransform>(parent->gameObject().GetComponent<engine::RectTransform>());
    std::shared_ptr<SceneManagement::SceneLoadSettingsSO> lists = GameSettings::SelectedSceneLoadSettings();
    // The map shows twice as many levels as there are game scenes: 5 scenes give 10 entries.
    // Without lists it stays empty.
    const int count = lists ? 2 * static_cast<int>(lists->gameSceneList.size()) : 0;
    const int reached = StoredKeys::ReachedLevel();
    for (int id = 1; id <= count; ++id) {
        engine::GameObject& copy = engine::GameObject::Instantiate(entryTemplate->gameObject(), parent);
        copy.SetName("Level " + std::to_string(id));
        const glm::vec2 at = EntryPlace(id, spacing, zigzag);
        if (auto* rect = copy.GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition(at);
        // the path on to the next level: gold where it has been walked, grey ahead
        if (engine::Transform* path = copy.transform().Find("PathToNext")) {
            const bool last = id == count;
            path->gameObject().SetActive(!last);
            const glm::vec2 to = EntryPlace(id + 1, spacing, zigzag) - at;
            // A path counts as walked once the level it leads to is reached: with 5 reached, the
            // path from 4 to 5 is gold and the one from 5 to 6 grey.
            const glm::vec4 colour = (UnlockAll || id + 1 <= reached) ? pathWonColor : pathOpenColor;
            for (int k = 0; k < path->childCount(); ++k) {
                engine::Transform* dot = path->GetChild(k);
                if (!dot) continue;
                // Spreads the dots evenly between the two entries and leaves both ends free: three
                // dots sit at 1/4, 1/2 and 3/4 of the way.
                const float u = static_cast<float>(k + 1) / static_cast<float>(path->childCount() + 1);
                if (auto* r = dot->gameObject().GetComponent<engine::RectTransform>())
                    r->SetAnchoredPosition(to * u);
                if (auto* image = dot->gameObject().GetComponent<engine::Image>()) image->SetColor(colour);
            }
        }
        copy.SetActive(true);
        if (auto* entry = copy.GetComponent<LevelUI>()) entry->Setup(id, *this, StageOf(id, reached, UnlockAll));
    }
    auto* rect = content.get();
    if (!rect) return;
    // Must be the same height that ScrollFor assumes, or the scroll limits would not match the
    // map.
    rect->SetSizeDelta({rect->sizeDelta().x, spacing * static_cast<float>(count)});
    // open on the current level: glide down to it from the top (or stand there at once)
    engine::UI::UpdateLayout();
    const auto* view = parent->parent() ? parent->parent()->gameObject().GetComponent<engine::RectTransform>() : nullptr;
    const float viewHeight = view ? view->rect().height() : 0.f;
    // The reached level may lie beyond the last entry, so it is limited to the entries shown;
    // max(count, 1) keeps the limits in order for an empty map.
    _scrollTarget = ScrollFor(std::clamp(reached, 1, std::max(count, 1)), count, viewHeight);
    _glide = 0.f;
    _gliding = _scrollTarget > 0.f;
    if (shell::ViewSettings::ReduceMotion()) {
        rect->SetAnchoredPosition({rect->anchoredPosition().x, _scrollTarget});
        _gliding = false;
        if (auto* scroll = parent->parent() ? parent->parent()->gameObject().GetComponent<engine::ScrollRect>() : nullptr)
            scroll->inertia = false; // no glide on after a flick either
    }
}

void LevelUIController::Update() {
    if (!_gliding) return;
    auto* rect = content.get();
    if (!rect) return;
    // Unscaled time keeps the glide running at its normal pace when the game's time is slowed or
    // stopped.
    _glide += engine::Time::unscaledDeltaTime();
    const float u = std::min(_glide / kOpenGlideSeconds, 1.f);
    // Fast at first, then slowing: halfway through the time, 1 - 0.5^3 = 0.875 of the way is done.
    const float eased = 1.f - (1.f - u) * (1.f - u) * (1.f - u);
    rect->SetAnchoredPosition({rect->anchoredPosition().x, _scrollTarget * eased});
    if (u >= 1.f) _gliding = false;
}

void LevelUIController::OnLevelUIClicked(int32_t buttonId) {
    // The first click wins; a second one must not change the stored level while the scene is
    // loading.
    if (isLoadingScene) return;
    // Stored before the load, because GameManager is given no number and loads the current level.
    StoredKeys::SetCurrentLevel(buttonId);
    if (auto manager = SceneManagement::GameManager::Instance())
        manager->LoadCurrentLevelScene(false);
    else
        engine::Log::Error("LevelUIController: no GameManager; the level cannot be loaded");
    isLoadingScene = true;
}

} // namespace CV::Velk::UI::LevelScene
