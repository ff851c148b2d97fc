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

    /// Calls every registered listener, last registered first. The starting index is fixed before the
    /// first call: a listener that unregisters itself leaves only lower indexes to go, and one that
    /// registers during the walk lands beyond the start and waits for the next raise.
    void Raise(const T& item) {
        for (size_t i = _eventListeners.size(); i-- > 0;) {
            // Someone else may have left the list during the call; never read past its end.
            if (i >= _eventListeners.size()) continue;
            _eventListeners[i]->OnEventRaised(item);
        }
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
};

} // namespace CVVelk::GameEvents::Scripts::Events
