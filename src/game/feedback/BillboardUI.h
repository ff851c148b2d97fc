#pragma once
// Keeps a world-space interface panel parallel to the screen: each frame it takes the main camera's
// rotation (looking along the camera's forward, with the camera's up).
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace CV::Velk::Utilities {

class BillboardUI : public engine::Component {
public:
    BillboardUI() = default;
    BillboardUI(const BillboardUI& other) : engine::Component(other) {}

    engine::Handle<engine::Transform> camTransform;

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void Face();
};

} // namespace CV::Velk::Utilities
