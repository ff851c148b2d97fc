#pragma once
// One coloured ring. Rings come from the ring pool (one pool per colour), rest on a holder's curve
// at LastT, fly between holders during a transfer and go back to the pool when blasted.
//
// The class lives in the global namespace because the ring pool (game/framework/RingPooler.h) is
// declared over `::Ring`; Main::Scripts::RingHolders::Ring names the same class.
#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/world/Render.h"
#include "game/board/MatchColor.h"

class Ring final : public engine::Component {
public:
    Ring() = default;
    explicit Ring(Main::Scripts::Utilities::MatchColor color) : Color(color) {}
    /// A copy takes the colour, the resting parameter and the trail (remapped to the copy's own);
    /// listeners belong to whoever subscribed to the original and stay there.
    Ring(const Ring& other);

    /// Raised each time the ring is added to a holder; true when it has just arrived from another.
    engine::Event<bool> OnRingPlaced;
    /// Raised when the ring is blasted.
    engine::Event<> OnRingDisabled;
    /// Current curve parameter while the ring rests on a holder.
    float LastT = 0.f;
    /// Fixed by the template the ring was made from.
    Main::Scripts::Utilities::MatchColor Color = Main::Scripts::Utilities::MatchColor::Red;
    /// A transfer animation owns the ring's pose; the holder's per-frame layout leaves it alone.
    bool IsAnimatedFromHolder = false;
    /// The streak drawn behind the ring while it flies; on the ring's own object.
    engine::Handle<engine::TrailRenderer> TrailRenderer;

    /// What the holder's per-frame layout last put this ring at, and from what: the holder's layout
    /// epoch (a number that changes whenever the holder's pose or curve does), the curve parameter
    /// and the local pose it left. A ring whose inputs and pose all match is skipped; a copy starts
    /// with none.
    struct LayoutMemo {
        uint64_t epoch = 0;
        float t = 0.f;
        glm::vec3 localPosition{0.f};
        glm::quat localRotation{1.f, 0.f, 0.f, 0.f};
    };
    LayoutMemo Layout;

    /// Switches the streak on (cleared, so it does not start from the ring's last resting place) or off.
    void SetTrail(bool on);

protected:
    void Awake() override;
    void OnCloned(const engine::CloneMap& map) override;
};

namespace Main::Scripts::RingHolders {
using ::Ring;
} // namespace Main::Scripts::RingHolders
