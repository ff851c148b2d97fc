/*
 * Tests event channels that pass a typed value to listener components on separate objects. A
 * listener is built with a shared channel, enters the channel's list when enabled and leaves it
 * when disabled or destroyed. Raise walks that list from its end to its start, and each listener
 * forwards the value to the handlers of its response. All of this happens inside the Raise call,
 * so results can be read without running a frame. Several tests change the list in the middle of a
 * raise, which is where the walk needs the most care.
 */
#include "game/framework/GameEventChannels.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/framework/FrameworkTestSupport.h"

namespace {

using namespace CVVelk::GameEvents::Scripts;
using engine::GameObject;

class GameEventChannelsTest : public frameworktest::EngineFixture {
protected:
    /// An int listener on its own object whose response writes its name into `heard`.
    Listeners::IntListener& AddListener(const std::string& name, std::shared_ptr<Events::IntEvent> channel) {
        auto& listener = GameObject::Create(name).AddComponent<Listeners::IntListener>(channel);
        // The lambda copies `name`, since it is called long after the parameter is gone. The
        // fixture is passed along as a second argument and no subscription is kept here, whereas
        // the handlers added in the tests hold on to theirs.
        listener.OnEventResponse()->Add(
            [this, name](const int& v) { heard.push_back(name + ":" + std::to_string(v)); }, this);
        return listener;
    }
    std::vector<std::string> heard;
};

TEST_F(GameEventChannelsTest, RaiseReachesTheLastRegisteredListenerFirst) {
    auto channel = std::make_shared<Events::IntEvent>();
    AddListener("A", channel);
    AddListener("B", channel);
    AddListener("C", channel);
    channel->Raise(7);
    EXPECT_EQ(heard, (std::vector<std::string>{"C:7", "B:7", "A:7"}));
}

TEST_F(GameEventChannelsTest, AListenerIsRegisteredExactlyWhileItIsEnabled) {
    auto channel = std::make_shared<Events::IntEvent>();
    auto& a = AddListener("A", channel);
    // Enabled twice without a disable in between: still one entry.
    a.gameObject().SetActive(true);
    // Registering a listener that is already in the list must change nothing, or it would hear
    // each raise twice.
    channel->RegisterListener(&a);
    channel->Raise(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"A:1"}));

    a.gameObject().SetActive(false);
    channel->Raise(2);
    EXPECT_EQ(heard.size(), 1u);

    a.gameObject().SetActive(true);
    channel->Raise(3);
    EXPECT_EQ(heard.back(), "A:3");

    // Destroying an enabled listener has to remove it from the channel, which lives on and would
    // otherwise call a dead object at its next raise.
    engine::DestroyImmediate(&a.gameObject());
    EXPECT_TRUE(channel->Listeners().empty());
}

TEST_F(GameEventChannelsTest, UnregisteringOrRegisteringDuringARaiseFollowsTheWalk) {
    auto channel = std::make_shared<Events::IntEvent>();
    AddListener("A", channel);
    AddListener("B", channel);
    auto& c = AddListener("C", channel);
    Listeners::IntListener* late = nullptr;
    // C switches itself off and brings in a new listener while the raise is at C.
    auto listening65 = c.OnEventResponse()->Add([&](const int&) {
        c.gameObject().SetActive(false);
        if (!late) late = &AddListener("D", channel);
    });
    // C removes itself from place 2 and D is appended there, but the walk has already passed that
    // place and goes on to B at place 1. D therefore misses this raise.
    channel->Raise(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"C:1", "B:1", "A:1"}));

    heard.clear();
    channel->Raise(2);
    // The list is now A, B, D, so the newcomer is called first and C not at all.
    EXPECT_EQ(heard, (std::vector<std::string>{"D:2", "B:2", "A:2"}));
}

TEST_F(GameEventChannelsTest, AHandlerThatSwitchesOffAListenerBelowItHearsTheRaiseOnce) {
    auto channel = std::make_shared<Events::IntEvent>();
    auto& a = AddListener("A", channel);
    AddListener("B", channel);
    auto& c = AddListener("C", channel);
    // C, reached first, switches A off: A is skipped, C is not reached a second time.
    const engine::Subscription switchingA =
        c.OnEventResponse()->Add([&](const int&) { a.gameObject().SetActive(false); });
    // Removing A moves B to place 0 and C to place 1. A walk that simply stepped from 2 down to 1
    // would meet C again, so the position has to follow the removal.
    channel->Raise(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"C:1", "B:1"}));

    // Switching off several listeners below, and the current one, still calls each remaining one once.
    heard.clear();
    // Registration appends, so A loses its old place: the list becomes B, C, A and, with the next
    // line, B, C, A, D.
    a.gameObject().SetActive(true);      // A registers again, after C
    auto& d = AddListener("D", channel); // walk: D, A, C, B
    const engine::Subscription switchingCD = d.OnEventResponse()->Add([&](const int&) {
        c.gameObject().SetActive(false);
        d.gameObject().SetActive(false);
    });
    // C's handler from the first half is still subscribed and would switch A off. It does not run,
    // because D takes C out before the walk arrives there.
    channel->Raise(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"D:2", "A:2", "B:2"}));
}

TEST_F(GameEventChannelsTest, ListenersWithoutAChannelOrResponseStayQuiet) {
    auto& orphan = GameObject::Create("orphan").AddComponent<Listeners::IntListener>();
    // Disabling and enabling normally unregister and register; with no channel set, both must pass
    // without touching one.
    orphan.gameObject().SetActive(false);
    orphan.gameObject().SetActive(true);
    EXPECT_EQ(orphan.GameEvent(), nullptr);

    auto channel = std::make_shared<Events::IntEvent>();
    // Passing nullopt leaves the listener without a response. It still registers, so the channel
    // has to cope with a listener that has nothing to call.
    auto& mute = GameObject::Create("mute").AddComponent<Listeners::IntListener>(channel, std::nullopt);
    EXPECT_EQ(mute.OnEventResponse(), nullptr);
    EXPECT_EQ(channel->Listeners().size(), 1u);
    channel->Raise(5); // reaches the listener, which has nothing to forward to

    Events::IntEvent empty;
    empty.Raise(1);
    EXPECT_TRUE(empty.Listeners().empty());
}

TEST_F(GameEventChannelsTest, EveryPayloadKindReachesItsResponse) {
    auto& target = GameObject::Create("target");
    std::vector<std::string> got;

    auto voidChannel = std::make_shared<Events::VoidEvent>();
    auto& v = GameObject::Create("v").AddComponent<Listeners::VoidListener>(voidChannel);
    auto listening100 = v.OnEventResponse()->Add([&](const DataType::Void&) { got.push_back("void"); });
    // The void channel is raised without an argument, yet its handlers still receive a
    // DataType::Void, so they have the same one-parameter shape as the others.
    voidChannel->Raise();

    auto intChannel = std::make_shared<Events::IntEvent>();
    auto& i = GameObject::Create("i").AddComponent<Listeners::IntListener>(intChannel);
    auto listening105 = i.OnEventResponse()->Add([&](const int& x) { got.push_back("int " + std::to_string(x)); });
    intChannel->Raise(-3);

    auto floatChannel = std::make_shared<Events::FloatEvent>();
    auto& f = GameObject::Create("f").AddComponent<Listeners::FloatListener>(floatChannel);
    // 2.5 has an exact float form, so equality is a fair test here. A changed value would show up
    // as "float ?" in the final comparison.
    auto listening110 =
        f.OnEventResponse()->Add([&](const float& x) { got.push_back(x == 2.5f ? "float 2.5" : "float ?"); });
    floatChannel->Raise(2.5f);

    auto stringChannel = std::make_shared<Events::StringEvent>();
    auto& s = GameObject::Create("s").AddComponent<Listeners::StringListener>(stringChannel);
    auto listening115 = s.OnEventResponse()->Add([&](const std::string& x) { got.push_back("string " + x); });
    stringChannel->Raise("hi");

    auto transformChannel = std::make_shared<Events::TransformEvent>();
    auto& t = GameObject::Create("t").AddComponent<Listeners::TransformListener>(transformChannel);
    auto listening120 = t.OnEventResponse()->Add(
        [&](const engine::Handle<engine::Transform>& x) { got.push_back("transform " + x->gameObject().name()); });
    transformChannel->Raise(engine::Handle<engine::Transform>(&target.transform()));

    auto vectorChannel = std::make_shared<Events::Vector3Event>();
    auto& p = GameObject::Create("p").AddComponent<Listeners::Vector3Listener>(vectorChannel);
    auto listening127 = p.OnEventResponse()->Add(
        [&](const glm::vec3& x) { got.push_back(x == glm::vec3(1, 2, 3) ? "vector" : "vector ?"); });
    vectorChannel->Raise(glm::vec3(1, 2, 3));

    EXPECT_EQ(got,
              (std::vector<std::string>{"void", "int -3", "float 2.5", "string hi", "transform target", "vector"}));
}

TEST_F(GameEventChannelsTest, ACopiedListenerRegistersForItself) {
    auto channel = std::make_shared<Events::IntEvent>();
    auto& original = AddListener("A", channel);
    // The copy is enabled on creation and registers on the original's channel, so one raise
    // reaches two listeners. Both write "A" because the copied handler carries the name captured
    // for the original.
    GameObject::Instantiate(original.gameObject());
    ASSERT_EQ(channel->Listeners().size(), 2u);
    channel->Raise(4);
    // The copy keeps the original's response handlers.
    EXPECT_EQ(heard, (std::vector<std::string>{"A:4", "A:4"}));
    EXPECT_NE(channel->Listeners()[0], channel->Listeners()[1]);
}

} // namespace
