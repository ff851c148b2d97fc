#pragma once
// Multicast callbacks. Invoking walks a snapshot of the listeners, so listeners added or removed
// during a call take effect from the next call.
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
        listeners_.push_back({id, owner, std::make_shared<Fn>(std::move(fn))});
        return id;
    }
    void Remove(uint64_t id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAll(const void* owner) {
        std::erase_if(listeners_, [owner](const Entry& e) { return e.owner == owner; });
    }
    void Clear() { listeners_.clear(); }
    bool Empty() const { return listeners_.empty(); }
    size_t Count() const { return listeners_.size(); }

    void Invoke(Args... args) const {
        if (listeners_.empty()) return;
        auto snapshot = listeners_;
        for (auto& e : snapshot) (*e.fn)(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    struct Entry {
        uint64_t id;
        const void* owner;
        std::shared_ptr<Fn> fn;
    };
    std::vector<Entry> listeners_;
    uint64_t nextId_ = 0;
};

} // namespace engine
