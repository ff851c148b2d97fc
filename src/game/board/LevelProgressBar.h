#pragma once
// The level's progress bar (an interface element on a screen-space canvas): counts the blasted
// rings, lets one ring of each blast fly into it, and wins the level when the goal is reached.
//
// A level ends once. Updates that arrive after its end (a second colour of the same holder, a
// hammered holder) still fly their ring into the bar and give it back to the pool, but the total,
// the fill and the counter stay where the end left them.
#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/base/Event.h"
#include "engine/base/Object.h"
#include "engine/scene/Component.h"
#include "engine/ui/UI.h"

class Ring;
namespace engine {
class Transform;
}
namespace Main::Scripts::Input {
class DragInput;
}
namespace Main::Scripts::Managers {
class Level;
}

namespace Main::Scripts::UI {

class LevelProgressBar : public engine::Component {
public:
    /// Length of the fill tween, of the ring's flight, and of the counter's punch (seconds).
    static constexpr float FillDuration = 0.2f;
    static constexpr float FlightDuration = 0.5f;
    static constexpr float PunchDuration = 0.15f;

    LevelProgressBar() = default;
    /// A copy takes the authored parts (remapped to its own children); its total starts at 0.
    LevelProgressBar(const LevelProgressBar& other)
        : engine::Component(other), fillImage(other.fillImage), currentAmountText(other.currentAmountText),
          amountToBeatText(other.amountToBeatText) {}

    // ---- authored parts ----
    /// Drawn with a fill fraction (total ÷ goal).
    engine::Handle<engine::Image> fillImage;
    engine::Handle<engine::Text> currentAmountText;
    engine::Handle<engine::Text> amountToBeatText;

    // ---- for the bar's look (nothing in the rules listens) ----
    /// A blast was counted: how many rings, and where the ring that flies to the bar started.
    engine::Event<int32_t, glm::vec3> OnCounted;
    /// The flying ring reached the bar.
    engine::Event<> OnRingLanded;
    /// A blast that continued a chain: the chain's blasts so far (2 or more) and where it blasted.
    engine::Event<int32_t, glm::vec3> OnChain;

    // ---- injected collaborators ----
    engine::Handle<Input::DragInput> _dragInput;
    engine::Handle<Managers::Level> _level;

    /// Rings blasted so far (never beyond the goal).
    float CurrentMergeAmount() const { return _currentMergeAmount; }
    /// The level's goal.
    float mergeAmountToBeat() const;

    /// Adds a blast of `count` rings; lastRing flies into the bar and goes back to its pool.
    /// Reaching the goal wins the level.
    void UpdateFill(int32_t count, engine::Handle<Ring> lastRing);
    /// Sets the total at once, fill and counter included, without a flight or an end of the level
    /// (a level resumed from its saved state).
    void RestoreAmount(float amount);
    /// Completes the parent's running animations, then punches its scale.
    void ScaleLevelText(engine::Transform& parent);
    /// The screen point the rings fly to (the bar's own position on its canvas).
    glm::vec2 ScreenTarget() const;

protected:
    void Start() override;
    void OnInject(engine::Container& container) override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    float _currentMergeAmount = 0.f;
};

} // namespace Main::Scripts::UI
