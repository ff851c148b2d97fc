#pragma once
// Pointer events of the interface: what a listener is told, and the component that lists listeners
// per event type (the tap-to-start area, drag handles...).
#include <functional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/base/Event.h"
#include "engine/scene/Component.h"

namespace engine {

/// What a pointer-event listener is told.
struct PointerEventData {
    glm::vec2 position{0.f};                  // screen pixels now
    glm::vec2 pressPosition{0.f};             // where the press began
    glm::vec2 delta{0.f};                     // movement since the previous pointer event
    Handle<GameObject> pointerCurrentRaycast; // topmost interface object under the pointer
    Handle<GameObject> pointerPress;          // the object that took the press
    bool dragging = false;
};

enum class EventTriggerType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    BeginDrag,
    Drag,
    EndDrag
};

const char* ToString(EventTriggerType type);

/// Takes every pointer event of the element it sits on (and of the graphics below it that have no
/// nearer receiver) and calls the listeners of the matching entries.
class EventTrigger final : public Component {
public:
    using Callback = Event<const PointerEventData&>;
    struct Entry {
        EventTriggerType eventID;
        Callback callback;
    };

    EventTrigger() = default;
    /// A copy starts with no entries: listeners added at run time belong to the original.
    EventTrigger(const EventTrigger& other) : Component(other) {}

    std::vector<Entry>& triggers() { return triggers_; }
    const std::vector<Entry>& triggers() const { return triggers_; }

    /// Adds a listener to the first entry of that type (creating the entry when there is none);
    /// the id removes it again.
    uint64_t AddListener(EventTriggerType type, std::function<void(const PointerEventData&)> fn,
                         const void* owner = nullptr);
    uint64_t AddListener(EventTriggerType type, std::function<void()> fn, const void* owner = nullptr);
    /// Acts on the first entry of that type, if any.
    void RemoveListener(EventTriggerType type, uint64_t id);
    void RemoveAllListeners(EventTriggerType type);
    bool HasEntry(EventTriggerType type) const;

    /// Calls the listeners of every entry of that type (what the pointer dispatch does).
    void Fire(EventTriggerType type, const PointerEventData& data);

private:
    Entry* First(EventTriggerType type);
    std::vector<Entry> triggers_;
};

} // namespace engine
