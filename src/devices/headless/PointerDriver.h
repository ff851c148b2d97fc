#pragma once
// Pointer gestures for the headless device: each step pushes its pointer event and runs engine
// frames, so a test reads like a player's gesture ("press on the holder, drag it over the board in
// ten frames, lift the finger").
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"

namespace devices {

class PointerDriver {
public:
    PointerDriver(HeadlessDevice& device, engine::Engine& engine) : device_(device), engine_(engine) {}

    /// Pointer down at a screen point; runs one frame.
    void Press(glm::vec2 screen);
    /// Moves the pointer to a screen point in `frames` even steps (at least one), one frame each;
    /// the last step lands exactly on the point.
    void MoveTo(glm::vec2 screen, int frames = 1);
    /// Pointer up where it is; runs one frame.
    void Release();
    /// Press at `from`, move to `to` over `frames` frames, release there: frames + 2 frames in all.
    void Drag(glm::vec2 from, glm::vec2 to, int frames);
    /// Press, one frame, release, one frame.
    void Tap(glm::vec2 screen);
    /// Press and release within one frame.
    void TapWithinFrame(glm::vec2 screen);
    /// Runs frames with no pointer events (the pointer stays as it is).
    void Wait(int frames) { engine_.RunFrames(frames); }

    /// Where the script last put the pointer, and whether it holds it down.
    glm::vec2 position() const { return position_; }
    bool held() const { return held_; }

    /// The main camera's screen point of a world point; (0, 0) with a logged error when the scene
    /// has no camera.
    static glm::vec2 ScreenPointOf(const glm::vec3& world);
    /// Drag between two world points as the main camera shows them.
    void DragWorld(const glm::vec3& from, const glm::vec3& to, int frames);

private:
    HeadlessDevice& device_;
    engine::Engine& engine_;
    glm::vec2 position_{0.f};
    bool held_ = false;
};

} // namespace devices
