/*
 * Keeps a slot's handle to its waiting draggable and the public IsEmpty flag in step, changing
 * both in the same call.
 */
#include "game/board/DragSlot.h"

#include "engine/scene/Transform.h"

namespace Main::Scripts::RingHolders {

void DragSlot::InitDraggable(Input::IDraggable& d) {
    _placedDragObj = engine::Handle<Input::IDraggable>(&d);
    IsEmpty = false;
}

void DragSlot::SetEmpty() {
    _placedDragObj.Reset();
    IsEmpty = true;
}

glm::vec3 DragSlot::Pos() const { return transform().position(); }

} // namespace Main::Scripts::RingHolders
