#pragma once
// Multicast callbacks. Invoking walks a snapshot of the listeners, so listeners added or removed
// during a call take effect from the next call: one added is not called by the call under way, one
// removed is still called by it.
//
// The listener list is shared copy-on-write: a call holds the list it started with, and a change
// made while some call (or a copy of the event) still holds it gets a fresh list. So a call
// allocates nothing; only a change during a call copies the list.
//
// A listener added without an owner comes back as a Subscription, which removes it when it goes
// (or on Reset); it may outlive its event. Components add with themselves as owner instead and
// leave with RemoveAll(this).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

/// One listener of one event, removed when the subscription goes or is Reset. Move-only; a
/// default-made one holds nothing. Outliving the event is harmless.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept { *this = std::move(other); }
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            core_ = std::move(other.core_);
            remove_ = other.remove_;
            id_ = other.id_;
            other.core_.reset();
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    /// Removes the listener now (nothing when the event is gone or it was removed already).
    void Reset() {
        if (std::shared_ptr<void> core = core_.lock()) remove_(core.get(), id_);
        core_.reset();
    }
    /// The event still exists and this holds a listener of it.
    bool Active() const { return !core_.expired(); }

private:
    template <class...> friend class Event;
    using RemoveFn = void (*)(void* core, uint64_t id);
    Subscription(std::weak_ptr<void> core, RemoveFn remove, uint64_t id)
        : core_(std::move(core)), remove_(remove), id_(id) {}

    std::weak_ptr<void> core_;
    RemoveFn remove_ = nullptr;
    uint64_t id_ = 0;
};

template <class... Args> class Event {
public:
    using Fn = std::function<void(Args...)>;

    Event() = default;
    /// A copy starts with the same listeners; subscriptions stay with the original.
    Event(const Event& other) : core_(other.core_ ? std::make_shared<Core>(*other.core_) : nullptr) {}
    Event& operator=(const Event& other) {
        if (this != &other) core_ = other.core_ ? std::make_shared<Core>(*other.core_) : nullptr;
        return *this;
    }
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    /// Adds a listener for as long as the returned subscription lives.
    Subscription Add(Fn fn) {
        const uint64_t id = Insert(std::move(fn), nullptr);
        return Subscription(std::weak_ptr<void>(core_), &RemoveFromCore, id);
    }
    /// Adds a listener kept until RemoveAll(owner) (or Remove(id)); for components, which leave
    /// with RemoveAll(this).
    uint64_t Add(Fn fn, const void* owner) { return Insert(std::move(fn), owner); }
    void Remove(uint64_t id) {
        if (core_) core_->EraseIf([id](const Entry& e) { return e.id == id; });
    }
    void RemoveAll(const void* owner) {
        if (core_) core_->EraseIf([owner](const Entry& e) { return e.owner == owner; });
    }
    /// A call under way still reaches every listener it started with.
    void Clear() {
        if (core_) core_->listeners.reset();
    }
    bool Empty() const { return !core_ || !core_->listeners || core_->listeners->empty(); }
    size_t Count() const { return Empty() ? 0 : core_->listeners->size(); }

    void Invoke(Args... args) const {
        if (Empty()) return;
        // Shares the list rather than copying it; a listener that changes the event gives the
        // event a new list and leaves this one as it was.
        const std::shared_ptr<const List> snapshot = core_->listeners;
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

    // The listeners and the id counter, shared with subscriptions (weakly) so they can remove
    // themselves while the event lives.
    struct Core {
        std::shared_ptr<List> listeners;
        uint64_t nextId = 0;

        // The list to change: a new copy when a call under way or a copy of the event also holds it.
        List& Writable() {
            if (!listeners)
                listeners = std::make_shared<List>();
            else if (listeners.use_count() > 1)
                listeners = std::make_shared<List>(*listeners);
            return *listeners;
        }
        template <class Pred> void EraseIf(Pred pred) {
            if (listeners && std::any_of(listeners->begin(), listeners->end(), pred))
                std::erase_if(Writable(), pred);
        }
    };

    uint64_t Insert(Fn fn, const void* owner) {
        if (!core_) core_ = std::make_shared<Core>();
        const uint64_t id = ++core_->nextId;
        core_->Writable().push_back({id, owner, std::make_shared<Fn>(std::move(fn))});
        return id;
    }
    static void RemoveFromCore(void* core, uint64_t id) {
        static_cast<Core*>(core)->EraseIf([id](const Entry& e) { return e.id == id; });
    }

    std::shared_ptr<Core> core_;
};

} // namespace engine
