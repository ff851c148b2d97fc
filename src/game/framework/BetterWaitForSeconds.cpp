/*
 * Lends wait objects from two stacks, one for each clock. Wait or WaitRealtime takes an object,
 * sets its end time and wraps it in a Lease; the awaiting sequence polls KeepWaiting, and the
 * first poll at or past the end puts the object back through Pool. After that poll the sequence
 * must let go of it, as a later wait may hand it out again.
 */
#include "game/framework/BetterWaitForSeconds.h"

#include "engine/EngineLocal.h"
#include "engine/schedule/Time.h"

namespace {
// The clocks as the wait objects read them (32-bit, like waitUntil).
float GameClock() { return engine::Time::time(); }
float RealClock() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }
} // namespace

template <class W> struct BetterWaitForSeconds::Stack {
    std::vector<std::shared_ptr<W>> items;
    Stack() {
        items.reserve(POOL_INITIAL_SIZE);
        for (int i = 0; i < POOL_INITIAL_SIZE; ++i)
            items.push_back(std::make_shared<W>());
    }
    // An empty stack makes a new object, which joins the stack when its wait ends: seven waits at
    // once from five stored objects leave seven stored.
    std::shared_ptr<W> Take() {
        if (items.empty()) return std::make_shared<W>();
        auto w = std::move(items.back());
        items.pop_back();
        return w;
    }
};

template <class W> BetterWaitForSeconds::Stack<W>& BetterWaitForSeconds::StackOf() {
    static engine::EngineLocal<Stack<W>> stack;
    return stack.get();
}

bool BetterWaitForSeconds::WaitForSeconds::KeepWaiting() {
    if (GameClock() < waitUntil) return true;
    // lock() gives null for an object that no shared_ptr owns, and Pool ignores null, so only
    // shared objects are stored.
    Pool(weak_from_this().lock());
    return false;
}

bool BetterWaitForSeconds::WaitForSecondsRealtime::KeepWaiting() {
    if (RealClock() < waitUntil) return true;
    Pool(weak_from_this().lock());
    return false;
}

BetterWaitForSeconds::Lease<BetterWaitForSeconds::WaitForSeconds> BetterWaitForSeconds::Wait(float seconds) {
    auto w = StackOf<WaitForSeconds>().Take();
    w->waitUntil = GameClock() + seconds;
    return Lease<WaitForSeconds>(std::move(w));
}

BetterWaitForSeconds::Lease<BetterWaitForSeconds::WaitForSecondsRealtime> BetterWaitForSeconds::WaitRealtime(float seconds) {
    auto w = StackOf<WaitForSecondsRealtime>().Take();
    w->waitUntil = RealClock() + seconds;
    return Lease<WaitForSecondsRealtime>(std::move(w));
}

void BetterWaitForSeconds::Pool(std::shared_ptr<WaitForSeconds> instance) {
    if (instance) StackOf<WaitForSeconds>().items.push_back(std::move(instance));
}
void BetterWaitForSeconds::Pool(std::shared_ptr<WaitForSecondsRealtime> instance) {
    if (instance) StackOf<WaitForSecondsRealtime>().items.push_back(std::move(instance));
}

size_t BetterWaitForSeconds::PooledWaits() { return StackOf<WaitForSeconds>().items.size(); }
size_t BetterWaitForSeconds::PooledRealtimeWaits() { return StackOf<WaitForSecondsRealtime>().items.size(); }
