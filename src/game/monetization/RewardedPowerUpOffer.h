#pragma once
// The level's rewarded offer of a power-up, as the power-ups and the second chance see it; the
// offers part of the level scene puts one in the scene (PowerUpOffer).
#include <functional>
#include <string>

#include "engine/scene/Component.h"

namespace Main::Scripts::Board {

/// One free use of a power-up for watching a rewarded video, offered when the player taps a power-up
/// they cannot pay for. The Offers part puts one in the level scene; a scene without it makes no
/// offer.
class RewardedPowerUpOffer : public engine::Component {
public:
    /// Offers `thing` ("hammer") under the placement name `placement`; `grant` runs at most once,
    /// when the video pays. False when no offer is made (no video can be shown now, or an offer is
    /// already open).
    virtual bool Offer(const std::string& placement, const std::string& thing, std::function<void()> grant) = 0;
    /// A rewarded video could be shown now.
    virtual bool VideoAvailable() const = 0;
    /// Shows a rewarded video under `placement` at once, for a caller that made its own offer:
    /// `grant` runs at most once, when the video pays; `failed` when it fails or is skipped. False
    /// when no video can be shown now.
    virtual bool Watch(const std::string& placement, std::function<void()> grant, std::function<void()> failed) = 0;
};

} // namespace Main::Scripts::Board
