// The level scene's power-up part: a bar of three round buttons at the bottom of the screen
// (hammer, move-swap, refresh), each with its icon drawn from plain shapes, a count badge, a lock
// and a price tag; a banner per power-up that slides down over the progress bar while it is
// active, with a close button; the prices object; and one unlock component per power-up the level
// unlocks.
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <glm/trigonometric.hpp>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UI.h"
#include "game/level/LevelScene.h"
#include "game/powerups/HammerUI.h"
#include "game/powerups/MoveSwapUI.h"
#include "game/powerups/PowerUpIcons.h"
#include "game/powerups/PowerUpLooks.h"
#include "game/powerups/PowerUpPrices.h"
#include "game/powerups/PowerUpType.h"
#include "game/powerups/RefreshUI.h"
#include "game/powerups/SecondChance.h"
#include "game/powerups/UnlockPowerUp.h"
#include "game/shell/ShellLook.h"

namespace Main::Scripts::Board::LevelParts {

namespace {

using UI::PowerUpUIs::PowerUpType;
using UI::PowerUpUIs::PowerUpUI;
namespace look = shell::look;

constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec2 kBottom{0.5f, 0.f};
constexpr glm::vec2 kTop{0.5f, 1.f};

// The bar: below the tray, buttons of 84 units 118 apart, their centres 56 above the bottom edge.
// It sorts above the progress bar (its banners cover the bar) and below the shell's panels (whose
// result screens dim it).
constexpr int kBarSortingOrder = 5;
// Above the in-game panel's top bar (10), below the settings (20).
constexpr int kBannerSortingOrder = 12;
constexpr float kButtonSize = 84.f;
constexpr float kButtonSpacing = 118.f;
constexpr float kButtonLift = 56.f;
// The banner sits where the progress bar is, a little larger, so it covers it.
// below the level label, above the money chip and between the restart and settings buttons, so
// nothing of the bar covers it or its close button
constexpr glm::vec2 kBannerSize{420.f, 72.f};
// Over the tray's row (the tray cannot be used while a banner shows), clear of the board and of
// the progress bar with its goal.
constexpr float kBannerTop = -742.f;

struct Kind {
    PowerUpType type;
    const char* name;   // object name of the button
    const char* label;  // the power-up's name: "<label>Banner", "<label>CloseButton"
    const char* banner; // the active banner's line
    glm::vec4 face;
    bool closable;
};

glm::vec4 Shade(glm::vec4 c, float k) { return {c.x * k, c.y * k, c.z * k, c.w}; }

// One straight stroke of an icon: a rounded bar centred at `at`, its length turned `degrees`
// counter-clockwise from the x axis.
void Stroke(engine::Transform& parent, const std::string& name, glm::vec2 at, float length, float thickness,
            float degrees, glm::vec4 color) {
    engine::GameObject& go = look::Centered(name, parent, kCentre, {length, thickness}, at);
    look::Rounded(go, color, thickness * 0.5f);
    go.transform().SetLocalEulerAngles({0.f, 0.f, degrees});
}

// A chevron whose tip is at `tip`, pointing along `degrees`.
void ArrowHead(engine::Transform& parent, const std::string& name, glm::vec2 tip, float degrees, float size,
               float thickness, glm::vec4 color) {
    for (int side : {-1, 1}) {
        const float back = glm::radians(degrees + 180.f + 42.f * static_cast<float>(side));
        const glm::vec2 dir{std::cos(back), std::sin(back)};
        Stroke(parent, name + (side < 0 ? "A" : "B"), tip + dir * (size * 0.5f - thickness * 0.3f), size,
               thickness, glm::degrees(std::atan2(dir.y, dir.x)), color);
    }
}

// An arc of short strokes from `from` to `to` degrees (counter-clockwise) around `centre`.
void Arc(engine::Transform& parent, const std::string& name, glm::vec2 centre, float radius, float from, float to,
         float thickness, glm::vec4 color, int pieces) {
    const float step = (to - from) / static_cast<float>(pieces);
    const float chord = 2.f * radius * std::sin(glm::radians(std::fabs(step)) * 0.5f) + thickness * 0.9f;
    for (int i = 0; i < pieces; ++i) {
        const float mid = from + step * (static_cast<float>(i) + 0.5f);
        const glm::vec2 at = centre + radius * glm::vec2(std::cos(glm::radians(mid)), std::sin(glm::radians(mid)));
        Stroke(parent, fmt::format("{}{}", name, i), at, chord, thickness, mid + 90.f, color);
    }
}

void HammerIcon(engine::Transform& icon, glm::vec4 color) {
    // A handle rising to the right and a heavy head across its top end.
    const float handleAngle = 50.f;
    const glm::vec2 dir{std::cos(glm::radians(handleAngle)), std::sin(glm::radians(handleAngle))};
    const glm::vec2 handleCentre{-5.f, -7.f};
    Stroke(icon, "Handle", handleCentre, 40.f, 8.f, handleAngle, color);
    engine::GameObject& head = look::Centered("Head", icon, kCentre, {34.f, 16.f}, handleCentre + dir * 22.f);
    look::Rounded(head, color, 4.f);
    head.transform().SetLocalEulerAngles({0.f, 0.f, handleAngle + 90.f});
}

void MoveSwapIcon(engine::Transform& icon, glm::vec4 color) {
    // Two arrows passing each other: the upper one to the right, the lower one to the left.
    Stroke(icon, "UpperShaft", {-2.f, 9.f}, 30.f, 6.f, 0.f, color);
    ArrowHead(icon, "UpperHead", {15.f, 9.f}, 0.f, 14.f, 6.f, color);
    Stroke(icon, "LowerShaft", {2.f, -9.f}, 30.f, 6.f, 0.f, color);
    ArrowHead(icon, "LowerHead", {-15.f, -9.f}, 180.f, 14.f, 6.f, color);
}

void RefreshIcon(engine::Transform& icon, glm::vec4 color) {
    // Most of a circle with an arrow head at its end, turning counter-clockwise.
    const float radius = 15.f, from = 60.f, to = 330.f;
    Arc(icon, "Arc", {0.f, 0.f}, radius, from, to, 6.f, color, 14);
    const glm::vec2 end = radius * glm::vec2(std::cos(glm::radians(to)), std::sin(glm::radians(to)));
    ArrowHead(icon, "Head", end + glm::vec2(3.f, 2.f), to + 90.f, 13.f, 6.f, color);
}

void LockIcon(engine::Transform& icon, glm::vec4 color, glm::vec4 hole) {
    Arc(icon, "Shackle", {0.f, 5.f}, 10.f, 0.f, 180.f, 5.f, color, 9);
    Stroke(icon, "ShackleLeft", {-10.f, 1.f}, 8.f, 5.f, 90.f, color);
    Stroke(icon, "ShackleRight", {10.f, 1.f}, 8.f, 5.f, 90.f, color);
    engine::GameObject& body = look::Centered("Body", icon, kCentre, {32.f, 24.f}, {0.f, -8.f});
    look::Rounded(body, color, 5.f);
    engine::GameObject& keyhole = look::Centered("Keyhole", body.transform(), kCentre, {7.f, 7.f}, {0.f, 2.f});
    look::Rounded(keyhole, hole, 3.5f);
    Stroke(body.transform(), "KeySlot", {0.f, -3.f}, 8.f, 3.f, 90.f, hole);
}

engine::GameObject& IconHolder(engine::Transform& parent, const std::string& name) {
    return look::Centered(name, parent, kCentre, {48.f, 48.f}, {0.f, 0.f});
}

// The banner of an active power-up: its line, and a close button when it has one.
engine::GameObject& MakeBanner(engine::Transform& canvas, const Kind& kind, const shell::ShellLook& s,
                               engine::Handle<engine::Button>& close) {
    engine::GameObject& banner = look::Element(std::string(kind.label) + "Banner", &canvas, kTop, kTop,
                                               {0.5f, 0.5f}, kBannerSize, {0.f, kBannerTop});
    // Not a tap target (its close button is): it rests over the tray, and while it slides down from
    // above it passes over the board, whose taps the power-up is waiting for.
    look::Rounded(banner, glm::vec4(s.chip.x, s.chip.y, s.chip.z, 1.f), 24.f, false);
    engine::GameObject& badge = look::Element("Badge", &banner.transform(), {0.f, 0.5f}, {0.f, 0.5f}, {0.5f, 0.5f},
                                              {48.f, 48.f}, {36.f, 0.f});
    look::Rounded(badge, kind.face, 24.f);
    engine::GameObject& icon = IconHolder(badge.transform(), "Icon");
    icon.transform().SetLocalScale(glm::vec3(0.55f, 0.55f, 1.f));
    if (kind.type == PowerUpType::Hammer) HammerIcon(icon.transform(), s.white);
    if (kind.type == PowerUpType::MoveSwap) MoveSwapIcon(icon.transform(), s.white);
    if (kind.type == PowerUpType::Refresh) RefreshIcon(icon.transform(), s.white);
    const float right = kind.closable ? 72.f : 12.f;
    engine::GameObject& line = look::Element("Line", &banner.transform(), {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f},
                                             {-(72.f + right), -4.f}, {(72.f - right) * 0.5f, 0.f});
    look::Label(line, kind.banner, 19, s.white, true, engine::Text::Anchor::MiddleLeft);
    if (kind.closable) {
        engine::GameObject& x = look::Element(std::string(kind.label) + "CloseButton", &banner.transform(),
                                              {1.f, 0.5f}, {1.f, 0.5f}, {0.5f, 0.5f}, {64.f, 64.f}, {-36.f, 0.f});
        engine::Button& b = look::TextButton(x, "", 0, s.red, 32.f, s.white);
        Stroke(x.transform(), "CrossA", {0.f, 0.f}, 24.f, 5.f, 45.f, s.white);
        Stroke(x.transform(), "CrossB", {0.f, 0.f}, 24.f, 5.f, -45.f, s.white);
        close = engine::Handle<engine::Button>(&b);
    }
    banner.SetActive(false);
    return banner;
}

template <class T>
T& MakeButton(engine::Transform& bar, engine::Transform& canvas, const Kind& kind, float x, const shell::ShellLook& s) {
    engine::GameObject& go =
        look::Element(kind.name, &bar, kBottom, kBottom, {0.5f, 0.5f}, {kButtonSize, kButtonSize}, {x, kButtonLift});
    // A darker rim under the face gives the button its depth.
    engine::GameObject& rim = look::Centered("Rim", go.transform(), kCentre, {kButtonSize, kButtonSize}, {0.f, -4.f});
    look::Rounded(rim, Shade(kind.face, 0.62f), kButtonSize * 0.5f);
    engine::GameObject& faceGo = look::Fill("Face", go.transform());
    engine::Image& face = look::Rounded(faceGo, kind.face, kButtonSize * 0.5f, true);
    auto& button = go.AddComponent<engine::Button>();
    button.transition = engine::Button::Transition::ColorTint;
    button.targetGraphic = engine::Handle<engine::Graphic>(&face);
    button.colors.pressedColor = {0.78f, 0.78f, 0.78f, 1.f};

    engine::GameObject& icon = IconHolder(go.transform(), "Icon");
    if (kind.type == PowerUpType::Hammer) HammerIcon(icon.transform(), s.white);
    if (kind.type == PowerUpType::MoveSwap) MoveSwapIcon(icon.transform(), s.white);
    if (kind.type == PowerUpType::Refresh) RefreshIcon(icon.transform(), s.white);

    // Locked: a grey cover with a lock over the face and its rim.
    engine::GameObject& locked = look::Fill("Locked", go.transform());
    engine::GameObject& lockedRim =
        look::Centered("LockedRim", locked.transform(), kCentre, {kButtonSize, kButtonSize}, {0.f, -4.f});
    look::Rounded(lockedRim, Shade(s.locked, 0.7f), kButtonSize * 0.5f);
    engine::GameObject& cover = look::Fill("Cover", locked.transform());
    look::Rounded(cover, s.locked, kButtonSize * 0.5f);
    engine::GameObject& lock = IconHolder(locked.transform(), "Lock");
    LockIcon(lock.transform(), s.white, s.locked);

    // None left: the price on a tag below the face.
    engine::GameObject& spent = look::Centered("AllSpent", go.transform(), kCentre, {72.f, 28.f}, {0.f, -40.f});
    look::Rounded(spent, s.card, 14.f);
    engine::GameObject& coin =
        look::Element("Coin", &spent.transform(), {0.f, 0.5f}, {0.f, 0.5f}, {0.5f, 0.5f}, {16.f, 16.f}, {15.f, 0.f});
    look::Rounded(coin, s.gold, 8.f);
    engine::GameObject& priceGo =
        look::Element("Price", &spent.transform(), {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {-26.f, 0.f}, {11.f, 0.f});
    engine::Text& price = look::Label(priceGo, "", 17, s.cardText, true);

    // Some left: the count on a badge at the top right.
    engine::GameObject& have = look::Centered("Have", go.transform(), kCentre, {30.f, 30.f}, {30.f, 30.f});
    look::Rounded(have, s.white, 15.f);
    engine::GameObject& inner = look::Centered("Badge", have.transform(), kCentre, {25.f, 25.f}, {0.f, 0.f});
    look::Rounded(inner, s.red, 12.5f);
    engine::Text& count = look::LabelChild(inner.transform(), "Count", "0", 16, s.white, true);

    T& ui = go.AddComponent<T>();
    ui.button = engine::Handle<engine::Button>(&button);
    ui.lockedUI = engine::Handle<engine::GameObject>(&locked);
    ui.allSpentUI = engine::Handle<engine::GameObject>(&spent);
    ui.havePowerUpUI = engine::Handle<engine::GameObject>(&have);
    ui.powerUpAmountText = engine::Handle<engine::Text>(&count);
    ui.priceText = engine::Handle<engine::Text>(&price);
    ui.activeUI = engine::Handle<engine::GameObject>(&MakeBanner(canvas, kind, s, ui.closeButton));
    locked.SetActive(false);
    spent.SetActive(false);
    have.SetActive(false);
    return ui;
}

} // namespace

} // namespace Main::Scripts::Board::LevelParts

namespace Main::Scripts::UI::PowerUpUIs {

void DrawHammerIcon(engine::Transform& icon, glm::vec4 color) { Board::LevelParts::HammerIcon(icon, color); }

} // namespace Main::Scripts::UI::PowerUpUIs

namespace Main::Scripts::Board::LevelParts {

void PowerUps(const LevelSceneInput& input, const LevelSceneSettings&, LevelSceneParts&) {
    engine::GameObject::Create("PowerUpPrices").AddComponent<UI::PowerUpUIs::PowerUpPrices>();
    for (int32_t value : input.powerUpUnlocks) {
        if (value < 0 || value > 2) {
            engine::Log::Error(fmt::format("Level '{}' unlocks power-up {}, which does not exist", input.name, value));
            continue;
        }
        const auto type = static_cast<PowerUpType>(value);
        engine::GameObject::Create(fmt::format("UnlockPowerUp {}", UI::PowerUpUIs::ToString(type)))
            .AddComponent<GamePlay::UnlockPowerUp>(type);
    }

    // A tutorial level teaches the first move alone: no power-up bar beside its guide.
    if (input.tutorial) return;
    const shell::ShellLook s;
    engine::Canvas& canvas = look::RootCanvas("PowerUpCanvas", kBarSortingOrder, s);
    engine::Transform& root = canvas.transform();
    engine::GameObject& bar = look::Fill("PowerUpBar", root);
    // The banners draw over the top bar, so one sliding in from above passes over the LEVEL pill,
    // and stop over the tray, so the goal and the whole board stay in sight.
    engine::GameObject& banners = look::Fill("PowerUpBanners", root);
    banners.AddComponent<engine::Canvas>(engine::RenderMode::ScreenSpaceOverlay, kBannerSortingOrder);
    banners.AddComponent<engine::CanvasScaler>(s.referenceResolution, 1.f);
    engine::Transform& bannerRoot = banners.transform();

    const Kind hammer{PowerUpType::Hammer, "HammerUI", "Hammer", "Tap a holder to smash it", s.orange, true};
    const Kind moveSwap{PowerUpType::MoveSwap,
                        "MoveSwapUI",
                        "MoveSwap",
                        "Pick a holder, then a cell or another holder",
                        s.blue,
                        true};
    const Kind refresh{PowerUpType::Refresh, "RefreshUI", "Refresh", "A fresh tray of holders", s.green, false};
    MakeButton<UI::PowerUpUIs::HammerUI>(bar.transform(), bannerRoot, hammer, -kButtonSpacing, s);
    MakeButton<UI::PowerUpUIs::MoveSwapUI>(bar.transform(), bannerRoot, moveSwap, 0.f, s);
    MakeButton<UI::PowerUpUIs::RefreshUI>(bar.transform(), bannerRoot, refresh, kButtonSpacing, s);
    root.gameObject().AddComponent<UI::PowerUpUIs::PowerUpLooks>();
    // what can still save a full board: the hammer, held, bought or paid by a video
    UI::PowerUpUIs::SecondChance::Create();
}

} // namespace Main::Scripts::Board::LevelParts
