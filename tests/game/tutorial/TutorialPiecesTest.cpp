/*
 * Steps a simulated engine frame by frame and checks what the tutorial helpers show: the hand's
 * scale under a press, which overlays are active, and where the path hand is and how far it tilts.
 * The tests share the FeedbackTest fixture, which supplies `engine` and `device`. Scenes whose
 * component depends on its setup are built under an inactive root and switched on last. Durations
 * are checked as frame counts at 1/32 s a frame, so a change to a tween's length moves the
 * expected frames.
 */
#include <gtest/gtest.h>

#include "game/feedback/FeedbackTestSupport.h"
#include "game/tutorial/FtueUI.h"
#include "game/tutorial/HandInputController.h"

namespace {
using feedbacktest::FeedbackTest;

TEST_F(FeedbackTest, TheHandShrinksWhilePressedAndGrowsBackOnRelease) {
    auto& hand = engine::GameObject::Create("Hand");
    hand.AddComponent<CV::Velk::HandInputController>();
    engine.Frame();
    device.PointerDown({100, 100});
    engine.RunFrames(9); // 0.25 s and a little
    EXPECT_NEAR(hand.transform().localScale().x, 0.75f, 1e-5f);
    device.PointerUp({100, 100});
    engine.RunFrames(2); // a tween starts moving from the frame after it was made
    EXPECT_GT(hand.transform().localScale().x, 0.75f);
    // With the two frames above this makes ten since the release, nine of them moving: 9/32 s,
    // about 0.28 s.
    engine.RunFrames(8);
    EXPECT_NEAR(hand.transform().localScale().x, 1.f, 1e-5f);
    // a quick tap completes the shrink at once before growing back
    device.PointerDown({100, 100});
    // One frame is 1/32 s of a 0.25 s shrink, so the release comes while the shrink has hardly
    // begun.
    engine.Frame();
    device.PointerUp({100, 100});
    engine.Frame();
    engine.RunFrames(9);
    EXPECT_NEAR(hand.transform().localScale().x, 1.f, 1e-5f);
}

TEST_F(FeedbackTest, FtueUIShowsAndHidesItsThreeOverlays) {
    auto& root = engine::GameObject::Create("FtueUI");
    // Inactive until the three children and the component exist, so that activation finds the
    // whole hierarchy. The test passes no references to the overlays: FtueUI has to get them from
    // the objects under its root.
    root.SetActive(false);
    auto& joystick = engine::GameObject::Create("JoystickFtue", &root.transform());
    auto& path = engine::GameObject::Create("PathDragDropFtue", &root.transform());
    auto& drag = engine::GameObject::Create("DragFtue", &root.transform());
    auto& ui = root.AddComponent<FtueUI>();
    root.SetActive(true);
    // Puts all three overlays in a known hidden state first, so the later check on `drag` shows
    // that turning one on leaves another off.
    ui.DragFtue(false);
    ui.DragDropFtue(false);
    ui.JoystickFtue(false);
    EXPECT_FALSE(joystick.activeSelf());
    EXPECT_FALSE(path.activeSelf());
    EXPECT_FALSE(drag.activeSelf());
    ui.DragDropFtue(true);
    EXPECT_TRUE(path.activeSelf());
    EXPECT_FALSE(drag.activeSelf());
    EXPECT_EQ(FtueUI::Instance().get(), &ui);
}

} // namespace

// ---------------------------------------------------------------- the path hand

#include "engine/schedule/Time.h"
#include "engine/ui/UI.h"
#include "game/tutorial/PathFtue.h"

namespace {

struct PathHand {
    engine::Handle<PathFtue> path;
    engine::Handle<engine::RectTransform> hand;
};

/// A hand over four interface targets 75 units apart (0.25 s each at 300 units per second), pressing
/// false, true, true, false.
PathHand MakePathHand() {
    auto& canvasGo = engine::UI::CreateElement("Canvas");
    canvasGo.AddComponent<engine::Canvas>(engine::RenderMode::ScreenSpaceOverlay);
    auto& root = engine::UI::CreateElement("PathFtue", &canvasGo.transform());
    // The component must not wake before `handT` and `points` are filled in: activated with an
    // empty list it logs an error, as the last test here shows.
    root.SetActive(false);
    auto& handGo = engine::UI::CreateElement("Hand", &root.transform());
    auto& path = root.AddComponent<PathFtue>();
    path.handT = engine::Handle<engine::RectTransform>(&engine::RectTransform::Of(handGo));
    // Three sides of a square, each 75 units: 75 / 300 = 0.25 s, or 8 frames. The fourth side is
    // not walked, as the hand jumps from the last point to the first.
    const glm::vec2 at[] = {{0, 0}, {75, 0}, {75, 75}, {0, 75}};
    const bool press[] = {false, true, true, false};
    for (int i = 0; i < 4; ++i) {
        auto& target = engine::UI::CreateElement("Point " + std::to_string(i), &canvasGo.transform());
        engine::RectTransform::Of(target).SetAnchoredPosition(at[i]);
        PathFtue::PathPoint p;
        p.shouldFingerPress = press[i];
        p.target = engine::Handle<engine::GameObject>(&target);
        path.points.push_back(p);
    }
    root.SetActive(true);
    return {engine::Handle<PathFtue>(&path), path.handT};
}

class PathFtueTest : public FeedbackTest, public ::testing::WithParamInterface<float> {};

TEST_P(PathFtueTest, TheHandPressesOnTheSecondPointHoldsOnTheThirdReleasesOnTheFourthInRealTime) {
    engine::Time::SetTimeScale(GetParam());
    PathHand h = MakePathHand();
    struct Change {
        int frame;
        bool pressed;
        glm::vec2 at;
    };
    std::vector<Change> changes;
    bool last = false;
    float pressedAngle = 0.f;
    glm::vec2 thirdAt{0.f};
    // Starts with the position before any frame, so that positions[f] is the position after frame
    // f.
    std::vector<glm::vec2> positions{h.hand->anchoredPosition()};
    // Long enough for two rounds even at the slowest accepted pace: 2 * 46 = 92 frames, giving the
    // four changes asserted below.
    for (int f = 1; f <= 96; ++f) { // 3 s at 1/32 s
        engine.Frame();
        const glm::vec2 at = h.hand->anchoredPosition();
        positions.push_back(at);
        if (h.path->pressed() != last) changes.push_back({f, h.path->pressed(), at});
        last = h.path->pressed();
        // `thirdAt` starts at (0, 0) and equals `at` from the first arrival on, so the angle is
        // taken once, in the first round. The exact comparison relies on the hand landing
        // precisely on its target.
        if (at == glm::vec2(75, 75) && thirdAt != at) { // arrived at the third point
            pressedAngle = h.hand->transform().localEulerAngles().x;
            thirdAt = at;
        }
    }
    // one round takes 0.25 s to the second point, 0.3 s pressing, 0.25 s to each of the next two and
    // 0.2 s releasing (1.25 s, 40 frames, and up to a frame more for each of the five real-time
    // waits), then it jumps back to the first point and starts over
    ASSERT_GE(changes.size(), 4u) << "time scale " << GetParam();
    EXPECT_TRUE(changes[0].pressed);
    EXPECT_EQ(changes[0].at, glm::vec2(75, 0)) << "pressed on arrival at the second point";
    EXPECT_GE(changes[0].frame, 18) << "0.55 s of real time";
    EXPECT_LE(changes[0].frame, 20);
    EXPECT_EQ(thirdAt, glm::vec2(75, 75));
    EXPECT_NEAR(pressedAngle, 30.f, 0.5f) << "still pressed at the third";
    EXPECT_FALSE(changes[1].pressed);
    // `pressed` turns false only when the release is over, and by the end of that frame the hand
    // has already jumped. Two frames earlier it was still resting on the fourth point, since the
    // release lasts 0.2 s, over six frames.
    EXPECT_EQ(positions[static_cast<size_t>(changes[1].frame - 2)], glm::vec2(0, 75)) << "released at the fourth";
    EXPECT_EQ(changes[1].at, glm::vec2(0, 0)) << "then back at the first";
    EXPECT_GE(changes[1].frame, 40) << "1.25 s of real time";
    EXPECT_LE(changes[1].frame, 46);
    // The first round starts at frame 0, so the frame of the first release is also the round's
    // length. With a press at 19 and a release at 43, the next press must come at 62.
    EXPECT_EQ(changes[2].frame - changes[0].frame, changes[1].frame) << "the next round the same";

    // switched off: the hand back at the first point, upright, and it stays there
    h.path->SetEnabled(false);
    EXPECT_EQ(h.hand->anchoredPosition(), glm::vec2(0, 0));
    EXPECT_NEAR(h.hand->transform().localEulerAngles().x, 0.f, 1e-4f);
    // 20 frames are 0.625 s, while a hand still running would leave the first point at once and
    // reach the second in 8 frames.
    engine.RunFrames(20);
    EXPECT_EQ(h.hand->anchoredPosition(), glm::vec2(0, 0));
    engine::Time::SetTimeScale(1.f);
}

// Every scale must give the same frame numbers. Zero is the strictest: anything driven by scaled
// time would never move.
INSTANTIATE_TEST_SUITE_P(TimeScales, PathFtueTest, ::testing::Values(1.f, 0.25f, 3.f, 0.f));

TEST_F(FeedbackTest, APathHandWithoutPointsSaysSoAndStaysPut) {
    std::vector<std::string> errors;
    const int logId = engine::Log::Subscribe([&](const std::string& text, const std::string&, engine::LogKind kind) {
        if (kind == engine::LogKind::Error) errors.push_back(text);
    });
    auto& canvasGo = engine::UI::CreateElement("Canvas");
    canvasGo.AddComponent<engine::Canvas>(engine::RenderMode::ScreenSpaceOverlay);
    auto& root = engine::UI::CreateElement("PathFtue", &canvasGo.transform());
    root.SetActive(false);
    auto& path = root.AddComponent<PathFtue>();
    // The root serves as its own hand, so the missing points are the only thing left to complain
    // about.
    path.handT = engine::Handle<engine::RectTransform>(&engine::RectTransform::Of(root));
    root.SetActive(true);
    engine.RunFrames(10);
    // The callback writes to the local `errors`, so it must be gone before the test returns.
    // Exactly one error after ten frames means it is not repeated each frame.
    engine::Log::Unsubscribe(logId);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no points"), std::string::npos);
}

} // namespace
