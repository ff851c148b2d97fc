#include "game/powerups/PowerUpFeedback.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/Camera.h"
#include "engine/Container.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/UI.h"
#include "game/board/DragSlot.h"
#include "game/board/FGrid.h"
#include "game/board/LevelProgressBar.h"
#include "game/board/FTile.h"
#include "game/board/FTileVisual.h"
#include "game/board/FTileVisualManager.h"
#include "game/board/RingHolder.h"
#include "game/board/DragInput.h"
#include "game/powerups/HammerUI.h"
#include "game/powerups/PowerUpIcons.h"
#include "game/shell/ShellLook.h"
#include "game/shell/ViewSettings.h"

namespace Main::Scripts::UI::PowerUpUIs {

namespace {

namespace look = shell::look;

// Over the power-up bar (5), under the level's panels (10): a result screen covers a late swing.
constexpr int kCanvasOrder = 6;
// The board's shadow that the tiles darken towards.
constexpr glm::vec3 kShade{0.16f, 0.18f, 0.27f};
// The hammer turns about the end of its handle: from raised (+40°) to down on the holder (−35°).
constexpr float kRaisedDegrees = 40.f;
constexpr float kDownDegrees = -35.f;
constexpr float kIconScale = 2.2f;
// The handle's end in the icon's units, and where the head lands from it when down (canvas units).
constexpr glm::vec2 kHandleEnd{-17.9f, -22.3f};
constexpr glm::vec2 kHeadFromPivotDown{89.f, 24.f};
// New tray holders rise into their slots from below the tray.
constexpr glm::vec3 kEnterFrom{0.f, -0.4f, -1.1f};

float OutBack(float u) {
    const float c1 = 1.70158f, c3 = c1 + 1.f, v = u - 1.f;
    return 1.f + c3 * v * v * v + c1 * v * v;
}

} // namespace

void BannerGoal::Update() {
    const auto* bar = engine::FindObjectOfType<LevelProgressBar>();
    auto* text = GetComponentInChildren<engine::Text>();
    if (!bar || !text) return;
    const std::string line = fmt::format("{} / {}", static_cast<int>(bar->CurrentMergeAmount()),
                                         static_cast<int>(bar->mergeAmountToBeat()));
    if (text->text() != line) text->SetText(line);
}

PowerUpFeedback& PowerUpFeedback::Create() { return engine::GameObject::Create(kName).AddComponent<PowerUpFeedback>(); }

void PowerUpFeedback::OnInject(engine::Container& container) {
    _fGrid = container.Resolve<Grid::FGrid>("PowerUpFeedback");
    _tiles = container.Resolve<Grid::FTileVisualManager>("PowerUpFeedback");
    _dragInput = container.Resolve<Input::DragInput>("PowerUpFeedback");
}

void PowerUpFeedback::Start() {
    if (HammerUI* hammer = engine::FindObjectOfType<HammerUI>()) {
        _hammer = engine::Handle<HammerUI>(hammer);
        hammer->OnHit.Add([this](glm::vec3 at) { Swing(at); }, this);
    }
}

void PowerUpFeedback::OnDestroy() {
    if (HammerUI* hammer = _hammer.get()) hammer->OnHit.RemoveAll(this);
}

void PowerUpFeedback::ShowHammerLook(bool on) {
    _hammerLook = on;
    if (Grid::FTileVisualManager* tiles = _tiles.get())
        for (const auto& handle : tiles->fTileVisuals) {
            Grid::FTileVisual* tile = handle.get();
            if (!tile) continue;
            const glm::vec4 normal = tile->NormalColor();
            tile->SetColor(on ? glm::vec4(glm::mix(glm::vec3(normal), kShade, kDimShare), normal.w) : normal);
        }
    if (!on) StopWobbling();
}

void PowerUpFeedback::StopWobbling() {
    for (const Wobble& w : _wobbling)
        if (engine::Transform* t = w.transform.get()) t->SetLocalRotation(w.rest);
    _wobbling.clear();
}

void PowerUpFeedback::WobbleHolders(float dt) {
    _clock += dt;
    const Grid::FGrid* grid = _fGrid.get();
    if (!grid) return;
    // the holders a hammer can hit now: on the board, not on their way out
    std::vector<const engine::Transform*> targets;
    for (const auto& cell : grid->FGridSoTiles()) {
        RingHolders::RingHolder* holder = cell && cell->IsActive ? cell->PlacedRingHolder() : nullptr;
        if (holder && !holder->MarkedToGetDestroyed) targets.push_back(&holder->transform());
    }
    // holders that left the board's reach stand still again
    std::erase_if(_wobbling, [&](const Wobble& w) {
        engine::Transform* t = w.transform.get();
        if (!t) return true;
        if (std::find(targets.begin(), targets.end(), t) != targets.end()) return false;
        t->SetLocalRotation(w.rest);
        return true;
    });
    for (const engine::Transform* target : targets) {
        const bool known = std::any_of(_wobbling.begin(), _wobbling.end(),
                                       [&](const Wobble& w) { return w.transform.get() == target; });
        if (known) continue;
        Wobble w;
        w.transform = engine::Handle<engine::Transform>(const_cast<engine::Transform*>(target));
        w.rest = target->localRotation();
        // neighbours swing out of step, so the board shimmers rather than marches
        w.phase = static_cast<float>(_wobbling.size()) * 1.7f;
        _wobbling.push_back(w);
    }
    for (const Wobble& w : _wobbling) {
        engine::Transform* t = w.transform.get();
        if (!t) continue;
        const float angle = kWobbleDegrees * std::sin(_clock * kWobblePerSecond * 6.2831853f + w.phase);
        t->SetLocalRotation(w.rest * glm::angleAxis(glm::radians(angle), glm::vec3(0.f, 1.f, 0.f)));
    }
}

void PowerUpFeedback::Swing(const glm::vec3& world) {
    if (shell::ViewSettings::ReduceMotion()) return;
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    const shell::ShellLook s;
    // made with the first swing: a level that never sees one has no extra canvas
    if (!_canvas)
        _canvas = engine::Handle<engine::Transform>(&look::RootCanvas("PowerUpFeedbackCanvas", kCanvasOrder, s).transform());
    engine::Transform* canvas = _canvas.get();
    if (!canvas) return;
    engine::GameObject& swing = look::Element("HammerSwing", canvas, {0.f, 0.f}, {0.f, 0.f}, {0.5f, 0.5f},
                                              {10.f, 10.f}, {0.f, 0.f});
    auto& rect = engine::RectTransform::Of(swing);
    const glm::vec3 screen = cam->WorldToScreenPoint(world + glm::vec3(0.f, 0.5f, 0.f));
    rect.SetScreenPosition({screen.x, screen.y});
    rect.SetAnchoredPosition(rect.anchoredPosition() - kHeadFromPivotDown);
    swing.AddComponent<engine::CanvasGroup>();
    // a dark copy under the white hammer keeps it readable over pale tiles and rings alike
    for (const bool shadow : {true, false}) {
        const glm::vec2 at = -kHandleEnd * kIconScale + (shadow ? glm::vec2(4.f, -5.f) : glm::vec2(0.f));
        engine::GameObject& icon =
            look::Centered(shadow ? "Shadow" : "Icon", swing.transform(), {0.5f, 0.5f}, {48.f, 48.f}, at);
        icon.transform().SetLocalScale(glm::vec3(kIconScale, kIconScale, 1.f));
        DrawHammerIcon(icon.transform(), shadow ? glm::vec4(0.05f, 0.06f, 0.12f, 0.8f) : s.orange);
    }
    swing.transform().SetLocalEulerAngles({0.f, 0.f, kRaisedDegrees});
    Timed t;
    t.object = swing.handle();
    _swings.push_back(t);
}

void PowerUpFeedback::Leave(RingHolders::RingHolder& holder) {
    engine::GameObject& go = holder.gameObject();
    if (shell::ViewSettings::ReduceMotion()) {
        engine::Destroy(&go);
        return;
    }
    // out of reach of every press while it goes
    for (engine::Collider* c : go.GetComponentsInChildren<engine::Collider>(true)) c->SetEnabled(false);
    go.SetName("LeavingHolder");
    Timed t;
    t.object = go.handle();
    t.scale = go.transform().localScale();
    t.position = go.transform().position();
    _leaving.push_back(t);
}

void PowerUpFeedback::EnterTray() {
    if (shell::ViewSettings::ReduceMotion()) return;
    const Input::DragInput* drag = _dragInput.get();
    if (!drag) return;
    int order = 0;
    for (const auto& handle : drag->DragSlots()) {
        const RingHolders::DragSlot* slot = handle.get();
        auto* holder = slot ? dynamic_cast<RingHolders::RingHolder*>(slot->PlacedDragObj()) : nullptr;
        if (!holder) continue;
        // It rises into its slot from below (its rings follow its position; a scale would leave
        // them behind, as their layout places them in the world).
        Timed t;
        t.object = holder->gameObject().handle();
        t.position = holder->transform().position();
        t.elapsed = -kEnterStaggerSeconds * static_cast<float>(order++);
        t.scale = t.position + kEnterFrom; // where it was put last
        holder->transform().SetPosition(t.scale);
        _entering.push_back(t);
    }
}

void PowerUpFeedback::Update() {
    const float dt = engine::Time::deltaTime();

    const HammerUI* hammer = _hammer.get();
    const bool hammerWaits = hammer && hammer->IsPowerUpActive;
    if (hammerWaits != _hammerLook) ShowHammerLook(hammerWaits);
    if (_hammerLook && !shell::ViewSettings::ReduceMotion()) WobbleHolders(dt);

    std::erase_if(_swings, [dt](Timed& t) {
        engine::GameObject* go = t.object.get();
        if (!go) return true;
        t.elapsed += dt;
        const float down = std::min(t.elapsed / kSwingSeconds, 1.f);
        // it falls faster as it comes down, as a swung hammer does
        go->transform().SetLocalEulerAngles({0.f, 0.f, kRaisedDegrees + (kDownDegrees - kRaisedDegrees) * down * down});
        const float fade = (t.elapsed - kSwingSeconds - kSwingHoldSeconds) / kSwingFadeSeconds;
        if (auto* group = go->GetComponent<engine::CanvasGroup>()) group->SetAlpha(1.f - std::clamp(fade, 0.f, 1.f));
        if (fade < 1.f) return false;
        engine::Destroy(go);
        return true;
    });

    std::erase_if(_leaving, [dt](Timed& t) {
        engine::GameObject* go = t.object.get();
        if (!go) return true;
        t.elapsed += dt;
        const float u = std::min(t.elapsed / kLeaveSeconds, 1.f);
        const float k = (1.f - u) * (1.f - u);
        go->transform().SetLocalScale(t.scale * std::max(k, 0.01f));
        go->transform().SetPosition(t.position - glm::vec3(0.f, 0.4f * u, 0.f));
        if (u < 1.f) return false;
        engine::Destroy(go);
        return true;
    });

    std::erase_if(_entering, [dt](Timed& t) {
        engine::GameObject* go = t.object.get();
        if (!go) return true;
        // picked up (or moved by anyone else) on the way: it is the player's now
        if (glm::length(go->transform().position() - t.scale) > 1e-4f) return true;
        t.elapsed += dt;
        const float u = std::clamp(t.elapsed / kEnterSeconds, 0.f, 1.f);
        t.scale = t.position + kEnterFrom * (1.f - OutBack(u));
        go->transform().SetPosition(t.scale);
        return u >= 1.f;
    });
}

} // namespace Main::Scripts::UI::PowerUpUIs
