// The desktop renderer drawing offscreen: a hand-built board is rendered at 540 × 960, written as a
// PNG, read back and checked the way a player would look at it: tiles where the board is, a hole
// where a cell is left out, each ring's colour where its holder stands, the progress bar's fill,
// the label, a flying ring's trail and a burst's particles.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "engine/audio/SoundSynth.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "engine/world/Camera.h"
#include "engine/world/Render.h"

#ifdef RINGBOARD_HAS_DESKTOP
#include "devices/desktop/DesktopDevice.h"
#include "devices/desktop/GlRenderer.h"
#include "e2e/support/Pictures.h"
#include "support/DemoScene.h"
#endif

#ifdef RINGBOARD_HAS_DESKTOP
// The GL driver (Mesa) keeps some start-up allocations for the life of the process; they are its
// own, not ours. The device pins the driver in memory so that these frames can be named here.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:_dri.so\nleak:libEGL_mesa.so\nleak:libGLX_mesa.so\nleak:libglapi.so\nleak:libgallium\nleak:"
           "libLLVM\n";
}
#endif

namespace {

#ifdef RINGBOARD_HAS_DESKTOP

using devices::DesktopDevice;
using devices::Picture;
namespace demo = devices::demo;
using namespace picturetest;

// ---------------------------------------------------------------- fixture

class DesktopScreenshotTest : public PictureTest {
protected:
    glm::vec2 OnScreen(const demo::DemoScene& scene, glm::vec3 world) {
        return glm::vec2(scene.camera->WorldToScreenPoint(world));
    }
};

TEST_F(DesktopScreenshotTest, PictureShowsTilesHoleRingsAndInterface) {
    demo::DemoSceneOptions o;
    o.holders = 3;
    o.ringsPerHolder = 2; // six rings, each colour once
    o.trayHolders = 0;
    o.progress = 0.5f;
    demo::DemoScene scene = demo::BuildDemoScene(o);
    Picture pic = ShootPng(3, "board");
    ASSERT_EQ(pic.width, 540);
    ASSERT_EQ(pic.height, 960);

    // not blank: much of the picture is something other than the background
    int drawn = 0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            if (!Exactly(pic.At(x, y), scene.backgroundColor, 2)) ++drawn;
    EXPECT_GT(drawn, pic.width * pic.height / 10);

    // the board region shows tiles at the free cells (holders cover the first three)
    for (size_t i = 3; i < scene.tileCentres.size(); ++i) {
        glm::vec2 p = OnScreen(scene, scene.tileCentres[i]);
        EXPECT_GE(CountAround(pic, p, 3, [&](const uint8_t* px) { return ShowsColour(px, scene.tileColor, 0.03f); }), 40)
            << "tile " << i << " at " << p.x << "," << p.y;
    }
    // the cell left out shows the background through the board
    glm::vec3 hole = scene.tileCentres.back() + glm::vec3(1.f, 0.f, 0.f); // (3, 3): right of the last tile
    EXPECT_TRUE(Exactly(PixelAt(pic, OnScreen(scene, hole)), scene.backgroundColor, 2));

    // every ring's colour shows where it stands, and not by the rings of other holders
    ASSERT_EQ(scene.rings.size(), 6u);
    for (size_t i = 0; i < scene.rings.size(); ++i) {
        const auto& ring = scene.rings[i];
        glm::vec2 p = OnScreen(scene, ring.position);
        auto mine = [&](const uint8_t* px) { return ShowsColour(px, ring.color); };
        EXPECT_GE(CountAround(pic, p, 16, mine), 25)
            << "ring colour " << ring.colorIndex << " at " << p.x << "," << p.y;
        for (size_t j = 0; j < scene.rings.size(); ++j) {
            if (j / 2 == i / 2) continue; // the same holder
            EXPECT_EQ(CountAround(pic, OnScreen(scene, scene.rings[j].position), 10, mine), 0)
                << "colour " << ring.colorIndex << " by ring " << j;
        }
    }

    // the progress bar: filled on its left half, the track on the right
    auto* track = scene.barTrack->GetComponent<engine::RectTransform>();
    engine::Rect bar = track->ScreenRect();
    float midY = bar.center().y;
    EXPECT_TRUE(Exactly(PixelAt(pic, {bar.min.x + bar.width() * 0.1f, midY}), scene.barFillColor));
    EXPECT_TRUE(Exactly(PixelAt(pic, {bar.min.x + bar.width() * 0.9f, midY}), scene.barTrackColor));
    // the level label is written in white
    engine::Rect label = scene.label->GetComponent<engine::RectTransform>()->ScreenRect();
    int white = CountAround(pic, label.center(), static_cast<int>(label.height() / 2),
                            [](const uint8_t* px) { return px[0] > 230 && px[1] > 230 && px[2] > 230; });
    EXPECT_GT(white, 60);
}

TEST_F(DesktopScreenshotTest, FlyingRingLeavesATrailAndABurstShowsItsParticles) {
    demo::DemoSceneOptions o;
    o.effects = true;
    o.interface = false;
    demo::DemoScene scene = demo::BuildDemoScene(o);
    Picture pic = ShootPng(30, "effects");
    int trail = 0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            if (ShowsColour(pic.At(x, y), scene.trailColor, 0.05f)) ++trail;
    EXPECT_GT(trail, 40);
    int sparks = CountAround(pic, OnScreen(scene, scene.burstPosition), 60,
                             [&](const uint8_t* px) { return ShowsColour(px, scene.burstColor, 0.05f); });
    EXPECT_GT(sparks, 40);
}

TEST_F(DesktopScreenshotTest, AChangedMeshIsDrawnInItsNewShape) {
    auto& camGo = engine::GameObject::Create("cam");
    auto& cam = camGo.AddComponent<engine::Camera>();
    cam.orthographic = true;
    cam.orthographicSize = 4.f;
    cam.backgroundColor = {0, 0, 0, 1};
    camGo.transform().SetPosition({0, 0, -10});
    auto mesh = engine::MeshBuilder::Quad();
    auto& go = engine::GameObject::Create("quad");
    glm::vec4 magenta(1, 0, 1, 1);
    auto& mr = go.AddComponent<engine::MeshRenderer>(engine::MeshRef::Custom(mesh), magenta);
    mr.lit = false;
    Picture before = ShootPng(1, "mesh-before");
    glm::vec2 left = glm::vec2(cam.WorldToScreenPoint({-2, 0, 0})),
              centre = glm::vec2(cam.WorldToScreenPoint({0, 0, 0}));
    EXPECT_TRUE(Exactly(PixelAt(before, centre), magenta));
    EXPECT_FALSE(Exactly(PixelAt(before, left), magenta));

    engine::Mesh moved(*mesh);
    moved.Clear();
    glm::mat4 shift(1.f);
    shift[3] = glm::vec4(-2, 0, 0, 1);
    moved.Append(*engine::MeshBuilder::Quad(), shift);
    *mesh = moved; // same mesh, new content
    Picture after = ShootPng(1, "mesh-after");
    EXPECT_TRUE(Exactly(PixelAt(after, left), magenta));
    EXPECT_FALSE(Exactly(PixelAt(after, centre), magenta));

    // once nobody holds the mesh its GPU copy goes too
    size_t cached = device->renderer().cachedMeshes();
    engine::Destroy(&go);
    mesh.reset();
    eng->RunFrames(61);
    EXPECT_EQ(device->renderer().cachedMeshes(), cached - 1);
}

// Filled images: what part of a 200 × 200 square each fill method, origin and direction covers.
TEST_F(DesktopScreenshotTest, FilledImagesCoverTheirFraction) {
    using M = engine::Image::FillMethod;
    struct Case {
        const char* what;
        M method;
        int origin;
        bool clockwise;
        float amount;
        glm::vec2 filled, empty; // points of the square as fractions, from the bottom-left
    };
    const Case cases[] = {
        {"horizontal from the left", M::Horizontal, 0, true, 0.3f, {0.1f, 0.5f}, {0.5f, 0.5f}},
        {"horizontal from the right", M::Horizontal, 1, true, 0.3f, {0.9f, 0.5f}, {0.5f, 0.5f}},
        {"vertical from the bottom", M::Vertical, 0, true, 0.3f, {0.5f, 0.1f}, {0.5f, 0.5f}},
        {"vertical from the top", M::Vertical, 1, true, 0.3f, {0.5f, 0.9f}, {0.5f, 0.5f}},
        {"radial 360 from the bottom, clockwise", M::Radial360, 0, true, 0.25f, {0.25f, 0.25f}, {0.75f, 0.25f}},
        {"radial 360 from the bottom, anticlockwise", M::Radial360, 0, false, 0.25f, {0.75f, 0.25f}, {0.25f, 0.25f}},
        {"radial 360 from the top, clockwise", M::Radial360, 2, true, 0.25f, {0.75f, 0.75f}, {0.25f, 0.75f}},
        {"radial 180 from the bottom, clockwise", M::Radial180, 0, true, 0.5f, {0.2f, 0.3f}, {0.8f, 0.3f}},
        {"radial 90 from the bottom-left, clockwise", M::Radial90, 0, true, 0.5f, {0.2f, 0.8f}, {0.8f, 0.2f}},
        {"nothing", M::Horizontal, 0, true, 0.f, {-1.f, -1.f}, {0.5f, 0.5f}},
        {"everything", M::Radial360, 0, true, 1.f, {0.95f, 0.95f}, {-1.f, -1.f}},
    };
    auto& canvasGo = engine::UI::CreateElement("Canvas");
    canvasGo.AddComponent<engine::Canvas>();
    auto& go = engine::UI::CreateElement("Fill", &canvasGo.transform());
    auto& rt = *go.GetComponent<engine::RectTransform>();
    rt.SetSizeDelta({200.f, 200.f});
    auto& image = go.AddComponent<engine::Image>("square");
    glm::vec4 colour(1.f, 0.8f, 0.f, 1.f);
    image.SetColor(colour);
    image.SetType(engine::Image::Type::Filled);
    engine::Log::SetConsole(false); // no camera in this scene: one warning
    for (const Case& c : cases) {
        image.SetFillMethod(c.method);
        image.SetFillOrigin(c.origin);
        image.SetFillClockwise(c.clockwise);
        image.SetFillAmount(c.amount);
        eng->Frame();
        Picture pic;
        ASSERT_TRUE(device->ReadPicture(pic));
        engine::Rect r = rt.ScreenRect();
        auto at = [&](glm::vec2 f) { return PixelAt(pic, r.min + r.size() * f); };
        if (c.filled.x >= 0) EXPECT_TRUE(Exactly(at(c.filled), colour)) << c.what;
        if (c.empty.x >= 0) EXPECT_FALSE(Exactly(at(c.empty), colour)) << c.what;
    }
    engine::Log::SetConsole(true);
}

TEST(DesktopScreenshotLarge, ABiggerWindowDrawsTheSameLayoutAtItsResolution) {
    devices::DesktopOptions o;
    o.offscreen = true;
    o.audio = false;
    o.windowSize = {1200, 1920}; // wider than the portrait shape: 60 points of bar each side
    std::string why;
    auto device = DesktopDevice::Create(o, &why);
    if (!device) GTEST_SKIP() << why;
    Picture pic;
    demo::DemoScene scene;
    {
        engine::Engine eng(*device);
        scene = demo::BuildDemoScene();
        eng.RunFrames(2);
        ASSERT_TRUE(device->ReadPicture(pic));
        // the game still sees the logical screen; the picture has twice its pixels
        EXPECT_EQ(eng.device().ScreenSize(), glm::ivec2(540, 960));
        ASSERT_EQ(pic.width, 1080);
        ASSERT_EQ(pic.height, 1920);
        engine::Rect bar = scene.barTrack->GetComponent<engine::RectTransform>()->ScreenRect();
        auto at2 = [&](glm::vec2 p) { return PixelAt(pic, p * 2.f); };
        EXPECT_TRUE(Exactly(at2({bar.min.x + bar.width() * 0.1f, bar.center().y}), scene.barFillColor));
        EXPECT_TRUE(Exactly(at2({bar.min.x + bar.width() * 0.9f, bar.center().y}), scene.barTrackColor));
        const auto& ring = scene.rings.front();
        glm::vec2 p = glm::vec2(scene.camera->WorldToScreenPoint(ring.position)) * 2.f;
        EXPECT_GE(CountAround(pic, p, 32, [&](const uint8_t* px) { return ShowsColour(px, ring.color); }), 100);
    }
}

// The edge filter (the default without multisampling) smooths the stair steps of the board's edges
// and leaves everything else as drawn: flat areas, and labels, which are smooth already.
TEST(DesktopEdgeFilter, SmoothsEdgesAndLeavesFlatAreasAndLabelsAsDrawn) {
    struct Drawn {
        Picture pic;
        engine::Rect label;
        bool filtered = false;
    };
    auto draw = [](bool filter) -> std::optional<Drawn> {
        devices::DesktopOptions o = devices::DesktopOptions::Offscreen();
        o.samples = 0;
        o.edgeFilter = filter;
        std::string why;
        auto device = DesktopDevice::Create(o, &why);
        if (!device) return std::nullopt;
        Drawn d;
        engine::Engine eng(*device);
        demo::DemoScene scene = demo::BuildDemoScene();
        eng.RunFrames(2);
        EXPECT_TRUE(device->ReadPicture(d.pic));
        d.label = scene.label->GetComponent<engine::RectTransform>()->ScreenRect();
        d.filtered = device->renderer().edgeFilter();
        return d;
    };
    std::optional<Drawn> raw = draw(false), smooth = draw(true);
    if (!raw || !smooth) GTEST_SKIP() << "no GL context can be made here";
    EXPECT_FALSE(raw->filtered);
    EXPECT_TRUE(smooth->filtered);
    ASSERT_EQ(raw->pic.width, smooth->pic.width);
    ASSERT_EQ(raw->pic.height, smooth->pic.height);

    // pixels the filter changed, and whether any lies in the label
    const int w = raw->pic.width, h = raw->pic.height;
    int changed = 0, inLabel = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t *a = raw->pic.At(x, y), *b = smooth->pic.At(x, y);
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) <= 3) continue;
            ++changed;
            const glm::vec2 screen(static_cast<float>(x), static_cast<float>(h - 1 - y));
            if (raw->label.Contains(screen)) ++inLabel;
        }
    EXPECT_GT(changed, 500);        // the edges of tiles, holders and rings
    EXPECT_LT(changed, w * h / 10); // not the flat areas
    EXPECT_EQ(inLabel, 0);          // the label's glyphs as rasterised

    // a stair step becomes a ramp: along the picture, more pixels lie between their neighbours'
    // values than before
    auto between = [&](const Picture& pic) {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 1; x + 1 < w; ++x) {
                const int l = pic.At(x - 1, y)[1], m = pic.At(x, y)[1], r = pic.At(x + 1, y)[1];
                if (std::abs(l - r) > 40 && m > std::min(l, r) + 8 && m < std::max(l, r) - 8) ++n;
            }
        return n;
    };
    EXPECT_GT(between(smooth->pic), between(raw->pic) + 200);

    // off the edges (the pixel and its diagonal neighbours alike, well within the filter's
    // threshold) the finished picture is the drawn one, pixel for pixel: the pass that copies them
    // covers the whole picture
    auto luma = [&](const Picture& pic, int x, int y) {
        const uint8_t* p = pic.At(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1));
        return (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.f;
    };
    int flat = 0, flatChanged = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float lo = luma(raw->pic, x, y), hi = lo;
            for (auto [dx, dy] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}) {
                lo = std::min(lo, luma(raw->pic, x + dx, y + dy));
                hi = std::max(hi, luma(raw->pic, x + dx, y + dy));
            }
            if (hi - lo >= 0.5f * std::max(0.0312f, hi * 0.125f)) continue;
            ++flat;
            const uint8_t *a = raw->pic.At(x, y), *b = smooth->pic.At(x, y);
            if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) ++flatChanged;
        }
    EXPECT_GT(flat, w * h / 2);
    EXPECT_EQ(flatChanged, 0);
}

// A picture of the N-th frame with only that frame drawn is the picture drawn after every frame:
// the game's time does not depend on drawing.
TEST(DesktopDrawing, APictureDrawnOnlyAtItsFrameIsTheOneDrawnAfterEveryFrame) {
    auto shoot = [](bool everyFrame) -> std::optional<Picture> {
        std::string why;
        auto device = DesktopDevice::Create(devices::DesktopOptions::Offscreen(), &why);
        if (!device) return std::nullopt;
        engine::Engine eng(*device);
        demo::DemoScene scene = demo::BuildDemoScene();
        device->SetDrawing(everyFrame);
        eng.RunFrames(29);
        device->SetDrawing(true);
        eng.RunFrames(1);
        Picture pic;
        EXPECT_TRUE(device->ReadPicture(pic));
        return pic;
    };
    std::optional<Picture> every = shoot(true), last = shoot(false);
    if (!every || !last) GTEST_SKIP() << "no GL context can be made here";
    ASSERT_EQ(every->width, last->width);
    ASSERT_EQ(every->height, last->height);
    EXPECT_TRUE(every->rgba == last->rgba);
}

TEST_F(DesktopScreenshotTest, ScriptedPointerReachesTheInterface) {
    auto& canvasGo = engine::UI::CreateElement("Canvas");
    canvasGo.AddComponent<engine::Canvas>();
    auto& go = engine::UI::CreateElement("Button", &canvasGo.transform());
    go.GetComponent<engine::RectTransform>()->SetSizeDelta({100.f, 60.f});
    go.AddComponent<engine::Image>("button");
    int clicks = 0;
    auto listening349 = go.AddComponent<engine::Button>().onClick.Add([&clicks] { ++clicks; });
    eng->Frame();
    device->PointerDown({270.f, 480.f}); // the screen's centre, where the button sits
    device->PointerUp({270.f, 480.f});
    eng->Frame();
    EXPECT_EQ(clicks, 1);
    device->PointerDown({20.f, 20.f});
    device->PointerUp({20.f, 20.f});
    eng->Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(DesktopScreenshotTest, ShadersAlsoBuildAsGlslEs300) {
    std::string log;
    bool ok = devices::GlRenderer::CheckPrograms(devices::GlslDialect::Es300, &log);
    if (!ok && log.find("not supported") != std::string::npos)
        GTEST_SKIP() << "this context takes no GLSL ES: " << log;
    EXPECT_TRUE(ok) << log;
    EXPECT_TRUE(devices::GlRenderer::CheckPrograms(devices::GlslDialect::Desktop330, &log)) << log;
}

TEST_F(DesktopScreenshotTest, ScreenshotFailuresAreLoggedAndReported) {
    engine::Log::SetConsole(false);
    ErrorLog log;
    std::string dir = (std::filesystem::path(::testing::TempDir()) / "no-such-folder" / "x.png").string();
    EXPECT_FALSE(device->Screenshot(dir)); // nothing drawn yet
    eng->Frame();
    EXPECT_FALSE(device->Screenshot(dir)); // the folder does not exist
    EXPECT_EQ(log.errors.size(), 2u);
    engine::Log::SetConsole(true);
}

TEST(DesktopDeviceAudio, SynthesisedSoundsPlayAtAnyPitchWithoutErrors) {
    devices::DesktopOptions o;
    o.offscreen = true;
    std::string why;
    auto device = DesktopDevice::Create(o, &why);
    if (!device) GTEST_SKIP() << why;
    if (!device->audioAvailable()) GTEST_SKIP() << "no audio device here";
    ErrorLog log;
    uint64_t voice = 1;
    using S = engine::SoundSynth;
    for (auto clip :
         {S::GrabClick(), S::RingTick(), S::BlastBurst(), S::SuccessChord(), S::DropThud(), S::CoinClink(),
          S::UiTap(), S::SwitchToggle(), S::HammerHit(), S::RefreshWhoosh(), S::MoveSwish(), S::FailSting()})
        for (float pitch : {1.f, 1.5f, 0.5f, -1.f, 0.f})
            device->AudioPlay(voice++, *clip, 0.8f, pitch, false);
    device->AudioPlay(1, *engine::SoundSynth::RingTick(), 1.f, 1.f, true); // a voice restarted, looping
    device->AudioPlay(voice++, *S::CalmLoop(), 0.35f, 1.f, true);          // the music under it all
    device->AudioSetVolume(1, 0.2f);
    device->AudioStop(1);
    device->AudioStop(999); // never played
    device->AudioPlay(2, engine::AudioClip("empty", 44100, {}), 1.f, 1.f, false);
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
}

#endif // RINGBOARD_HAS_DESKTOP

// Pure geometry of the letter-boxed window, no GL needed.
TEST(DesktopLetterbox, KeepsThePortraitShapeAndMapsWindowPointsToTheLogicalScreen) {
#ifndef RINGBOARD_HAS_DESKTOP
    GTEST_SKIP() << "built without the desktop device";
#else
    struct Case {
        glm::ivec2 window;
        glm::ivec4 box;          // x, y (from the top), width, height
        glm::vec2 point, screen; // a window point and where it lands (bottom-left origin)
    };
    const Case cases[] = {
        {{540, 960}, {0, 0, 540, 960}, {0, 0}, {0, 960}}, // exact: top-left corner is the top
        {{540, 960}, {0, 0, 540, 960}, {270, 960}, {270, 0}},
        {{1080, 960}, {270, 0, 540, 960}, {270, 480}, {0, 480}},    // wide: bars left and right
        {{1080, 960}, {270, 0, 540, 960}, {100, 480}, {-170, 480}}, // on the bar: off the screen
        {{540, 1200}, {0, 120, 540, 960}, {270, 120}, {270, 960}},  // tall: bars above and below
        {{1080, 1920}, {0, 0, 1080, 1920}, {540, 1920}, {270, 0}},  // twice the size: halved
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopDevice::Letterbox(c.window, {540, 960}), c.box) << c.window.x << "x" << c.window.y;
        glm::vec2 s = DesktopDevice::WindowToScreen(c.point, c.window, {540, 960});
        EXPECT_NEAR(s.x, c.screen.x, 1e-3f) << c.window.x << "x" << c.window.y;
        EXPECT_NEAR(s.y, c.screen.y, 1e-3f) << c.window.x << "x" << c.window.y;
    }
#endif
}

} // namespace
