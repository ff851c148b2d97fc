/*
 * Exercises tap ripples by pressing and releasing a simulated pointer and reading back the
 * controller's ripples after each frame. The controller keeps ten of them in a fixed list and also
 * in a queue that decides which is used next; a ripple is active only while it plays. Settings
 * changed on the controller reach the ripples through UpdateParticles. Pointer taps are ignored
 * while LevelManager::IsLevelPlaying is set, and the RipplePlayed event reports the position of
 * every ripple that does start.
 */
#include "game/feedback/TapFeedback.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/UI.h"
#include "game/feedback/FeedbackTestSupport.h"
#include "game/shell/LevelManager.h"

namespace {
using CV::Velk::SceneManagement::LevelManager;
using CV::Velk::UI::TapFeedback::TapFeedback;
using CV::Velk::UI::TapFeedback::TapFeedbackController;
using feedbacktest::FeedbackTest;

// Frames of 1/32 s: a 0.25 s ripple lasts exactly eight frames.
class TapFeedbackTest : public FeedbackTest {
protected:
    TapFeedbackTest() {
        // The flag is static and would carry over from one test to the next, so it is cleared here
        // and again in the destructor.
        LevelManager::IsLevelPlaying = false;
        rippleId = TapFeedbackController::RipplePlayed->Add([this](glm::vec2 p) { ripples.push_back(p); });
    }
    ~TapFeedbackTest() override { LevelManager::IsLevelPlaying = false; }

    TapFeedbackController& MakeController() {
        auto& c = TapFeedbackController::CreateDefault();
        c.animationTime = 0.25f;
        c.size = 200.f;
        c.timeCurve = engine::AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f);
        c.particleColor = {255, 0, 51, 255};
        // The ripples take over the new time, size and colour here; setting the controller's
        // fields alone does not reach them.
        c.UpdateParticles();
        engine.Frame();
        return c;
    }
    // Takes two frames, one for the press and one for the release, so a ripple started by the
    // press is two frames old on return.
    void Tap(glm::vec2 p) {
        device.PointerDown(p);
        engine.Frame();
        device.PointerUp(p);
        engine.Frame();
    }
    // Collects the running ripples in list order, which stays the same however the queue turns.
    // The pointers are borrowed from the controller's handles.
    std::vector<TapFeedback*> Playing(TapFeedbackController& c) {
        std::vector<TapFeedback*> out;
        for (auto& h : c.particleList())
            if (h->gameObject().activeSelf()) out.push_back(h.get());
        return out;
    }

    std::vector<glm::vec2> ripples;
    engine::Subscription rippleId;
};

TEST_F(TapFeedbackTest, TheControllerMakesTenRestingRipplesWithItsSettings) {
    auto& c = MakeController();
    ASSERT_EQ(c.particleList().size(), 10u);
    ASSERT_EQ(c.particleQueue().size(), 10u);
    for (auto& h : c.particleList()) {
        TapFeedback& r = *h;
        EXPECT_EQ(r.transform().parent(), &c.transform());
        EXPECT_FALSE(r.gameObject().activeSelf());
        EXPECT_FLOAT_EQ(r.animationTime(), 0.25f);
        EXPECT_EQ(engine::RectTransform::Of(r.gameObject()).sizeDelta(), glm::vec2(200.f, 200.f));
        EXPECT_NEAR(r.color().x, 1.f, 1e-6f);
        // Byte channels are scaled to 0..1: 51 / 255 = 0.2.
        EXPECT_NEAR(r.color().z, 0.2f, 1e-6f);
        EXPECT_FALSE(r.image()->raycastTarget()) << "a ripple never takes the tap it shows";
        EXPECT_EQ(r.image()->material().GetColor("_Color"), r.color());
        EXPECT_FLOAT_EQ(r.radius(), 0.f);
    }
    // each ripple draws with its own material
    EXPECT_NE(&c.particleList()[0]->image()->material(), &c.particleList()[1]->image()->material());
}

TEST_F(TapFeedbackTest, ATapOutsidePlayGrowsARingAtThePointerAndPutsItAway) {
    auto& c = MakeController();
    device.PointerDown({120, 300});
    engine.Frame();
    auto playing = Playing(c);
    ASSERT_EQ(playing.size(), 1u);
    TapFeedback& r = *playing[0];
    EXPECT_EQ(glm::vec2(r.transform().position()), glm::vec2(120, 300));
    EXPECT_EQ(ripples, (std::vector<glm::vec2>{{120, 300}}));
    // Each frame is drawn at its own time: the press frame already shows one frame's growth, and
    // the eighth frame (0.25 s) draws the curve's end before the ripple is put away.
    std::vector<float> radii{r.radius()};
    for (int k = 0; k < 7; ++k) {
        engine.Frame();
        radii.push_back(r.radius());
    }
    // Radius is elapsed time over 0.25 s under the linear curve, so each frame adds 0.03125 / 0.25
    // = 0.125. These steps are exact in float, which permits comparing with plain equality.
    EXPECT_EQ(radii, (std::vector<float>{0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.f}));
    EXPECT_TRUE(r.gameObject().activeSelf()) << "the curve's end is drawn";
    engine.Frame();
    EXPECT_FALSE(r.gameObject().activeSelf()) << "done after its animation time";
    EXPECT_FLOAT_EQ(r.radius(), 0.f);
    EXPECT_FLOAT_EQ(r.currentTime(), 0.f);
}

TEST_F(TapFeedbackTest, NoRippleWhileALevelIsPlayingButADirectPlayStillShows) {
    auto& c = MakeController();
    LevelManager::IsLevelPlaying = true;
    Tap({200, 200});
    EXPECT_TRUE(Playing(c).empty());
    EXPECT_TRUE(ripples.empty());
    // The check for a running level sits in the pointer handling, not in PlayParticle, so a direct
    // call gets through. The event carries only x and y of the position.
    c.PlayParticle({10, 20, 0}); // the tutorial hand's tap
    EXPECT_EQ(Playing(c).size(), 1u);
    EXPECT_EQ(ripples, (std::vector<glm::vec2>{{10, 20}}));
}

TEST_F(TapFeedbackTest, ElevenQuickTapsReuseTheFirstRipple) {
    auto& c = MakeController();
    c.animationTime = 5.f; // all still running when the eleventh comes
    c.UpdateParticles();
    for (int i = 0; i < 10; ++i)
        Tap({10.f * i, 50.f});
    EXPECT_EQ(Playing(c).size(), 10u);
    TapFeedback& first = *c.particleList()[0];
    // Ten taps of two frames each come to 20 / 32 = 0.625 s on the first ripple, far from its 5 s
    // end.
    EXPECT_GT(first.currentTime(), 0.5f);
    Tap({400, 500});
    EXPECT_EQ(Playing(c).size(), 10u);
    EXPECT_EQ(glm::vec2(first.transform().position()), glm::vec2(400, 500));
    EXPECT_LE(first.currentTime(), 2.f / 32.f + 1e-6f) << "the reused ripple starts over (press and release frames)";
    // Starting a ripple takes it from the queue's front and puts it at the back. After eleven taps
    // the first is the newest again and the second is next in line.
    EXPECT_EQ(c.particleQueue().back().get(), &first);
    EXPECT_EQ(c.particleQueue().front().get(), c.particleList()[1].get());
    EXPECT_EQ(ripples.size(), 11u);
}

} // namespace
