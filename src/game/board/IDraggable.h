#pragma once
// Something the finger can carry: picked up, moved to world points, let go.
#include <glm/vec3.hpp>

namespace Main::Scripts::Input {

class IDraggable {
public:
    virtual ~IDraggable() = default;
    virtual void OnDragStart() = 0;
    /// pos is a world point on the carrying surface.
    virtual void OnDrag(const glm::vec3& pos) = 0;
    virtual void OnDragEnd() = 0;
};

} // namespace Main::Scripts::Input
