#pragma once
// The layout rectangle of an interface element, kept beside its Transform. The rectangle is placed
// in its parent's rectangle by anchors (fractions of the parent's size), a pivot (the point of the
// rectangle that sits at the anchored position) and a size delta (the size beyond what the anchors
// span). The Transform stays the one source of the element's pose: the rectangle writes the
// Transform's local x/y from the anchored position, and picks a move of the Transform (a tween, a
// re-parent, SetPosition) back up as a new anchored position the next time it is read.
//
// On a screen-space canvas world x/y are screen pixels (origin bottom-left, +y up): the canvas sits
// at the screen centre scaled by its scale factor, so an element's transform position is its pivot's
// screen point.
#include <array>
#include <optional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

namespace engine {

class Canvas;

/// An axis-aligned rectangle.
struct Rect {
    glm::vec2 min{0.f};
    glm::vec2 max{0.f};

    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool operator==(const Rect&) const = default;
};

class RectTransform final : public Component {
public:
    RectTransform() = default;
    RectTransform(const RectTransform& other) = default;

    /// The object's rectangle, added when it has none.
    static RectTransform& Of(GameObject& object);

    glm::vec2 anchorMin() const { return anchorMin_; }
    glm::vec2 anchorMax() const { return anchorMax_; }
    glm::vec2 pivot() const { return pivot_; }
    glm::vec2 sizeDelta() const { return sizeDelta_; }
    /// The pivot's offset from the anchors' reference point, in the parent's units.
    glm::vec2 anchoredPosition() const;

    // Setters keep the anchored position (the rectangle moves with a changed anchor or pivot).
    void SetAnchorMin(glm::vec2 v);
    void SetAnchorMax(glm::vec2 v);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 v);
    void SetSizeDelta(glm::vec2 v);
    void SetAnchoredPosition(glm::vec2 v);
    /// Sets the size delta so that the rectangle is `size` big with the current anchors.
    void SetSize(glm::vec2 size);

    /// The rectangle's size in its own units (size delta plus the anchors' share of the parent).
    glm::vec2 size() const;
    /// The rectangle in its own space, relative to the pivot.
    Rect rect() const;

    /// World corners: bottom-left, top-left, top-right, bottom-right.
    std::array<glm::vec3, 4> WorldCorners() const;
    /// The bounding rectangle of the world corners' x/y.
    Rect GetWorldRect() const;
    /// The pixel rectangle on screen: the world rectangle on a screen-space canvas; on a world-space
    /// canvas the corners seen through its camera (or the main camera; the world rectangle without one).
    Rect ScreenRect() const;
    /// The pivot's screen point.
    glm::vec2 ScreenPosition() const;
    /// Moves the element so that its pivot is at a screen point (keeps its depth).
    void SetScreenPosition(glm::vec2 screen);
    /// A screen point in this rectangle's own space (relative to the pivot); none when the rectangle
    /// is edge-on or scaled to nothing.
    std::optional<glm::vec2> ScreenPointToLocalPoint(glm::vec2 screen) const;
    /// Whether a screen point falls inside the rectangle (rotation and scale included).
    bool ContainsScreenPoint(glm::vec2 screen) const;

    /// The nearest canvas at or above this element, or null.
    Canvas* canvas() const;

private:
    friend struct UILayout;

    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    glm::vec2 sizeDelta_{100.f};
    // The anchored position and the local x/y last written to the Transform. A Transform whose
    // local x/y differs from lastWritten_ was moved by someone else; the move wins. Both start at
    // the origin, where a fresh object's Transform is.
    mutable glm::vec2 anchoredPosition_{0.f};
    mutable glm::vec2 lastWritten_{0.f};
};

} // namespace engine
