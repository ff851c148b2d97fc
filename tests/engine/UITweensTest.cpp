// Tween shortcuts of interface elements.
#include "engine/ui/UITweens.h"

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/UI.h"

namespace {

using namespace engine;

// Runs the tween shortcuts for images, texts, groups and rectangles on a simulated clock and
// checks the values they leave behind. Each frame advances time by 0.1 seconds, so a test starts a
// tween, runs enough frames to pass its duration or stop part-way, and then reads the element. The
// elements sit under one canvas that the fixture creates before each test.
class UITweensTest : public enginetest::EngineTest {
protected:
    UITweensTest() {
        device.SetStep(0.1);
        canvas = &UI::CreateElement("Canvas").AddComponent<Canvas>();
    }
    Image& MakeImage(const std::string& name) {
        return UI::CreateElement(name, &canvas->transform()).AddComponent<Image>();
    }
    Canvas* canvas = nullptr;
};

TEST_F(UITweensTest, FadeChangesOnlyTheAlpha) {
    Image& image = MakeImage("Icon");
    image.SetColor({1, 0.5f, 0, 1});
    TweenFade(image, 0.f, 1.f).SetEase(Ease::Linear);
    engine.RunFrames(3);
    // Three of about ten frames have run, so the alpha must be strictly between its start and end.
    float mid = image.alpha();
    EXPECT_GT(mid, 0.f);
    EXPECT_LT(mid, 1.f);
    image.SetColor({0, 0, 1, mid}); // someone else recolours it meanwhile: the fade keeps that colour
    engine.RunFrames(12);
    // The fade writes just the alpha at each step. Had it stored the whole colour at the start,
    // the orange would have come back here.
    EXPECT_EQ(image.color(), glm::vec4(0, 0, 1, 0));
}

TEST_F(UITweensTest, ColorChangesAllFourChannels) {
    auto& label = UI::CreateElement("Label", &canvas->transform()).AddComponent<Text>("x");
    label.SetColor({1, 1, 1, 1});
    TweenColor(label, {0, 0.5f, 1, 0.25f}, 0.5f);
    engine.RunFrames(8);
    EXPECT_EQ(label.color(), glm::vec4(0, 0.5f, 1, 0.25f));
}

TEST_F(UITweensTest, FillAmountEndIsClamped) {
    Image& bar = MakeImage("Bar");
    bar.SetType(Image::Type::Filled);
    bar.SetFillAmount(0.5f);
    TweenFillAmount(bar, 1.5f, 1.f).SetEase(Ease::Linear);
    float highest = 0.f;
    // Samples after every frame, so that an overshoot on the way would show and not just a wrong
    // end value.
    for (int i = 0; i < 15; ++i) {
        engine.Frame();
        highest = std::max(highest, bar.fillAmount());
    }
    EXPECT_FLOAT_EQ(bar.fillAmount(), 1.f);
    EXPECT_FLOAT_EQ(highest, 1.f);
    // clamped at the end, not on the way: half-way is half-way to 1, not to 1.5
    bar.SetFillAmount(1.f);
    // The target of -3 becomes 0 when the tween is set up, so five frames from 1 give 0.5. Aiming
    // at -3 would have reached the bottom by then.
    TweenFillAmount(bar, -3.f, 1.f).SetEase(Ease::Linear);
    engine.RunFrames(5); // half of the second
    EXPECT_NEAR(bar.fillAmount(), 0.5f, 1e-4f);
    engine.RunFrames(10);
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.f);
}

TEST_F(UITweensTest, MaterialTweensChangeOnlyThatImagesCopy) {
    auto shared = std::make_shared<Material>("Gradient");
    shared->SetColor("_TopLeftColor", {1, 0, 0, 1});
    shared->SetFloat("_R", 0.f);
    Image& a = MakeImage("A");
    Image& b = MakeImage("B");
    a.SetSharedMaterial(shared);
    b.SetSharedMaterial(shared);
    // Both tweens work on the private copy of a, so b still has no copy and the shared material
    // keeps its values.
    TweenMaterialColor(a, {0, 1, 0, 1}, "_TopLeftColor", 0.5f);
    TweenMaterialFloat(a, 2.f, "_R", 0.5f);
    engine.RunFrames(8);
    EXPECT_EQ(a.material().GetColor("_TopLeftColor"), glm::vec4(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(a.material().GetFloat("_R"), 2.f);
    EXPECT_FALSE(b.hasMaterialInstance());
    EXPECT_EQ(b.materialForRendering().GetColor("_TopLeftColor"), glm::vec4(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(shared->GetFloat("_R"), 0.f);
}

TEST_F(UITweensTest, TheElementIsTheTarget) {
    Image& icon = MakeImage("Icon");
    Tween fade = TweenFade(icon, 0.f, 1.f);
    Tween move = TweenMove(icon.transform(), {100, 100, 0}, 1.f);
    // Kill matches on the exact target and returns how many tweens it stopped: the move belongs to
    // the transform, the fade to the image, although both are on one object.
    EXPECT_EQ(Tweens::Kill(icon.transform()), 1); // the transform's tweens leave the image's alone
    EXPECT_TRUE(fade.IsActive());
    EXPECT_FALSE(move.IsActive());
    EXPECT_EQ(Tweens::Kill(icon), 1);
    EXPECT_FALSE(fade.IsActive());

    // destroying the element stops its tween
    Tween again = TweenFade(icon, 0.f, 1.f);
    engine.Frame();
    Destroy(&icon.gameObject());
    engine.RunFrames(2);
    // Only about 0.3 of the 1 second has passed, so the tween ended because its element went away
    // and not because it finished.
    EXPECT_FALSE(again.IsActive());
}

TEST_F(UITweensTest, GroupFadeAndAnchorMove) {
    auto& panel = UI::CreateElement("Panel", &canvas->transform());
    auto& group = panel.AddComponent<CanvasGroup>();
    auto& rect = *panel.GetComponent<RectTransform>();
    rect.SetAnchors({0, 0}, {0, 0});
    TweenFade(group, 0.f, 0.5f);
    TweenAnchorPos(rect, {200, 300}, 0.5f);
    engine.RunFrames(8);
    EXPECT_FLOAT_EQ(group.alpha(), 0.f);
    EXPECT_EQ(rect.anchoredPosition(), glm::vec2(200, 300));
    // The canvas has no scaler and one unit is one pixel, so the anchored position equals the
    // screen position.
    EXPECT_EQ(rect.ScreenPosition(), glm::vec2(200, 300)); // anchored at the screen's bottom-left
}

} // namespace
