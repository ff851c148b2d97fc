#pragma once
// Listener helpers on an interface element's event trigger.
#include <cstdint>
#include <functional>

#include "engine/ui/EventTrigger.h"

namespace CV::Velk::Utilities {

class EventTriggerExtensions {
public:
    /// Adds action to the first entry of that type, or to a new entry of it; the id removes it again.
    static uint64_t AddListener(engine::EventTrigger& trigger, engine::EventTriggerType type,
                                std::function<void(const engine::PointerEventData&)> action);
    /// Act on the first entry of that type, if there is one.
    static void RemoveListener(engine::EventTrigger& trigger, engine::EventTriggerType type, uint64_t id);
    static void RemoveAllListeners(engine::EventTrigger& trigger, engine::EventTriggerType type);
};

} // namespace CV::Velk::Utilities
