// The layout pass places only what changed, waits with hidden elements until they are shown, and
// ray casts of one frame share a hit list that every change of what they could hit renews; the
// world matrices a transform keeps follow every move above it.
#include "engine/ui/UI.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "EngineTestSupport.h"
#include "engine/base/Math.h"

namespace {

using namespace engine;

class UILayoutPassTest : public enginetest::EngineTest {
protected:
    UILayoutPassTest() { device.SetScreenSize({1000, 1000}); }

    Canvas& MakeCanvas() {
        return UI::CreateElement("Canvas").AddComponent<Canvas>(RenderMode::ScreenSpaceOverlay, 0);
    }
    RectTransform& MakeRect(const std::string& name, Transform& parent, glm::vec2 pos, glm::vec2 size) {
        auto& rt = *UI::CreateElement(name, &parent).GetComponent<RectTransform>();
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(pos);
        return rt;
    }
    GameObject& MakeButton(Transform& parent, glm::vec2 pos) {
        auto& rt = MakeRect("Button", parent, pos, {100, 100});
        rt.gameObject().AddComponent<Image>("button");
        rt.gameObject().AddComponent<Button>();
        return rt.gameObject();
    }
};

// A hidden element is not placed while hidden, yet shows where its parent's new size puts it.
TEST_F(UILayoutPassTest, AHiddenElementIsPlacedByItsParentsSizeWhenShown) {
    Canvas& canvas = MakeCanvas();
    auto& panel = MakeRect("Panel", canvas.transform(), {0, 0}, {400, 200});
    auto& badge = MakeRect("Badge", panel.transform(), {0, 0}, {20, 20});
    badge.SetAnchors({1, 1}, {1, 1}); // the panel's top-right corner
    engine.Frame();
    EXPECT_EQ(glm::vec2(badge.transform().position()), glm::vec2(700, 600));

    badge.gameObject().SetActive(false);
    panel.SetSizeDelta({600, 300});
    engine.Frame();
    // while hidden, its Transform stays where the last pass left it
    EXPECT_EQ(glm::vec2(badge.transform().position()), glm::vec2(700, 600));

    badge.gameObject().SetActive(true);
    engine.Frame();
    EXPECT_EQ(glm::vec2(badge.transform().position()), glm::vec2(800, 650));
    EXPECT_EQ(badge.anchoredPosition(), glm::vec2(0, 0));
}

// Children follow a parent's new size and a canvas's new scale with nothing else changed.
TEST_F(UILayoutPassTest, ChildrenFollowAResizedParentAndARescaledCanvas) {
    Canvas& canvas = MakeCanvas();
    auto& scaler = canvas.gameObject().AddComponent<CanvasScaler>(glm::vec2(1000, 1000), 0.f);
    auto& panel = MakeRect("Panel", canvas.transform(), {0, 0}, {400, 200});
    auto& corner = MakeRect("Corner", panel.transform(), {0, 0}, {10, 10});
    corner.SetAnchors({0, 0}, {0, 0});
    engine.Frame();
    EXPECT_EQ(glm::vec2(corner.transform().position()), glm::vec2(300, 400));

    // the grandchild's parent grows: the grandchild moves on the next pass
    panel.SetSizeDelta({200, 100});
    engine.Frame();
    EXPECT_EQ(glm::vec2(corner.transform().position()), glm::vec2(400, 450));

    // a scaler set to half the reference: two pixels per unit
    scaler.SetReferenceResolution({500, 500});
    engine.Frame();
    EXPECT_EQ(glm::vec2(corner.transform().position()), glm::vec2(300, 400));
}

// Two casts in one frame: the second sees what changed after the first.
TEST_F(UILayoutPassTest, ACastSeesWhatChangedSinceTheLastCastOfTheSameFrame) {
    Canvas& canvas = MakeCanvas();
    GameObject& button = MakeButton(canvas.transform(), {0, 0});
    engine.Frame();
    const glm::vec2 centre(500, 500), right(800, 500);
    EXPECT_EQ(UI::Raycast(centre).get(), &button);

    button.SetActive(false);
    EXPECT_FALSE(UI::Raycast(centre).Alive());
    button.SetActive(true);
    EXPECT_EQ(UI::Raycast(centre).get(), &button);

    button.GetComponent<RectTransform>()->SetAnchoredPosition({300, 0});
    EXPECT_FALSE(UI::Raycast(centre).Alive());
    EXPECT_EQ(UI::Raycast(right).get(), &button);

    button.transform().SetPosition({500, 500, 0}); // a tween's move of the Transform
    EXPECT_EQ(UI::Raycast(centre).get(), &button);

    button.GetComponent<Image>()->SetRaycastTarget(false);
    EXPECT_FALSE(UI::Raycast(centre).Alive());
    button.GetComponent<Image>()->SetRaycastTarget(true);
    button.GetComponent<Image>()->SetEnabled(false);
    EXPECT_FALSE(UI::Raycast(centre).Alive());
    button.GetComponent<Image>()->SetEnabled(true);
    auto& group = canvas.gameObject().AddComponent<CanvasGroup>();
    EXPECT_EQ(UI::Raycast(centre).get(), &button);
    group.SetBlocksRaycasts(false);
    EXPECT_FALSE(UI::Raycast(centre).Alive());
    group.SetBlocksRaycasts(true);

    // a cover made in the same frame takes the point
    GameObject& cover = MakeButton(canvas.transform(), {0, 0});
    EXPECT_EQ(UI::Raycast(centre).get(), &cover);
    DestroyImmediate(&cover);
    EXPECT_EQ(UI::Raycast(centre).get(), &button);
}

glm::mat4 Product(const Transform& t) {
    glm::mat4 m = glm::translate(glm::mat4(1.f), t.localPosition()) * glm::toMat4(t.localRotation()) *
                  glm::scale(glm::mat4(1.f), t.localScale());
    return t.parent() ? Product(*t.parent()) * m : m;
}

// The kept world matrix is the product of the chain as it stands, after any change above.
TEST_F(UILayoutPassTest, AKeptWorldMatrixFollowsEveryChangeAbove) {
    GameObject& root = GameObject::Create("Root");
    GameObject& mid = GameObject::Create("Mid", &root.transform());
    GameObject& leaf = GameObject::Create("Leaf", &mid.transform());
    GameObject& other = GameObject::Create("Other");
    leaf.transform().SetLocalPosition({1, 2, 3});
    auto check = [&](const char* after) {
        EXPECT_EQ(leaf.transform().localToWorldMatrix(), Product(leaf.transform())) << after;
        const glm::vec3 p = glm::vec3(leaf.transform().localToWorldMatrix() * glm::vec4(0, 0, 0, 1));
        EXPECT_NEAR(glm::distance(p, leaf.transform().position()), 0.f, 1e-4f) << after;
        const glm::mat4 identity = leaf.transform().localToWorldMatrix() * leaf.transform().worldToLocalMatrix();
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_NEAR(identity[c][r], c == r ? 1.f : 0.f, 1e-4f) << after;
    };
    check("the start");
    root.transform().SetLocalPosition({10, 0, 0});
    check("a move of the root");
    mid.transform().SetLocalRotation(Mathf::Euler({0, 90, 0}));
    check("a turn of the middle");
    root.transform().SetLocalScale({2, 2, 2});
    check("a scale of the root");
    other.transform().SetLocalPosition({0, 5, 0});
    mid.transform().SetParent(&other.transform(), false);
    check("a new parent");
    other.transform().Rotate({0, 0, 45});
    check("a turn of the new parent");
}

} // namespace
