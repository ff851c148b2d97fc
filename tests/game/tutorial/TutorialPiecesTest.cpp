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
    engine.RunFrames(8);
    EXPECT_NEAR(hand.transform().localScale().x, 1.f, 1e-5f);
    // a quick tap completes the shrink at once before growing back
    device.PointerDown({100, 100});
    engine.Frame();
    device.PointerUp({100, 100});
    engine.Frame();
    engine.RunFrames(9);
    EXPECT_NEAR(hand.transform().localScale().x, 1.f, 1e-5f);
}

TEST_F(FeedbackTest, FtueUIShowsAndHidesItsThreeOverlays) {
    auto& root = engine::GameObject::Create("FtueUI");
    root.SetActive(false);
    auto& joystick = engine::GameObject::Create("JoystickFtue", &root.transform());
    auto& path = engine::GameObject::Create("PathDragDropFtue", &root.transform());
    auto& drag = engine::GameObject::Create("DragFtue", &root.transform());
    auto& ui = root.AddComponent<FtueUI>();
    root.SetActive(true);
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
