/*
 * Checks how scenes are registered, built, injected, switched and torn down, and what happens to
 * objects that outlive their scene. Each scene is a builder function registered under a name;
 * loading it runs the builder, then injects and wakes the objects it made, while their start hooks
 * wait for the next frame. Recorder components write their hooks into a shared trace, which the
 * tests compare as one string to pin the order. Further tests cover singleton lookup, messages
 * sent by name and the revision counters that tell when a search result has gone stale.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "EngineTestSupport.h"
#include "engine/scene/Container.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Singleton.h"
#include "engine/schedule/MainThread.h"

using namespace enginetest;
using engine::GameObject;

namespace {

struct Board : engine::Component {};
struct Manager : engine::Singleton<Manager> {};

// Notes during Awake whether the handle was already filled. Looking at the handle afterwards could
// not tell injection before Awake from injection after it.
struct NeedsBoard : engine::Component {
    engine::Handle<Board> board;
    bool hadBoardInAwake = false;
    void OnInject(engine::Container& c) override { board = c.Resolve<Board>("NeedsBoard"); }
    void Awake() override { hadBoardInAwake = static_cast<bool>(board); }
};

struct BoardInstaller : engine::Installer {
    engine::Handle<Board> board;
    // Dereferences the handle, so a scene builder has to set board before it returns and the
    // bindings are installed.
    void InstallBindings(engine::Container& c) override { c.BindInstance<Board>(*board); }
};

// The scene registry is static and shared by all tests in the process. Clearing it on both sides
// keeps names and build indices from leaking from one test into another.
class SceneTest : public EngineTest {
protected:
    SceneTest() { engine::SceneManager::ClearRegistry(); }
    ~SceneTest() override { engine::SceneManager::ClearRegistry(); }
};

TEST_F(SceneTest, SceneObjectsAreAllCreatedBeforeAnyIsStartedAndFocusComesBetween) {
    Trace& t = trace;
    engine::SceneManager::Register("Level", [&](engine::Scene&) {
        GameObject::Create("a").AddComponent<Recorder>(&t, "a");
        GameObject::Create("b").AddComponent<Recorder>(&t, "b");
    });
    engine::SceneManager::LoadScene("Level");
    // the first report is focus gained alone: an application that was never paused is not resumed
    EXPECT_EQ(t.Joined(), "a.awake a.enable b.awake b.enable a.focus b.focus");
    t.lines.clear();
    // The start hooks run in the first frame after the load, for both objects before either is
    // updated.
    engine.Frame();
    EXPECT_EQ(t.Joined(), "a.start b.start a.update b.update a.late b.late");
}

// An object that a scene's builder marks to survive scene loads is woken, started and updated with
// the scene's own objects, and injected from the scene's container.
TEST_F(SceneTest, AnObjectMadePersistentWhileItsSceneIsBuiltStillWakesAndUpdates) {
    Trace& t = trace;
    NeedsBoard* needs = nullptr;
    engine::SceneManager::Register("Level", [&](engine::Scene&) {
        auto& b = GameObject::Create("board").AddComponent<Board>();
        GameObject::Create("installer").AddComponent<BoardInstaller>().board = engine::Handle<Board>(&b);
        auto& keep = GameObject::Create("service");
        keep.AddComponent<Recorder>(&t, "service");
        needs = &keep.AddComponent<NeedsBoard>();
        // Called while the builder is still running, before the object has been woken. The object
        // must not drop out of the wake-up pass by leaving the scene's own list.
        keep.DontDestroyOnLoad();
        GameObject::Create("a").AddComponent<Recorder>(&t, "a");
    });
    engine::SceneManager::LoadScene("Level");
    // The service was created before "a" but is woken after it: persistent objects follow the
    // scene's own.
    EXPECT_EQ(t.Joined(), "a.awake a.enable service.awake service.enable a.focus service.focus");
    ASSERT_NE(needs, nullptr);
    EXPECT_TRUE(needs->hadBoardInAwake);
    t.lines.clear();
    engine.Frame();
    EXPECT_EQ(t.Joined(), "a.start service.start a.update service.update a.late service.late");

    // the next load takes the scene's object and leaves the service alone: woken once
    engine::SceneManager::Register("Next", [&](engine::Scene&) {});
    t.lines.clear();
    engine::SceneManager::LoadScene("Next");
    engine.Frame();
    // The load happens outside a frame, so "a" is torn down at once. The service shows no second
    // awake, enable or start, only the hooks of the one frame that follows.
    EXPECT_EQ(t.Joined(), "a.disable a.destroy service.update service.late");
}

TEST_F(SceneTest, InjectionHappensBeforeTheCreationHookAndAMissingBindingNamesTheType) {
    LogCapture log;
    NeedsBoard* needs = nullptr;
    engine::SceneManager::Register("Level", [&](engine::Scene&) {
        auto& b = GameObject::Create("board").AddComponent<Board>();
        GameObject::Create("installer").AddComponent<BoardInstaller>().board = engine::Handle<Board>(&b);
        needs = &GameObject::Create("user").AddComponent<NeedsBoard>();
    });
    engine::SceneManager::LoadScene("Level");
    ASSERT_NE(needs, nullptr);
    EXPECT_TRUE(needs->hadBoardInAwake);

    engine::SceneManager::Register("Empty",
                                   [&](engine::Scene&) { GameObject::Create("user").AddComponent<NeedsBoard>(); });
    // This scene has no installer, so nothing binds Board. The failed resolve is reported in the
    // log, and the load call still returns.
    engine::SceneManager::LoadScene("Empty");
    EXPECT_TRUE(log.Contains("Unable to resolve type"));
    EXPECT_TRUE(log.Contains("Board"));
}

TEST_F(SceneTest, ObjectsMadeThroughTheContainerAreFilledBeforeTheirCreationHook) {
    engine::SceneManager::Register("Level", [&](engine::Scene&) {
        auto& b = GameObject::Create("board").AddComponent<Board>();
        GameObject::Create("installer").AddComponent<BoardInstaller>().board = engine::Handle<Board>(&b);
    });
    engine::SceneManager::LoadScene("Level");
    // The component sits on a template, so its Awake first runs on the copies. The scene's
    // container keeps its bindings after the load and can fill a copy made later.
    auto& tpl = engine::Templates::Create("holder");
    tpl.AddComponent<NeedsBoard>();
    auto& made = engine::SceneManager::GetActiveScene()->container().Instantiate(tpl);
    EXPECT_TRUE(made.GetComponent<NeedsBoard>()->hadBoardInAwake);
    auto& plain = GameObject::Instantiate(tpl);
    EXPECT_FALSE(plain.GetComponent<NeedsBoard>()->hadBoardInAwake); // a plain copy is not filled
}

TEST_F(SceneTest, HeldBackActivationStopsAtNinetyPercentUntilAllowed) {
    int loaded = 0;
    engine::SceneManager::Register("Start", [&](engine::Scene&) { GameObject::Create("keep").DontDestroyOnLoad(); });
    engine::SceneManager::Register("Level", [&](engine::Scene&) {
        ++loaded;
        GameObject::Create("level");
    });
    engine::SceneManager::LoadScene("Start");
    std::vector<std::string> names;
    // Subscribed only after "Start" has loaded, so the list ends up holding "Level" alone.
    engine::Subscription id =
        engine::SceneManager::sceneLoaded().Add([&](const std::string& n) { names.push_back(n); });
    auto op = engine::SceneManager::LoadSceneAsync("Level");
    // Cleared before any frame runs, so the load cannot activate first. However many frames pass,
    // progress then rests at 0.9 and the builder is not called.
    op->allowSceneActivation = false;
    engine.RunFrames(5);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(loaded, 0);
    op->allowSceneActivation = true;
    engine.Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Level");
    EXPECT_EQ(names, (std::vector<std::string>{"Level"}));
    // the object marked to survive lives on in the persistent scene
    auto scenes = engine::SceneManager::LoadedScenes();
    // The two scenes are "Level" and the persistent one, which comes last in the list.
    ASSERT_EQ(scenes.size(), 2u);
    ASSERT_EQ(scenes.back()->rootObjects().size(), 1u);
    EXPECT_EQ(scenes.back()->rootObjects()[0]->name(), "keep");
    // The listener holds a reference to names, so it is removed before the test's locals go away.
    id.Reset();
}

TEST_F(SceneTest, LaterLoadsQueueBehindAHeldBackOne) {
    engine::SceneManager::Register("A", [](engine::Scene&) {});
    engine::SceneManager::Register("B", [](engine::Scene&) {});
    auto a = engine::SceneManager::LoadSceneAsync("A");
    a->allowSceneActivation = false;
    auto b = engine::SceneManager::LoadSceneAsync("B");
    // B has no hold of its own. It stays unfinished only because A is ahead of it in the queue.
    engine.RunFrames(3);
    EXPECT_FALSE(b->isDone());
    a->allowSceneActivation = true;
    engine.RunFrames(3);
    EXPECT_TRUE(a->isDone());
    EXPECT_TRUE(b->isDone());
    // Loads finish in the order they were requested, so the last one requested ends up active.
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "B");
}

/// Loads another scene from its own hooks and goes on using itself afterwards.
struct SceneSwitcher : engine::Component {
    Trace* trace = nullptr;
    std::string target;
    // Chooses which hook requests the load: a sequence begun in Start when true, Update when
    // false.
    bool fromSequence = false;
    void Start() override {
        if (fromSequence) StartRoutine(Switch(this));
    }
    void Update() override {
        if (fromSequence || target.empty()) return;
        engine::SceneManager::LoadScene(target);
        // still alive: the load waits for the end of the frame
        trace->Add(gameObject().name() + ".after-load-in-" + gameObject().scene()->name());
        // An empty target makes Update return early, so the load is requested once.
        target.clear();
    }
    void OnDestroy() override { trace->Add(gameObject().name() + ".destroy"); }
    // Static, with the component passed in as self. The sequence is still started on that
    // component, so it stops when the object is destroyed.
    static engine::Routine Switch(SceneSwitcher* self) {
        engine::NextFrame next;
        co_await next;
        engine::SceneManager::LoadScene(self->target);
        self->trace->Add(self->gameObject().name() + ".after-load-in-" + self->gameObject().scene()->name());
        // The scene change at the end of this frame destroys the object, so the sequence must not
        // come back from this wait. The mark below exists only for the test to find if it does.
        co_await next;
        self->trace->Add("sequence outlived its object");
    }
};

TEST_F(SceneTest, LoadSceneFromAHookWaitsForTheEndOfTheFrame) {
    for (bool fromSequence : {false, true}) {
        SCOPED_TRACE(fromSequence ? "from a timed sequence" : "from an update");
        Trace& t = trace;
        t.lines.clear();
        engine::SceneManager::Register("A", [&t, fromSequence](engine::Scene&) {
            auto& go = GameObject::Create("s");
            go.AddComponent<Recorder>(&t, "a");
            auto& sw = go.AddComponent<SceneSwitcher>();
            sw.trace = &t;
            sw.target = "B";
            sw.fromSequence = fromSequence;
        });
        engine::SceneManager::Register(
            "B", [&t](engine::Scene&) { GameObject::Create("b").AddComponent<Recorder>(&t, "b"); });
        engine::SceneManager::LoadScene("A");
        // Update requests the load in frame 1. The sequence starts in frame 1, waits, and requests
        // it in frame 2, so it needs one frame more.
        engine.RunFrames(fromSequence ? 2 : 1);
        // the rest of the frame runs on the old scene; the new one is created at its end
        EXPECT_NE(t.Joined().find("s.after-load-in-A a.late a.disable a.destroy s.destroy b.awake b.enable"),
                  std::string::npos)
            << t.Joined();
        EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "B");
        // Cleared so that only the new scene's hooks remain. The earlier check searches for a part
        // of the trace, because loading "A" adds its own hooks and, on the second pass, the
        // teardown of the previous "B".
        t.lines.clear();
        engine.RunFrames(2);
        EXPECT_EQ(t.Joined().find("outlived"), std::string::npos);
        EXPECT_EQ(t.Joined(), "b.start b.update b.late b.update b.late");
    }
}

TEST_F(SceneTest, LoadSceneOutsideAFrameLoadsAtOnce) {
    engine::SceneManager::Register("A", [](engine::Scene&) { GameObject::Create("a"); });
    engine::SceneManager::LoadScene("A");
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "A");
    ASSERT_EQ(engine::SceneManager::GetActiveScene()->rootObjects().size(), 1u);
}

TEST_F(SceneTest, SingletonFindsTheFirstActiveInstanceCachesItAndCreatesNothing) {
    // With no manager in the scene the result is an empty handle; asking does not create one.
    EXPECT_FALSE(Manager::Instance());
    auto& first = GameObject::Create("m1");
    first.SetActive(false);
    first.AddComponent<Manager>();
    EXPECT_FALSE(Manager::Instance()); // inactive objects are not found
    auto& second = GameObject::Create("m2").AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance().get(), &second);
    // The first object could now be found too, but the cached instance is kept while it lives.
    first.SetActive(true);
    EXPECT_EQ(Manager::Instance().get(), &second); // cached
    engine::Destroy(&second.gameObject());
    // Destroy takes effect in the course of a frame, so one has to run before the cached handle
    // goes empty and the lookup is repeated.
    engine.Frame();
    EXPECT_EQ(Manager::Instance().get(), first.GetComponent<Manager>()); // destroyed: looked up again
    // Only the first manager is left, so none of the lookups made another.
    EXPECT_EQ(engine::FindObjectsOfType<Manager>().size(), 1u);
}

// A game with a hundred thousand levels registers a scene for each at start-up: every name keeps
// its build index, a name registered again keeps its place and takes the new builder.
TEST_F(SceneTest, AHundredThousandScenesKeepTheirIndicesAndARegisteredNameIsReplacedInPlace) {
    constexpr int kScenes = 100000;
    for (int i = 0; i < kScenes; ++i)
        engine::SceneManager::Register("GameScene" + std::to_string(i + 1), {});
    int built = 0;
    // Replaces the empty builder given in the loop. Indices start at 0, so "GameScene500" stays at
    // 499 and the scene count does not grow.
    engine::SceneManager::Register("GameScene500", [&built](engine::Scene&) { ++built; });
    EXPECT_EQ(engine::SceneManager::sceneCountInBuildSettings(), kScenes);
    EXPECT_EQ(engine::SceneManager::IndexOf("GameScene1"), 0);
    EXPECT_EQ(engine::SceneManager::IndexOf("GameScene500"), 499);
    EXPECT_EQ(engine::SceneManager::IndexOf("GameScene100000"), kScenes - 1);
    // An unknown name gives -1, as does a known one once the registry has been cleared.
    EXPECT_EQ(engine::SceneManager::IndexOf("GameScene100001"), -1);
    EXPECT_EQ(engine::SceneManager::NameOf(77), "GameScene78");
    engine::SceneManager::LoadScene("GameScene500");
    EXPECT_EQ(built, 1);
    engine::SceneManager::ClearRegistry();
    EXPECT_EQ(engine::SceneManager::IndexOf("GameScene1"), -1);
}

TEST_F(SceneTest, MessagesByNameArriveOnTheMainThreadBetweenFrames) {
    struct Receiver : engine::Component {
        std::vector<std::string> got;
        // The return value tells the sender whether the message was handled. If no component
        // accepts it, the send is logged as having no receiver.
        bool OnMessage(std::string_view m, const std::string& arg) override {
            if (m != "OnConsent") return false;
            got.push_back(arg);
            return true;
        }
    };
    auto& go = GameObject::Create("sdk");
    auto& r = go.AddComponent<Receiver>();
    // The thread captures a handle rather than a reference to the object.
    std::thread other([h = go.handle()] { engine::MainThread::SendMessage(h, "OnConsent", "granted"); });
    other.join();
    // The join guarantees that the message has already been sent, so an empty list shows that it
    // is waiting for the frame and is not merely late.
    EXPECT_TRUE(r.got.empty());
    engine.Frame();
    EXPECT_EQ(r.got, (std::vector<std::string>{"granted"}));
    LogCapture log;
    go.SendMessage("Nobody");
    EXPECT_TRUE(log.Contains("has no receiver"));
}

} // namespace

namespace {

struct Marker : engine::Component {};

// A list of what a search of the scene found holds while the hierarchy revision has not moved: every
// change of what the search finds, or of its order, moves it; a move of an object does not.
TEST_F(SceneTest, TheHierarchyRevisionMovesWithWhatASearchFindsAndNotWithAMove) {
    GameObject& a = GameObject::Create("A");
    GameObject& b = GameObject::Create("B");
    GameObject& child = GameObject::Create("Child", &a.transform());
    Marker& marker = child.AddComponent<Marker>();
    // Filled by the "an object made" row and used by the last two rows.
    engine::GameObject* made = nullptr;
    struct Change {
        const char* what;
        std::function<void()> run;
        bool moves;
    };
    // The rows run in order on the same objects and build on one another: "shown" needs the
    // earlier "hidden", and the persistent and destroyed rows need the object made before them.
    // Reordering them can turn a change into one that does nothing, or use made while it is null.
    const std::vector<Change> changes = {
        {"a move",
         [&] {
             a.transform().SetPosition({1.f, 2.f, 3.f});
         },
         false},
        {"a turn and a scale",
         [&] {
             child.transform().SetLocalScale(glm::vec3(2.f));
             child.transform().SetRotation(glm::quat(glm::vec3(0.f, 1.f, 0.f)));
         },
         false},
        {"an object made", [&] { made = &GameObject::Create("Made"); }, true},
        {"an object copied", [&] { (void)GameObject::Instantiate(child); }, true},
        {"a component added", [&] { (void)b.AddComponent<Marker>(); }, true},
        {"a component disabled", [&] { marker.SetEnabled(false); }, true},
        {"an object hidden", [&] { child.SetActive(false); }, true},
        {"an object shown", [&] { child.SetActive(true); }, true},
        {"another parent", [&] { child.transform().SetParent(&b.transform(), true); }, true},
        {"another sibling place", [&] { a.transform().SetAsLastSibling(); }, true},
        {"made persistent", [&] { made->DontDestroyOnLoad(); }, true},
        {"destroyed", [&] { engine::DestroyImmediate(made); }, true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // Both counters are read afresh for each row and compared only for a difference, so a
        // change may move them by more than one. The hierarchy revision moves for what a search
        // would notice; the general one moves for position, turn and scale as well.
        const uint64_t hierarchy = engine::Transform::HierarchyRevision();
        const uint64_t any = engine::Transform::Revision();
        c.run();
        EXPECT_EQ(engine::Transform::HierarchyRevision() != hierarchy, c.moves);
        EXPECT_NE(engine::Transform::Revision(), any) << "every change moves the revision";
    }
}

} // namespace
