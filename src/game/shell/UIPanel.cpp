/*
 * Finds a panel's interface root and its canvas, then reads and switches that canvas on request.
 */
#include "game/shell/UIPanel.h"

#include "engine/ui/UI.h"
#include "game/shell/UIManager.h"

namespace CV::Velk::UI {

void UIPanel::Initialize() {
    uiManager = UIManager::Instance();
    canvas = engine::Handle<engine::Canvas>(GetComponent<engine::Canvas>());
}

bool UIPanel::IsCanvasEnable() const {
    const engine::Canvas* c = canvas.get();
    // A panel with no canvas reads as off.
    return c && c->enabled();
}

void UIPanel::SetCanvasEnable(bool value) {
    if (engine::Canvas* c = canvas.get()) c->SetEnabled(value);
}

} // namespace CV::Velk::UI
