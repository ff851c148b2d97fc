/*
 * Runs two endless loading animations as routines paced by tweens and timed waits. For the
 * squares, Start looks up the pictures once, records their world positions and launches Loop,
 * which repeats shrink, turn and spread while advancing the colour index and the position list.
 * For the dots, Awake records the resting layout of the row, Start launches a Loop that moves
 * them, and Update recolours them from wherever that movement has put them. Objects are held
 * through handles, and a loop skips or ends when one is gone.
 */
#include "game/shell/LoadingAnimations.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/UI.h"
#include "engine/ui/UITweens.h"

namespace CV::Velk::SceneManagement {

// ---------------------------------------------------------------- squares

glm::vec4 LoadingSquareAnimation::Color(int index) const {
    // An empty list means white. The modulo matters because Start leaves the index one past the
    // colour it used: with a single colour, index 1 wraps to 0.
    if (colors.empty()) return glm::vec4(1.f);
    return colors[static_cast<size_t>(index) % colors.size()];
}

void LoadingSquareAnimation::Start() {
    engine::Transform& self = transform();
    engine::Transform* pivot = self.Find("Pivot");
    engine::Transform* corner = pivot ? pivot->Find("Corner") : nullptr;
    // Without the full hierarchy the routine is not started. The handles are taken here because
    // Loop reparents pictures 1 to 3, after which these child numbers need not lead to them.
    if (!pivot || !corner || self.childCount() < 4 || self.GetChild(3)->childCount() < 2) return;
    _pivot = engine::Handle<engine::GameObject>(&pivot->gameObject());
    _corner = engine::Handle<engine::GameObject>(&corner->gameObject());
    _images[0] =
        engine::Handle<engine::Image>(self.GetChild(3)->GetChild(1)->gameObject().GetComponent<engine::Image>());
    for (int k = 1; k < 4; ++k)
        _images[static_cast<size_t>(k)] =
            engine::Handle<engine::Image>(self.GetChild(k - 1)->gameObject().GetComponent<engine::Image>());
    for (size_t k = 0; k < 4; ++k) {
        if (auto* image = _images[k].get()) {
            // World positions, so they stay usable while the pictures change parents.
            _positions[k] = image->transform().position();
            image->SetColor(Color(colorIndex));
        }
    }
    colorIndex += 1;
    StartRoutine(Loop());
}

engine::Routine LoadingSquareAnimation::Loop() {
    for (;;) {
        engine::GameObject* corner = _corner.get();
        engine::GameObject* pivot = _pivot.get();
        if (!corner || !pivot) co_return;
        // gather pictures 1 to 3 into the corner and shrink it
        corner->transform().SetLocalScale(glm::vec3(1.f));
        for (size_t k = 1; k < 4; ++k)
            if (auto* image = _images[k].get()) {
                // Under the corner the three shrink together through the single scale tween below.
                image->transform().SetParent(&corner->transform(), true);
                image->transform().SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
            }
        engine::Tween shrink = engine::TweenScale(corner->transform(), 0.4f, scaleDownDuration);
        shrink.SetEase(engine::Ease::InQuad);
        engine::TweenCompletionWait shrunk = shrink.WaitForCompletion();
        co_await shrunk;

        // a quarter turn about the backward axis, picture 0 taking the next colour
        pivot = _pivot.get();
        // The scene may have changed during the wait, so the pivot is fetched from its handle
        // again.
        if (!pivot) co_return;
        // Multiplying on the right turns about the pivot's own axis, starting from its present
        // rotation.
        const glm::quat turned =
            pivot->transform().rotation() * glm::angleAxis(glm::radians(90.f), glm::vec3(0.f, 0.f, -1.f));
        engine::Tween turn = engine::TweenRotateQuaternion(pivot->transform(), turned, rotationDuration);
        turn.SetEase(engine::Ease::OutQuart);
        const glm::vec4 next = Color(colorIndex);
        if (auto* first = _images[0].get()) engine::TweenColor(*first, next, rotationDuration * 0.5f);
        for (size_t k = 1; k < 4; ++k)
            if (auto* image = _images[k].get()) image->SetColor(next);
        // With three colours the index goes 1, 2, 0, 1 from pass to pass. The empty case avoids a
        // modulo by zero.
        colorIndex = colors.empty() ? 0 : (colorIndex + 1) % static_cast<int>(colors.size());
        // Spreading begins before the turn ends: at the default 2 s this waits 1.2 s, so the last
        // 0.8 s of turning overlaps the growth.
        co_await engine::WaitForSeconds{0.6f * rotationDuration};

        // spread again, each picture one place on
        for (size_t k = 1; k < 4; ++k)
            if (auto* image = _images[k].get()) {
                image->transform().SetParent(&transform(), true);
                image->transform().SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
            }
        // Shifts the list left by one: picture 1 takes the place of picture 2, 2 that of 3, and 3
        // the one from slot 0.
        std::rotate(_positions.begin(), _positions.begin() + 1, _positions.end());
        for (size_t k = 1; k < 4; ++k)
            if (auto* image = _images[k].get()) {
                image->transform().SetPosition(_positions[k]);
                engine::TweenScale(image->transform(), 1.f, scaleUpDuration).SetEase(engine::Ease::OutQuart);
            }
        co_await engine::WaitForSeconds{scaleUpDuration};
    }
}

// ---------------------------------------------------------------- dots

void LoadingSphereAnimation::Awake() {
    engine::Transform& self = transform();
    for (int i = 0; i < self.childCount(); ++i) {
        engine::GameObject& dot = self.GetChild(i)->gameObject();
        auto* rect = dot.GetComponent<engine::RectTransform>();
        // The three lists share one index per child, so a child without a RectTransform still adds
        // an entry to each.
        _rects.emplace_back(rect);
        _images.emplace_back(dot.GetComponent<engine::Image>());
        _startPositions.push_back(rect ? rect->anchoredPosition() : glm::vec2(0.f));
    }
    if (!_startPositions.empty()) _maxDistance = _startPositions.back().x - _startPositions.front().x;
}

void LoadingSphereAnimation::Start() {
    if (_rects.size() >= 2) StartRoutine(Loop());
}

engine::Routine LoadingSphereAnimation::Loop() {
    co_await engine::NextFrame{};
    const size_t n = _rects.size();
    // At speed 5 a hop takes 0.2 s, and with four dots the slide takes 0.8 s. The floor keeps a
    // zero or negative speed from giving an infinite or negative time.
    const float hop = 1.f / std::max(speed, 1e-3f);
    const float slide = hop * static_cast<float>(n);
    for (;;) {
        if (auto* first = _rects[0].get()) {
            const glm::vec2 last = _startPositions[n - 1];
            engine::TweenLocalMove(first->transform(), glm::vec3(last, 0.f), slide);
        }
        // Each hop is awaited before the next: dot i lands where dot i - 1 rested, while dot 0
        // slides to the far end.
        for (size_t i = 1; i < n; ++i) {
            auto* dot = _rects[i].get();
            if (!dot) co_return;
            const glm::vec2 to = _startPositions[i - 1];
            engine::Tween jump = engine::TweenLocalJump(dot->transform(), glm::vec3(to, 0.f), 100.f, 1, hop);
            engine::TweenCompletionWait landed = jump.WaitForCompletion();
            co_await landed;
        }
        if (auto* first = _rects[0].get()) {
            const glm::vec2 home = _startPositions[0];
            engine::TweenLocalMove(first->transform(), glm::vec3(home, 0.f), slide);
        }
        // The way back runs from the last dot down, with a negative height to bend the arc the
        // other way. Stopping at 1 keeps the unsigned counter from wrapping.
        for (size_t i = n - 1; i >= 1; --i) {
            auto* dot = _rects[i].get();
            if (!dot) co_return;
            const glm::vec2 home = _startPositions[i];
            engine::Tween jump = engine::TweenLocalJump(dot->transform(), glm::vec3(home, 0.f), -100.f, 1, hop);
            engine::TweenCompletionWait landed = jump.WaitForCompletion();
            co_await landed;
        }
        co_await engine::NextFrame{};
    }
}

void LoadingSphereAnimation::Update() {
    // A zero span, as with a single dot, would divide by zero below.
    if (_maxDistance == 0.f || _startPositions.empty()) return;
    const float lastX = _startPositions.back().x;
    for (size_t i = 0; i < _rects.size(); ++i) {
        auto* rect = _rects[i].get();
        auto* image = _images[i].get();
        if (!rect || !image) continue;
        // 1 at the first dot's place and 0 at the last. For a row from 0 to 300, a dot at 75 gives
        // 0.75, three quarters startColor. A row laid out right to left works too, since both
        // differences change sign.
        const float t = std::clamp((lastX - rect->anchoredPosition().x) / _maxDistance, 0.f, 1.f);
        image->SetColor(endColor + (startColor - endColor) * t);
    }
}

} // namespace CV::Velk::SceneManagement
