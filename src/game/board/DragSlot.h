#pragma once
// One tray slot: holds the holder waiting there until it is placed.
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "game/board/IDraggable.h"

namespace Main::Scripts::RingHolders {

class DragSlot : public engine::Component {
public:
    DragSlot() = default;
    /// A copy is an empty slot.
    DragSlot(const DragSlot& other) : engine::Component(other), holderScale(other.holderScale) {}

    bool IsEmpty = true;
    /// The size a holder waiting here is drawn at (1: a cell's size); larger on wide boards, so
    /// the tray's holders stay big enough to read and to pick up.
    float holderScale = 1.f;

    /// Stores the waiting holder and marks the slot taken.
    void InitDraggable(Input::IDraggable& d);
    /// Forgets the holder; the slot is free.
    void SetEmpty();
    /// The slot's world position.
    glm::vec3 Pos() const;
    /// The holder waiting here, or null.
    Input::IDraggable* PlacedDragObj() const { return _placedDragObj.get(); }

private:
    engine::Handle<Input::IDraggable> _placedDragObj;
};

} // namespace Main::Scripts::RingHolders
