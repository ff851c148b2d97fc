#pragma once
// Tweens: values animated over time. The tween module (TweenManager.h) advances every running tween
// once per frame, after the updates. Code holds a `Tween` or `Sequence` handle to a pooled record;
// once the tween has ended the handle reads as inactive and every call on it does nothing.
//
//   Tweens::To([&] { return x; }, [&](float v) { x = v; }, 10.0f, 0.5f)
//       .SetEase(Ease::OutBack).SetDelay(0.2f).SetId("MoneyAnimation").OnComplete([] { ... });
//
// Transform shortcuts (move, rotate, scale, jump, punch, shake) are in TweenShortcuts.h.
#include <cstdint>
#include <functional>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/schedule/Task.h"
#include "engine/tween/Ease.h"

namespace engine {

class Object;

/// How the cycles of a looping tween follow each other.
enum class LoopType {
    Restart,     ///< each cycle starts again from the start value
    Yoyo,        ///< every second cycle plays backwards in time
    Incremental, ///< each cycle goes on from where the last one ended (adds end − start per cycle)
};

namespace detail {

/// A tween record's slot and its serial (unique over the whole run, so a stale handle never
/// matches a later tween in the same slot or in a later engine). Serial 0 is none.
struct TweenId {
    uint32_t index = 0;
    uint32_t serial = 0;
    bool operator==(const TweenId&) const = default;
};

} // namespace detail

/// A yield instruction for timed sequences: `co_await tween.WaitForCompletion();` waits until the
/// tween has completed or was killed.
class TweenCompletionWait {
public:
    explicit TweenCompletionWait(detail::TweenId id) : id_(id) {}
    bool KeepWaiting() const;

private:
    detail::TweenId id_;
};

namespace detail {

/// What every tween handle can ask and do. Calls on a tween that has ended do nothing.
class TweenHandleBase {
public:
    /// Alive: not killed (a completed tween with auto-kill off stays active until killed).
    bool IsActive() const;
    /// Active and not yet complete (waiting out its delay counts as playing).
    bool IsPlaying() const;
    bool IsComplete() const;
    /// Seconds played after the delay: over all loops, or within the current cycle.
    float Elapsed(bool includeLoops = true) const;
    /// The length of one cycle, or of all loops (infinite for endless loops); delay not included.
    float Duration(bool includeLoops = true) const;
    int CompletedLoops() const;

    /// Stops the tween where it is and runs its kill callback (not the completion callback);
    /// with complete, completes it first.
    void Kill(bool complete = false);
    /// Jumps to the end of all loops, runs the update and completion callbacks (unless
    /// withCallbacks is false), then kills it unless auto-kill is off. Nothing on endless loops.
    void Complete(bool withCallbacks = true);

    /// A task that finishes when the tween completes or is killed (at once if it already has).
    Task<> AwaitCompletion() const;
    /// The same as a yield instruction for timed sequences.
    TweenCompletionWait WaitForCompletion() const { return TweenCompletionWait(id_); }

    TweenId id() const { return id_; }
    explicit operator bool() const { return IsActive(); }

protected:
    TweenHandleBase() = default;
    explicit TweenHandleBase(TweenId id) : id_(id) {}

    void DoSetEase(Ease ease, float overshoot, float period);
    void DoSetEaseCurve(const AnimationCurve& curve);
    void DoSetDelay(float seconds);
    void DoSetLoops(int loops, LoopType type);
    void DoSetId(std::string_view id);
    void DoSetId(int id);
    void DoSetId(const Object& id);
    void DoSetTarget(const Object& target);
    void DoSetUpdate(bool realtime);
    void DoSetTimeScale(float scale);
    void DoSetRelative(bool relative);
    void DoSetAutoKill(bool autoKill);
    enum class CallbackKind { Start, Update, StepComplete, Complete, Kill };
    void DoSetCallback(CallbackKind kind, std::function<void()> callback);

    TweenId id_;
};

/// The settings every tween and sequence takes, each returning the handle for chaining.
/// Settings that shape the timeline (delay, loops) are taken when the tween first plays, or when
/// it is added to a sequence.
template <class Self> class TweenSettings : public TweenHandleBase {
public:
    /// The ease; overshoot is the Back overshoot and the Elastic amplitude, period the Elastic period.
    Self& SetEase(Ease ease, float overshoot = kDefaultOvershoot, float period = 0.0f) {
        DoSetEase(ease, overshoot, period);
        return self();
    }
    /// An authored curve as ease, evaluated at u × (time of its last key).
    Self& SetEase(const AnimationCurve& curve) {
        DoSetEaseCurve(curve);
        return self();
    }
    /// A one-off wait before the first cycle.
    Self& SetDelay(float seconds) {
        DoSetDelay(seconds);
        return self();
    }
    /// loops: total cycles; -1 (any negative) is endless, 0 counts as 1.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
        DoSetLoops(loops, type);
        return self();
    }
    Self& SetId(std::string_view id) {
        DoSetId(id);
        return self();
    }
    Self& SetId(int id) {
        DoSetId(id);
        return self();
    }
    Self& SetId(const Object& id) {
        DoSetId(id);
        return self();
    }
    /// The object the tween animates: killing or completing by that object reaches it, and the
    /// tween stops (killed) once the object is destroyed.
    Self& SetTarget(const Object& target) {
        DoSetTarget(target);
        return self();
    }
    /// Real-time tweens advance by the unscaled frame time (they keep running at time scale 0).
    Self& SetUpdate(bool realtime) {
        DoSetUpdate(realtime);
        return self();
    }
    /// This tween's own speed factor (default 1).
    Self& SetTimeScale(float scale) {
        DoSetTimeScale(scale);
        return self();
    }
    /// The end value is an offset from the start value.
    Self& SetRelative(bool relative = true) {
        DoSetRelative(relative);
        return self();
    }
    /// Killed automatically when complete (the default).
    Self& SetAutoKill(bool autoKill = true) {
        DoSetAutoKill(autoKill);
        return self();
    }
    /// Callbacks. At a natural end they run in the order update → step complete → complete → kill.
    Self& OnStart(std::function<void()> callback) {
        DoSetCallback(CallbackKind::Start, std::move(callback));
        return self();
    }
    Self& OnUpdate(std::function<void()> callback) {
        DoSetCallback(CallbackKind::Update, std::move(callback));
        return self();
    }
    Self& OnStepComplete(std::function<void()> callback) {
        DoSetCallback(CallbackKind::StepComplete, std::move(callback));
        return self();
    }
    Self& OnComplete(std::function<void()> callback) {
        DoSetCallback(CallbackKind::Complete, std::move(callback));
        return self();
    }
    Self& OnKill(std::function<void()> callback) {
        DoSetCallback(CallbackKind::Kill, std::move(callback));
        return self();
    }

protected:
    using TweenHandleBase::TweenHandleBase;

private:
    Self& self() { return static_cast<Self&>(*this); }
};

} // namespace detail

/// A handle to a single tween (or to a sequence, seen as a tween).
class Tween : public detail::TweenSettings<Tween> {
public:
    Tween() = default;
    explicit Tween(detail::TweenId id) : TweenSettings(id) {}
};

/// A handle to a sequence: tweens, intervals and callbacks laid out on one timeline. A sequence
/// can be changed until it first plays; a tween added to it is then driven by it alone. The
/// sequence's ease (Linear by default) warps its whole timeline.
class Sequence : public detail::TweenSettings<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(detail::TweenId id) : TweenSettings(id) {}
    operator Tween() const { return Tween(id_); }

    /// Adds a tween (or sequence) at the current end.
    Sequence& Append(const detail::TweenHandleBase& tween);
    /// Adds a tween at the start time of the last element added.
    Sequence& Join(const detail::TweenHandleBase& tween);
    /// Adds a tween at a time (seconds from the sequence's start).
    Sequence& Insert(float atSeconds, const detail::TweenHandleBase& tween);
    Sequence& AppendInterval(float seconds);
    /// Moves everything later by seconds.
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atSeconds, std::function<void()> callback);
};

/// Creation of tweens and control of all of them. Main thread only; needs a running engine.
class Tweens {
public:
    /// Tweens a value read and written through getter and setter from its value at the first
    /// tick to end. With a target, the tween belongs to that object (kill/complete by it; it stops
    /// when the object is destroyed).
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
    static Tween To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter, glm::vec2 end,
                    float duration);
    static Tween To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, glm::vec3 end,
                    float duration);
    /// Four channels: colours.
    static Tween To(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, glm::vec4 end,
                    float duration);
    static Tween To(const Object& target, std::function<float()> getter, std::function<void(float)> setter,
                    float end, float duration);
    static Tween To(const Object& target, std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter,
                    glm::vec2 end, float duration);
    static Tween To(const Object& target, std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                    glm::vec3 end, float duration);
    static Tween To(const Object& target, std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter,
                    glm::vec4 end, float duration);
    /// A plain value from `from` to `to`, handed to onValue on every update.
    static Tween ToFloat(float from, float to, float duration, std::function<void(float)> onValue);

    /// An empty sequence.
    static engine::Sequence Sequence();

    /// Kills the tweens whose id is `id` (or, for an object, whose id or target is it); returns
    /// how many. Tweens inside a sequence are reached through their sequence only.
    static int Kill(std::string_view id, bool complete = false);
    static int Kill(int id, bool complete = false);
    static int Kill(const Object& idOrTarget, bool complete = false);
    /// Completes the matching tweens (finite ones); returns how many.
    static int Complete(std::string_view id, bool withCallbacks = true);
    static int Complete(int id, bool withCallbacks = true);
    static int Complete(const Object& idOrTarget, bool withCallbacks = true);
    /// Completes every finite tween (their completion callbacks run); endless ones keep playing.
    static int CompleteAll(bool withCallbacks = true);
    static int KillAll(bool complete = false);
    /// Kills every tween and gives the pooled records' memory back.
    static void Clear();
    /// Tweens (and sequences) that are active and not complete, sequence contents not counted.
    static int TotalPlaying();

    /// The global tween speed factor (default 1), per engine.
    static float TimeScale();
    static void SetTimeScale(float scale);
};

} // namespace engine
