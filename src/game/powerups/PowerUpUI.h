#pragma once
// The power-up button that the hammer, the refresh and the move-swap share: four looks (locked; none
// left, with the price; some left, with the count; active, with a banner that slides down over the
// level's progress bar) and the click rule: use one if the player has one, else buy one with money
// (strictly more money than the price), else refuse with a shake. Clicks less than 0.5 s of game
// time apart are ignored, and so is a click while another power-up is active.
//
// Subclasses do the base activation themselves (mark active, UpdateUI) first and call the base
// deactivation last.
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/base/Object.h"
#include "engine/scene/Component.h"
#include "game/powerups/PowerUpType.h"

namespace engine {
class Button;
class GameObject;
class Text;
} // namespace engine
namespace Main::Scripts::UI {
class LevelProgressBar;
}

namespace Main::Scripts::UI::PowerUpUIs {

/// The look a button shows.
enum class PowerUpLook { Locked, AllSpent, Have, Active };
/// "locked", "allSpent", "have" or "active".
std::string_view ToString(PowerUpLook look);

class PowerUpUI : public engine::Component {
public:
    using Type = PowerUpUIs::PowerUpType;

    /// Fixed settings of the click pulse.
    static constexpr float kClickFilterSeconds = 0.5f;
    /// How far above its resting place the banner starts and leaves to (interface units).
    static constexpr float kBannerRise = 420.f;
    static constexpr float kBannerInSeconds = 0.8f;
    static constexpr float kBannerOutSeconds = 0.3f;
    static constexpr float kShakeSeconds = 0.64f;
    static constexpr float kShakeDegrees = 5.f;
    static constexpr int kShakeVibrato = 8;
    static constexpr float kShakeRandomness = 45.f;

    engine::Handle<engine::Button> button;
    /// Closes an active power-up; may be none.
    engine::Handle<engine::Button> closeButton;
    /// The power-up waits for the player's target.
    bool IsPowerUpActive = false;
    const float scale = 0.86f;
    const float duration = 0.16f;

    engine::Handle<engine::GameObject> lockedUI;
    /// The banner shown while active.
    engine::Handle<engine::GameObject> activeUI;
    engine::Handle<engine::GameObject> allSpentUI;
    engine::Handle<engine::GameObject> havePowerUpUI;
    /// The count shown with havePowerUpUI.
    engine::Handle<engine::Text> powerUpAmountText;
    /// The price shown with allSpentUI; may be none.
    engine::Handle<engine::Text> priceText;

    // ---- injected collaborators ----
    /// Its first child is hidden while a power-up is active.
    engine::Handle<LevelProgressBar> _levelBar;

    /// The click rule. A purchase refused for want of money is followed by the level's rewarded
    /// offer of one free use, when the level has one and a video can be shown.
    virtual void OnClickedButton();
    /// Which power-up this button is.
    virtual Type PowerUpType() const = 0;
    virtual void ActivatePowerUp();
    virtual void DeactivatePowerUp();

    /// The click rule's use or purchase without its filters and refusal: a use held activates the
    /// power-up; none held, it is bought (money strictly above the price) and activated. False,
    /// changing nothing, when it is locked, already active or cannot be paid for.
    bool Arm();
    /// The player's money is strictly above this power-up's price.
    bool CanBuy() const;
    /// One free use paid by a rewarded video: the count grows by one and the button shows it.
    void GrantRewardedUse();
    /// If active, deactivates (without using a count).
    void OnClickedClose();
    /// Shows the look that fits: locked, active, none left, or the count.
    void UpdateUI();
    void SetPowerUpUIActive();
    void SetHavePowerUpUIActive(int amount);
    void SetAllSpentUIActive();
    void SetLockedUIActive();
    /// Hides the locked, none-left and count looks.
    void DisableUIs();

    /// The rewarded offer's placement name ("free_hammer", "free_refresh", "free_moveswap") and the
    /// name it offers the power-up under ("hammer", "refresh", "move-swap").
    static std::string_view OfferPlacement(Type type);
    static std::string_view OfferName(Type type);

    /// The look shown now.
    PowerUpLook Look() const { return _look; }
    /// The buttons of the other power-up types of the scene (found when the button starts).
    const std::vector<engine::Handle<PowerUpUI>>& OtherPowerUps() const { return _otherPowerUps; }

protected:
    void Awake() override;
    void Start() override;
    void OnInject(engine::Container& container) override;

    /// The click pulse: the button's scale down to `scale` and back.
    void Pulse();
    /// The refusal: haptic Failure and a shake of the button's rotation.
    void Refuse();
    /// Tells observers what happened (PowerUpEvents).
    void Report(std::string_view action) const;
    /// The custom analytics event of a use, with "level_no" = the stored current level.
    static void SendClickedEvent(const char* eventKey);

private:
    glm::vec3 _startScale{1.f, 1.f, 1.f};
    /// No click yet: the first click is never filtered, however soon after the start it comes.
    float _lastClickTime = -kClickFilterSeconds;
    glm::vec3 _activeUIStartPos{0.f};
    std::vector<engine::Handle<PowerUpUI>> _otherPowerUps;
    PowerUpLook _look = PowerUpLook::Locked;
    bool _wired = false;

    /// Asks the level's rewarded offer for one free use of this power-up.
    void OfferFreeUse();
    /// Shows or hides the progress bar's first child.
    void SetLevelBarFirstChildActive(bool active);
};

} // namespace Main::Scripts::UI::PowerUpUIs
