#pragma once
// Buttons that pay out after a rewarded video, and the decoration that shows an ad icon while a
// video is available and a spinning loader while not.
#include <optional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "game/monetization/RWConfig.h"

namespace CVVelk::Monetization {

class RewardedButtonBase : public engine::Component {
public:
    RewardedButtonBase() = default;
    RewardedButtonBase(const RewardedButtonBase& other) = default;

    engine::Handle<engine::Button> acceptButton;
    std::string rewardedID;
    bool isTriggeredRW = false;
    const std::string& RewardedID() const { return rewardedID; }

    /// Filled by derived buttons.
    virtual void Accept() {}
};

class SpinnerBtn final : public engine::Component {
public:
    SpinnerBtn() = default;
    SpinnerBtn(const SpinnerBtn& other)
        : Component(other), adsIcon(other.adsIcon), spinnerIcon(other.spinnerIcon) {}

    engine::Handle<engine::GameObject> adsIcon;
    engine::Handle<engine::GameObject> spinnerIcon;

    bool IsAdAvailable() const { return _isAdAvailable; }
    bool IsSpinning() const { return _rotationTween.has_value(); }
    void OnStatus(RWStatus status);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void StartSpin();
    void StopSpin();
    bool _isAdAvailable = false;
    std::optional<engine::Tween> _rotationTween;
};

} // namespace CVVelk::Monetization
