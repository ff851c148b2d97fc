#pragma once
// A scripted tutorial hand: it travels a path of points on an interface canvas, pressing and
// releasing where the points say, and starts over after the last point for as long as its object is
// enabled. It moves at real-time speed, whatever the game's time scale (also while the game is
// paused at time scale 0).
#include <vector>

#include <glm/vec2.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace CV::Velk::UI::TapFeedback {
class TapFeedbackController;
}

class PathFtue : public engine::Component {
public:
    struct PathPoint {
        /// The hand is pressed on arrival.
        bool shouldFingerPress = false;
        /// Where the hand goes: an interface element, or a scene object seen through the main camera.
        engine::Handle<engine::GameObject> target;
        /// Interface units per second.
        float handSpeed = 300.f;
        /// Computed when the hand is enabled.
        glm::vec2 targetPos{0.f};
    };

    PathFtue() = default;
    /// A copy takes the authored path and settings; it finds its own ripples and canvas.
    PathFtue(const PathFtue& other);

    /// The hand's layout rectangle.
    engine::Handle<engine::RectTransform> handT;
    /// After the last point the hand travels back to the first; otherwise it jumps there.
    bool isLooped = false;
    /// The pressed hand's rotation, in degrees.
    float xRotation = 30.f, yRotation = 0.f, zRotation = 15.f;
    /// A press also plays the tap ripple at the fingertip.
    bool rippleOnPress = false;
    /// Must not be empty.
    std::vector<PathPoint> points;

    /// How long a press and a release take, in real seconds.
    static constexpr float kPressTime = 0.4f;
    static constexpr float kReleaseTime = 0.2f;

    bool pressed() const { return _pressed; }
    engine::Canvas* canvas() const { return _canvas.get(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void ComputeTargets();
    void PlaceAtFirstPoint();
    engine::Routine HandSequence();

    engine::Handle<CV::Velk::UI::TapFeedback::TapFeedbackController> _tapFeedbackController;
    engine::Handle<engine::Canvas> _canvas;
    engine::RoutineHandle _sequence;
    bool _pressed = false;
};
