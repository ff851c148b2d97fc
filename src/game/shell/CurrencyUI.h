#pragma once
// The money panel: the counter (the first label under "PlayerMoney") and every animation of a gain
// or a spending. The money is stored at the start of each add or spend; the counter catches up:
//  - plain add: the counter and the target punch and the new amount shows (at once, or after the
//    pre-placed icons of the group have flown in);
//  - flying add: up to ten pooled icons fly from a world point into the target, 0.04 s apart;
//  - spend: the new amount counts in and up to six icons burst out of the target, spinning and fading.
// The icons come from the pool "MoneyIcon" of 100 made when the panel starts, so no add or spend
// makes an object.
#include <cstdint>
#include <memory>

#include <glm/vec3.hpp>

#include "engine/base/Object.h"
#include "engine/schedule/Routine.h"
#include "game/shell/UIPanel.h"

namespace engine {
class Camera;
class GameObject;
class Text;
class Transform;
} // namespace engine

namespace CV::Velk::UI::Currency {

class MoneyIconGroup;

class CurrencyUI : public UIPanel {
public:
    static constexpr const char* kMoneyIconTag = "MoneyIcon";
    static constexpr int kMoneyIconPoolSize = 100;
    /// The id of the spend's count (and what a plain add or a spend completes first).
    static constexpr const char* kMoneyAnimationId = "MoneyAnimation";

    CurrencyUI() = default;
    CurrencyUI(const CurrencyUI& other)
        : UIPanel(other), target(other.target), moneyIconTemplate(other.moneyIconTemplate),
          moneyAnimationDuration(other.moneyAnimationDuration) {}

    engine::Handle<MoneyIconGroup> moneyIconGroup;
    engine::Handle<engine::Text> moneyText;
    bool isMoneyCounting = false;
    float currentMoney = 0.f;
    float nextMoney = 0.f;
    /// Where the icons fly to and what punches.
    engine::Handle<engine::Transform> target;
    /// The flying icon; its picture is the first image in it.
    engine::Handle<engine::GameObject> moneyIconTemplate;
    float moneyAnimationDuration = 1.5f;

    /// The main camera.
    static engine::Camera* cam();

    /// Finds the icon group and the counter, shows the stored money, makes the icon pool (when the
    /// panel is active) and moves the panel over its siblings.
    void Initialize() override;
    /// Stores the money at once; the counter shows the new amount with two punches, after the
    /// group's icons have flown in when animated.
    void AddMoney(float amount, bool isAnimated);
    /// Stores the money at once; icons fly from the world point `from` into the target (one, or one
    /// per unit up to ten when `multiple`). Nothing at all for 0.
    void AddMoney(float amount, const glm::vec3& from, bool multiple);
    /// A tester's button: AddMoney(50, the world origin, true).
    void Add100K();
    /// Stores money − amount and counts the counter to it (with a burst of icons when animated); a
    /// spend beyond the money logs "Not enough money" and changes nothing.
    void SpendMoney(float amount, bool isAnimated);

    /// Writes an amount on the counter in the game's money text.
    void ShowMoney(float amount);

private:
    struct FlyingAdd;
    /// Changes overlap (flying adds run side by side with everything else); each one numbers itself
    /// and what it shows later is shown only while no newer change has started, since the newer
    /// one's amount already holds it. Otherwise the last to finish would show a stale amount.
    uint64_t BeginChange();
    void ShowFor(uint64_t change, float amount);
    engine::Routine AddMoneySequence(bool isAnimated, uint64_t change);
    /// The plain add's end: both punches and the new amount.
    void FinishAdd(uint64_t change);
    engine::Routine AddMoneyFromSequence(std::shared_ptr<FlyingAdd> add, float amount, glm::vec3 from, bool multiple);
    engine::Routine SpendBurstSequence(float amount);
    /// Completes the transform's tweens and punches its scale by `amount` (0.2 s, vibrato 2,
    /// elasticity 0.5).
    static void Punch(engine::Transform& transform, float amount);

    uint64_t _latestChange = 0;
};

} // namespace CV::Velk::UI::Currency
