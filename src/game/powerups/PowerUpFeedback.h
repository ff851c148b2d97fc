#pragma once
// What the player sees of the power-ups on the board and the tray, for the eye only (nothing in the
// rules reads it): while the hammer waits for its target the board's tiles dim and every holder it
// can hit wobbles; a hit swings a hammer down over the holder; the refresh sends the tray's
// holders out (they shrink and sink) and brings the new ones in (they rise into their slots, one
// after another). With reduced motion the board only dims and the tray changes at once.
//
// Every look runs on this component's own clock (no tweens), so a tool that waits for the board to
// come to rest is not held up by a wobble that lasts as long as the hammer waits.
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class Transform;
} // namespace engine
namespace Main::Scripts::Grid {
class FGrid;
class FTileVisualManager;
} // namespace Main::Scripts::Grid
namespace Main::Scripts::Input {
class DragInput;
}
namespace Main::Scripts::RingHolders {
class RingHolder;
}

namespace Main::Scripts::UI::PowerUpUIs {

class HammerUI;

/// The goal under an active power-up's banner, which covers the progress bar: "5 / 40" (rings
/// blasted / goal), kept up to date while the banner shows.
class BannerGoal final : public engine::Component {
public:
    BannerGoal() = default;
    BannerGoal(const BannerGoal& other) : engine::Component(other) {}

protected:
    void Update() override;
};

class PowerUpFeedback final : public engine::Component {
public:
    static constexpr const char* kName = "PowerUpFeedback";
    /// How far the tiles darken towards the board's shadow while the hammer waits.
    static constexpr float kDimShare = 0.45f;
    static constexpr float kWobbleDegrees = 6.f;
    static constexpr float kWobblePerSecond = 2.4f;
    static constexpr float kSwingSeconds = 0.14f;
    static constexpr float kSwingHoldSeconds = 0.08f;
    static constexpr float kSwingFadeSeconds = 0.16f;
    static constexpr float kLeaveSeconds = 0.2f;
    static constexpr float kEnterSeconds = 0.26f;
    static constexpr float kEnterStaggerSeconds = 0.06f;

    PowerUpFeedback() = default;
    PowerUpFeedback(const PowerUpFeedback& other) : engine::Component(other) {}

    /// Makes the feedback; its canvas for the swing (sorted just over the power-up bar) comes with
    /// the first swing.
    static PowerUpFeedback& Create();

    /// The board shows the hammer's look now (dimmed, its holders wobbling).
    bool HammerLookShown() const { return _hammerLook; }
    /// Holders wobbling now.
    size_t Wobbling() const { return _wobbling.size(); }
    /// Swings, leaving and entering holders still on screen.
    size_t Swings() const { return _swings.size(); }
    size_t Leaving() const { return _leaving.size(); }
    size_t Entering() const { return _entering.size(); }

    /// A thrown-away tray holder (out of play already) shrinks and sinks, then is destroyed.
    void Leave(RingHolders::RingHolder& holder);
    /// The tray's holders rise into their slots, one after another.
    void EnterTray();
    /// A hammer comes down over the world point.
    void Swing(const glm::vec3& world);

protected:
    void OnInject(engine::Container& container) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Wobble {
        engine::Handle<engine::Transform> transform;
        glm::quat rest{1.f, 0.f, 0.f, 0.f};
        float phase = 0.f;
    };
    struct Timed {
        engine::Handle<engine::GameObject> object;
        glm::vec3 scale{1.f};
        glm::vec3 position{0.f};
        float elapsed = 0.f;
    };

    void ShowHammerLook(bool on);
    void WobbleHolders(float dt);
    void StopWobbling();

    engine::Handle<Grid::FGrid> _fGrid;
    engine::Handle<Grid::FTileVisualManager> _tiles;
    engine::Handle<Input::DragInput> _dragInput;
    engine::Handle<HammerUI> _hammer;
    engine::Handle<engine::Transform> _canvas;
    bool _hammerLook = false;
    float _clock = 0.f;
    std::vector<Wobble> _wobbling;
    std::vector<Timed> _swings;
    std::vector<Timed> _leaving;
    std::vector<Timed> _entering;
};

} // namespace Main::Scripts::UI::PowerUpUIs
