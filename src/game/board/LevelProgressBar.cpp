/*
 * Keeps the count of blasted rings and shows it as a fill and a number, while one ring of each
 * blast flies into the bar. UpdateFill drives it in a fixed order: detach the ring, add to the
 * total and announce it, end the level at the goal, start the fill tween, then start the flight.
 * The flight's completion punches the counter's parent and returns the ring to its pool. The
 * tweens outlive the call, so they hold handles and test them at each step.
 */
#include "game/board/LevelProgressBar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/scene/Container.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenShapes.h"
#include "engine/world/Camera.h"
#include "game/board/BoardEvents.h"
#include "game/board/DragInput.h"
#include "game/board/Level.h"
#include "game/board/Ring.h"
#include "game/feedback/HapticManager.h"
#include "game/framework/RingPooler.h"
#include "game/progress/ViewSettings.h"

namespace Main::Scripts::UI {

namespace {

// An offset that ScaleLevelText adds to the starting scale, not a factor.
constexpr float kPunchAmount = 1.02f;
constexpr int kPunchVibrato = 3;
constexpr float kPunchElasticity = 0.5f;

// Rounds to the nearest whole number, halves away from zero: 2.5 gives "3".
std::string WholeNumber(float value) { return fmt::format("{}", static_cast<long long>(std::lround(value))); }

// Does nothing if the ring is already gone. The trail goes off before pooling, so that a reused
// ring does not start with a streak; the pool is chosen by the colour's name.
void GiveBack(engine::Handle<Ring> ringHandle) {
    Ring* ring = ringHandle.get();
    if (!ring) return;
    ring->SetTrail(false);
    if (auto pooler = RingPooler::Instance())
        pooler->EnqueueFromPool(std::string(Utilities::ToString(ring->Color)), ring);
}

} // namespace

void LevelProgressBar::OnInject(engine::Container& container) {
    _dragInput = container.Resolve<Input::DragInput>("LevelProgressBar");
    _level = container.Resolve<Managers::Level>("LevelProgressBar");
}

// The copy constructor brings over only these three handles; the collaborators come through
// OnInject.
void LevelProgressBar::OnCloned(const engine::CloneMap& map) {
    fillImage = map.Remap(fillImage);
    currentAmountText = map.Remap(currentAmountText);
    amountToBeatText = map.Remap(amountToBeatText);
}

// Gives 0 without a level, so callers test the goal before dividing by it.
float LevelProgressBar::mergeAmountToBeat() const {
    const Managers::Level* level = _level.get();
    return level ? static_cast<float>(level->MergeAmountToBeat()) : 0.f;
}

void LevelProgressBar::Start() {
    if (auto* text = amountToBeatText.get()) text->SetText(WholeNumber(mergeAmountToBeat()));
    if (auto* text = currentAmountText.get()) text->SetText(WholeNumber(_currentMergeAmount));
    if (auto* fill = fillImage.get()) fill->SetFillAmount(0.f);
}

glm::vec2 LevelProgressBar::ScreenTarget() const {
    // On a screen-space canvas an element's position is its pivot's screen point.
    if (const auto* rect = GetComponent<engine::RectTransform>()) return rect->ScreenPosition();
    const glm::vec3 p = transform().position();
    return {p.x, p.y};
}

// A negative amount counts as 0. The fill jumps without a tween: 30 of a goal of 120 shows 0.25.
// Progress is not raised.
void LevelProgressBar::RestoreAmount(float amount) {
    const float goal = mergeAmountToBeat();
    _currentMergeAmount = std::max(0.f, amount);
    if (auto* fill = fillImage.get())
        fill->SetFillAmount(goal > 0.f ? std::clamp(_currentMergeAmount / goal, 0.f, 1.f) : 0.f);
    if (auto* text = currentAmountText.get()) text->SetText(WholeNumber(_currentMergeAmount));
}

void LevelProgressBar::UpdateFill(int32_t count, engine::Handle<Ring> lastRing) {
    if (Ring* ring = lastRing.get()) {
        // An older tween on the ring would compete with the flight for its position.
        engine::Tweens::Kill(ring->transform());
        ring->transform().SetParent(nullptr, true);
    }

    const float goal = mergeAmountToBeat();
    Managers::Level* level = _level.get();
    // A level ends once: after its end the total, the fill and the counter stay as they were.
    const bool ended = level && level->HasEnded();
    if (!ended) {
        _currentMergeAmount += static_cast<float>(count);
        // The total is capped before it is announced: 96 plus 6 with a goal of 100 is reported as
        // 100, while OnCounted below still gets the full 6.
        const bool reached = _currentMergeAmount >= goal;
        if (reached) _currentMergeAmount = goal;
        // observers hear of the new total before the level's end that it may cause
        Board::BoardEvents::Progress->Invoke(_currentMergeAmount);
        if (reached) {
            if (level) level->SuccessLevel();
            if (auto* input = _dragInput.get()) {
                // Raised before the input is switched off, so listeners hear the release while it
                // is still active.
                input->FingerUp.Invoke();
                input->SetIsActive(false);
            }
        }
        if (auto* fill = fillImage.get()) {
            // A second blast within the fill time replaces the running tween and goes on from the
            // fill shown at that moment.
            engine::Tweens::Kill(*fill);
            const float fraction = goal > 0.f ? std::clamp(_currentMergeAmount / goal, 0.f, 1.f) : 0.f;
            engine::Handle<engine::Image> image(fill);
            engine::Tweens::To(
                *fill, [image] { return image ? image->fillAmount() : 0.f; },
                [image](float v) {
                    if (image) image->SetFillAmount(v);
                },
                fraction, FillDuration);
        }
        if (auto* text = currentAmountText.get()) text->SetText(WholeNumber(_currentMergeAmount));
    }

    // Looked up again because the event and the level's end above run other code, which may have
    // destroyed the ring.
    Ring* ring = lastRing.get();
    if (!ended && count > 0) OnCounted.Invoke(count, ring ? ring->transform().position() : transform().position());
    if (!ring) return;
    engine::Camera* cam = engine::Camera::main();
    if (!cam) {
        // Without a camera there is no target to fly to, so the ring goes back at once and
        // OnRingLanded is not raised.
        GiveBack(lastRing);
        return;
    }
    const glm::vec2 screen = ScreenTarget();
    // A screen point needs a depth to become a world point; the ring's present distance from the
    // camera supplies it. The target is fixed here and does not follow later camera movement.
    const float depth = glm::distance(cam->transform().position(), ring->transform().position());
    const glm::vec3 target = cam->ScreenToWorldPoint(glm::vec3(screen, depth));
    engine::Handle<engine::Transform> ringTransform(&ring->transform());
    engine::Handle<LevelProgressBar> self(this);
    ring->SetTrail(true); // the streak shows the ring's way up into the bar
    engine::Tweens::To(
        ring->transform(), [ringTransform] { return ringTransform ? ringTransform->position() : glm::vec3(0.f); },
        [ringTransform](glm::vec3 v) {
            if (ringTransform) ringTransform->SetPosition(v);
        },
        target, FlightDuration)
        .SetEase(engine::Ease::InOutQuad)
        .OnComplete([self, lastRing] {
            // If the bar is gone by now, only the punch and the event are skipped; the ring must
            // still return to its pool.
            if (LevelProgressBar* bar = self.get()) {
                if (auto* text = bar->currentAmountText.get())
                    if (engine::Transform* parent = text->transform().parent()) bar->ScaleLevelText(*parent);
                bar->OnRingLanded.Invoke();
            }
            feedback::HapticManager::Haptic(CV::Velk::Haptic::HapticType::RigidImpact);
            GiveBack(lastRing);
        });
}

void LevelProgressBar::ScaleLevelText(engine::Transform& parent) {
    // Must come before the scale is read: a scale caught in mid-punch would become the base of the
    // next one.
    engine::Tweens::Complete(parent);
    if (shell::ViewSettings::ReduceMotion()) return; // the count changes without the swell
    const glm::vec3 start = parent.localScale();
    auto legs = std::make_shared<std::vector<engine::ShapeSegment>>(
        engine::Punch(glm::vec3(kPunchAmount), PunchDuration, kPunchVibrato, kPunchElasticity));
    engine::Handle<engine::Transform> t(&parent);
    // The tween only runs this number from 0 to 1; the punch's shape comes from the segments,
    // hence the linear ease.
    auto progress = std::make_shared<float>(0.f);
    engine::Tweens::To(
        parent, [progress] { return *progress; },
        [t, progress, legs, start](float u) {
            *progress = u;
            if (t) t->SetLocalScale(start + engine::EvaluatePunch(*legs, u));
        },
        1.f, PunchDuration)
        .SetEase(engine::Ease::Linear)
        .OnComplete([t] {
            // Ends at exactly 1 rather than at the starting scale, so the parent is expected to
            // rest at 1.
            if (t) t->SetLocalScale(glm::vec3(1.f));
        });
}

} // namespace Main::Scripts::UI
