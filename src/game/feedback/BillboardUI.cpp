#include "game/feedback/BillboardUI.h"

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/world/Camera.h"

namespace CV::Velk::Utilities {

void BillboardUI::Awake() {
    engine::Camera* main = engine::Camera::main();
    if (!main) {
        engine::Log::Error("Main Camera is empty!");
        return;
    }
    camTransform = engine::Handle<engine::Transform>(&main->transform());
    if (engine::Canvas* canvas = GetComponent<engine::Canvas>(); canvas && !canvas->worldCamera())
        canvas->SetWorldCamera(engine::Handle<engine::Camera>(main));
    Face();
}

// In the late update, so a camera moved in this frame's updates is faced in this frame's picture.
void BillboardUI::LateUpdate() { Face(); }

void BillboardUI::Face() {
    engine::Transform* cam = camTransform.get();
    if (!cam) return;
    transform().SetRotation(engine::Mathf::LookRotation(cam->forward(), cam->up()));
}

} // namespace CV::Velk::Utilities
