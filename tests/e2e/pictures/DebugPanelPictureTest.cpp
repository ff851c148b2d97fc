// The debug panel on the desktop device, offscreen: closed it leaves the picture alone and its
// contents are never asked for; toggled (as F1 does) it is drawn over the picture, markers at their
// screen points; toggled again it is gone.
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/ui/DebugOverlay.h"

#ifdef RINGBOARD_HAS_DESKTOP
#include "e2e/support/Pictures.h"

#include <SDL2/SDL.h>
#include <vector>

#endif

namespace {

#ifdef RINGBOARD_HAS_DESKTOP

using devices::Picture;

// Gives the tests a panel with known contents and counts how often it is asked for them, so they
// can tell a panel that is closed from one that is merely not visible in the picture.
class DebugPanelPictureTest : public picturetest::PictureTest {
protected:
    // The base set-up has to come first, as it provides the engine. It can leave eng null, and
    // then there is no overlay to give a panel to.
    void SetUp() override {
        PictureTest::SetUp();
        if (!eng) return;
        // The contents are described anew each time the panel is drawn, so drawn goes up with
        // every such call, and clicks only when the button reports a press in that call. The
        // marker is pure red so that a test can recognise it by its channels.
        eng->Module<engine::DebugOverlay>().SetPanel([this](engine::DebugUi& ui) {
            ++drawn;
            ui.Text("ringboard debug");
            if (ui.Button("a button")) ++clicks;
            ui.Dot({400.f, 100.f}, 8.f, {1.f, 0.f, 0.f, 1.f});
        });
    }
    /// Pixels that differ between two pictures inside a rectangle (top-left origin).
    static int Differing(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
        // The right and bottom edges are excluded. A pixel counts once however many channels
        // differ, hence the break, and a difference of 8 or less in a channel is taken as equal;
        // alpha is not compared.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c)
                    if (std::abs(a.At(x, y)[c] - b.At(x, y)[c]) > 8) {
                        ++n;
                        break;
                    }
        return n;
    }

    int drawn = 0;
    int clicks = 0;
};

// Queues a mouse event in window coordinates, with y running down from the top. SDL_Event is a
// union, so a motion and a button event must fill different members. Nothing reacts until the
// device pumps the queue.
void PushMouse(uint32_t type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    SDL_PushEvent(&e);
}

// Compares three pictures of the same empty scene: before opening, while open and after closing.
// Since nothing else changes, a difference can only come from the panel.
TEST_F(DebugPanelPictureTest, ClosedByDefaultThenDrawnWhenToggledAndGoneAgain) {
    const Picture closed = Draw(3);
    EXPECT_EQ(drawn, 0) << "a closed panel is never asked for its contents";

    device->ToggleDebugPanel();
    const Picture open = Draw(2);
    EXPECT_TRUE(eng->Module<engine::DebugOverlay>().open());
    EXPECT_GT(drawn, 0);
    // the panel's window in the top-left corner
    EXPECT_GT(Differing(closed, open, 10, 10, 300, 80), 2000);
    // the marker at (400, 100) from the bottom left
    const uint8_t* dot = open.At(400, open.height - 1 - 100);
    // The marker's y of 100 counts from the bottom while picture rows count from the top, so in a
    // picture 960 high it is read from row 859. The limits leave some room around pure red.
    EXPECT_GT(dot[0], 200);
    EXPECT_LT(dot[1], 60);
    EXPECT_LT(dot[2], 60);

    device->ToggleDebugPanel();
    // The counter is never reset, so its value is kept here and must not grow while the panel is
    // closed.
    const int before = drawn;
    const Picture again = Draw(2);
    EXPECT_FALSE(eng->Module<engine::DebugOverlay>().open());
    EXPECT_EQ(drawn, before);
    EXPECT_EQ(Differing(closed, again, 0, 0, again.width, again.height), 0);
}

// Two requests ahead of one frame cancel out. That drawn stays 0 shows the panel was not opened
// even for a moment.
TEST_F(DebugPanelPictureTest, TwoTogglesBeforeAFrameLeaveThePanelAsItWas) {
    device->ToggleDebugPanel();
    device->ToggleDebugPanel();
    Draw(2);
    EXPECT_FALSE(eng->Module<engine::DebugOverlay>().open());
    EXPECT_EQ(drawn, 0);
}

// SDL gives finger positions as fractions of the window, so finger 0 lands at 0.2 of the width and
// finger 4 at 0.6, all at half the height. The shared touchId makes them fingers on one touch
// surface.
void PushFinger(uint32_t type, int64_t finger) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = 0.2f + 0.1f * static_cast<float>(finger);
    e.tfinger.y = 0.5f;
    SDL_PushEvent(&e);
}

// Sends only the key going down. The repeat flag is what tells a held key's repeats from a new
// press.
void PushKey(SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
}

TEST_F(DebugPanelPictureTest, F1AndAFourFingerTapToggleThePanel) {
    engine::DebugOverlay& overlay = eng->Module<engine::DebugOverlay>();
    // The queue is pumped before the frame runs, so a toggle asked for by the input is in effect
    // when open() is read afterwards.
    auto frame = [&] {
        device->PumpEvents();
        eng->RunFrames(1);
    };
    PushKey(SDLK_F1);
    frame();
    EXPECT_TRUE(overlay.open());
    PushKey(SDLK_F1, true); // a held key's repeats do nothing
    frame();
    EXPECT_TRUE(overlay.open());
    PushKey(SDLK_F1);
    frame();
    EXPECT_FALSE(overlay.open());

    // three fingers do nothing; the fourth opens it, once for the whole touch
    std::vector<engine::PointerEvent> events;
    for (int64_t f = 0; f < 3; ++f)
        PushFinger(SDL_FINGERDOWN, f);
    // The events list is kept across both collections, so it ends up holding all the game saw of
    // the gesture: the first finger's Down, then an Up once the fourth lands. Fingers two and
    // three add nothing.
    device->PumpEvents();
    device->CollectPointerEvents(events);
    eng->RunFrames(1);
    EXPECT_FALSE(overlay.open());
    PushFinger(SDL_FINGERDOWN, 3);
    device->PumpEvents();
    device->CollectPointerEvents(events);
    eng->RunFrames(1);
    EXPECT_TRUE(overlay.open());
    ASSERT_EQ(events.size(), 2u) << "the first finger pressed, and the gesture let it go";
    EXPECT_EQ(events[0].kind, engine::PointerEvent::Kind::Down);
    EXPECT_EQ(events[1].kind, engine::PointerEvent::Kind::Up);
    // One finger is exchanged while three stay down, so the count goes 4, 3, 4. Reaching four
    // again must not toggle a second time within the same touch.
    PushFinger(SDL_FINGERUP, 3);
    PushFinger(SDL_FINGERDOWN, 4);
    frame();
    EXPECT_TRUE(overlay.open()) << "the same touch toggles once";
    // Finger 3 is already up, so 4 takes its place in the list. After this no finger is down, and
    // the next four make a new touch.
    for (int64_t f : {0, 1, 2, 4})
        PushFinger(SDL_FINGERUP, f);
    frame();
    for (int64_t f = 0; f < 4; ++f)
        PushFinger(SDL_FINGERDOWN, f);
    frame();
    EXPECT_FALSE(overlay.open()) << "a new four-finger touch closes it";
    for (int64_t f = 0; f < 4; ++f)
        PushFinger(SDL_FINGERUP, f);
    frame();
}

TEST_F(DebugPanelPictureTest, APressOnTheOpenPanelGoesToThePanelNotToTheGame) {
    // The panel is opened and drawn before the pointer arrives, so that its button already has a
    // place on the screen.
    device->ToggleDebugPanel();
    Draw(2);
    std::vector<engine::PointerEvent> events;
    // Collects what the game would receive in each frame. Moving, pressing and releasing get a
    // frame each, so the panel meets them one after another.
    auto frame = [&] {
        device->PumpEvents();
        device->CollectPointerEvents(events);
        eng->RunFrames(1);
    };
    // the button sits under the panel's first line of text
    PushMouse(SDL_MOUSEMOTION, 40, 68);
    frame();
    PushMouse(SDL_MOUSEBUTTONDOWN, 40, 68);
    frame();
    PushMouse(SDL_MOUSEBUTTONUP, 40, 68);
    frame();
    // One more frame without input, so that the release has been dealt with before clicks is read.
    frame();
    EXPECT_EQ(clicks, 1);
    for (const auto& e : events)
        EXPECT_EQ(e.kind, engine::PointerEvent::Kind::Move) << "the game saw a press";

    // away from the panel the game has the pointer
    events.clear();
    PushMouse(SDL_MOUSEMOTION, 300, 800);
    frame();
    PushMouse(SDL_MOUSEBUTTONDOWN, 300, 800);
    frame();
    PushMouse(SDL_MOUSEBUTTONUP, 300, 800);
    frame();
    // Only Down events are counted, each comparison adding 0 or 1. Exactly one must reach the
    // game, while clicks stays at 1 because the panel did not take this press.
    int presses = 0;
    for (const auto& e : events)
        presses += e.kind == engine::PointerEvent::Kind::Down;
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(clicks, 1);
}

#endif

} // namespace
