#pragma once
// The primary pointer (mouse button 0 or the first finger), read as per-frame state.
//
// The input module takes the device's pointer events once per frame, in the input phase, and
// folds them into the state that the Input functions read for the rest of that frame:
//   GetMouseButtonDown(0)  the pointer went down this frame
//   GetMouseButtonUp(0)    the pointer went up this frame
//   GetMouseButton(0)      the pointer is held at the end of the events of this frame
// A press and a release in the same frame give down and up both true and held false.
// A second "down" while held and an "up" while not held only move the pointer.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/Engine.h"
#include "engine/device/Device.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// The primary pointer seen as a finger.
struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.f};              // screen pixels, origin bottom-left
    glm::vec2 deltaPosition{0.f};         // since the previous frame
    TouchPhase phase = TouchPhase::Began; // Ended also when it began this same frame
    int tapCount = 1;
};

class Input {
public:
    /// Only button 0 (the primary pointer) exists; other buttons read false.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool GetMouseButton(int button);
    /// The pointer's last known position in screen pixels (origin bottom-left), z = 0.
    static glm::vec3 mousePosition();
    /// 1 while the pointer is held and in the frame it is released, else 0.
    static int touchCount();
    /// The touch by index (only 0); out of range is logged and gives a default touch.
    static Touch GetTouch(int index);
    /// This frame's raw pointer events, oldest first; valid until the next frame's input phase.
    static const std::vector<PointerEvent>& PointerEventsThisFrame();
};

/// Feeds Input from the device. Exists from the first use of Input (or creation by the engine).
class InputModule final : public EngineModule {
public:
    void OnPhase(FramePhase phase) override;
    /// Takes this frame's pointer events from the device and updates the state. Only the first
    /// call in a frame takes anything, so any module may call it before reading this frame's events.
    void Poll();

    bool down() const { return down_; }
    bool up() const { return up_; }
    bool held() const { return held_; }
    glm::vec2 position() const { return position_; }
    glm::vec2 delta() const { return position_ - previousPosition_; }
    const std::vector<PointerEvent>& events() const { return events_; }

private:
    uint64_t polledFrame_ = 0; // frame whose events were taken; frames count from 1
    std::vector<PointerEvent> events_;
    glm::vec2 position_{0.f};
    glm::vec2 previousPosition_{0.f};
    bool down_ = false;
    bool up_ = false;
    bool held_ = false;
};

} // namespace engine
