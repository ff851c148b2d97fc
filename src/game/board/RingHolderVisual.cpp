#include "game/board/RingHolderVisual.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/base/Math.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/schedule/Time.h"
#include "engine/tween/Tween.h"
#include "engine/world/Render.h"
#include "game/board/BezierManager.h"
#include "game/board/BoardTemplates.h"
#include "game/board/DragInput.h"
#include "game/board/DragSlot.h"
#include "game/board/FTile.h"
#include "game/board/FTileVisual.h"
#include "game/board/MatchManager.h"
#include "game/board/Ring.h"
#include "game/board/RingHolder.h"
#include "game/board/RingHolderTips.h"
#include "game/board/RingLook.h"
#include "game/progress/ViewSettings.h"

namespace Main::Scripts::RingHolders {

using Utilities::RingHolderTipsType;

namespace {
// A ring's resting place on the curve: i of n rings rests at (i + 1) / (n + 1).
float RestingT(size_t i, size_t n) { return static_cast<float>(i + 1) / static_cast<float>(n + 1); }
} // namespace

void RingHolderVisual::Awake() {
    RingHolder = engine::Handle<RingHolders::RingHolder>(GetComponent<RingHolders::RingHolder>());
    if (RingHolders::RingHolder* holder = RingHolder.get())
        _listener = holder->Tips().RingHolderTipsChanged.Add([this](RingHolderTipsType t) { OnTipsChanged(t); }, this);
}

void RingHolderVisual::OnDestroy() {
    // Both the holder and its tips component are checked, so unsubscribing is skipped when either
    // can no longer be found.
    if (RingHolders::RingHolder* holder = RingHolder.get())
        if (auto* tips = holder->GetComponent<RingHolderTips>()) tips->RingHolderTipsChanged.RemoveAll(this);
}

void RingHolderVisual::OnTipsChanged(RingHolderTipsType tipsType) {
    switch (tipsType) {
    case RingHolderTipsType::BothOpen: break;
    case RingHolderTipsType::StartClosed: CreateTip(0.f); break;
    case RingHolderTipsType::EndClosed: CreateTip(1.f); break;
    case RingHolderTipsType::BothClosed:
        CreateTip(0.f);
        CreateTip(1.f);
        break;
    default:
        throw std::out_of_range("tipsType: " + std::to_string(static_cast<int>(tipsType)) +
                                " is not a RingHolderTipsType");
    }
}

void RingHolderVisual::CreateTip(float t) {
    engine::GameObject* tip = tipTemplate.get();
    if (!tip) return; // a holder authored without a cap picture still works, it just shows no cap
    engine::GameObject& cap = engine::GameObject::Instantiate(*tip, &transform());
    // at the curve's end in the holder's own space, so a cap grows with a holder drawn larger in
    // the tray (at a cell's size this is holder position + the curve's end point)
    cap.transform().SetLocalPosition(BezierManager::GetLocalBezierPosition(t));
    cap.transform().SetRotation(engine::Mathf::Identity());
    // the knob stands just outside the end, so it closes the rod beyond the last ring
    if (engine::Transform* disc = cap.transform().Find("Disc"))
        disc->SetLocalPosition({t < 0.5f ? -kCapOutset : kCapOutset, kCapDrop, 0.f});
}

void RingHolderVisual::SetCarried(bool carried) {
    _carried = carried;
    if (!carried) _snap = 0.f;
    if (engine::Transform* shadow = transform().Find("Shadow")) shadow->gameObject().SetActive(carried);
}

void RingHolderVisual::PlayLanding() {
    engine::Transform* model = transform().Find("Model");
    if (!model) return;
    // A squash still running from an earlier landing would overwrite the scale set next, so it is
    // stopped first.
    engine::Tweens::Kill(*model);
    model->SetLocalScale(glm::vec3(1.f));
    // Checked after the reset, so reduced motion still leaves the model at full size.
    if (shell::ViewSettings::ReduceMotion()) return;
    engine::Handle<engine::Transform> handle(model);
    // The getter and the setter each hold a copy of this pointer and so work on the same number,
    // which outlives this call.
    auto progress = std::make_shared<float>(0.f);
    // flattened and widened at once, then springing back through a little stretch
    engine::Tweens::To(
        *model, [progress] { return *progress; },
        [handle, progress](float u) {
            *progress = u;
            // The angle runs to three quarters of a turn. At u = 0 the wave is 1 and the scale
            // (1.12, 0.78, 1.12); at u = 2/3 it is -0.33 and the scale about (0.96, 1.07, 0.96);
            // at u = 1 it is 0.
            const float wave = std::cos(u * 4.712389f) * (1.f - u); // 1 → −0.33 → 0
            if (handle) handle->SetLocalScale({1.f + 0.12f * wave, 1.f - 0.22f * wave, 1.f + 0.12f * wave});
        },
        1.f, kLandingDuration)
        .SetEase(engine::Ease::Linear)
        .OnComplete([handle] {
            if (handle) handle->SetLocalScale(glm::vec3(1.f));
        });
}

float RingHolderVisual::drawnScale() const { return transform().localScale().x; }

bool RingHolderVisual::nearBlastGlow(bool atStart) const {
    const engine::GameObject* glow = _glows[atStart ? 0 : 1].get();
    return glow && glow->activeSelf();
}

void RingHolderVisual::LateUpdate() {
    FollowTraySize();
    SnapOverLitCell();
    MarkRuns();
}

void RingHolderVisual::FollowTraySize() {
    RingHolders::RingHolder* holder = RingHolder.get();
    if (!holder) return;
    // a waiting holder takes its slot's size; carried or placed it has a cell's size
    const DragSlot* slot = holder->PlacedDragSlot.get();
    const float target = (_carried || !slot || holder->IsPlaced()) ? 1.f : slot->holderScale;
    const float now = transform().localScale().x;
    if (now == target) return;
    const float rate = shell::ViewSettings::ReduceMotion() ? 1.f : 1.f - std::exp(-14.f * engine::Time::deltaTime());
    const float next = std::abs(target - now) < 0.005f ? target : now + (target - now) * rate;
    transform().SetLocalScale(glm::vec3(next));
}

void RingHolderVisual::SnapOverLitCell() {
    if (!_carried) return;
    // The lit cell is the one a drop lands on: while there is one, the carried holder glides over
    // it (its shadow on it), so what lights up is what lies under the holder.
    const Input::DragInput* drag = engine::FindObjectOfType<Input::DragInput>();
    const Grid::FTileVisual* lit = drag ? drag->HoveringTileVisual() : nullptr;
    const Grid::FTile* cell = lit ? lit->AttachedFTile() : nullptr;
    if (cell) _snapTarget = cell->WorldPos() + kSnapLift;
    const float goal = cell ? 1.f : 0.f;
    const float rate = shell::ViewSettings::ReduceMotion() ? 1.f
                                                           : 1.f - std::exp(-kSnapRate * engine::Time::deltaTime());
    _snap = std::abs(goal - _snap) < 0.01f ? goal : _snap + (goal - _snap) * rate;
    const glm::vec3 follow = transform().position(); // where the finger carries it this frame
    const glm::vec3 foot = follow - carryLift;        // the point under the finger, on the carrying plane
    if (_snap > 0.f) transform().SetPosition(follow + (_snapTarget - follow) * _snap);
    if (engine::Transform* shadow = transform().Find("Shadow")) {
        const glm::vec3 onBoard{foot.x, 0.012f, foot.z};
        const glm::vec3 onCell = _snapTarget - kSnapLift + glm::vec3(0.f, 0.012f, 0.f);
        shadow->SetPosition(onBoard + (onCell - onBoard) * _snap);
    }
}

void RingHolderVisual::MarkRuns() {
    RingHolders::RingHolder* holder = RingHolder.get();
    if (!holder) return;
    const auto& rings = holder->Rings;
    const size_t n = rings.size();
    // colour-blind symbols: once per run of one colour, on its middle ring
    for (size_t i = 0; i < n;) {
        size_t j = i;
        while (j + 1 < n && rings[j + 1] && rings[i] && rings[j + 1]->Color == rings[i]->Color)
            ++j;
        for (size_t k = i; k <= j; ++k)
            if (Ring* ring = rings[k].get())
                if (auto* look = ring->GetComponent<RingLook>()) look->SetSymbolWanted(k == i + (j - i) / 2);
        i = j + 1;
    }
    // a run at an open end one ring short of a blast glows under its rings
    const MatchManager* matches = MatchManager::Instance().get();
    const int32_t blastAt = matches ? matches->MinAmountToBlast() : 6;
    _glowClock += engine::Time::deltaTime();
    const RingHolderTips& tips = holder->Tips();
    for (int side = 0; side < 2; ++side) {
        const bool atStart = side == 0;
        size_t run = 0;
        if (n > 0 && (atStart ? tips.StartOpen() : tips.EndOpen())) {
            const Ring* first = (atStart ? rings.front() : rings.back()).get();
            while (run < n && first) {
                const Ring* r = (atStart ? rings[run] : rings[n - 1 - run]).get();
                if (!r || r->Color != first->Color) break;
                ++run;
            }
        }
        const bool show = blastAt > 1 && static_cast<int32_t>(run) == blastAt - 1 && holder->IsPlaced();
        engine::GameObject* glow = _glows[static_cast<size_t>(side)].get();
        if (!show) {
            if (glow) glow->SetActive(false);
            continue;
        }
        if (!glow) {
            glow = &engine::GameObject::Create(atStart ? "Glow Start" : "Glow End", &transform());
            auto& renderer = glow->AddComponent<engine::MeshRenderer>(
                engine::MeshRef::Custom(Board::FlatRoundedRect({1.f, 0.5f}, 0.12f)), glm::vec4(1.f));
            renderer.lit = false;
            _glows[static_cast<size_t>(side)] = engine::Handle<engine::GameObject>(glow);
        }
        glow->SetActive(true);
        // from the outermost ring of the run to its innermost, a little beyond both
        const size_t inner = atStart ? run - 1 : n - run;
        const size_t outer = atStart ? 0 : n - 1;
        const float a = BezierManager::GetLocalBezierPosition(RestingT(outer, n)).x;
        const float b = BezierManager::GetLocalBezierPosition(RestingT(inner, n)).x;
        glow->transform().SetLocalPosition({(a + b) * 0.5f, 0.092f, 0.f});
        glow->transform().SetLocalScale({std::abs(b - a) + 0.16f, 1.f, 1.f});
        const Ring* first = (atStart ? rings.front() : rings.back()).get();
        const auto* ringRenderer = first ? first->GetComponent<engine::MeshRenderer>() : nullptr;
        const glm::vec3 hue = ringRenderer ? glm::vec3(ringRenderer->color) : glm::vec3(1.f);
        const float pulse = shell::ViewSettings::ReduceMotion() ? 0.75f : 0.6f + 0.3f * std::sin(_glowClock * 6.f);
        if (auto* renderer = glow->GetComponent<engine::MeshRenderer>())
            renderer->color = glm::vec4(glm::mix(hue, glm::vec3(1.f, 1.f, 0.85f), 0.45f), pulse);
    }
}

} // namespace Main::Scripts::RingHolders
