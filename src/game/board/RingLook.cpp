/*
 * Paints a ring's renderer, trail and symbol to suit the colour-blind setting. Apply does the full
 * repaint at start and on each settings change, while SetSymbolWanted touches only the symbol,
 * which shows when both flags are true.
 */
#include "game/board/RingLook.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/world/Render.h"
#include "game/progress/ViewSettings.h"

namespace Main::Scripts::RingHolders {

void RingLook::Awake() {
    // Registered under this, so OnDestroy can remove it before the captured pointer goes stale.
    shell::ViewSettings::Changed->Add([this] { Apply(shell::ViewSettings::ColorBlindMode()); }, this);
    Apply(shell::ViewSettings::ColorBlindMode());
}

void RingLook::OnDestroy() { shell::ViewSettings::Changed->RemoveAll(this); }

void RingLook::Apply(bool colorBlind) {
    _colorBlind = colorBlind;
    const glm::vec4 color = colorBlind ? colorBlindColor : normalColor;
    if (auto* renderer = GetComponent<engine::MeshRenderer>()) renderer->color = color;
    // The trail keeps its own alpha and takes only the RGB.
    if (auto* trail = GetComponent<engine::TrailRenderer>())
        trail->color = glm::vec4(glm::vec3(color), trail->color.w);
    if (engine::Transform* symbol = transform().Find("Symbol"))
        symbol->gameObject().SetActive(colorBlind && _symbolWanted);
}

void RingLook::SetSymbolWanted(bool wanted) {
    if (wanted == _symbolWanted) return;
    // Remembered in normal mode too, so a later switch shows the right symbols.
    _symbolWanted = wanted;
    if (engine::Transform* symbol = transform().Find("Symbol"))
        symbol->gameObject().SetActive(_colorBlind && wanted);
}

bool RingLook::symbolShown() const {
    const engine::Transform* symbol = transform().Find("Symbol");
    return symbol && symbol->gameObject().activeSelf();
}

} // namespace Main::Scripts::RingHolders
