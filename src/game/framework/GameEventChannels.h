/*
 * Binds the generic channel, response and listener templates to six payload types, so that each
 * kind has classes of its own. A raised item goes from the channel to OnEventRaised of the
 * registered listeners and from there into their response events, so the three classes of a kind
 * must agree on the payload. A new kind needs all three, defined with the same payload type.
 */
#pragma once
// The six channel kinds with their response events and listener components.
#include <string>

#include <glm/vec3.hpp>

#include "engine/base/Event.h"
#include "engine/base/Object.h"
#include "engine/scene/Transform.h"
#include "game/framework/BaseGameEvent.h"
#include "game/framework/BaseGameEventListener.h"

namespace CVVelk::GameEvents::Scripts::Events {

class VoidEvent : public BaseGameEvent<DataType::Void> {
public:
    using BaseGameEvent::Raise;
    // Without the using line above, this overload would hide the base Raise(item), and the call
    // here would not compile.
    void Raise() { Raise(DataType::Void{}); }
};
class IntEvent : public BaseGameEvent<int> {};
class FloatEvent : public BaseGameEvent<float> {};
class StringEvent : public BaseGameEvent<std::string> {};
/// Carries a transform by handle: the raiser's transform may be gone by the time a listener keeps it.
class TransformEvent : public BaseGameEvent<engine::Handle<engine::Transform>> {};
class Vector3Event : public BaseGameEvent<glm::vec3> {};

} // namespace CVVelk::GameEvents::Scripts::Events

namespace CVVelk::GameEvents::Scripts::Responses {

// Responses take const references to the item being raised, handed on without a copy; a handler
// that needs the value later must copy it.
class VoidResponse : public engine::Event<const DataType::Void&> {};
class IntResponse : public engine::Event<const int&> {};
class FloatResponse : public engine::Event<const float&> {};
class StringResponse : public engine::Event<const std::string&> {};
class TransformResponse : public engine::Event<const engine::Handle<engine::Transform>&> {};
class Vector3Response : public engine::Event<const glm::vec3&> {};

} // namespace CVVelk::GameEvents::Scripts::Responses

namespace CVVelk::GameEvents::Scripts::Listeners {

// The inherited constructor has defaults for both arguments: a listener made without a channel
// registers nowhere when enabled.
class VoidListener : public BaseGameEventListener<DataType::Void, Events::VoidEvent, Responses::VoidResponse> {
public:
    using BaseGameEventListener::BaseGameEventListener;
};
class IntListener : public BaseGameEventListener<int, Events::IntEvent, Responses::IntResponse> {
public:
    using BaseGameEventListener::BaseGameEventListener;
};
class FloatListener : public BaseGameEventListener<float, Events::FloatEvent, Responses::FloatResponse> {
public:
    using BaseGameEventListener::BaseGameEventListener;
};
class StringListener : public BaseGameEventListener<std::string, Events::StringEvent, Responses::StringResponse> {
public:
    using BaseGameEventListener::BaseGameEventListener;
};
class TransformListener
    : public BaseGameEventListener<engine::Handle<engine::Transform>, Events::TransformEvent, Responses::TransformResponse> {
public:
    using BaseGameEventListener::BaseGameEventListener;
};
class Vector3Listener : public BaseGameEventListener<glm::vec3, Events::Vector3Event, Responses::Vector3Response> {
public:
    using BaseGameEventListener::BaseGameEventListener;
};

} // namespace CVVelk::GameEvents::Scripts::Listeners
