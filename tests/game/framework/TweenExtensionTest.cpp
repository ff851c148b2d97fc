/*
 * Checks the alpha tween on a UI image by stepping the engine in fixed frames and reading the
 * colour back. One test stops a tween half way through by its target, the other lets a tween run
 * past its end.
 */
#include "game/framework/TweenExtension.h"

#include <gtest/gtest.h>

#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "game/framework/FrameworkTestSupport.h"

namespace {

using engine::GameObject;

class TweenExtensionTest : public frameworktest::EngineFixture {
protected:
    // Each frame advances 0.25 s, so two frames are half of a one-second tween: 0.8 falls to 0.4.
    TweenExtensionTest() : EngineFixture(0.25) {}
};

TEST_F(TweenExtensionTest, TweenAlphaFadesOnlyTheAlphaAndBelongsToTheGraphic) {
    auto& go = GameObject::Create("Icon");
    auto& image = go.AddComponent<engine::Image>();
    image.SetColor({0.2f, 0.4f, 0.6f, 1.f});
    engine::Tween tween = TweenExtension::TweenAlpha(image, 0.f, 1.f).SetEase(engine::Ease::Linear);
    image.SetAlpha(0.8f); // the start value is read when the tween starts, not when it is made
    eng.RunFrames(2);     // half way
    EXPECT_NEAR(image.alpha(), 0.4f, 1e-4f);
    EXPECT_EQ(glm::vec3(image.color()), glm::vec3(0.2f, 0.4f, 0.6f));

    // Its target is the graphic, not the transform.
    EXPECT_EQ(engine::Tweens::Kill(go.transform()), 0);
    EXPECT_TRUE(tween.IsActive());
    EXPECT_EQ(engine::Tweens::Kill(image), 1);
    // Four more frames would take a live tween to 0.
    eng.RunFrames(4);
    EXPECT_NEAR(image.alpha(), 0.4f, 1e-4f);
}

TEST_F(TweenExtensionTest, TweenAlphaReachesItsEnd) {
    auto& image = GameObject::Create("Icon").AddComponent<engine::Image>();
    image.SetAlpha(0.f);
    TweenExtension::TweenAlpha(image, 1.f, 0.5f);
    eng.RunFrames(4);
    EXPECT_FLOAT_EQ(image.alpha(), 1.f);
}

} // namespace
