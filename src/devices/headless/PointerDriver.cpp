/*
 * Turns scripted gestures into pointer events on the headless device, running the engine after
 * each event so that it is a frame of its own. Drag and Tap are built from Press, MoveTo and
 * Release, while TapWithinFrame hands over down and up before its single frame. position_ links
 * the steps: MoveTo starts from it and Release lifts there.
 */
#include "devices/headless/PointerDriver.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/world/Camera.h"

namespace devices {

void PointerDriver::Press(glm::vec2 screen) {
    position_ = screen;
    held_ = true;
    device_.PointerDown(screen);
    engine_.Frame();
}

void PointerDriver::MoveTo(glm::vec2 screen, int frames) {
    frames = std::max(frames, 1);
    glm::vec2 from = position_;
    for (int i = 1; i <= frames; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(frames);
        // The last step takes the target itself, since the interpolated sum may miss it by
        // rounding. From x = 0 to 100 in 4 frames the stops are 25, 50, 75 and 100.
        position_ = i == frames ? screen : from + (screen - from) * t;
        device_.PointerMove(position_);
        engine_.Frame();
    }
}

void PointerDriver::Release() {
    held_ = false;
    device_.PointerUp(position_);
    engine_.Frame();
}

void PointerDriver::Drag(glm::vec2 from, glm::vec2 to, int frames) {
    Press(from);
    MoveTo(to, frames);
    Release();
}

void PointerDriver::Tap(glm::vec2 screen) {
    Press(screen);
    Release();
}

void PointerDriver::TapWithinFrame(glm::vec2 screen) {
    position_ = screen;
    held_ = false;
    device_.PointerDown(screen);
    device_.PointerUp(screen);
    engine_.Frame();
}

glm::vec2 PointerDriver::ScreenPointOf(const glm::vec3& world) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) {
        engine::Log::Error("PointerDriver: there is no camera to see the world point through");
        return glm::vec2(0.f);
    }
    glm::vec3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
}

void PointerDriver::DragWorld(const glm::vec3& from, const glm::vec3& to, int frames) {
    Drag(ScreenPointOf(from), ScreenPointOf(to), frames);
}

} // namespace devices
