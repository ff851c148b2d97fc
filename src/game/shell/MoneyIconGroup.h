#pragma once
// Pre-placed money icons: the children of a group, each with its own animation, fly into the
// target when the group's Init() wakes them (a success screen's coins flying into the counter).
#include <vector>

#include <glm/vec3.hpp>

#include "engine/base/Event.h"
#include "engine/base/Object.h"
#include "engine/scene/Component.h"

namespace engine {
class Transform;
}

namespace CV::Velk::UI::Currency {

/// One pre-placed icon: when enabled it spins and flies into the target over the money panel's
/// animation time and raises onComplete on arrival; when disabled it goes back to where it started.
class MoneyIconAnimations : public engine::Component {
public:
    MoneyIconAnimations() = default;
    MoneyIconAnimations(const MoneyIconAnimations& other) : engine::Component(other), target(other.target) {}

    /// Given by the group.
    engine::Handle<engine::Transform> target;
    engine::Event<> onComplete;
    /// The world position when it was enabled.
    glm::vec3 startPos{0.f};

    /// The money panel's moneyAnimationDuration (1.5 s when the scene has no money panel).
    float duration() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class MoneyIconGroup : public engine::Component {
public:
    /// How long after Init() the target's scale is set back to 1 (game seconds).
    static constexpr float kTargetScaleResetSeconds = 2.5f;

    MoneyIconGroup() = default;
    MoneyIconGroup(const MoneyIconGroup& other) : engine::Component(other), target(other.target) {}

    engine::Handle<engine::Transform> target;
    /// The icons of the direct children, in child order; built on the first enabling.
    std::vector<engine::Handle<MoneyIconAnimations>> anims;

    /// Wakes every icon: each flies into the target, punches it and goes out; the target's scale is
    /// set back to 1 a moment later.
    void Init();

protected:
    void OnEnable() override;

private:
    bool _built = false;
};

} // namespace CV::Velk::UI::Currency
