#pragma once
// A listener component: while it is enabled and has a channel it is registered with that channel,
// and forwards each raised item to its response event, whose handlers the scene wires up.
#include <memory>
#include <optional>
#include <utility>

#include "engine/scene/Component.h"
#include "game/framework/BaseGameEvent.h"

namespace CVVelk::GameEvents::Scripts::Listeners {

template <class T, class E, class R>
class BaseGameEventListener : public engine::Component, public Events::IGameEventListener<T> {
public:
    /// Channel and response are authored settings; both may be left unset.
    explicit BaseGameEventListener(std::shared_ptr<E> gameEvent = nullptr, std::optional<R> eventResponse = R{})
        : gameEvent(std::move(gameEvent)), eventResponse(std::move(eventResponse)) {}
    // A copy listens to the same channel but is registered only once it is enabled itself.
    BaseGameEventListener(const BaseGameEventListener& other)
        : engine::Component(other), Events::IGameEventListener<T>(other), gameEvent(other.gameEvent),
          eventResponse(other.eventResponse) {}
    ~BaseGameEventListener() override { Leave(); }

    const std::shared_ptr<E>& GameEvent() const { return gameEvent; }
    /// The response event, or null when none is set; handlers are added to it.
    R* OnEventResponse() { return eventResponse ? &*eventResponse : nullptr; }

    void OnEventRaised(const T& item) override {
        if (eventResponse) eventResponse->Invoke(item);
    }

protected:
    void OnEnable() override {
        if (!gameEvent) return;
        gameEvent->RegisterListener(this);
        _registeredWith = gameEvent;
    }
    void OnDisable() override { Leave(); }

    std::shared_ptr<E> gameEvent;
    std::optional<R> eventResponse;

private:
    void Leave() {
        if (auto channel = std::exchange(_registeredWith, nullptr)) channel->UnregisterListener(this);
    }
    std::shared_ptr<E> _registeredWith;
};

} // namespace CVVelk::GameEvents::Scripts::Listeners
