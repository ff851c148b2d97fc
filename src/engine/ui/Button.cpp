#include "engine/ui/Button.h"

#include "engine/GameObject.h"
#include "engine/ui/Layout.h"

namespace engine {

bool Button::IsInteractable() const {
    return interactable_ && isActiveAndEnabled() && UILayout::GroupsAt(transform()).interactable;
}

} // namespace engine
