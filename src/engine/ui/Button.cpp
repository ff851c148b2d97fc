/*
 * Works out afresh on each call whether a button is usable and which tint applies, from its flags,
 * its canvas groups and its pressed state.
 */
#include "engine/ui/Button.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace engine {

bool Button::IsInteractable() const {
    return interactable_ && isActiveAndEnabled() && UILayout::GroupsAt(transform()).interactable;
}

glm::vec4 Button::CurrentTint() const {
    if (transition != Transition::ColorTint) return glm::vec4(1.f);
    // Tested before pressed_, so a held button that stops being usable shows the disabled colour
    // at once.
    if (!IsInteractable()) return colors.disabledColor;
    return pressed_ ? colors.pressedColor : colors.normalColor;
}

bool Button::Tints(const Graphic& graphic) const {
    if (transition != Transition::ColorTint) return false;
    if (const Graphic* target = targetGraphic.get()) return target == &graphic;
    // Falling through would tint the button's own graphic in place of the lost target.
    if (targetGraphic.Id()) return false; // set, but gone
    return gameObject().GetComponent<Graphic>() == &graphic;
}

} // namespace engine

namespace engine {
void Button::OnCloned(const CloneMap& map) { targetGraphic = map.Remap(targetGraphic); }
} // namespace engine
