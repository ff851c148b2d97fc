// Multicast events: what a call reaches while its listeners change the event under it.
#include "engine/base/Event.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using engine::Event;

TEST(EventTest, ACallReachesTheListenersItStartedWith) {
    Event<int> event;
    std::vector<std::string> calls;
    engine::Subscription third;
    auto first = event.Add([&](int n) {
        calls.push_back("first " + std::to_string(n));
        if (n == 1) {
            event.Add([&](int m) { calls.push_back("added " + std::to_string(m)); }, &calls);
            third.Reset();
        }
    });
    auto second = event.Add([&](int n) { calls.push_back("second " + std::to_string(n)); });
    third = event.Add([&](int n) { calls.push_back("third " + std::to_string(n)); });

    event.Invoke(1); // the listener added now is not called, the one removed now still is
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1", "third 1"}));
    EXPECT_EQ(event.Count(), 3u);
    calls.clear();
    event.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "second 2", "added 2"}));
}

TEST(EventTest, ANestedCallSeesTheListOfItsOwnStart) {
    Event<int> event;
    std::vector<std::string> calls;
    auto a = event.Add([&](int depth) {
        calls.push_back("a" + std::to_string(depth));
        if (depth == 0) {
            event.Add([&](int d) { calls.push_back("c" + std::to_string(d)); }, &calls);
            event.Invoke(1); // starts after the add: reaches the new listener
        }
    });
    auto b = event.Add([&](int depth) { calls.push_back("b" + std::to_string(depth)); });
    event.Invoke(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"a0", "a1", "b1", "c1", "b0"}));
}

TEST(EventTest, RemovingByIdOwnerOrAllDuringACall) {
    int owner = 0, calls = 0;
    Event<> event;
    int a = 0, b = 0, c = 0;
    auto clearing = event.Add([&] {
        ++a;
        event.RemoveAll(&owner);
        event.Clear();
    });
    event.Add([&] { ++b; }, &owner);
    event.Add([&] { ++c; }, &owner);
    event.Remove(12345); // an unknown id changes nothing
    EXPECT_EQ(event.Count(), 3u);
    event.Invoke();
    EXPECT_EQ(a + b + c, 3); // cleared during the call: the call still reaches everyone
    EXPECT_TRUE(event.Empty());
    event.Invoke();
    EXPECT_EQ(a + b + c, 3);

    event.Add([&] { ++b; }, &owner);
    const uint64_t id = event.Add([&] { ++c; }, &calls);
    event.RemoveAll(&owner);
    event.Remove(id);
    EXPECT_TRUE(event.Empty());
}

TEST(EventTest, CopiesChangeIndependently) {
    Event<> original;
    int a = 0, b = 0;
    auto first = original.Add([&] { ++a; });
    Event<> copy = original;
    auto second = copy.Add([&] { ++b; });
    original.Invoke();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    copy.Invoke();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    copy.Clear();
    original.Invoke();
    EXPECT_EQ(a, 3);
    EXPECT_EQ(original.Count(), 1u);
}

TEST(EventTest, AListenerMayDestroyTheEventItIsCalledFrom) {
    auto event = std::make_unique<Event<>>();
    int later = 0;
    auto destroying = event->Add([&] { event.reset(); });
    auto counting = event->Add([&] { ++later; });
    event->Invoke();
    EXPECT_EQ(event, nullptr);
    EXPECT_EQ(later, 1);
}

TEST(EventTest, ASubscriptionRemovesItsListenerWhenItGoes) {
    Event<> event;
    int a = 0, b = 0;
    auto kept = event.Add([&] { ++a; });
    {
        auto brief = event.Add([&] { ++b; });
        event.Invoke();
    }
    event.Invoke();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(event.Count(), 1u);

    // moved: the new holder owns the listener, the old one removes nothing
    engine::Subscription moved = std::move(kept);
    kept.Reset();
    EXPECT_EQ(event.Count(), 1u);
    EXPECT_TRUE(moved.Active());
    moved = engine::Subscription{};
    EXPECT_TRUE(event.Empty());
}

TEST(EventTest, ASubscriptionMayOutliveItsEventAndLeaveDuringACall) {
    engine::Subscription survivor;
    {
        Event<> event;
        survivor = event.Add([] {});
        EXPECT_TRUE(survivor.Active());
    }
    EXPECT_FALSE(survivor.Active());
    survivor.Reset(); // the event is gone: nothing to do

    Event<> event;
    int later = 0;
    engine::Subscription second;
    auto first = event.Add([&] { second.Reset(); });
    second = event.Add([&] { ++later; });
    event.Invoke(); // removed during the call: this call still reaches it
    event.Invoke();
    EXPECT_EQ(later, 1);

    // a copy of the event keeps its own listeners; the subscription leaves only the original
    Event<> original;
    int n = 0;
    auto sub = original.Add([&] { ++n; });
    Event<> copy = original;
    sub.Reset();
    original.Invoke();
    copy.Invoke();
    EXPECT_EQ(n, 1);
}

} // namespace
