/*
 * Forwards each call unchanged to the trigger, which holds the listeners; nothing is stored here.
 * To remove one listener, pass the id from AddListener together with the same trigger and event
 * type.
 */
#include "game/framework/EventTriggerExtensions.h"

namespace CV::Velk::Utilities {

uint64_t EventTriggerExtensions::AddListener(engine::EventTrigger& trigger, engine::EventTriggerType type,
                                             std::function<void(const engine::PointerEventData&)> action) {
    return trigger.AddListener(type, std::move(action));
}

void EventTriggerExtensions::RemoveListener(engine::EventTrigger& trigger, engine::EventTriggerType type, uint64_t id) {
    trigger.RemoveListener(type, id);
}

void EventTriggerExtensions::RemoveAllListeners(engine::EventTrigger& trigger, engine::EventTriggerType type) {
    trigger.RemoveAllListeners(type);
}

} // namespace CV::Velk::Utilities
