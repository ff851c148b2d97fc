#pragma once
// Multicast callbacks. Invoking walks a snapshot of the listeners, so listeners added or removed
// during a call take effect from the next call: one added is not called by the call under way, one
// removed is still called by it.
//
// The listener list is shared copy-on-write: a call holds the list it started with, and a change
// made while some call (or a copy of the event) still holds it gets a fresh list. So a call
// allocates nothing; only a change during a call copies the list.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class... Args> class Event {
public:
    using Fn = std::function<void(Args...)>;

    /// Adds a listener; the id removes it again. An owner key lets RemoveAll(owner) drop its listeners.
    uint64_t Add(Fn fn, const void* owner = nullptr) {
        uint64_t id = ++nextId_;
        Writable().push_back({id, owner, std::make_shared<Fn>(std::move(fn))});
        return id;
    }
    void Remove(uint64_t id) {
        EraseIf([id](const Entry& e) { return e.id == id; });
    }
    void RemoveAll(const void* owner) {
        EraseIf([owner](const Entry& e) { return e.owner == owner; });
    }
    /// A call under way still reaches every listener it started with.
    void Clear() { listeners_.reset(); }
    bool Empty() const { return !listeners_ || listeners_->empty(); }
    size_t Count() const { return listeners_ ? listeners_->size() : 0; }

    void Invoke(Args... args) const {
        if (Empty()) return;
        // Shares the list rather than copying it; a listener that changes the event gives the
        // event a new list and leaves this one as it was.
        const std::shared_ptr<const List> snapshot = listeners_;
        for (const Entry& e : *snapshot)
            (*e.fn)(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    struct Entry {
        uint64_t id;
        const void* owner;
        std::shared_ptr<Fn> fn; // shared, so copying the list for a change copies no callable
    };
    using List = std::vector<Entry>;

    // The list to change: a new copy when a call under way or a copy of this event also holds it.
    List& Writable() {
        if (!listeners_)
            listeners_ = std::make_shared<List>();
        else if (listeners_.use_count() > 1)
            listeners_ = std::make_shared<List>(*listeners_);
        return *listeners_;
    }
    template <class Pred> void EraseIf(Pred pred) {
        if (listeners_ && std::any_of(listeners_->begin(), listeners_->end(), pred))
            std::erase_if(Writable(), pred);
    }

    std::shared_ptr<List> listeners_;
    uint64_t nextId_ = 0;
};

} // namespace engine
