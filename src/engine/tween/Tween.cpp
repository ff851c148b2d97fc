/*
 * Turns the Tweens::To and Tweens::ToFloat calls into tween records. Each call checks its input,
 * wraps the functions and end values in a plugin, and passes that to TweenManager::Create, which
 * returns the handle. From then on the plugin does the work: Begin settles the start and end
 * values, and Apply hands an interpolated value to the setter or callback. Begin has to come
 * before Apply, since the start of a getter tween is unknown until then.
 */
#include "engine/tween/Tween.h"

// Generic value tweens: a value read through a getter at the first tick and written through a
// setter, or a plain from → to value handed to a callback.

#include <memory>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/Object.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace {

template <class T> class ValuePlugin final : public detail::TweenPlugin {
public:
    ValuePlugin(std::function<T()> getter, std::function<void(T)> setter, T end)
        : getter_(std::move(getter)), setter_(std::move(setter)), end_(end) {}

    // Reads the start late, so changes made between creation and the first tick count. A relative
    // end is an offset and is made absolute here: start 4 and end 3 become end 7, change 3. A
    // second call would add the start again, so it must run once.
    void Begin(const StartInfo& info) override {
        start_ = getter_();
        if (info.relative) end_ = start_ + end_;
        change_ = end_ - start_;
    }
    // The eased value may lie outside 0..1 with the Back and Elastic eases, so the setter can
    // receive values beyond the two ends.
    void Apply(float, float eased, int cycles) override {
        setter_(detail::TweenInterpolate(start_, end_, change_, eased, cycles));
    }

private:
    std::function<T()> getter_;
    std::function<void(T)> setter_;
    T end_;
    T start_{};
    T change_{};
};

class FromToPlugin final : public detail::TweenPlugin {
public:
    FromToPlugin(float from, float to, std::function<void(float)> onValue)
        : from_(from), to_(to), onValue_(std::move(onValue)) {}

    // The start was given at creation, so only a relative end needs work: from 2 to 5 becomes 2 to
    // 7. As above, repeating it would shift the end again.
    void Begin(const StartInfo& info) override {
        if (info.relative) to_ = from_ + to_;
    }
    void Apply(float, float eased, int cycles) override {
        onValue_(detail::TweenInterpolate(from_, to_, to_ - from_, eased, cycles));
    }

private:
    float from_;
    float to_;
    std::function<void(float)> onValue_;
};

// Shared by all To overloads. On bad input it logs and returns an empty handle with serial 0, so
// calls chained onto it do nothing instead of failing.
template <class T>
Tween MakeValueTween(const Object* target, std::function<T()> getter, std::function<void(T)> setter, T end,
                     float duration) {
    if (!Engine::HasCurrent()) {
        Log::Error("Tweens.To: no engine is running");
        return {};
    }
    // Calling an empty std::function throws, and that would surface at a later tick, far from the
    // faulty call; it is refused here instead.
    if (!getter || !setter) {
        Log::Error("Tweens.To: a getter and a setter are needed");
        return {};
    }
    auto plugin = std::make_unique<ValuePlugin<T>>(std::move(getter), std::move(setter), end);
    return Engine::Current().Module<TweenManager>().Create(std::move(plugin), duration, target);
}

} // namespace

Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
    return MakeValueTween<float>(nullptr, std::move(getter), std::move(setter), end, duration);
}

Tween Tweens::To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter, glm::vec2 end,
                 float duration) {
    return MakeValueTween<glm::vec2>(nullptr, std::move(getter), std::move(setter), end, duration);
}

Tween Tweens::To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, glm::vec3 end,
                 float duration) {
    return MakeValueTween<glm::vec3>(nullptr, std::move(getter), std::move(setter), end, duration);
}

Tween Tweens::To(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, glm::vec4 end,
                 float duration) {
    return MakeValueTween<glm::vec4>(nullptr, std::move(getter), std::move(setter), end, duration);
}

// The target is passed by address, but Create stores just its id, so the tween holds no pointer
// that could dangle.
Tween Tweens::To(const Object& target, std::function<float()> getter, std::function<void(float)> setter, float end,
                 float duration) {
    return MakeValueTween<float>(&target, std::move(getter), std::move(setter), end, duration);
}

Tween Tweens::To(const Object& target, std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter,
                 glm::vec2 end, float duration) {
    return MakeValueTween<glm::vec2>(&target, std::move(getter), std::move(setter), end, duration);
}

Tween Tweens::To(const Object& target, std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                 glm::vec3 end, float duration) {
    return MakeValueTween<glm::vec3>(&target, std::move(getter), std::move(setter), end, duration);
}

Tween Tweens::To(const Object& target, std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter,
                 glm::vec4 end, float duration) {
    return MakeValueTween<glm::vec4>(&target, std::move(getter), std::move(setter), end, duration);
}

// No target is recorded, so the tween is not tied to any object that onValue captures unless
// SetTarget is called on the handle.
Tween Tweens::ToFloat(float from, float to, float duration, std::function<void(float)> onValue) {
    if (!Engine::HasCurrent()) {
        Log::Error("Tweens.ToFloat: no engine is running");
        return {};
    }
    if (!onValue) {
        Log::Error("Tweens.ToFloat: a value callback is needed");
        return {};
    }
    auto plugin = std::make_unique<FromToPlugin>(from, to, std::move(onValue));
    return Engine::Current().Module<TweenManager>().Create(std::move(plugin), duration);
}

} // namespace engine
