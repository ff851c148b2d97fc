#pragma once
// Reusable waits for timed sequences: `co_await BetterWaitForSeconds::Wait(0.5f);` takes a wait object
// from a stack instead of making a new one each time. A wait object goes back onto its stack by itself
// the moment it reports that the wait is over, so it serves one sequence only and must not be kept.
#include <cstddef>
#include <memory>
#include <vector>

class BetterWaitForSeconds {
public:
    static constexpr int POOL_INITIAL_SIZE = 5;

    /// A wait on the game clock (stands still while the time scale is 0).
    class WaitForSeconds : public std::enable_shared_from_this<WaitForSeconds> {
    public:
        float waitUntil = 0;
        /// Keeps waiting while the game clock is below waitUntil; at the first check at or past it the
        /// object returns to its stack.
        bool KeepWaiting();
    };
    /// A wait on the real clock (time since the application started, not scaled).
    class WaitForSecondsRealtime : public std::enable_shared_from_this<WaitForSecondsRealtime> {
    public:
        float waitUntil = 0;
        bool KeepWaiting();
    };

    /// What a sequence awaits: a reference to one pooled wait object.
    template <class W> class Lease {
    public:
        explicit Lease(std::shared_ptr<W> wait) : _wait(std::move(wait)) {}
        bool KeepWaiting() { return _wait->KeepWaiting(); }
        W& operator*() const { return *_wait; }
        W* operator->() const { return _wait.get(); }
        const std::shared_ptr<W>& Object() const { return _wait; }

    private:
        std::shared_ptr<W> _wait;
    };

    /// A game-time wait ending `seconds` from now.
    static Lease<WaitForSeconds> Wait(float seconds);
    /// A real-time wait ending `seconds` from now.
    static Lease<WaitForSecondsRealtime> WaitRealtime(float seconds);

    static void Pool(std::shared_ptr<WaitForSeconds> instance);
    static void Pool(std::shared_ptr<WaitForSecondsRealtime> instance);

    /// Wait objects resting on each stack.
    static size_t PooledWaits();
    static size_t PooledRealtimeWaits();

private:
    template <class W> struct Stack;
    template <class W> static Stack<W>& StackOf();
};
