// The interface pieces of the game's panels: a button's pressed and disabled tints in the draw
// list, rounded pictures' geometry, masks that clip drawing and hits, and a scrolling list moved
// by a drag.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/ui/RoundedRect.h"
#include "engine/ui/UI.h"

namespace {

using namespace engine;

// On this 1000 × 1000 screen, a rectangle at {0, 0} directly under the canvas has its centre at
// pixel (500, 500), which is where the pixel positions in the tests come from.
class UIScrollTintTest : public enginetest::EngineTest {
protected:
    UIScrollTintTest() { device.SetScreenSize({1000, 1000}); }
    RectTransform& Rect(const std::string& name, Transform& parent, glm::vec2 pos, glm::vec2 size) {
        auto& rt = *UI::CreateElement(name, &parent).GetComponent<RectTransform>();
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(pos);
        return rt;
    }
    // Looks the graphic up in the current draw list. The colour -1 stands for "not drawn", which
    // Drawn tells apart by its negative red, so a tested colour must not have a negative red
    // itself.
    glm::vec4 DrawnColor(const Graphic& g) {
        for (const UIDrawItem& item : UI::DrawList())
            if (item.graphic.get() == &g) return item.color;
        return glm::vec4(-1.f);
    }
    bool Drawn(const Graphic& g) { return DrawnColor(g).x >= 0.f; }
};

TEST_F(UIScrollTintTest, AButtonsTargetIsTintedWhilePressedAndWhenUnusable) {
    auto& canvas = UI::CreateElement("Canvas").AddComponent<Canvas>();
    auto& rt = Rect("Button", canvas.transform(), {0.f, 0.f}, {200.f, 100.f});
    auto& face = rt.gameObject().AddComponent<Image>();
    // Red differs from the other channels so that a tint that multiplies can be told from one that
    // replaces the colour.
    face.SetColor({0.5f, 1.f, 1.f, 1.f});
    auto& button = rt.gameObject().AddComponent<Button>();
    engine.Frame();
    EXPECT_EQ(DrawnColor(face), glm::vec4(0.5f, 1.f, 1.f, 1.f)) << "no transition: as set";

    button.transition = Button::Transition::ColorTint;
    button.colors.pressedColor = {0.5f, 0.5f, 0.5f, 1.f};
    EXPECT_EQ(DrawnColor(face), glm::vec4(0.5f, 1.f, 1.f, 1.f));
    device.PointerDown({500.f, 500.f});
    engine.Frame();
    // The tint is multiplied in channel by channel: red is 0.5 * 0.5 = 0.25, green and blue are 1
    // * 0.5.
    EXPECT_EQ(DrawnColor(face), glm::vec4(0.25f, 0.5f, 0.5f, 1.f)) << "held down";
    device.PointerUp({500.f, 500.f});
    engine.Frame();
    EXPECT_EQ(DrawnColor(face), glm::vec4(0.5f, 1.f, 1.f, 1.f));
    button.SetInteractable(false);
    // No frame has run since the button was disabled, so the draw list has to pick up the new
    // state by itself. The graphic's own color() stays as set.
    EXPECT_EQ(DrawnColor(face), face.color() * button.colors.disabledColor);

    // a target elsewhere: only it is tinted
    auto& label = Rect("Label", rt.transform(), {0.f, 0.f}, {100.f, 50.f}).gameObject().AddComponent<Text>("Go");
    button.targetGraphic = Handle<Graphic>(&label);
    // The button is still disabled, so moving the target has to give the face its own colour back.
    EXPECT_EQ(DrawnColor(face), face.color());
    EXPECT_EQ(DrawnColor(label), label.color() * button.colors.disabledColor);
}

TEST(RoundedRectTest, CornersAreCutByTheRadiusClampedToHalfTheShorterSide) {
    // usedRadius is the radius after clamping: 80 on a 200 × 100 rectangle becomes 50, half the
    // shorter side.
    struct Case {
        glm::vec2 size;
        float radius, usedRadius;
    };
    const float pi = 3.14159265f;
    for (const Case& c :
         {Case{{200.f, 100.f}, 20.f, 20.f}, Case{{200.f, 100.f}, 80.f, 50.f}, Case{{100.f, 100.f}, 0.f, 0.f}}) {
        const auto tris = RoundedRectTriangles(c.size, c.radius, 64);
        ASSERT_EQ(tris.size() % 3, 0u);
        // Adding up the triangles' areas gives the shape's area only if they neither overlap nor
        // leave gaps, so this sum checks both.
        double area = 0;
        for (size_t i = 0; i < tris.size(); i += 3) {
            // The points come as fractions of the size, so they are scaled up before measuring.
            const glm::vec2 a = tris[i] * c.size, b = tris[i + 1] * c.size, d = tris[i + 2] * c.size;
            area += 0.5 * std::abs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y));
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(tris[i + k].x, -1e-5f);
                EXPECT_LE(tris[i + k].x, 1.f + 1e-5f);
            }
        }
        // Each corner loses a square of side r less a quarter circle, (4 - pi) * r * r for all
        // four. With 200 × 100 and r = 20 that is 20000 - 343.4 = 19656.6.
        const double expected = c.size.x * c.size.y - (4.0 - pi) * c.usedRadius * c.usedRadius;
        // The margin of 0.2% allows for arcs made of straight edges, which cover slightly less
        // than true ones.
        EXPECT_NEAR(area, expected, expected * 2e-3) << c.radius;
    }
    EXPECT_EQ(RoundedRectTriangles({0.f, 10.f}, 5.f).size(), 6u) << "an empty rectangle: the plain two triangles";
}

TEST_F(UIScrollTintTest, AMaskClipsDrawingAndHitsToItsRectangle) {
    auto& canvas = UI::CreateElement("Canvas").AddComponent<Canvas>();
    auto& view = Rect("View", canvas.transform(), {0.f, 0.f}, {400.f, 200.f}); // 300..700 × 400..600
    view.gameObject().AddComponent<RectMask2D>();
    auto& inside = Rect("Inside", view.transform(), {0.f, 0.f}, {100.f, 100.f}).gameObject().AddComponent<Image>();
    // Centred on the mask's top edge: it spans 550..650 in height and the mask ends at 600, so
    // just its lower half shows.
    auto& half = Rect("Half", view.transform(), {0.f, 100.f}, {100.f, 100.f}).gameObject().AddComponent<Image>();
    auto& outside = Rect("Outside", view.transform(), {0.f, 300.f}, {100.f, 100.f}).gameObject().AddComponent<Image>();
    engine.Frame();
    EXPECT_TRUE(Drawn(inside));
    EXPECT_TRUE(Drawn(half));
    EXPECT_FALSE(Drawn(outside)) << "wholly outside the mask";
    for (const UIDrawItem& item : UI::DrawList())
        if (item.graphic.get() == &half) {
            EXPECT_TRUE(item.clipped);
            EXPECT_EQ(item.clip.min, glm::vec2(300.f, 400.f));
            EXPECT_EQ(item.clip.max, glm::vec2(700.f, 600.f));
        }
    // the visible half takes the pointer, the clipped half does not
    EXPECT_EQ(UI::Raycast({500.f, 580.f}).get(), &half.gameObject());
    // This point lies inside the rectangle of Half but above the mask's top at 600, and nothing
    // else there can be hit.
    EXPECT_EQ(UI::Raycast({500.f, 640.f}).get(), nullptr);
}

TEST_F(UIScrollTintTest, ADragScrollsTheContentWithinItsBoundsAndCancelsTheTapOnAnEntry) {
    auto& canvas = UI::CreateElement("Canvas").AddComponent<Canvas>();
    auto& view = Rect("View", canvas.transform(), {0.f, 0.f}, {400.f, 400.f}); // 300..700 × 300..700
    view.gameObject().AddComponent<Image>();
    view.gameObject().AddComponent<RectMask2D>();
    auto& scroll = view.gameObject().AddComponent<ScrollRect>();
    // Without inertia the list stops with the pointer, so the positions below can be checked
    // exactly.
    scroll.inertia = false;
    auto& content = *UI::CreateElement("Content", &view.transform()).GetComponent<RectTransform>();
    // Anchored along the viewport's top edge with no extra width, the content is as wide as the
    // viewport. Its pivot at the top makes an anchored y of 0 mean "scrolled to the top".
    content.SetAnchors({0.f, 1.f}, {1.f, 1.f});
    content.SetPivot({0.5f, 1.f});
    content.SetSizeDelta({0.f, 1000.f});
    content.SetAnchoredPosition({0.f, 0.f});
    scroll.content = Handle<RectTransform>(&content);
    auto& entry = Rect("Entry", content.transform(), {0.f, -100.f}, {200.f, 100.f});
    // Measured from the content's top middle, the entry's centre is 100 below pixel 700, at (500,
    // 600), well inside the mask.
    entry.SetAnchors({0.5f, 1.f}, {0.5f, 1.f});
    entry.gameObject().AddComponent<Image>();
    int clicks = 0;
    const Subscription clicked = entry.gameObject().AddComponent<Button>().onClick.Add([&clicks] { ++clicks; });
    engine.Frame();
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1.f);

    // drag up by 300 pixels from the entry: the list follows, the entry is not clicked
    const glm::vec2 at = entry.ScreenRect().center();
    device.PointerDown(at);
    engine.Frame();
    for (int i = 1; i <= 6; ++i) {
        // Moves are counted from the fixed starting point, because the entry itself travels with
        // the list.
        device.PointerMove(at + glm::vec2(0.f, 50.f * static_cast<float>(i)));
        engine.Frame();
    }
    device.PointerUp(at + glm::vec2(0.f, 300.f));
    engine.Frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(content.ScreenRect().max.y, 700.f + 300.f, 1e-3f);
    // The content is 1000 high in a view of 400, which leaves 600 to scroll. Having moved 300, it
    // is halfway, and 1 means the top.
    EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0.5f, 1e-4f);

    // far past the end: it stops with the content's bottom on the viewport's
    scroll.ScrollBy({0.f, 5000.f});
    EXPECT_NEAR(content.ScreenRect().min.y, 300.f, 1e-3f);
    EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0.f, 1e-4f);
    scroll.SetVerticalNormalizedPosition(1.f);
    EXPECT_NEAR(content.ScreenRect().max.y, 700.f, 1e-3f);

    // a plain tap on the entry still clicks it
    device.PointerDown(entry.ScreenRect().center());
    device.PointerUp(entry.ScreenRect().center());
    // Press and release both arrive before this one frame and must still make a click. The count
    // of 1 comes from this tap alone, as the drag added none.
    engine.Frame();
    EXPECT_EQ(clicks, 1);
}

} // namespace
