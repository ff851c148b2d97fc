#pragma once
// The pictures of a holder beyond its rings: a cap at each closed end, made when the holder gets
// its tips; the lift and shadow of a carried holder; the squash when it lands on a cell.
#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/GameObject.h"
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
    /// How far a cap's disc stands outside the curve's end.
    static constexpr float kCapOutset = 0.045f;
    /// How far a cap's block sits below the curve's end, so it stands on the plate.
    static constexpr float kCapDrop = -0.09f;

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

private:
    void CreateTip(float t);
    uint64_t _listener = 0;
    bool _carried = false;
};

} // namespace Main::Scripts::RingHolders
