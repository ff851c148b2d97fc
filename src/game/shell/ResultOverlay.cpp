/*
 * Carries a level's result from the board's report to the next scene load. The LevelEnd listener
 * only stores the result and marks it pending; Update counts the delay, calls Show and then drives
 * the fade, and a click runs PlayOn, which hides the panel and starts the load. A non-empty
 * _result blocks further reports, so Hide has to clear it before the next level can be reported.
 * Times are unscaled, so a changed time scale does not hold the overlay back.
 */
#include "game/shell/ResultOverlay.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "game/board/BoardEvents.h"
#include "game/shell/LevelOrder.h"
#include "game/shell/StoredKeys.h"

namespace shell {

namespace {

// Laid out for the portrait reference screen of the level scenes, scaled to the real one.
constexpr glm::vec2 kReferenceResolution{540.f, 960.f};

engine::Text& MakeLabel(const std::string& name, engine::Transform& parent, float y, glm::vec2 size, int fontSize) {
    auto& go = engine::UI::CreateElement(name, &parent);
    auto& rect = engine::RectTransform::Of(go);
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetPivot({0.5f, 0.5f});
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition({0.f, y});
    auto& text = go.AddComponent<engine::Text>();
    text.SetFontSize(fontSize);
    text.SetAlignment(engine::Text::Anchor::MiddleCenter);
    text.SetColor({1.f, 1.f, 1.f, 1.f});
    text.SetRaycastTarget(false); // the click goes to the full-screen button behind
    return text;
}

} // namespace

std::string ResultOverlay::SceneForLevel(int32_t level, const std::vector<std::string>& tutorialScenes,
                                         const std::vector<std::string>& gameScenes) {
    return EntryForLevel(level, tutorialScenes, gameScenes);
}

ResultOverlay& ResultOverlay::Create(std::vector<std::string> tutorialScenes, std::vector<std::string> gameScenes,
                                     const ResultOverlaySettings& settings) {
    auto& go = engine::UI::CreateElement("ResultOverlay");
    go.AddComponent<engine::Canvas>(engine::RenderMode::ScreenSpaceOverlay, settings.sortingOrder);
    go.AddComponent<engine::CanvasScaler>(kReferenceResolution, 1.f);
    // The settings and lists are in place before its creation hook builds the panel.
    ResultOverlay prototype;
    prototype.settings = settings;
    prototype.tutorialScenes = std::move(tutorialScenes);
    prototype.gameScenes = std::move(gameScenes);
    auto& overlay = go.AddComponent<ResultOverlay>(prototype);
    go.DontDestroyOnLoad();
    return overlay;
}

void ResultOverlay::Awake() { Build(); }

void ResultOverlay::Build() {
    // Both Awake and Show call this, so whichever comes first makes the panel and later calls
    // leave it alone.
    if (_panel) return;
    auto& panel = engine::UI::CreateElement("Panel", &transform());
    auto& rect = engine::RectTransform::Of(panel);
    rect.SetAnchors({0.f, 0.f}, {1.f, 1.f});
    rect.SetSizeDelta({0.f, 0.f});
    auto& dim = panel.AddComponent<engine::Image>("ResultDim");
    dim.SetColor(settings.dimColor);
    _group = engine::Handle<engine::CanvasGroup>(&panel.AddComponent<engine::CanvasGroup>());
    _button = engine::Handle<engine::Button>(&panel.AddComponent<engine::Button>());
    // PlayOn does not check the fade itself; early clicks are held off by the canvas group, which
    // is not interactable until the alpha reaches 1.
    _button->onClick.Add([this] { PlayOn(); }, this);
    _title = engine::Handle<engine::Text>(&MakeLabel("Title", panel.transform(), 40.f, {500.f, 80.f}, 44));
    _hint = engine::Handle<engine::Text>(&MakeLabel("Hint", panel.transform(), -40.f, {500.f, 50.f}, 24));
    _panel = engine::Handle<engine::GameObject>(&panel);
    panel.SetActive(false);
}

void ResultOverlay::OnEnable() {
    if (_listening) return;
    _listening = true;
    // The returned id is kept because OnDisable needs it to remove this listener; _listening keeps
    // the two calls paired, so one report is not handled twice.
    _levelEndListener = Main::Scripts::Board::BoardEvents::LevelEnd.Add(
        [this](const std::string& result) {
            // A level ends once; a second report while a result is shown changes nothing.
            if (!_result.empty()) return;
            _result = result;
            _pending = true;
            _waited = 0.f;
        },
        this);
}

void ResultOverlay::OnDisable() {
    if (!_listening) return;
    _listening = false;
    Main::Scripts::Board::BoardEvents::LevelEnd.Remove(_levelEndListener);
}

void ResultOverlay::Update() {
    const float dt = engine::Time::unscaledDeltaTime();
    // A load that gave no operation counts as finished, otherwise _loading would stay set and
    // PlayOn would refuse later clicks.
    if (_loading && (!_load || _load->isDone())) {
        _loading = false;
        _load.reset();
    }
    // With a delay of 1 s and frames of 0.4 s the wait reads 0.4, 0.8, 1.2, so the panel appears
    // on the third frame. The fade's time starts counting on the frame after that, because this is
    // an either-or branch.
    if (_pending) {
        _waited += dt;
        if (_waited >= settings.showDelay) Show(_result);
    } else if (visible() && _shownFor < settings.fadeSeconds) {
        _shownFor += dt;
    }
    if (auto* group = _group.get()) {
        // With a fade of 0.3 s, 0.15 s gives alpha 0.5; the clamp catches the last frame's
        // overshoot. A fade of 0 skips the division and is fully shown at once.
        const float a = settings.fadeSeconds > 0.f ? std::clamp(_shownFor / settings.fadeSeconds, 0.f, 1.f) : 1.f;
        group->SetAlpha(a);
        group->SetInteractable(a >= 1.f);
    }
}

void ResultOverlay::Show(const std::string& result) {
    const bool won = result == "success";
    if (!won && result != "fail") {
        engine::Log::Error(fmt::format("ResultOverlay: '{}' is not a level result (success, fail)", result));
        return;
    }
    Build();
    // When Update calls, the argument is _result itself, so _result must not be cleared before
    // this point. A direct call stores it too, which makes a later level-end report be ignored,
    // and clearing _pending ends any wait still running.
    _result = result;
    _pending = false;
    _loading = false;
    _shownFor = 0.f;
    if (auto* title = _title.get()) {
        title->SetText(won ? settings.wonTitle : settings.lostTitle);
        title->SetColor(won ? settings.wonColor : settings.lostColor);
    }
    if (auto* hint = _hint.get()) hint->SetText(won ? settings.wonHint : settings.lostHint);
    if (auto* group = _group.get()) {
        // Set before the panel goes active, so its first drawn frame does not depend on the alpha
        // left from the last result.
        group->SetAlpha(settings.fadeSeconds > 0.f ? 0.f : 1.f);
        group->SetInteractable(settings.fadeSeconds <= 0.f);
    }
    if (auto* panel = _panel.get()) panel->SetActive(true);
}

// Also cancels a result still waiting for its delay, but leaves _loading alone, so PlayOn can call
// it around a load.
void ResultOverlay::Hide() {
    _result.clear();
    _pending = false;
    _shownFor = 0.f;
    if (auto* panel = _panel.get()) panel->SetActive(false);
}

bool ResultOverlay::visible() const {
    const engine::GameObject* panel = _panel.get();
    return panel && panel->activeInHierarchy();
}

bool ResultOverlay::acceptsClick() const {
    return visible() && !_loading && (settings.fadeSeconds <= 0.f || _shownFor >= settings.fadeSeconds);
}

std::string ResultOverlay::NextScene() const {
    // The stored level is read at the moment of the call, so the answer changes as soon as the
    // level flow advances it.
    return SceneForLevel(StoredKeys::CurrentLevel(), tutorialScenes, gameScenes);
}

bool ResultOverlay::PlayOn() {
    if (_loading) return false;
    const std::string scene = NextScene();
    // Checked before Hide, so on failure the result stays on screen and the button can be tried
    // again.
    if (scene.empty() || !engine::SceneManager::Exists(scene)) {
        engine::Log::Error(fmt::format("ResultOverlay: level {} has no scene in the scene list to load",
                                       StoredKeys::CurrentLevel()));
        return false;
    }
    Hide();
    _loading = true;
    _load = engine::SceneManager::LoadSceneAsync(scene);
    return true;
}

} // namespace shell
