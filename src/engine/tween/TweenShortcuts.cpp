/*
 * Builds tweens that animate a Transform's position, rotation or scale. The public functions pack
 * their target values into a small plugin and hand it to the current engine's TweenManager through
 * Make. A plugin's Begin captures the start value and settles what depends on it; Apply then
 * computes from that capture and not from the transform's present value, so Begin has to come
 * first. The legs of punches and shakes are worked out when the tween is created, so a shake draws
 * its random directions then and a loop replays the same legs.
 */
#include "engine/tween/TweenShortcuts.h"

// Plugins that drive a transform through a handle: once its object is gone they do nothing (and
// the tween module kills the tween at its next tick, the transform being its target).

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShapes.h"

namespace engine {
namespace {

enum class Property { Position, LocalPosition, LocalScale, Rotation, LocalRotation };

// A property without its own case, rotations included, falls to the local position, so callers
// must send rotations to ReadRotation instead.
glm::vec3 ReadVector(const Transform& t, Property p) {
    switch (p) {
    case Property::Position: return t.position();
    case Property::LocalScale: return t.localScale();
    default: return t.localPosition();
    }
}

void WriteVector(Transform& t, Property p, const glm::vec3& v) {
    switch (p) {
    case Property::Position: t.SetPosition(v); break;
    case Property::LocalScale: t.SetLocalScale(v); break;
    default: t.SetLocalPosition(v); break;
    }
}

// Anything but Rotation is taken as the local rotation, so a vector property must not be passed
// here.
glm::quat ReadRotation(const Transform& t, Property p) {
    return p == Property::Rotation ? t.rotation() : t.localRotation();
}

void WriteRotation(Transform& t, Property p, const glm::quat& q) {
    if (p == Property::Rotation)
        t.SetRotation(q);
    else
        t.SetLocalRotation(q);
}

// Serves position, local position and local scale alike, since all three are plain vectors and
// differ only in how they are read and written.
class VectorPlugin final : public detail::TweenPlugin {
public:
    VectorPlugin(Transform& t, Property p, const glm::vec3& end) : transform_(&t), property_(p), end_(end) {}
    void Begin(const StartInfo& info) override {
        Transform* t = transform_.get();
        if (!t) return;
        start_ = ReadVector(*t, property_);
        // A relative end becomes absolute here, before change_ is derived from it: start 2 with a
        // relative end of 3 gives end 5 and change 3.
        if (info.relative) end_ = start_ + end_;
        change_ = end_ - start_;
    }
    void Apply(float, float eased, int cycles) override {
        if (Transform* t = transform_.get())
            WriteVector(*t, property_, detail::TweenInterpolate(start_, end_, change_, eased, cycles));
    }

private:
    Handle<Transform> transform_;
    Property property_;
    glm::vec3 end_;
    glm::vec3 start_{0.0f};
    glm::vec3 change_{0.0f};
};

// Keeps the start both as a quaternion and as Euler angles: the axis-add modes multiply a turn
// onto the quaternion, the other two add to the angles.
class EulerPlugin final : public detail::TweenPlugin {
public:
    EulerPlugin(Transform& t, Property p, const glm::vec3& degrees, RotateMode mode)
        : transform_(&t), property_(p), degrees_(degrees), mode_(mode) {}
    void Begin(const StartInfo& info) override {
        Transform* t = transform_.get();
        if (!t) return;
        startRotation_ = ReadRotation(*t, property_);
        startEuler_ = Mathf::ToEuler(startRotation_);
        switch (mode_) {
        case RotateMode::Fast:
            if (info.relative) {
                change_ = degrees_;
            } else {
                // Takes the shorter signed way on each axis by itself: from 350 to 10 degrees the
                // change is +20, not -340.
                change_ = {Mathf::DeltaAngle(startEuler_.x, degrees_.x), Mathf::DeltaAngle(startEuler_.y, degrees_.y),
                           Mathf::DeltaAngle(startEuler_.z, degrees_.z)};
            }
            break;
        // The plain difference is kept, so whole turns survive: from 90 to 450 degrees the change
        // is 360.
        case RotateMode::FastBeyond360: change_ = info.relative ? degrees_ : degrees_ - startEuler_; break;
        case RotateMode::WorldAxisAdd:
        // The angles already are an amount to turn by, so info.relative makes no difference in
        // these modes.
        case RotateMode::LocalAxisAdd: change_ = degrees_; break;
        }
    }
    void Apply(float, float eased, int cycles) override {
        Transform* t = transform_.get();
        if (!t) return;
        // Finished cycles count as whole changes, so repeats carry on turning: cycles 2 and eased
        // 0.5 with a change of 90 degrees give 225 degrees from the start.
        const float f = static_cast<float>(cycles) + eased;
        glm::quat q;
        // Writes the captured rotation back as it is, which spares the start a round trip through
        // Euler angles.
        if (f == 0.0f) {
            q = startRotation_;
        } else if (mode_ == RotateMode::LocalAxisAdd) {
            // Multiplying on the right turns about the object's own axes, on the left about the
            // fixed axes the rotation is measured in. Quaternion products don't commute, so
            // swapping the operands would swap the two modes.
            q = startRotation_ * Mathf::Euler(change_ * f);
        } else if (mode_ == RotateMode::WorldAxisAdd) {
            q = Mathf::Euler(change_ * f) * startRotation_;
        } else {
            // Interpolates angles and not quaternions, because a quaternion can't tell a change of
            // 360 degrees from none.
            q = Mathf::Euler(startEuler_ + change_ * f);
        }
        WriteRotation(*t, property_, q);
    }

private:
    Handle<Transform> transform_;
    Property property_;
    glm::vec3 degrees_;
    RotateMode mode_;
    glm::quat startRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 startEuler_{0.0f};
    glm::vec3 change_{0.0f};
};

class QuaternionPlugin final : public detail::TweenPlugin {
public:
    QuaternionPlugin(Transform& t, Property p, const glm::quat& end) : transform_(&t), property_(p), end_(end) {}
    void Begin(const StartInfo& info) override {
        Transform* t = transform_.get();
        if (!t) return;
        start_ = ReadRotation(*t, property_);
        // The relative rotation goes on the right, so it is a turn about the axes the object has
        // at the start.
        if (info.relative) end_ = start_ * end_;
    }
    // The cycle count is left out, so the result depends on the eased value alone.
    void Apply(float, float eased, int) override {
        Transform* t = transform_.get();
        if (!t) return;
        // Both ends are written exactly as stored. In between, the unclamped form lets an ease
        // that leaves 0..1 swing past either end.
        glm::quat q = eased == 1.0f ? end_ : eased == 0.0f ? start_ : Mathf::SlerpUnclamped(start_, end_, eased);
        WriteRotation(*t, property_, q);
    }

private:
    Handle<Transform> transform_;
    Property property_;
    glm::quat end_;
    glm::quat start_{1.0f, 0.0f, 0.0f, 0.0f};
};

class JumpPlugin final : public detail::TweenPlugin {
public:
    JumpPlugin(Transform& t, Property p, const glm::vec3& end, float height, int jumps)
        : transform_(&t), property_(p), end_(end), height_(height), jumps_(jumps) {}
    void Begin(const StartInfo& info) override {
        Transform* t = transform_.get();
        if (!t) return;
        start_ = ReadVector(*t, property_);
        if (info.relative) end_ = start_ + end_;
    }
    void Apply(float, float eased, int cycles) override {
        Transform* t = transform_.get();
        if (!t) return;
        glm::vec3 p;
        // Only the first cycle ends at end_ itself; later ones land further on and need the shift
        // below.
        if (cycles == 0 && eased == 1.0f) {
            p = end_; // arrives exactly
        } else {
            // Each finished cycle moves both ends on by the whole distance, so a jump takes off
            // where the last one landed: from 0 to 5 with cycles 2, it runs from 10 to 15.
            const glm::vec3 shift = (end_ - start_) * static_cast<float>(cycles);
            p = EvaluateJump(start_ + shift, end_ + shift, height_, jumps_, eased);
        }
        WriteVector(*t, property_, p);
    }

private:
    Handle<Transform> transform_;
    Property property_;
    glm::vec3 end_;
    float height_;
    int jumps_;
    glm::vec3 start_{0.0f};
};

// Punch and shake: legs of offsets from the start value. The tween's ease eases each leg, so the
// overall time runs straight through the legs.
class ShapePlugin final : public detail::TweenPlugin {
public:
    ShapePlugin(Transform& t, Property p, std::vector<ShapeSegment> segments)
        : transform_(&t), property_(p), segments_(std::move(segments)) {}
    void Begin(const StartInfo& info) override {
        // Taken before the handle is checked, since the ease comes from the tween and not from the
        // transform.
        legEase_ = info.ease;
        Transform* t = transform_.get();
        if (!t) return;
        if (IsRotation())
            startRotation_ = ReadRotation(*t, property_);
        else
            start_ = ReadVector(*t, property_);
    }
    // Uses the raw time u and drops the eased value, because legEase_ is applied inside each leg
    // and using both would ease twice. The cycle count is dropped too, so repeats play around the
    // same start value.
    void Apply(float u, float, int) override {
        Transform* t = transform_.get();
        if (!t) return;
        // The ends are the start value itself, not the start plus a zero offset.
        const bool atStart = u <= 0.0f || u >= 1.0f;
        const glm::vec3 offset = atStart ? glm::vec3(0.0f) : EvaluateSegments(segments_, u, legEase_);
        if (IsRotation()) {
            // For a rotation the offset is read as Euler degrees and multiplied on the right, so
            // the swing is about the start rotation's own axes.
            WriteRotation(*t, property_, atStart ? startRotation_ : startRotation_ * Mathf::Euler(offset));
        } else {
            WriteVector(*t, property_, atStart ? start_ : start_ + offset);
        }
    }

private:
    bool IsRotation() const { return property_ == Property::Rotation || property_ == Property::LocalRotation; }

    Handle<Transform> transform_;
    Property property_;
    std::vector<ShapeSegment> segments_;
    // Unset until Begin copies the tween's ease, so legs can't be evaluated properly before that.
    Ease legEase_ = Ease::Unset;
    glm::vec3 start_{0.0f};
    glm::quat startRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

// Without a running engine this logs an error, drops the plugin and returns an empty Tween. The
// shake functions chain SetEase onto the result, so that call also runs on an empty one.
Tween Make(Transform& t, std::unique_ptr<detail::TweenPlugin> plugin, float duration) {
    if (!Engine::HasCurrent()) {
        Log::Error("Tween: no engine is running");
        return {};
    }
    return Engine::Current().Module<TweenManager>().Create(std::move(plugin), duration, &t);
}

// Throws on a mode outside the enum, such as one cast from an integer. EulerPlugin would otherwise
// match no case in Begin, keep a zero change and silently hold the start rotation.
Tween Euler(Transform& t, Property p, const glm::vec3& degrees, float duration, RotateMode mode) {
    if (mode != RotateMode::Fast && mode != RotateMode::FastBeyond360 && mode != RotateMode::WorldAxisAdd &&
        mode != RotateMode::LocalAxisAdd)
        throw std::invalid_argument("rotate mode out of range: mode");
    return Make(t, std::make_unique<EulerPlugin>(t, p, degrees, mode), duration);
}

// A count of 0 or -3 is logged and becomes 1, so JumpPlugin is given at least one hop.
int Jumps(int numJumps) {
    if (numJumps < 1) Log::Warning("TweenJump: numJumps below 1 counts as 1");
    return std::max(numJumps, 1);
}

// Leg lengths are fractions of the whole, so the duration that set the leg count is passed again
// here to give them their real length.
Tween Shaped(Transform& t, Property p, std::vector<ShapeSegment> segments, float duration) {
    return Make(t, std::make_unique<ShapePlugin>(t, p, std::move(segments)), duration);
}

} // namespace

Tween TweenMove(Transform& t, const glm::vec3& end, float duration) {
    return Make(t, std::make_unique<VectorPlugin>(t, Property::Position, end), duration);
}

Tween TweenLocalMove(Transform& t, const glm::vec3& end, float duration) {
    return Make(t, std::make_unique<VectorPlugin>(t, Property::LocalPosition, end), duration);
}

Tween TweenRotate(Transform& t, const glm::vec3& eulerDegrees, float duration, RotateMode mode) {
    return Euler(t, Property::Rotation, eulerDegrees, duration, mode);
}

Tween TweenLocalRotate(Transform& t, const glm::vec3& eulerDegrees, float duration, RotateMode mode) {
    return Euler(t, Property::LocalRotation, eulerDegrees, duration, mode);
}

Tween TweenRotateQuaternion(Transform& t, const glm::quat& end, float duration) {
    return Make(t, std::make_unique<QuaternionPlugin>(t, Property::Rotation, end), duration);
}

Tween TweenLocalRotateQuaternion(Transform& t, const glm::quat& end, float duration) {
    return Make(t, std::make_unique<QuaternionPlugin>(t, Property::LocalRotation, end), duration);
}

Tween TweenScale(Transform& t, const glm::vec3& end, float duration) {
    return Make(t, std::make_unique<VectorPlugin>(t, Property::LocalScale, end), duration);
}

// Spreads one factor over the three axes: 2 becomes (2, 2, 2).
Tween TweenScale(Transform& t, float end, float duration) { return TweenScale(t, glm::vec3(end), duration); }

Tween TweenJump(Transform& t, const glm::vec3& end, float height, int numJumps, float duration) {
    return Make(t, std::make_unique<JumpPlugin>(t, Property::Position, end, height, Jumps(numJumps)), duration);
}

Tween TweenLocalJump(Transform& t, const glm::vec3& end, float height, int numJumps, float duration) {
    return Make(t, std::make_unique<JumpPlugin>(t, Property::LocalPosition, end, height, Jumps(numJumps)), duration);
}

// The duration also decides the number of legs: vibrato 10 over 0.5 gives 5, and very short
// punches still get 2. No ease is set here, so the legs use the one the tween starts out with.
Tween TweenPunchPosition(Transform& t, const glm::vec3& amount, float duration, int vibrato, float elasticity) {
    return Shaped(t, Property::LocalPosition, Punch(amount, duration, vibrato, elasticity), duration);
}

Tween TweenPunchScale(Transform& t, const glm::vec3& amount, float duration, int vibrato, float elasticity) {
    return Shaped(t, Property::LocalScale, Punch(amount, duration, vibrato, elasticity), duration);
}

Tween TweenPunchRotation(Transform& t, const glm::vec3& amount, float duration, int vibrato, float elasticity) {
    return Shaped(t, Property::LocalRotation, Punch(amount, duration, vibrato, elasticity), duration);
}

Tween TweenShakePosition(Transform& t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
    // The planar argument is left at false, so the legs may leave the XY plane.
    auto legs = Shake(Random::Stream(), strength, duration, vibrato, randomness, fadeOut);
    // Begin reads the ease when the tween starts, so setting it after creation still reaches the
    // legs, and a caller can replace it in the same way.
    return Shaped(t, Property::LocalPosition, std::move(legs), duration).SetEase(Ease::Linear);
}

Tween TweenShakePosition(Transform& t, float duration, const glm::vec3& strength, int vibrato, float randomness,
                         bool fadeOut) {
    auto legs = Shake(Random::Stream(), strength, duration, vibrato, randomness, fadeOut);
    return Shaped(t, Property::LocalPosition, std::move(legs), duration).SetEase(Ease::Linear);
}

// The strength ends up as Euler degrees: 90 makes a first leg of length 90, shared out over the
// three angles.
Tween TweenShakeRotation(Transform& t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
    auto legs = Shake(Random::Stream(), strength, duration, vibrato, randomness, fadeOut);
    return Shaped(t, Property::LocalRotation, std::move(legs), duration).SetEase(Ease::Linear);
}

Tween TweenShakeRotation(Transform& t, float duration, const glm::vec3& strength, int vibrato, float randomness,
                         bool fadeOut) {
    auto legs = Shake(Random::Stream(), strength, duration, vibrato, randomness, fadeOut);
    return Shaped(t, Property::LocalRotation, std::move(legs), duration).SetEase(Ease::Linear);
}

} // namespace engine
