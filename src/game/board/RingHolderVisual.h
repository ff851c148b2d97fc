#pragma once
// The pictures of a holder beyond its rings: a cap at each closed end, made when the holder gets
// its tips; the lift and shadow of a carried holder, which floats over the lit cell while one is
// lit; the squash when it lands on a cell; its size in the tray; the colour-blind symbol once per
// run of one colour; the glow under a run one ring short of a blast at an open end.
#include <array>

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/board/RingHolderTipsType.h"

namespace Main::Scripts::RingHolders {

class RingHolder;

class RingHolderVisual : public engine::Component {
public:
    RingHolderVisual() = default;
    explicit RingHolderVisual(engine::Handle<engine::GameObject> tip) : tipTemplate(std::move(tip)) {}
    RingHolderVisual(const RingHolderVisual& other)
        : engine::Component(other), tipTemplate(other.tipTemplate), carryLift(other.carryLift) {}

    /// The cap template.
    engine::Handle<engine::GameObject> tipTemplate;
    /// The holder on the same object.
    engine::Handle<RingHolders::RingHolder> RingHolder;

    /// How far a carried holder floats from the point under the finger (the holder adds it while
    /// carried; where it is dropped is still decided under the finger).
    glm::vec3 carryLift{0.f};
    /// How far a cap's knob stands outside the curve's end (it stays inside the cell).
    static constexpr float kCapOutset = 0.025f;
    /// How far a cap's knob sits below the curve's end, so it stands on the plate.
    static constexpr float kCapDrop = -0.1f;
    /// Where a carried holder floats over the lit cell: up, and a little towards the top of the
    /// screen so the finger on the cell does not hide it.
    static constexpr glm::vec3 kSnapLift{0.f, 0.5f, 0.08f};
    /// The carried holder glides onto the lit cell (and off it) at this rate per second.
    static constexpr float kSnapRate = 18.f;
    /// The size the holder is drawn at now (its tray size, or 1 once carried or placed).
    float drawnScale() const;
    /// How far the carried holder has glided onto the lit cell (0 follows the finger, 1 over it).
    float snap() const { return _snap; }
    /// Whether the glow under a run one ring short of a blast shows at the start or the end.
    bool nearBlastGlow(bool atStart) const;

    /// Creates the caps for a tips value; an invalid value throws std::out_of_range naming "tipsType".
    void OnTipsChanged(Utilities::RingHolderTipsType tipsType);
    /// Shows or hides the carried look (the shadow on the board under the finger).
    void SetCarried(bool carried);
    bool carried() const { return _carried; }
    /// The holder has just landed on a cell: its rod and plate squash and spring back (not with
    /// reduced motion).
    void PlayLanding();
    static constexpr float kLandingDuration = 0.22f;

protected:
    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    void CreateTip(float t);
    void FollowTraySize();
    void SnapOverLitCell();
    void MarkRuns();
    uint64_t _listener = 0;
    bool _carried = false;
    float _snap = 0.f;
    glm::vec3 _snapTarget{0.f};
    std::array<engine::Handle<engine::GameObject>, 2> _glows; // at the start, at the end
    float _glowClock = 0.f;
};

} // namespace Main::Scripts::RingHolders
