/*
 * Checks how pointer events from a headless device turn into the per-frame answers of the static
 * Input queries. Events handed straight to the device wait until the test calls engine.Frame(), so
 * a test can pack several into one frame. The PointerDriver's gestures run the frames themselves,
 * so a component updating in those frames is needed to see their intermediate states.
 * PointerWatcher is that component and keeps one record per update. The last two tests build their
 * own engine without asking for the input module, to cover its creation by a first read.
 */
#include "engine/device/Input.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "devices/headless/PointerDriver.h"
#include "engine/schedule/Time.h"
#include "engine/world/Camera.h"
#include "engine/world/Physics.h"

using namespace enginetest;
using engine::GameObject;
using engine::Input;
using engine::PointerEvent;

namespace {

/// What a game component sees of the pointer in its update, frame by frame.
struct Seen {
    bool down, up, held;
    glm::vec2 position;
};

// Records the pointer at each update, so a test can look back at frames that ran inside a driver
// call. Tests clear the list after the start-up frame to make index 0 the first frame of the
// gesture.
class PointerWatcher : public engine::Component {
public:
    std::vector<Seen> frames;

protected:
    void Update() override {
        glm::vec3 p = Input::mousePosition();
        // The depth of the position is dropped here; the tests that read Input directly compare it
        // with 0.
        frames.push_back(
            {Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), Input::GetMouseButton(0), {p.x, p.y}});
    }
};

class InputTest : public EngineTest {
protected:
    // The engine is meant to hold the input module from its first frame.
    InputTest() : pointer(device, engine) { engine.Module<engine::InputModule>(); }

    struct State {
        bool down, up, held;
    };
    // Reads the state left by the last finished frame, from outside any component.
    static State Now() {
        return {Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), Input::GetMouseButton(0)};
    }
    // Packs the three flags into one text, so a whole sequence compares in one line: "D-H" is
    // pressed this frame and held, "-U-" is released this frame.
    static std::string Str(State s) {
        return std::string(s.down ? "D" : "-") + (s.up ? "U" : "-") + (s.held ? "H" : "-");
    }

    devices::PointerDriver pointer;
};

TEST_F(InputTest, DownUpAndHeldFollowThePressFrameByFrame) {
    std::vector<std::string> seen;
    device.PointerDown({10, 20});
    engine.Frame();
    seen.push_back(Str(Now()));
    // No event arrives before this frame, so down must drop while held stays.
    engine.Frame();
    seen.push_back(Str(Now()));
    device.PointerUp({10, 20});
    engine.Frame();
    seen.push_back(Str(Now()));
    engine.Frame();
    seen.push_back(Str(Now()));
    EXPECT_EQ(seen, (std::vector<std::string>{"D-H", "--H", "-U-", "---"}));
}

TEST_F(InputTest, PressAndReleaseInOneFrameCountBoth) {
    device.PointerDown({5, 5});
    device.PointerUp({5, 5});
    engine.Frame();
    // Both edges are reported although the button is no longer held at the end of the frame; a
    // quick tap must not vanish between two frames.
    EXPECT_EQ(Str(Now()), "DU-");
    EXPECT_EQ(Input::touchCount(), 1);
    // The touch shows its last phase, and it still counts as a touch until the next frame.
    EXPECT_EQ(Input::GetTouch(0).phase, engine::TouchPhase::Ended);
    engine.Frame();
    EXPECT_EQ(Str(Now()), "---");
    EXPECT_EQ(Input::touchCount(), 0);

    // a release and a new press in one frame: still held afterwards
    device.PointerDown({5, 5});
    engine.Frame();
    device.PointerUp({5, 5});
    device.PointerDown({7, 7});
    engine.Frame();
    // Up belongs to the first press and down to the second, so all three flags are set together.
    EXPECT_EQ(Str(Now()), "DUH");
}

TEST_F(InputTest, ComponentsReadTheStateOfTheFrameInTheirUpdate) {
    auto& w = GameObject::Create("w").AddComponent<PointerWatcher>();
    engine.Frame(); // started, first update with nothing pressed
    pointer.Press({100, 200});
    pointer.MoveTo({110, 220});
    pointer.Release();
    // One start-up frame plus one frame for each of the three driver calls.
    ASSERT_EQ(w.frames.size(), 4u);
    EXPECT_FALSE(w.frames[0].down || w.frames[0].held);
    EXPECT_TRUE(w.frames[1].down && w.frames[1].held);
    EXPECT_EQ(w.frames[1].position, glm::vec2(100, 200));
    EXPECT_TRUE(!w.frames[2].down && w.frames[2].held);
    EXPECT_EQ(w.frames[2].position, glm::vec2(110, 220));
    EXPECT_TRUE(w.frames[3].up && !w.frames[3].held);
}

TEST_F(InputTest, PositionFollowsMovesAndStaysAfterRelease) {
    EXPECT_EQ(Input::mousePosition(), glm::vec3(0.f));
    device.PointerMove({30, 40}); // a mouse moving with no button down
    engine.Frame();
    EXPECT_EQ(Input::mousePosition(), glm::vec3(30, 40, 0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::touchCount(), 0);
    // The tap runs its own frames, so the extra frame below is one without events, in which the
    // position must stay put.
    pointer.Tap({300, 400});
    engine.Frame();
    EXPECT_EQ(Input::mousePosition(), glm::vec3(300, 400, 0));
}

TEST_F(InputTest, RawEventsOfTheFrameInOrder) {
    device.PointerDown({1, 1});
    device.PointerMove({2, 2});
    device.PointerUp({3, 3});
    engine.Frame();
    // The list keeps every event of the frame, while mousePosition() gives just the last one, here
    // (3, 3).
    const auto& events = Input::PointerEventsThisFrame();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, PointerEvent::Kind::Down);
    EXPECT_EQ(events[1].kind, PointerEvent::Kind::Move);
    EXPECT_EQ(events[2].kind, PointerEvent::Kind::Up);
    EXPECT_EQ(events[2].position, glm::vec2(3, 3));
    EXPECT_EQ(Input::mousePosition(), glm::vec3(3, 3, 0));
    engine.Frame();
    EXPECT_TRUE(Input::PointerEventsThisFrame().empty());
}

TEST_F(InputTest, RepeatedDownOrStrayUpOnlyMoveThePointer) {
    device.PointerDown({1, 1});
    engine.Frame();
    // A second down without an up between them gives no new down edge, but its position counts.
    device.PointerDown({4, 4});
    engine.Frame();
    EXPECT_EQ(Str(Now()), "--H");
    EXPECT_EQ(Input::mousePosition(), glm::vec3(4, 4, 0));
    device.PointerUp({5, 5});
    engine.Frame();
    // The button is already up, so this release must not raise the up flag.
    device.PointerUp({6, 6});
    engine.Frame();
    EXPECT_EQ(Str(Now()), "---");
    EXPECT_EQ(Input::mousePosition(), glm::vec3(6, 6, 0));
}

TEST_F(InputTest, TouchPhasesFollowTheFinger) {
    std::vector<engine::TouchPhase> phases;
    // Reads index 0 and therefore needs a live touch, which includes the frame of the release.
    auto record = [&] { phases.push_back(Input::GetTouch(0).phase); };
    pointer.Press({10, 10});
    record();
    pointer.Wait(1);
    record();
    pointer.MoveTo({20, 15});
    record();
    // The delta is the movement since the previous frame: (20, 15) minus (10, 10).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(10, 5));
    pointer.Release();
    record();
    using P = engine::TouchPhase;
    EXPECT_EQ(phases, (std::vector<P>{P::Began, P::Stationary, P::Moved, P::Ended}));
    pointer.Wait(1);
    LogCapture log;
    EXPECT_EQ(Input::touchCount(), 0);
    // Called for its log message alone; an index without a touch is reported and does not throw.
    Input::GetTouch(0);
    EXPECT_TRUE(log.Contains("no touch at index 0"));
}

TEST_F(InputTest, OnlyThePrimaryButtonExists) {
    device.PointerDown({1, 1});
    engine.Frame();
    // Buttons 1 and 2 are valid to ask for and simply never pressed here, whereas a negative index
    // is logged as an error in the call.
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButton(2));
    LogCapture log;
    EXPECT_FALSE(Input::GetMouseButton(-1));
    EXPECT_TRUE(log.Contains("invalid mouse button index -1"));
}

TEST_F(InputTest, DragMovesInEvenStepsOneFramePerStep) {
    auto& w = GameObject::Create("w").AddComponent<PointerWatcher>();
    engine.Frame();
    w.frames.clear();
    uint64_t before = engine::Time::frameCount();
    pointer.Drag({100, 100}, {200, 300}, 4);
    EXPECT_EQ(engine::Time::frameCount() - before, 6u); // press, four moves, release
    ASSERT_EQ(w.frames.size(), 6u);
    // Each of the four steps adds a quarter of the way, (25, 50). The release happens at the end
    // point, so that point appears twice.
    const glm::vec2 expected[] = {{100, 100}, {125, 150}, {150, 200}, {175, 250}, {200, 300}, {200, 300}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(w.frames[i].position.x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(w.frames[i].position.y, expected[i].y, 1e-4f) << i;
        // Held from the press through the last move, frames 0 to 4, and no longer in the release
        // frame 5.
        EXPECT_EQ(w.frames[i].held, i < 5) << i;
    }
    EXPECT_TRUE(w.frames[0].down);
    EXPECT_TRUE(w.frames[5].up);
    EXPECT_FALSE(pointer.held());
    EXPECT_EQ(pointer.position(), glm::vec2(200, 300));
}

TEST_F(InputTest, TapsTakeTwoFramesOrOne) {
    auto& w = GameObject::Create("w").AddComponent<PointerWatcher>();
    engine.Frame();
    w.frames.clear();
    pointer.Tap({50, 60});
    ASSERT_EQ(w.frames.size(), 2u);
    EXPECT_TRUE(w.frames[0].down && !w.frames[0].up);
    EXPECT_TRUE(!w.frames[1].down && w.frames[1].up);
    w.frames.clear();
    // Press and release share one frame, so both edges must appear in a single record.
    pointer.TapWithinFrame({70, 80});
    ASSERT_EQ(w.frames.size(), 1u);
    EXPECT_TRUE(w.frames[0].down && w.frames[0].up && !w.frames[0].held);
}

TEST_F(InputTest, DragBetweenWorldPointsGoesThroughTheMainCamera) {
    auto& camGo = GameObject::Create("Main Camera");
    camGo.SetTag("MainCamera");
    camGo.transform().SetPosition({0, 12, -6});
    camGo.transform().SetEulerAngles({65, 0, 0});
    camGo.AddComponent<engine::Camera>();
    auto& board = GameObject::Create("board");
    // The box is 0.1 thick around height 0, which puts its top at 0.05, the height used for both
    // drag points.
    board.AddComponent<engine::BoxCollider>().size = {20, 0.1f, 20};

    // where the finger ends, the ray meets the board at the target point
    pointer.DragWorld({-2, 0.05f, -3}, {3, 0.05f, 2}, 5);
    engine::RaycastHit hit;
    // Sends the final screen position back through the camera, so the check covers both directions
    // of the projection.
    ASSERT_TRUE(engine::Physics::Raycast(engine::Camera::main()->ScreenPointToRay(Input::mousePosition()), hit));
    EXPECT_NEAR(hit.point.x, 3.f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 2.f, 1e-3f);

    // Without a main camera a world point has no place on the screen: the driver answers (0, 0)
    // and logs why.
    engine::DestroyImmediate(&camGo);
    LogCapture log;
    EXPECT_EQ(devices::PointerDriver::ScreenPointOf({1, 2, 3}), glm::vec2(0.f));
    EXPECT_TRUE(log.Contains("no camera"));
}

// Without the engine creating the module, the first use creates it: a component that reads the
// pointer in its update still sees the press of that frame.
TEST(InputFirstUseTest, AModuleCreatedByTheFirstReadSeesThatFramesEvents) {
    engine::Log::SetConsole(false);
    devices::HeadlessDevice device;
    engine::Engine eng(device);
    // The watcher's first update is what reads Input for the first time in this engine.
    auto& w = GameObject::Create("w").AddComponent<PointerWatcher>();
    eng.Frame();
    device.PointerDown({8, 9});
    eng.Frame();
    ASSERT_EQ(w.frames.size(), 2u);
    EXPECT_TRUE(w.frames[1].down);
    EXPECT_EQ(w.frames[1].position, glm::vec2(8, 9));
    engine::Log::SetConsole(true);
}

// The press is queued before any frame has run. Reading Input in between must neither show it
// early nor use it up, so the first frame still reports the down edge.
TEST(InputFirstUseTest, EventsBeforeTheFirstFrameBelongToIt) {
    devices::HeadlessDevice device;
    engine::Engine eng(device);
    device.PointerDown({1, 2});
    EXPECT_FALSE(Input::GetMouseButton(0)); // nothing has happened before the first frame
    eng.Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
}

} // namespace
