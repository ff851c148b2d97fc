#pragma once
// A generic pool: objects are made by a callback when the pool is empty, handed out and released back;
// releasing into a full pool destroys the object instead. The callbacks decide what taking, releasing
// and destroying mean for the pooled kind.
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

namespace framework {

template <class T> class ObjectPool {
public:
    using Make = std::function<T()>;
    using Act = std::function<void(T&)>;

    /// defaultCapacity reserves room; maxSize bounds how many objects rest in the pool. With
    /// collectionCheck, releasing an object that already rests in the pool is refused.
    ObjectPool(Make createFunc, Act actionOnGet = nullptr, Act actionOnRelease = nullptr, Act actionOnDestroy = nullptr,
               bool collectionCheck = true, int defaultCapacity = 10, int maxSize = 10000)
        : _create(std::move(createFunc)), _onGet(std::move(actionOnGet)), _onRelease(std::move(actionOnRelease)),
          _onDestroy(std::move(actionOnDestroy)), _collectionCheck(collectionCheck), _maxSize(maxSize) {
        if (!_create) throw std::invalid_argument("createFunc: a pool needs a create callback");
        if (maxSize <= 0) throw std::invalid_argument("maxSize: must be greater than 0");
        _stack.reserve(static_cast<size_t>(std::max(defaultCapacity, 0)));
    }
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;
    ~ObjectPool() { Clear(); }

    /// Takes a resting object, or makes a new one when none rests.
    T Get() {
        T item;
        if (_stack.empty()) {
            item = _create();
            ++_countAll;
        } else {
            item = std::move(_stack.back());
            _stack.pop_back();
        }
        if (_onGet) _onGet(item);
        return item;
    }

    /// Gives an object back; false (and nothing changes) when it already rests here and the check is on.
    bool Release(T item) {
        if (_collectionCheck && std::find(_stack.begin(), _stack.end(), item) != _stack.end()) return false;
        if (_onRelease) _onRelease(item);
        if (static_cast<int>(_stack.size()) < _maxSize) {
            _stack.push_back(std::move(item));
        } else {
            --_countAll;
            if (_onDestroy) _onDestroy(item);
        }
        return true;
    }

    /// Destroys every resting object.
    void Clear() {
        auto resting = std::move(_stack);
        _stack.clear();
        for (auto& item : resting) {
            --_countAll;
            if (_onDestroy) _onDestroy(item);
        }
    }

    int CountAll() const { return _countAll; }
    int CountInactive() const { return static_cast<int>(_stack.size()); }
    int CountActive() const { return _countAll - CountInactive(); }

private:
    Make _create;
    Act _onGet, _onRelease, _onDestroy;
    bool _collectionCheck;
    int _maxSize;
    int _countAll = 0;
    std::vector<T> _stack;
};

} // namespace framework
