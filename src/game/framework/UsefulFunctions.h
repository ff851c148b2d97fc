#pragma once
// The cached main camera and the conversion of a world position to a position on an interface canvas.
#include <glm/vec2.hpp>

#include "engine/Camera.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"

class UsefulFunctions {
public:
    /// The main camera, looked up once and kept; looked up again once the kept one is destroyed.
    /// Null when the scene has no camera.
    static engine::Camera* MainCamera();

    /// Where `t` appears on `canvas`, relative to the canvas centre in canvas units: the main camera's
    /// viewport point of `t` times the canvas size, minus half the canvas size. (0, 0) without a camera.
    static glm::vec2 WorldToCanvasPosition(const engine::Transform& t, const engine::Canvas& canvas);

private:
    static inline engine::Handle<engine::Camera> _mainCamera;
};
