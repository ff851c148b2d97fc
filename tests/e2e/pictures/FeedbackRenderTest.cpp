// The feedback kit drawn by the desktop renderer offscreen: the tap ripple as a growing ring in its
// colour, and a camera-facing world-space panel seen square-on by a tilted camera.
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "engine/world/Camera.h"
#include "game/feedback/BillboardUI.h"
#include "game/feedback/TapFeedback.h"
#include "game/shell/LevelManager.h"

#ifdef RINGBOARD_HAS_DESKTOP
#include "devices/desktop/SpritePictures.h"
#include "e2e/support/Pictures.h"
#include "support/DemoScene.h"
#endif

namespace {

#ifdef RINGBOARD_HAS_DESKTOP

using devices::Picture;
using picturetest::PixelAt;

/// Reddish-orange: red well above blue, green between.
bool Orange(const uint8_t* px) { return px[0] > 150 && px[0] > px[2] + 60 && px[1] > px[2]; }

class FeedbackRenderTest : public picturetest::PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        CV::Velk::SceneManagement::LevelManager::IsLevelPlaying = false;
    }
};

TEST_F(FeedbackRenderTest, TheTapRippleIsARingOfItsColourAroundTheTap) {
    devices::demo::DemoSceneOptions o;
    o.interface = false;
    devices::demo::BuildDemoScene(o);
    auto& controller = CV::Velk::UI::TapFeedback::TapFeedbackController::CreateDefault();
    controller.animationTime = 1.f;
    controller.size = 300.f;
    controller.timeCurve = engine::AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f);
    controller.UpdateParticles();
    eng->Frame();
    const glm::vec2 tap{270.f, 300.f};
    controller.PlayParticle(glm::vec3(tap, 0.f));
    // 30 frames of 1/60 s: the radius is half of the ripple's half side, 75 pixels
    Picture pic = ShootPng(30, "tap_ripple");
    int onRing = 0, inside = 0;
    for (int i = 0; i < 16; ++i) {
        float a = engine::Mathf::PI * 2.f * static_cast<float>(i) / 16.f;
        glm::vec2 dir(std::cos(a), std::sin(a));
        onRing += Orange(PixelAt(pic, tap + dir * 70.f));
        inside += Orange(PixelAt(pic, tap + dir * 30.f));
    }
    EXPECT_GE(onRing, 15) << "the ring goes all the way round";
    EXPECT_EQ(inside, 0) << "a ring, not a disc";
    EXPECT_FALSE(Orange(PixelAt(pic, tap + glm::vec2(110.f, 0.f)))) << "not yet grown out there";
}

TEST_F(FeedbackRenderTest, ABillboardPanelFacesATiltedCamera) {
    auto& camGo = engine::GameObject::Create("Main Camera");
    camGo.SetTag("MainCamera");
    auto& cam = camGo.AddComponent<engine::Camera>();
    cam.backgroundColor = {0.1f, 0.1f, 0.1f, 1.f};
    camGo.transform().SetPosition({0, 6, -6});
    camGo.transform().SetRotation(engine::Mathf::Euler(45.f, 0.f, 0.f));

    auto& panel = engine::UI::CreateElement("Label");
    panel.AddComponent<engine::Canvas>(engine::RenderMode::WorldSpace);
    auto& rect = engine::RectTransform::Of(panel);
    rect.SetSizeDelta({200.f, 100.f});
    panel.transform().SetLocalScale(glm::vec3(0.01f)); // 2 × 1 world units
    panel.transform().SetPosition({0, 0, 0});
    auto& bg = engine::UI::CreateElement("Back", &panel.transform());
    auto& bgRect = engine::RectTransform::Of(bg);
    bgRect.SetAnchors({0, 0}, {1, 1});
    bgRect.SetSizeDelta({0, 0});
    bg.AddComponent<engine::Image>().SetColor({0.9f, 0.2f, 0.2f, 1.f});
    panel.AddComponent<CV::Velk::Utilities::BillboardUI>();

    Picture pic = ShootPng(2, "billboard_panel");
    // square-on: its centre at the screen point of its position, its corners as wide as they are tall ×2
    glm::vec2 centre = glm::vec2(cam.WorldToScreenPoint({0, 0, 0}));
    const uint8_t* px = PixelAt(pic, centre);
    EXPECT_GT(px[0], 180);
    EXPECT_LT(px[1], 90);
    float depth = cam.WorldToScreenPoint({0, 0, 0}).z;
    float pxPerUnit = static_cast<float>(pic.height) / (2.f * depth * std::tan(30.f * engine::Mathf::Deg2Rad));
    // just inside the panel's left and top edges: red; just outside: background
    EXPECT_GT(PixelAt(pic, centre + glm::vec2(-0.95f * pxPerUnit, 0))[0], 180);
    EXPECT_LT(PixelAt(pic, centre + glm::vec2(-1.08f * pxPerUnit, 0))[0], 60);
    EXPECT_GT(PixelAt(pic, centre + glm::vec2(0, 0.45f * pxPerUnit))[0], 180);
    EXPECT_LT(PixelAt(pic, centre + glm::vec2(0, 0.58f * pxPerUnit))[0], 60);
}

// The tutorial's pictures: the hand's fingertip at its image pivot (0.3 across, 0.1 from the
// top), the arrow's tip at the bottom centre; clear around them; an unknown name has no picture.
TEST(SpritePicturesTest, TheHandPointsFromItsPivotAndTheArrowFromItsBottomCentre) {
    for (const char* name : {"ftue_hand_idle", "ftue_hand_click"}) {
        auto hand = devices::DrawSprite(name);
        ASSERT_TRUE(hand) << name;
        EXPECT_EQ(hand->width * 5, hand->height * 4) << "the hand image's 96 x 120 shape";
        const int tipX = hand->width * 3 / 10;
        int top = hand->height;
        for (int y = 0; y < hand->height; ++y)
            if (hand->At(tipX, y)[3] > 128) {
                top = y;
                break;
            }
        EXPECT_NEAR(top, hand->height / 10, hand->height / 20) << name << ": the fingertip at the pivot";
        EXPECT_EQ(hand->At(0, 0)[3], 0) << name;
        EXPECT_EQ(hand->At(hand->width - 1, 0)[3], 0) << name;
        const uint8_t* palm = hand->At(hand->width / 2, hand->height * 7 / 10);
        EXPECT_EQ(palm[3], 255);
        EXPECT_GT(palm[0], 180) << "a light hand";
    }
    auto arrow = devices::DrawSprite("ftue_arrow");
    ASSERT_TRUE(arrow);
    EXPECT_GT(arrow->At(arrow->width / 2, arrow->height * 93 / 100)[3], 128) << "its tip near the bottom";
    EXPECT_EQ(arrow->At(2, arrow->height - 2)[3], 0);
    const uint8_t* gold = arrow->At(arrow->width / 2, arrow->height * 6 / 10);
    EXPECT_TRUE(gold[0] > 200 && gold[1] > 120 && gold[2] < 120) << "gold";
    EXPECT_FALSE(devices::DrawSprite("ProgressBack"));
}

#endif

} // namespace
