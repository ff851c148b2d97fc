#pragma once
// The banner: its sequence, started by the first loaded report, and the backdrop behind it.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/schedule/Routine.h"

namespace CVVelk::Monetization {

class BannerHandler final : public engine::Component {
public:
    BannerHandler() = default;
    BannerHandler(const BannerHandler& other) : Component(other) {}

    /// Starts the banner sequence (one frame's wait; the service shows the banner itself).
    void StartBanner();
    /// The service's report that a banner loaded: only the first starts the sequence.
    void OnBannerLoaded();
    /// The place to show or hide the service's banner; nothing without a service.
    void SetBannerActive(bool value) {}
    /// Builds the backdrop once: "BannerCanvas" (overlay canvas, sorting order 1004, scaled from
    /// 1125 x 2436 matching the height) with "BannerImage" (3000 x 250, bottom centre).
    void CreateBannerCanvas();

    engine::Handle<engine::GameObject> bannerCanvas;
    bool IsBannerLoaded() const { return _isBannerLoaded; }
    int BannerSequenceStarts() const { return _sequenceStarts; }

private:
    static engine::Routine BannerSequence();
    bool _isBannerLoaded = false;
    int _sequenceStarts = 0;
};

} // namespace CVVelk::Monetization
