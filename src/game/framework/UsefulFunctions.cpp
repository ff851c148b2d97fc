/*
 * Caches the main camera in a handle and uses it to project world positions onto a canvas whose
 * origin is its centre.
 */
#include "game/framework/UsefulFunctions.h"

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

engine::Camera* UsefulFunctions::MainCamera() {
    if (!*_mainCamera) _mainCamera = engine::Handle<engine::Camera>(engine::Camera::main());
    return _mainCamera->get();
}

glm::vec2 UsefulFunctions::WorldToCanvasPosition(const engine::Transform& t, const engine::Canvas& canvas) {
    engine::Camera* camera = MainCamera();
    if (!camera) {
        engine::Log::Error("WorldToCanvasPosition: the scene has no camera");
        return glm::vec2(0.f);
    }
    const engine::RectTransform* rect = canvas.gameObject().GetComponent<engine::RectTransform>();
    const glm::vec2 size = rect ? rect->size() : canvas.size();
    const glm::vec3 viewport = camera->WorldToViewportPoint(t.position());
    // Viewport coordinates run from 0 to 1 across the view, so (0.75, 0.5) on an 800 x 600 canvas
    // gives (200, 0).
    return glm::vec2(viewport.x, viewport.y) * size - size * 0.5f;
}
