#pragma once
// The base of every interface panel: its own canvas and the interface root it belongs to.
#include "engine/base/Object.h"
#include "engine/scene/Component.h"

namespace engine {
class Canvas;
}

namespace CV::Velk::UI {

class UIManager;

class UIPanel : public engine::Component {
public:
    UIPanel() = default;
    UIPanel(const UIPanel& other) = default;

    engine::Handle<engine::Canvas> canvas;
    engine::Handle<UIManager> uiManager;

    /// Takes the root and the panel's own canvas.
    virtual void Initialize();
    /// Whether the panel's canvas draws.
    bool IsCanvasEnable() const;
    void SetCanvasEnable(bool value);
};

} // namespace CV::Velk::UI
