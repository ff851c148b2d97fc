// Interface elements: rectangle maths, taps through the headless pointer, triggers, materials, fill.
#include "engine/ui/UI.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/world/Camera.h"

namespace {

using namespace engine;

// Builds small canvases on a headless 1000 x 1000 pixel screen and checks where their rectangles
// land, which element a press reaches, and what images, groups and materials report. Helpers in
// the fixture create canvases, rectangles and counting buttons; a test then drives the pointer
// through the device and runs engine frames, and reads the results from counters, recorded events
// or getters. Pointer input is queued on the device and handled when a frame runs, so expectations
// about clicks come after the frame. Screen points are in pixels with the origin at the
// bottom-left, while positions and sizes given to rectangles are in canvas units.
class UITest : public enginetest::EngineTest {
protected:
    UITest() { device.SetScreenSize({1000, 1000}); }

    Canvas& MakeCanvas(const std::string& name, int sortingOrder, RenderMode mode = RenderMode::ScreenSpaceOverlay) {
        return UI::CreateElement(name).AddComponent<Canvas>(mode, sortingOrder);
    }
    /// An element centred on its parent's centre, offset by `pos` (canvas units).
    RectTransform& MakeRect(const std::string& name, Transform& parent, glm::vec2 pos, glm::vec2 size) {
        // The element already has its RectTransform when it is created, so the pointer is
        // dereferenced unchecked. With the default centre anchors, an offset of (250, 0) on an
        // unscaled 1000 x 1000 canvas lands at pixel (750, 500).
        auto& rt = *UI::CreateElement(name, &parent).GetComponent<RectTransform>();
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(pos);
        return rt;
    }
    // The Image is what the pointer hits, and the Button reacts to that hit: with the image's
    // raycast target off, a tap goes through to whatever lies behind. The listener keeps the raw
    // clicks pointer, so the counter must outlive every tap that can reach the button.
    Button& MakeButton(const std::string& name, Transform& parent, glm::vec2 pos, glm::vec2 size, int* clicks) {
        auto& rt = MakeRect(name, parent, pos, size);
        rt.gameObject().AddComponent<Image>("button");
        auto& b = rt.gameObject().AddComponent<Button>();
        b.onClick.Add([clicks] { ++*clicks; }, this);
        return b;
    }
    // Press and release are both queued before the single frame, so the whole tap is handled in
    // that frame. Tests that need to see or change the state in between send the two events
    // themselves.
    void Tap(glm::vec2 p) {
        device.PointerDown(p);
        device.PointerUp(p);
        engine.Frame();
    }
};

// Compares with a tolerance of a thousandth of a pixel, because the edges come out of scaling and
// pivot arithmetic in floats.
void ExpectRect(const Rect& r, glm::vec2 min, glm::vec2 max) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, max.y, 1e-3f);
}

// ---------------------------------------------------------------- rectangles

TEST(CanvasScalerTest, ScaleFactorMatchesWidthOrHeightInLogSpace) {
    struct Case {
        glm::vec2 screen, reference;
        float match, factor;
    };
    // The factor is (width ratio)^(1 - match) * (height ratio)^match. For 1000 x 1000 against 500
    // x 2000 the ratios are 2 and 0.5, so a match of 0.25 gives 2^0.75 * 0.5^0.25 = 2^0.5, and a
    // match of 0.5 gives 1.
    const Case cases[] = {
        {{1080, 1920}, {1080, 1920}, 0.5f, 1.f}, // at the reference size
        {{540, 960}, {1080, 1920}, 0.3f, 0.5f},  // same aspect: the match does not matter
        {{1000, 1000}, {500, 2000}, 0.f, 2.f},   // width only
        {{1000, 1000}, {500, 2000}, 1.f, 0.5f},  // height only
        {{1000, 1000}, {500, 2000}, 0.5f, 1.f},  // halfway in log space, not 1.25
        {{1000, 1000}, {500, 2000}, 0.25f, std::sqrt(2.f)},
        {{1125, 2436}, {1125, 2436}, 7.f, 1.f}, // match clamped to 1
    };
    for (const auto& c : cases) {
        // The scaler is built without a game object: the factor depends on its two settings and
        // the screen size passed in.
        CanvasScaler s(c.reference, c.match);
        EXPECT_NEAR(s.ComputeScaleFactor(c.screen), c.factor, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " ref " << c.reference.x << "x" << c.reference.y << " match "
            << c.match;
    }
}

TEST_F(UITest, ScalerRejectsABadReferenceResolution) {
    enginetest::LogCapture log;
    CanvasScaler s({1080, 1920}, 0.f);
    // A zero or negative component is refused, with one error per call, and the last good
    // reference stays in place. A zero would otherwise end up as a divisor in the scale factor.
    s.SetReferenceResolution({0, 1920});
    s.SetReferenceResolution({-5, 10});
    EXPECT_EQ(log.Count(LogKind::Error), 2);
    EXPECT_EQ(s.referenceResolution(), glm::vec2(1080, 1920));
}

TEST_F(UITest, AnchorsPivotsAndScalerPlaceRectanglesOnScreen) {
    // 1000 x 1000 pixels against a 500 x 2000 reference, matching the width: 2 pixels per unit,
    // so the canvas is 500 x 500 units
    Canvas& canvas = MakeCanvas("Canvas", 0);
    canvas.gameObject().AddComponent<CanvasScaler>(glm::vec2(500, 2000), 0.f);
    auto& panel = RectTransform::Of(UI::CreateElement("Panel", &canvas.transform()));
    panel.SetAnchors({0, 0}, {1, 0.5f}); // the lower half, stretched
    // With stretched anchors the size delta is added to the span between them: the span is 500 x
    // 250 units, so -100 makes the panel 400 wide and 0 leaves it 250 high. The pivot then sits at
    // the middle of the span, (250, 125), plus the anchored (10, 20), which is (260, 145) units or
    // pixel (520, 290).
    panel.SetSizeDelta({-100, 0});
    panel.SetAnchoredPosition({10, 20});
    auto& badge = RectTransform::Of(UI::CreateElement("Badge", &panel.transform()));
    badge.SetAnchors({1, 1}, {1, 1}); // the panel's top-right corner
    // With the pivot in its own top-right corner, the badge hangs inwards from the panel's corner.
    // That corner is at (460, 270) units; minus 5 on each axis it is (455, 265), or pixel (910,
    // 530), the badge's maximum.
    badge.SetPivot({1, 1});
    badge.SetSizeDelta({50, 40});
    badge.SetAnchoredPosition({-5, -5});

    // No frame has run since the setters, so scale, sizes and rectangles have to be correct as
    // soon as they are asked for.
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 2.f);
    EXPECT_EQ(canvas.size(), glm::vec2(500, 500));
    EXPECT_EQ(panel.size(), glm::vec2(400, 250));
    ExpectRect(panel.ScreenRect(), {120, 40}, {920, 540});
    EXPECT_EQ(panel.ScreenPosition(), glm::vec2(520, 290));
    ExpectRect(badge.ScreenRect(), {810, 450}, {910, 530});
    // On an overlay canvas world coordinates are screen pixels, so the corners match the screen
    // rectangle directly.
    auto corners = badge.WorldCorners();
    EXPECT_EQ(glm::vec2(corners[0]), glm::vec2(810, 450)); // bottom-left
    EXPECT_EQ(glm::vec2(corners[2]), glm::vec2(910, 530)); // top-right

    // a wider-than-tall screen: the scale still follows the width, the canvas is 500 x 250 and the
    // stretched panel follows it while both keep their anchored positions
    device.SetScreenSize({1000, 500});
    engine.Frame();
    EXPECT_EQ(canvas.size(), glm::vec2(500, 250));
    // The panel's span is now 500 x 125 units. Its pivot is at 62.5 + 20 = 82.5 units, so it runs
    // from 20 to 145 units vertically, which is 40 to 290 pixels.
    ExpectRect(panel.ScreenRect(), {120, 40}, {920, 290});
    ExpectRect(badge.ScreenRect(), {810, 200}, {910, 280});
    EXPECT_EQ(panel.anchoredPosition(), glm::vec2(10, 20));
    EXPECT_EQ(badge.anchoredPosition(), glm::vec2(-5, -5));
    // The transform's position is the pivot point, here the top-right corner of the badge and not
    // its centre.
    EXPECT_EQ(glm::vec2(badge.transform().position()), glm::vec2(910, 280));
}

TEST_F(UITest, MovingTheTransformMovesTheRectangle) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    canvas.SetScaleFactor(2.f); // canvas 500 x 500 units
    auto& rt = MakeRect("Icon", canvas.transform(), {0, 0}, {50, 50});
    rt.SetAnchors({0, 0}, {0, 0}); // bottom-left corner: reference point (-250, -250) from the centre

    // a tween or a pool moves the Transform in screen pixels: the rectangle follows
    rt.transform().SetPosition({600, 300, 0});
    // Pixel (600, 300) divided by the scale of 2 is (300, 150) units, measured from the
    // bottom-left anchor. The 50 unit icon covers 100 pixels, so it reaches 50 pixels to each side
    // of that point.
    EXPECT_EQ(rt.anchoredPosition(), glm::vec2(300, 150));
    ExpectRect(rt.ScreenRect(), {550, 250}, {650, 350});

    rt.SetScreenPosition({100, 80});
    EXPECT_EQ(rt.anchoredPosition(), glm::vec2(50, 40));
    EXPECT_EQ(glm::vec2(rt.transform().position()), glm::vec2(100, 80));

    // changing the pivot keeps the anchored position: the rectangle moves around it
    rt.SetPivot({0, 0});
    EXPECT_EQ(rt.anchoredPosition(), glm::vec2(50, 40));
    // The pivot stays at pixel (100, 80) but is now the lower-left corner, so the 100 pixel square
    // extends up and to the right from it.
    ExpectRect(rt.ScreenRect(), {100, 80}, {200, 180});
}

TEST_F(UITest, WorldSpaceRectangleReachesTheScreenThroughItsCamera) {
    auto& camObject = GameObject::Create("Camera");
    camObject.transform().SetPosition({0, 0, -10});
    auto& cam = camObject.AddComponent<Camera>();
    cam.orthographic = true;
    cam.orthographicSize = 5.f; // 10 units over 1000 pixels
    Canvas& board = MakeCanvas("Board", 0, RenderMode::WorldSpace);
    board.SetWorldCamera(Handle<Camera>(&cam));
    board.GetComponent<RectTransform>()->SetSizeDelta({2, 2});
    auto& label = MakeRect("Label", board.transform(), {0.5f, 0}, {1, 1});
    // At 100 pixels per world unit, the 2 x 2 board around the origin covers 200 pixels about the
    // screen centre. The label's centre is half a unit to the right, at pixel (550, 500), and its
    // 1 x 1 size covers 100 pixels.
    ExpectRect(board.GetComponent<RectTransform>()->ScreenRect(), {400, 400}, {600, 600});
    ExpectRect(label.ScreenRect(), {500, 450}, {600, 550});
    EXPECT_FALSE(UI::IsPointerOverUI({550, 500})); // world-space canvases take no pointer events
}

TEST_F(UITest, HitAreaFollowsScaleAndRotation) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    auto& rt = MakeRect("Square", canvas.transform(), {0, 0}, {100, 100}); // centred at (500, 500)
    struct Case {
        const char* name;
        glm::vec3 scale;
        float zDegrees;
        glm::vec2 point;
        bool inside;
    };
    // The plain square covers 450 to 550 on both axes, and 400 to 600 when doubled. Turned by 45
    // degrees its tips reach 50 * sqrt(2), about 70.7 pixels, from the centre along the axes, so
    // (500, 565) is inside. The point (545, 545) lies about 63.6 pixels out towards an edge that
    // is only 50 away, so it is outside. A zero scale leaves no area, and even the centre misses.
    const Case cases[] = {
        {"inside plain", {1, 1, 1}, 0, {545, 545}, true},
        {"outside plain", {1, 1, 1}, 0, {580, 500}, false},
        {"scaled up", {2, 2, 1}, 0, {580, 500}, true},
        {"scaled to nothing", {0, 0, 1}, 0, {500, 500}, false},
        {"corner cut by rotation", {1, 1, 1}, 45, {545, 545}, false},
        {"tip added by rotation", {1, 1, 1}, 45, {500, 565}, true},
    };
    for (const auto& c : cases) {
        rt.transform().SetLocalScale(c.scale);
        rt.transform().SetLocalEulerAngles({0, 0, c.zDegrees});
        EXPECT_EQ(rt.ContainsScreenPoint(c.point), c.inside) << c.name;
    }
}

// ---------------------------------------------------------------- taps

struct TapCase {
    const char* name;
    // Applied to the finished scene just before the tap. It gets the front canvas, the panel with
    // the group, and the front button; the back canvas is the same in each case.
    std::function<void(Canvas& front, GameObject& panel, Button& b)> change;
    int backClicks;
    int frontClicks;
};

class UITapTest : public UITest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(UITapTest, TapReachesTheTopmostUsableButtonOnly) {
    // two canvases with a button each at the screen centre; the front one inside a panel
    Canvas& back = MakeCanvas("Back", 0);
    Canvas& front = MakeCanvas("Front", 5);
    int backClicks = 0, frontClicks = 0;
    MakeButton("A", back.transform(), {0, 0}, {200, 200}, &backClicks);
    // The panel has no graphic and so takes no taps itself. That is why a tap reaches the back
    // button once the front button has been moved away, although the panel still covers the point.
    auto& panel = MakeRect("Panel", front.transform(), {0, 0}, {400, 400}).gameObject();
    panel.AddComponent<CanvasGroup>();
    Button& b = MakeButton("B", panel.transform(), {0, 0}, {200, 200}, &frontClicks);
    GetParam().change(front, panel, b);

    // Both buttons cover 400 to 600 on each axis, so this point lies on both. No frame has run
    // since the change, so the change must already count in the frame that handles the tap.
    Tap({520, 480});
    EXPECT_EQ(backClicks, GetParam().backClicks);
    EXPECT_EQ(frontClicks, GetParam().frontClicks);
}

// The expected counts are back clicks, then front clicks. A result of 1, 0 means the front button
// is not hit there or is sorted behind, so the tap goes to the back one. A result of 0, 0 means
// the front graphic is still hit but its button cannot be used: it swallows the tap and does not
// pass it on.
const TapCase kTapCases[] = {
    {"HigherSortingOrderWins", [](Canvas&, GameObject&, Button&) {}, 0, 1},
    {"LowerSortingOrderLoses", [](Canvas& f, GameObject&, Button&) { f.SetSortingOrder(-1); }, 1, 0},
    {"UnusableButtonBlocksWhatIsBehind", [](Canvas&, GameObject&, Button& b) { b.SetInteractable(false); }, 0, 0},
    {"DisabledButtonComponentStillCovers", [](Canvas&, GameObject&, Button& b) { b.SetEnabled(false); }, 0, 0},
    {"InactivePanelIsSkipped", [](Canvas&, GameObject& p, Button&) { p.SetActive(false); }, 1, 0},
    {"DisabledCanvasIsSkipped", [](Canvas& f, GameObject&, Button&) { f.SetEnabled(false); }, 1, 0},
    {"DisabledRaycasterIsSkipped",
     [](Canvas& f, GameObject&, Button&) { f.gameObject().AddComponent<GraphicRaycaster>().SetEnabled(false); }, 1, 0},
    {"NonTargetGraphicIsSkipped",
     [](Canvas&, GameObject&, Button& b) { b.GetComponent<Image>()->SetRaycastTarget(false); }, 1, 0},
    {"GroupNotBlockingRaycastsIsSkipped",
     [](Canvas&, GameObject& p, Button&) { p.GetComponent<CanvasGroup>()->SetBlocksRaycasts(false); }, 1, 0},
    {"GroupNotInteractableBlocks",
     [](Canvas&, GameObject& p, Button&) { p.GetComponent<CanvasGroup>()->SetInteractable(false); }, 0, 0},
    {"GroupIgnoringParentsIsUsable",
     [](Canvas&, GameObject& p, Button& b) {
         // On its own this would block the button, as in the case above; the button's own group
         // ignores its parents and so keeps it usable.
         p.GetComponent<CanvasGroup>()->SetInteractable(false);
         b.gameObject().AddComponent<CanvasGroup>().SetIgnoreParentGroups(true);
     },
     0, 1},
    {"OverlayIsOverACameraCanvas",
     [](Canvas& f, GameObject&, Button&) { f.SetRenderMode(RenderMode::ScreenSpaceCamera); }, 1, 0},
    {"ButtonMovedAwayIsMissed",
     [](Canvas&, GameObject&, Button& b) {
         // The button now covers 700 to 900 horizontally, clear of the tap at 520.
         b.GetComponent<RectTransform>()->SetAnchoredPosition({300, 0});
     },
     1, 0},
};

// The case names become part of the test names, so each must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, UITapTest, ::testing::ValuesIn(kTapCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UITest, LaterSiblingsAndChildrenAreOnTop) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    int parentClicks = 0, childClicks = 0, firstClicks = 0, secondClicks = 0;
    // On screen the parent covers x from 100 to 400 and its child 200 to 300. The first sibling
    // covers 650 to 850 and the second 700 to 900, so they overlap between 700 and 850. Nothing
    // sets a sorting order inside the canvas: creation order and nesting decide who is on top.
    Button& parent = MakeButton("Parent", canvas.transform(), {-250, 0}, {300, 300}, &parentClicks);
    MakeButton("Child", parent.transform(), {0, 0}, {100, 100}, &childClicks);
    MakeButton("First", canvas.transform(), {250, 0}, {200, 200}, &firstClicks);
    MakeButton("Second", canvas.transform(), {300, 0}, {200, 200}, &secondClicks);

    Tap({250, 500}); // the child's area, inside its parent
    Tap({150, 500}); // the parent only
    Tap({770, 500}); // where the two siblings overlap
    Tap({660, 500}); // the first sibling only
    // One click each shows that a tap goes to a single button: the child's click is not counted by
    // its parent as well.
    EXPECT_EQ(childClicks, 1);
    EXPECT_EQ(parentClicks, 1);
    EXPECT_EQ(secondClicks, 1);
    EXPECT_EQ(firstClicks, 1);
}

TEST_F(UITest, ClickNeedsPressAndReleaseOverTheSameUsableButton) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    int aClicks = 0, bClicks = 0;
    Button& a = MakeButton("A", canvas.transform(), {-200, 0}, {200, 200}, &aClicks);
    MakeButton("B", canvas.transform(), {200, 0}, {200, 200}, &bClicks);

    // press and release in separate frames
    device.PointerDown({300, 500});
    engine.Frame();
    // The press has been handled but not released, so the button shows as pressed and no click has
    // been counted. The click comes with the release.
    EXPECT_TRUE(a.isPressed());
    EXPECT_EQ(aClicks, 0);
    device.PointerUp({300, 500});
    engine.Frame();
    EXPECT_EQ(aClicks, 1);
    EXPECT_FALSE(a.isPressed());

    // press on A, release on B: nobody
    device.PointerDown({300, 500});
    // A covers x from 200 to 400 and B from 600 to 800, so the release is over a usable button,
    // yet not the one that was pressed.
    device.PointerMove({700, 500});
    device.PointerUp({700, 500});
    engine.Frame();
    // press on A, release beside it: nobody
    device.PointerDown({300, 500});
    device.PointerUp({50, 900});
    engine.Frame();
    // A made unusable while held: no click
    device.PointerDown({300, 500});
    // This frame lets the press register while A is still usable; without it the button would be
    // unusable before the press was ever handled.
    engine.Frame();
    a.SetInteractable(false);
    device.PointerUp({300, 500});
    engine.Frame();
    EXPECT_EQ(aClicks, 1);
    EXPECT_EQ(bClicks, 0);
}

TEST_F(UITest, ClickListenerThatDestroysItsButtonIsSafe) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    int clicks = 0;
    Button& b = MakeButton("B", canvas.transform(), {0, 0}, {200, 200}, &clicks);
    GameObject* go = &b.gameObject();
    // Added after the counting listener, so the click is counted before the object goes away. The
    // button is destroyed while its own onClick is still calling listeners, which must not upset
    // the call in progress. Do not use b or go after the first tap.
    auto listening309 = b.onClick.Add([go] { DestroyImmediate(go); });
    Tap({500, 500});
    EXPECT_EQ(clicks, 1);
    // The same spot again: the destroyed button must no longer be found there, so the count stays
    // at 1.
    Tap({500, 500});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UITest, PointerOverUIForGameInput) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    // The bar covers y from 800 to 1000 and the label 0 to 200, which leaves the middle of the
    // screen free.
    MakeRect("Bar", canvas.transform(), {0, 400}, {1000, 200}).gameObject().AddComponent<Image>();
    auto& label = MakeRect("Label", canvas.transform(), {0, -400}, {1000, 200}).gameObject().AddComponent<Text>("hi");
    label.SetRaycastTarget(false);

    EXPECT_TRUE(UI::IsPointerOverUI({500, 950}));
    EXPECT_FALSE(UI::IsPointerOverUI({500, 500}));
    EXPECT_FALSE(UI::IsPointerOverUI({500, 50})); // a label that takes no pointer
    device.PointerDown({500, 950});
    engine.Frame();
    // Without a point, the query uses the device's own pointer, so a frame has to handle the press
    // first.
    EXPECT_TRUE(UI::IsPointerOverGameObject());
    device.PointerUp({500, 950});
    device.PointerDown({500, 500});
    engine.Frame();
    EXPECT_FALSE(UI::IsPointerOverGameObject());
}

TEST_F(UITest, APressThatBeginsOverTheInterfaceStaysTheInterfacesUntilTheNextPress) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    auto& dim = MakeRect("Dim", canvas.transform(), {0, 400}, {1000, 200}).gameObject().AddComponent<Image>();
    EXPECT_FALSE(UI::PressStartedOverUI()) << "no press yet";
    device.PointerDown({500, 950});
    engine.Frame();
    EXPECT_TRUE(UI::PressStartedOverUI());
    // moved off the interface and released there: still a press that began on it
    device.PointerMove({500, 500});
    engine.Frame();
    device.PointerUp({500, 500});
    engine.Frame();
    // The answer is settled when the press begins; neither moving off nor releasing changes it.
    // Game code can therefore still ask after the release whether that tap belonged to the
    // interface.
    EXPECT_TRUE(UI::PressStartedOverUI());
    device.PointerDown({500, 500});
    engine.Frame();
    EXPECT_FALSE(UI::PressStartedOverUI()) << "a press off the interface";
    device.PointerUp({500, 500});
    engine.Frame();
    // the dim gone, a press where it stood reaches what lies behind
    dim.gameObject().SetActive(false);
    device.PointerDown({500, 950});
    engine.Frame();
    EXPECT_FALSE(UI::PressStartedOverUI());
}

// ---------------------------------------------------------------- triggers

TEST_F(UITest, TriggerPressEntryFiresOnThePressFromGraphicsBelowIt) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    // a full-screen tap area: the trigger on an empty parent, the picture on its child
    auto& area = RectTransform::Of(UI::CreateElement("FullscreenTapToStart", &canvas.transform()));
    area.SetAnchors({0, 0}, {1, 1});
    area.SetSizeDelta({0, 0});
    auto& trigger = area.gameObject().AddComponent<EventTrigger>();
    auto& picture = RectTransform::Of(UI::CreateElement("Picture", &area.transform()));
    picture.SetAnchors({0, 0}, {1, 1});
    picture.SetSizeDelta({0, 0});
    picture.gameObject().AddComponent<Image>();
    int buttonClicks = 0;
    MakeButton("Corner", picture.transform(), {400, 400}, {100, 100}, &buttonClicks);

    std::vector<PointerEventData> downs;
    int starts = 0;
    // The event data is copied into the vector because it is checked after the frame that
    // delivered it.
    trigger.AddListener(EventTriggerType::PointerDown, [&](const PointerEventData& d) { downs.push_back(d); });
    trigger.AddListener(EventTriggerType::PointerDown, [&] { ++starts; });
    ASSERT_EQ(trigger.triggers().size(), 1u); // both listeners went to the first PointerDown entry

    device.PointerDown({300, 200});
    engine.Frame();
    // An ASSERT, since downs[0] is read below and must exist.
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(downs[0].position, glm::vec2(300, 200));
    // The two objects differ: the raycast names the graphic that was hit, while the press names
    // the nearest object upwards that handles it, here the picture's parent with the trigger.
    EXPECT_EQ(downs[0].pointerCurrentRaycast.get(), &picture.gameObject());
    EXPECT_EQ(downs[0].pointerPress.get(), &area.gameObject());
    device.PointerUp({300, 200});
    engine.Frame();

    // the button in the corner is nearer to its picture than the trigger: it takes the tap
    Tap({900, 900});
    // The button sits at (900, 900) and is a grandchild of the trigger's object. Having handled
    // the press, it stops it from travelling further up, so downs does not grow.
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_EQ(downs.size(), 1u);

    // a hidden area takes nothing
    area.gameObject().SetActive(false);
    Tap({300, 200});
    EXPECT_EQ(downs.size(), 1u);
}

TEST_F(UITest, TriggerEntriesFollowPressDragAndRelease) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    auto& handle = MakeRect("Handle", canvas.transform(), {0, 0}, {1000, 1000});
    handle.gameObject().AddComponent<Image>();
    auto& trigger = handle.gameObject().AddComponent<EventTrigger>();
    enginetest::Trace trace;
    for (auto type : {EventTriggerType::PointerEnter, EventTriggerType::PointerExit, EventTriggerType::PointerDown,
                      EventTriggerType::PointerUp, EventTriggerType::PointerClick, EventTriggerType::BeginDrag,
                      EventTriggerType::Drag, EventTriggerType::EndDrag})
        trigger.AddListener(type, [&trace, type](const PointerEventData& d) {
            // Records the event name and the horizontal position, as in "Drag@120"; the moves in
            // this test change x alone.
            trace.Add(std::string(ToString(type)) + "@" + std::to_string(int(d.position.x)));
        });

    device.PointerDown({100, 100});
    device.PointerMove({105, 100}); // within the drag threshold
    engine.Frame();
    device.PointerMove({120, 100});
    engine.Frame();
    device.PointerUp({130, 100});
    engine.Frame();
    // The 5 pixel move starts no drag, the 20 pixel one does. The release at 130 is also a move
    // from 120, so a last Drag comes before PointerUp. The click still follows, because the same
    // trigger handled both press and drag, and the pointer leaves once it is released.
    EXPECT_EQ(trace.Joined(), "PointerEnter@100 PointerDown@100 BeginDrag@120 Drag@120 Drag@130 PointerUp@130 "
                              "PointerClick@130 EndDrag@130 PointerExit@130");

    // a removed listener is not called
    trace.lines.clear();
    uint64_t id = trigger.AddListener(EventTriggerType::PointerUp, [&trace] { trace.Add("extra"); });
    // Removal needs both the entry type and the id that AddListener returned for it.
    trigger.RemoveListener(EventTriggerType::PointerUp, id);
    trigger.RemoveAllListeners(EventTriggerType::PointerEnter);
    Tap({500, 500});
    EXPECT_EQ(trace.Joined(), "PointerDown@500 PointerUp@500 PointerClick@500 PointerExit@500");
}

TEST_F(UITest, DragFromAButtonToATriggerCancelsTheClick) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    auto& list = MakeRect("List", canvas.transform(), {0, 0}, {1000, 1000});
    list.gameObject().AddComponent<Image>();
    auto& trigger = list.gameObject().AddComponent<EventTrigger>();
    int drags = 0, clicks = 0;
    trigger.AddListener(EventTriggerType::BeginDrag, [&] { ++drags; });
    MakeButton("Item", list.transform(), {0, 0}, {200, 200}, &clicks);

    device.PointerDown({500, 500});
    // 40 pixels is past the drag threshold but still inside the button, which reaches up to 600.
    // The click is lost because the drag is taken by another object, the list, and not because the
    // release missed the button.
    device.PointerMove({500, 540});
    device.PointerUp({500, 540});
    engine.Frame();
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(UITest, CopiesStartWithoutRunTimeListeners) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    int clicks = 0;
    Button& original = MakeButton("Original", canvas.transform(), {-250, 0}, {200, 200}, &clicks);
    original.gameObject().AddComponent<EventTrigger>().AddListener(EventTriggerType::PointerDown, [&] { ++clicks; });
    // The copy must bring along neither the onClick counter nor the trigger entry, as both were
    // added at run time. If either came too, tapping the copy would raise the original's counter.
    GameObject& copy = GameObject::Instantiate(original.gameObject(), &canvas.transform());
    copy.GetComponent<RectTransform>()->SetAnchoredPosition({250, 0});
    EXPECT_TRUE(copy.GetComponent<EventTrigger>()->triggers().empty());

    Tap({750, 500});
    EXPECT_EQ(clicks, 0);
    Tap({250, 500});
    EXPECT_EQ(clicks, 2); // the original's press entry and click
}

// ---------------------------------------------------------------- images, groups, materials

TEST_F(UITest, FillAmountIsClamped) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    auto& image = UI::CreateElement("Fill", &canvas.transform()).AddComponent<Image>();
    struct Case {
        float set, expect;
    };
    // Out-of-range values, minus infinity included, are pulled to the nearer end of 0 to 1.
    for (auto c : {Case{0.3f, 0.3f}, Case{-0.5f, 0.f}, Case{1.7f, 1.f}, Case{1.f, 1.f},
                   Case{-std::numeric_limits<float>::infinity(), 0.f}}) {
        image.SetFillAmount(c.set);
        EXPECT_FLOAT_EQ(image.fillAmount(), c.expect) << c.set;
    }
    enginetest::LogCapture log;
    image.SetFillAmount(0.4f);
    // NaN compares false with everything, so it has no nearer end to be clamped to. It is refused
    // with an error and the previous 0.4 stays.
    image.SetFillAmount(std::nanf(""));
    EXPECT_FLOAT_EQ(image.fillAmount(), 0.4f);
    EXPECT_EQ(log.Count(LogKind::Error), 1);
}

TEST_F(UITest, MaterialCopyIsPrivatePerImage) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    auto gradient = std::make_shared<Material>("Gradient");
    gradient->SetColor("_TopLeftColor", {1, 0, 0, 1});
    gradient->SetFloat("_R", 0.f);
    auto& a = UI::CreateElement("A", &canvas.transform()).AddComponent<Image>();
    auto& b = UI::CreateElement("B", &canvas.transform()).AddComponent<Image>();
    a.SetSharedMaterial(gradient);
    b.SetSharedMaterial(gradient);

    EXPECT_FALSE(a.hasMaterialInstance());
    // The first call to material() makes the image's private copy, and later calls return the same
    // one. Until then the image draws with the shared material, so use materialForRendering() to
    // look without creating a copy.
    Material& mine = a.material();
    EXPECT_EQ(&a.material(), &mine);                                  // made once
    EXPECT_EQ(mine.GetColor("_TopLeftColor"), glm::vec4(1, 0, 0, 1)); // starts as a copy of the shared one
    mine.SetColor("_TopLeftColor", {0, 1, 0, 1});
    mine.SetFloat("_R", 0.5f);
    EXPECT_EQ(a.materialForRendering().GetColor("_TopLeftColor"), glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(b.materialForRendering().GetColor("_TopLeftColor"), glm::vec4(1, 0, 0, 1));
    // The 0.5 was written to the private copy, so the shared material keeps its 0.
    EXPECT_EQ(gradient->GetFloat("_R"), 0.f);

    // a copy of the image gets its own copy of the private material
    GameObject& copy = GameObject::Instantiate(a.gameObject(), &canvas.transform());
    Material& copied = copy.GetComponent<Image>()->material();
    EXPECT_NE(&copied, &mine);
    EXPECT_EQ(copied.GetColor("_TopLeftColor"), glm::vec4(0, 1, 0, 1));
    copied.SetColor("_TopLeftColor", {0, 0, 1, 1});
    EXPECT_EQ(mine.GetColor("_TopLeftColor"), glm::vec4(0, 1, 0, 1));
}

TEST_F(UITest, MaterialPropertiesByName) {
    enginetest::LogCapture log;
    Material m("Ripple");
    m.SetColor("_Color", {0.94f, 0.58f, 0.34f, 1});
    m.SetFloat("_R", 0.25f);
    EXPECT_TRUE(m.HasProperty("_Color"));
    EXPECT_TRUE(m.HasProperty("_R"));
    EXPECT_FALSE(m.HasProperty("_Missing"));
    EXPECT_EQ(m.GetColor("_Missing"), glm::vec4(0.f));
    EXPECT_EQ(m.GetFloat("_Missing"), 0.f);
    m.SetFloat("_Color", 3.f); // a colour is not a float: refused, kept
    EXPECT_EQ(m.GetColor("_Color"), glm::vec4(0.94f, 0.58f, 0.34f, 1));
    // One error each for reading the missing colour, reading the missing float and writing a float
    // to a colour. HasProperty asks without logging, so it is the way to probe for a name.
    EXPECT_EQ(log.Count(LogKind::Error), 3);
    EXPECT_TRUE(log.Contains("no colour property '_Missing'"));
}

TEST_F(UITest, GroupAlphaMultipliesDrawnAlpha) {
    Canvas& canvas = MakeCanvas("Canvas", 0);
    auto& panel = UI::CreateElement("Panel", &canvas.transform());
    panel.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    auto& inner = UI::CreateElement("Inner", &panel.transform());
    inner.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    auto& image = inner.AddComponent<Image>();
    image.SetColor({1, 1, 1, 0.8f});
    auto& own = UI::CreateElement("Own", &panel.transform());
    auto& ownGroup = own.AddComponent<CanvasGroup>();
    ownGroup.SetAlpha(0.5f);
    ownGroup.SetIgnoreParentGroups(true);
    auto& label = own.AddComponent<Text>("x");

    // 0.8 of its own times 0.5 from the inner group times 0.5 from the panel is 0.2. The label's
    // group ignores the panel, so its factor is 0.5 and not 0.25.
    EXPECT_FLOAT_EQ(image.drawnAlpha(), 0.2f);
    EXPECT_FLOAT_EQ(image.alpha(), 0.8f);
    EXPECT_FLOAT_EQ(label.drawnAlpha(), 0.5f);
    auto items = UI::DrawList();
    // Only the image and the label are listed, as the groups draw nothing themselves, and the
    // image comes first because its object was created before the label's.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].graphic.get(), &image);
    EXPECT_FLOAT_EQ(items[0].color.w, 0.2f);
    EXPECT_FLOAT_EQ(items[1].color.w, 0.5f);

    image.SetAlpha(0.4f); // alpha only: the colour stays
    EXPECT_EQ(image.color(), glm::vec4(1, 1, 1, 0.4f));
    canvas.SetEnabled(false);
    EXPECT_FALSE(image.IsDrawn());
    EXPECT_TRUE(UI::DrawList().empty());
}

} // namespace
