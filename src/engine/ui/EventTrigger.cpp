/*
 * Keeps listeners grouped in entries by event type and runs them when an event of that type is
 * fired. Adding and removing go through First and so touch one entry per type, while Fire walks
 * the whole list. The two differ once triggers() has been used to put several entries of one type
 * in the list.
 */
#include "engine/ui/EventTrigger.h"

namespace engine {

const char* ToString(EventTriggerType type) {
    switch (type) {
    case EventTriggerType::PointerEnter: return "PointerEnter";
    case EventTriggerType::PointerExit: return "PointerExit";
    case EventTriggerType::PointerDown: return "PointerDown";
    case EventTriggerType::PointerUp: return "PointerUp";
    case EventTriggerType::PointerClick: return "PointerClick";
    case EventTriggerType::BeginDrag: return "BeginDrag";
    case EventTriggerType::Drag: return "Drag";
    case EventTriggerType::EndDrag: return "EndDrag";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "?";
}

// The pointer goes into the vector's storage, so it is good only until the list next grows or
// shrinks.
EventTrigger::Entry* EventTrigger::First(EventTriggerType type) {
    for (auto& e : triggers_)
        if (e.eventID == type) return &e;
    return nullptr;
}

uint64_t EventTrigger::AddListener(EventTriggerType type, std::function<void(const PointerEventData&)> fn,
                                   const void* owner) {
    Entry* e = First(type);
    if (!e) {
        triggers_.push_back(Entry{type, {}});
        e = &triggers_.back();
    }
    return e->callback.Add(std::move(fn), owner);
}

uint64_t EventTrigger::AddListener(EventTriggerType type, std::function<void()> fn, const void* owner) {
    return AddListener(
        type, [fn = std::move(fn)](const PointerEventData&) { fn(); }, owner);
}

void EventTrigger::RemoveListener(EventTriggerType type, uint64_t id) {
    if (Entry* e = First(type)) e->callback.Remove(id);
}

// The emptied entry stays in the list, so HasEntry still answers true for this type afterwards.
void EventTrigger::RemoveAllListeners(EventTriggerType type) {
    if (Entry* e = First(type)) e->callback.Clear();
}

bool EventTrigger::HasEntry(EventTriggerType type) const {
    for (auto& e : triggers_)
        if (e.eventID == type) return true;
    return false;
}

void EventTrigger::Fire(EventTriggerType type, const PointerEventData& data) {
    // copy the matching callbacks first: a listener may add entries (and move the list)
    std::vector<Callback> calls;
    for (auto& e : triggers_)
        if (e.eventID == type) calls.push_back(e.callback);
    for (auto& c : calls)
        c.Invoke(data);
}

} // namespace engine
