#pragma once
// The simple result screen of a level, until the real success and failure panels arrive: when the
// level ends, a screen-space canvas over everything dims the board and says whether the level was
// won or lost, and one full-screen button plays on. A click loads the scene of the then current
// level through the scene list: the next level after a win (the level flow has already advanced
// the stored level), the same level after a loss.
//
// It lives on an object of its own that survives scene loads, so one overlay serves every level
// the player goes through; it listens to the board's level-end report (BoardEvents::LevelEnd).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class AsyncOperation;
class Button;
class CanvasGroup;
class GameObject;
class Text;
} // namespace engine

namespace shell {

/// Authored look and timing of the overlay.
struct ResultOverlaySettings {
    /// Seconds (unscaled) between the level's end and the overlay, so the last blast and the
    /// ring's flight into the bar stay in view.
    float showDelay = 1.0f;
    /// Seconds the overlay takes to fade in; it takes no click before it is fully shown.
    float fadeSeconds = 0.3f;
    /// Above the level's own canvases.
    int sortingOrder = 1000;
    glm::vec4 dimColor{0.02f, 0.02f, 0.05f, 0.72f};
    glm::vec4 wonColor{0.45f, 0.92f, 0.45f, 1.f};
    glm::vec4 lostColor{1.f, 0.42f, 0.38f, 1.f};
    std::string wonTitle = "LEVEL COMPLETE";
    std::string lostTitle = "LEVEL FAILED";
    std::string wonHint = "Tap to play the next level";
    std::string lostHint = "Tap to try again";
};

class ResultOverlay : public engine::Component {
public:
    ResultOverlay() = default;
    /// A copy takes the settings and the scene lists; it is hidden and builds its own canvas.
    ResultOverlay(const ResultOverlay& other)
        : engine::Component(other), settings(other.settings), tutorialScenes(other.tutorialScenes),
          gameScenes(other.gameScenes) {}

    /// The scene of a level number as the level flow picks it (shell::PlaceOfLevel). Empty when the
    /// list in question is empty.
    static std::string SceneForLevel(int32_t level, const std::vector<std::string>& tutorialScenes,
                                     const std::vector<std::string>& gameScenes);

    /// Makes the overlay, hidden, on a new object that survives scene loads.
    static ResultOverlay& Create(std::vector<std::string> tutorialScenes, std::vector<std::string> gameScenes,
                                 const ResultOverlaySettings& settings = {});

    ResultOverlaySettings settings;
    std::vector<std::string> tutorialScenes;
    std::vector<std::string> gameScenes;

    /// Shows a result ("success" or "fail") at once, fading in; anything else is a logged error.
    void Show(const std::string& result);
    void Hide();
    /// What a click does once the overlay is shown: hides it and starts loading the scene of the
    /// stored current level, activated at the end of the frame (once; a second call before that
    /// load is done is ignored). False (logged) when the scene list gives no scene for that level.
    bool PlayOn();

    /// The result being shown or waited for ("success", "fail"), empty when there is none.
    const std::string& result() const { return _result; }
    /// Drawn now (also while it fades in).
    bool visible() const;
    /// Fully shown: a click plays on.
    bool acceptsClick() const;
    /// The scene a click would load now.
    std::string NextScene() const;

    engine::Handle<engine::Button> button() const { return _button; }
    engine::Handle<engine::Text> title() const { return _title; }
    engine::Handle<engine::Text> hint() const { return _hint; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Build();

    engine::Handle<engine::GameObject> _panel;
    engine::Handle<engine::CanvasGroup> _group;
    engine::Handle<engine::Button> _button;
    engine::Handle<engine::Text> _title;
    engine::Handle<engine::Text> _hint;
    uint64_t _levelEndListener = 0;
    bool _listening = false;
    std::string _result;
    float _waited = 0.f;  // unscaled seconds since the level's end
    float _shownFor = 0.f; // unscaled seconds since the overlay appeared
    bool _pending = false; // the level ended; the overlay waits for its delay
    bool _loading = false; // a click started a scene load that has not finished
    std::shared_ptr<engine::AsyncOperation> _load;
};

} // namespace shell
