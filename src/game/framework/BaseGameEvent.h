#pragma once
// Event channels: a channel is a data asset that raisers and listeners share. Raise walks the
// listeners from the last registered to the first.
#include <algorithm>
#include <vector>

namespace CVVelk::GameEvents::Scripts::DataType {
/// The payload of channels that carry nothing.
struct Void {
    friend bool operator==(Void, Void) { return true; }
};
} // namespace CVVelk::GameEvents::Scripts::DataType

namespace CVVelk::GameEvents::Scripts::Events {

template <class T> class IGameEventListener {
public:
    virtual ~IGameEventListener() = default;
    virtual void OnEventRaised(const T& item) = 0;
};

/// A channel asset. It does not own its listeners: a listener leaves the list when it is disabled.
template <class T> class BaseGameEvent {
public:
    BaseGameEvent() = default;
    virtual ~BaseGameEvent() = default;
    // An asset is shared by reference; a copy would silently split its listeners.
    BaseGameEvent(const BaseGameEvent&) = delete;
    BaseGameEvent& operator=(const BaseGameEvent&) = delete;

    /// Calls every registered listener, last registered first. The walk goes over the listeners
    /// registered when it began: one that registers during the walk waits for the next raise, and
    /// one that leaves before its turn (a handler switched it off) is skipped, so whatever a
    /// handler does to the list, no listener is called twice.
    void Raise(const T& item) {
        _raising.assign(_eventListeners.begin(), _eventListeners.end());
        std::vector<IGameEventListener<T>*> walk;
        walk.swap(_raising); // a raise from inside a handler gets a list of its own
        for (size_t i = walk.size(); i-- > 0;) {
            IGameEventListener<T>* listener = walk[i];
            // Compared by address only: a listener that left may already be gone.
            if (std::find(_eventListeners.begin(), _eventListeners.end(), listener) == _eventListeners.end())
                continue;
            listener->OnEventRaised(item);
        }
        walk.clear();
        if (walk.capacity() > _raising.capacity()) walk.swap(_raising); // keep the storage for the next raise
    }

    /// Appends the listener unless it is already there.
    void RegisterListener(IGameEventListener<T>* listener) {
        if (!listener) return;
        if (std::find(_eventListeners.begin(), _eventListeners.end(), listener) == _eventListeners.end())
            _eventListeners.push_back(listener);
    }
    void UnregisterListener(IGameEventListener<T>* listener) {
        auto it = std::find(_eventListeners.begin(), _eventListeners.end(), listener);
        if (it != _eventListeners.end()) _eventListeners.erase(it);
    }

    /// The registered listeners in registration order.
    const std::vector<IGameEventListener<T>*>& Listeners() const { return _eventListeners; }

private:
    std::vector<IGameEventListener<T>*> _eventListeners;
    std::vector<IGameEventListener<T>*> _raising; // spare storage for a raise's snapshot
};

} // namespace CVVelk::GameEvents::Scripts::Events
