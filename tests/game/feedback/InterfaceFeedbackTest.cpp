// Toasts, alpha groups and camera-facing panels.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Math.h"
#include "engine/ui/UI.h"
#include "engine/world/Camera.h"
#include "game/feedback/AlphaGroup.h"
#include "game/feedback/BillboardUI.h"
#include "game/feedback/FeedbackTestSupport.h"
#include "game/feedback/MessageSender.h"

namespace {
using CV::Velk::Utilities::BillboardUI;
using engine::GameObject;
using engine::Image;
using engine::UI;
using feedbacktest::FeedbackTest;
using feedbacktest::LogLines;

// One test frame in seconds. As a power of two it adds up in float without rounding, so 0.25 s is
// exactly 8 frames and 0.5 s exactly 16.
constexpr float kStep = 1.f / 32.f;

class InterfaceFeedbackTest : public FeedbackTest {
protected:
    GameObject& MakeCanvas() {
        auto& go = UI::CreateElement("Canvas");
        go.AddComponent<engine::Canvas>(engine::RenderMode::ScreenSpaceOverlay);
        return go;
    }
};

// ---------------------------------------------------------------- alpha group

TEST_F(InterfaceFeedbackTest, AnAlphaGroupScalesEachGraphicsOwnAlpha) {
    // The panel carries the group and an image of its own; below it sit a plain child, a
    // half-transparent one, an inactive one and an excluded one, so each selection rule has its
    // own graphic to show it.
    auto& canvas = MakeCanvas();
    auto& panel = UI::CreateElement("Panel", &canvas.transform());
    auto& own = panel.AddComponent<Image>();
    own.SetAlpha(0.8f);
    auto& a = UI::CreateElement("A", &panel.transform()).AddComponent<Image>();
    auto& b = UI::CreateElement("B", &panel.transform()).AddComponent<Image>();
    b.SetAlpha(0.5f);
    auto& hidden = UI::CreateElement("Hidden", &panel.transform());
    auto& c = hidden.AddComponent<Image>();
    hidden.SetActive(false);
    auto& skipped = UI::CreateElement("Skipped", &panel.transform()).AddComponent<Image>();
    b.SetColor({0.2f, 0.4f, 0.6f, 0.5f});
    auto& group = panel.AddComponent<AlphaGroup>();
    // The list is filled after the component was added but before the first SetAlpha, and that is
    // early enough for the exclusion to count.
    group.excludeList = {&skipped};

    // The group's value multiplies the alpha each graphic had beforehand: A goes from 1 to 0.5, B
    // from 0.5 to 0.25.
    group.SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(a.alpha(), 0.5f);
    EXPECT_FLOAT_EQ(b.alpha(), 0.25f);
    EXPECT_EQ(glm::vec3(b.color()), glm::vec3(0.2f, 0.4f, 0.6f)) << "colour channels untouched";
    EXPECT_FLOAT_EQ(c.alpha(), 0.5f) << "inactive graphics belong to the group too";
    EXPECT_FLOAT_EQ(own.alpha(), 0.8f) << "its own graphic only with includeSelf";
    EXPECT_FLOAT_EQ(skipped.alpha(), 1.f);
    // Going through zero shows that the factor works on recorded alphas. Multiplying the current
    // alpha would leave B stuck at 0, whatever factor came next.
    group.Aplha0Test();
    EXPECT_FLOAT_EQ(b.alpha(), 0.f);
    group.Aplha1Test();
    EXPECT_FLOAT_EQ(b.alpha(), 0.5f) << "back to the recorded alpha, not to 1";

    auto& late = UI::CreateElement("Late", &panel.transform()).AddComponent<Image>();
    // This must come before Add, which takes 0.4 as the graphic's own alpha; the later factor 0.5
    // then gives 0.2.
    late.SetAlpha(0.4f);
    group.Add(&late);
    group.Remove(&a);
    group.SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(late.alpha(), 0.2f);
    EXPECT_FLOAT_EQ(a.alpha(), 1.f) << "left as it was when removed";
    // Both an Add and a Remove have happened by now, and the list of recorded alphas has to follow
    // the list of graphics through each.
    EXPECT_EQ(group.graphics.size(), group.graphicAlphas.size());
}

// ---------------------------------------------------------------- toasts

class MessageSenderTest : public InterfaceFeedbackTest {
protected:
    MessageSenderTest() {
        // MessageSpawned is reached without a sender, so the handler is in place before the first
        // one is made and hears whichever sender a test creates.
        id = MessageSender::MessageSpawned->Add([this](const std::string& t) { spawned.push_back(t); });
    }
    // Makes a default sender whose toast lasts 32 frames: 8 growing, 16 waiting and 8 fading. The
    // linear curve makes scale and rise equal to the elapsed share of the scale-up, which lets the
    // tests compute them directly.
    MessageSender& Make() {
        auto& s = MessageSender::CreateDefault();
        s.scaleUpDuration = 0.25f;
        s.waitTime = 0.5f;
        s.alphaDuration = 0.25f;
        s.animationCurve = engine::AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f);
        engine.Frame();
        return s;
    }
    std::vector<std::string> spawned;
    // Declared after `spawned`, so it is destroyed before the vector its handler writes to.
    engine::Subscription id;
};

TEST_F(MessageSenderTest, AToastRisesGrowsWaitsFadesAndHides) {
    auto& s = Make();
    s.SpawnMessage("Not enough money");
    ASSERT_EQ(s.holders().size(), 3u);
    const auto& h = s.holders()[0];
    EXPECT_TRUE(h.rect->gameObject().activeSelf());
    EXPECT_EQ(h.text->text(), "Not enough money");
    EXPECT_EQ(s.cursor(), 1);
    EXPECT_EQ(spawned, (std::vector<std::string>{"Not enough money"}));
    // The scale is zero from the spawn call itself, before a frame has run, although the holder is
    // already active.
    EXPECT_EQ(h.rect->transform().localScale(), glm::vec3(0.f));

    engine.RunFrames(4); // half the scale-up
    EXPECT_NEAR(h.rect->transform().localScale().x, 0.5f, 1e-5f);
    // The full rise is 960 / 4 = 240; after 4 of the 8 frames the linear curve gives half of it,
    // 120.
    EXPECT_NEAR(h.rect->anchoredPosition().y, 0.5f * 960.f / 4.f, 1e-3f);
    engine.RunFrames(4);
    EXPECT_NEAR(h.rect->transform().localScale().x, 1.f, 1e-6f);
    EXPECT_NEAR(h.rect->anchoredPosition().y, 240.f, 1e-3f) << "a quarter of the screen up";
    engine.RunFrames(16); // the wait
    EXPECT_NEAR(h.text->alpha(), 1.f, 1e-6f);
    // Growing and waiting took 24 frames, so this stops 5 frames into the fade of 8, where the
    // alpha must lie strictly between its ends.
    engine.RunFrames(5);
    EXPECT_GT(h.text->alpha(), 0.f);
    EXPECT_LT(h.text->alpha(), 1.f);
    // The holder's image fades together with the text but keeps 0.85 of its alpha, so the ratio
    // must hold in the middle of the fade too.
    EXPECT_NEAR(h.rect->GetComponent<Image>()->alpha(), 0.85f * h.text->alpha(), 1e-5f);
    // This makes 35 frames in all, three more than the 32 of the whole toast.
    engine.RunFrames(6);
    EXPECT_FALSE(h.rect->gameObject().activeSelf());
    (void)kStep;
}

TEST_F(MessageSenderTest, FourMessagesOnThreeHoldersReuseTheFirstAndRestartIt) {
    auto& s = Make();
    s.SpawnMessage("one");
    // Ten frames finish the scale-up and leave the first toast two frames into its wait, so it is
    // still running when its holder is needed again.
    engine.RunFrames(10);
    s.SpawnMessage("two");
    s.SpawnMessage("three");
    const auto& first = s.holders()[0];
    EXPECT_GT(first.rect->transform().localScale().x, 0.99f);
    // The first three messages took holders 0, 1 and 2 and the cursor wrapped round to 0. The
    // fourth therefore lands on the first holder and moves the cursor to 1.
    s.SpawnMessage("four");
    EXPECT_EQ(first.text->text(), "four");
    EXPECT_EQ(first.rect->transform().localScale(), glm::vec3(0.f)) << "restarted from nothing";
    EXPECT_EQ(first.rect->anchoredPosition(), glm::vec2(0.f));
    EXPECT_EQ(s.cursor(), 1);
    // the first animation was stopped: the holder stays up the full time of the new one
    engine.RunFrames(8 + 16 + 4);
    // The first toast would have hidden the holder 22 frames after the restart (32 less the 10
    // already run). Being visible after 28 proves that the old animation no longer acts on it.
    EXPECT_TRUE(first.rect->gameObject().activeSelf());
    engine.RunFrames(8);
    EXPECT_FALSE(first.rect->gameObject().activeSelf());
    EXPECT_EQ(spawned.size(), 4u);
}

TEST_F(MessageSenderTest, ASenderWithoutHoldersSaysSoInsteadOfFailing) {
    auto& go = GameObject::Create("Sender");
    auto& s = go.AddComponent<MessageSender>();
    LogLines log;
    // With no holder to show the text on, the call logs one error and returns without raising
    // MessageSpawned.
    s.SpawnMessage("hello");
    EXPECT_EQ(log.Count(engine::LogKind::Error), 1);
    EXPECT_TRUE(spawned.empty());
}

// ---------------------------------------------------------------- billboard

TEST_F(InterfaceFeedbackTest, ABillboardWithoutACameraSaysMainCameraIsEmpty) {
    // Capturing has to begin before the billboard is added, because the error is written during
    // AddComponent and not in a later frame.
    LogLines log;
    auto& panel = UI::CreateElement("Label");
    panel.AddComponent<engine::Canvas>(engine::RenderMode::WorldSpace);
    auto& bb = panel.AddComponent<BillboardUI>();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, engine::LogKind::Error);
    EXPECT_EQ(log.lines[0].second, "Main Camera is empty!");
    glm::quat before = panel.transform().rotation();
    engine.RunFrames(2);
    EXPECT_EQ(panel.transform().rotation(), before) << "inert";
    EXPECT_FALSE(bb.camTransform);
}

TEST_F(InterfaceFeedbackTest, ABillboardKeepsItsPanelParallelToTheScreen) {
    auto& camGo = GameObject::Create("Main Camera");
    // The tag and the camera must exist before the billboard is added: it looks for the main
    // camera right then, and the canvas check below runs before any frame.
    camGo.SetTag("MainCamera");
    auto& cam = camGo.AddComponent<engine::Camera>();
    camGo.transform().SetRotation(engine::Mathf::Euler(60.f, 20.f, 0.f));
    auto& panel = UI::CreateElement("Label");
    auto& canvas = panel.AddComponent<engine::Canvas>(engine::RenderMode::WorldSpace);
    panel.AddComponent<BillboardUI>();
    EXPECT_EQ(canvas.worldCamera().get(), &cam) << "the canvas gets the main camera";
    engine.Frame();
    // The second pose adds a roll of 15 degrees, which a billboard that copied only the viewing
    // direction would miss.
    for (glm::vec3 euler : {glm::vec3(60, 20, 0), glm::vec3(10, 200, 15)}) {
        camGo.transform().SetRotation(engine::Mathf::Euler(euler));
        engine.Frame();
        glm::vec3 f = panel.transform().forward(), u = panel.transform().up();
        // For unit vectors a dot product of 1 means the same direction. The panel's forward points
        // along the camera's, not back at it, and comparing up as well fixes the roll.
        EXPECT_NEAR(glm::dot(f, camGo.transform().forward()), 1.f, 1e-5f);
        EXPECT_NEAR(glm::dot(u, camGo.transform().up()), 1.f, 1e-5f);
    }
}

} // namespace
