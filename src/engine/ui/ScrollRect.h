#pragma once
// A scrolling list: RectMask2D clips what lies below it to its rectangle (drawn and hit only
// inside it), and ScrollRect moves its content rectangle with a drag over it, kept so that the
// content always covers the viewport (or sits at its top when shorter), with a glide after release.
#include <glm/vec2.hpp>

#include "engine/scene/Component.h"

namespace engine {

class RectTransform;
struct PointerEventData;

/// Graphics below this element are drawn and take the pointer only inside its rectangle.
class RectMask2D final : public Component {
public:
    RectMask2D() = default;
    RectMask2D(const RectMask2D& other) = default;
};

class ScrollRect final : public Component {
public:
    ScrollRect() = default;
    /// A copy starts at rest; its content and viewport are the copy's own when they were copied.
    ScrollRect(const ScrollRect& other)
        : Component(other), content(other.content), viewport(other.viewport), horizontal(other.horizontal),
          vertical(other.vertical), inertia(other.inertia), decelerationRate(other.decelerationRate) {}

    /// The moving rectangle (usually a child of the viewport).
    Handle<RectTransform> content;
    /// The visible window; empty: this element's own rectangle.
    Handle<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;
    /// After a release the content glides on, slowing by decelerationRate per second.
    bool inertia = true;
    float decelerationRate = 0.135f;

    /// Screen pixels per second the content glides at now.
    glm::vec2 velocity() const { return _velocity; }
    bool dragging() const { return _dragging; }
    /// 1 with the content's top at the viewport's top, 0 with its bottom at the viewport's bottom
    /// (1 when the content is not taller than the viewport).
    float verticalNormalizedPosition() const;
    /// Clamped to 0..1.
    void SetVerticalNormalizedPosition(float value);
    /// Moves the content by screen pixels, then keeps it within bounds.
    void ScrollBy(glm::vec2 screenDelta);

protected:
    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;
    void OnCloned(const CloneMap& map) override;

private:
    void OnDrag(const PointerEventData& data);
    RectTransform* View() const;
    /// How far the content may still move (screen pixels), given its rectangle and the viewport's.
    glm::vec2 Clamped(glm::vec2 screenDelta) const;

    glm::vec2 _velocity{0.f};
    bool _dragging = false;
};

} // namespace engine
