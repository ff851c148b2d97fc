#pragma once
// Offer prompts: a panel that pops up over a blocking overlay with accept and refuse buttons (the
// refuse button comes 2 s after each opening), and its rewarded variant that reports offers and
// refusals. An answer is taken once per opening: taps during the close do nothing.
//   prompt.OnAccept([] { ... }).OnRefuse([] { ... }).OpenPanel();
#include <functional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/EngineLocal.h"
#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"

namespace CVVelk::Monetization {

class OfferPromptBase : public engine::Component {
public:
    OfferPromptBase() = default;
    OfferPromptBase(const OfferPromptBase& other)
        : Component(other), promptPanel(other.promptPanel), overlay(other.overlay),
          acceptButton(other.acceptButton), refuseButton(other.refuseButton) {}

    engine::Handle<engine::GameObject> promptPanel;
    engine::Handle<engine::GameObject> overlay;
    engine::Handle<engine::Button> acceptButton;
    engine::Handle<engine::Button> refuseButton;
    glm::vec3 startPosition{0.f};
    glm::vec3 closeUpPosition{0.f};

    virtual void OpenPanel();
    virtual void ClosePanel();
    virtual void Accept();
    virtual void Refuse();
    virtual OfferPromptBase& OnAccept(std::function<void()> callback);
    virtual OfferPromptBase& OnRefuse(std::function<void()> callback);
    virtual OfferPromptBase& SetCloseUpPoint(const glm::vec3& position);
    void SetCloseButtonsActive(bool value);

    bool IsOpen() const;
    /// The panel is on its way out: its buttons take no more taps until it opens again.
    bool IsClosing() const { return _closing; }

protected:
    void Awake() override;
    void RunRefuseCallback() {
        if (auto cb = _onRefuseOffer) cb();
    }

    std::function<void()> _onAcceptOffer, _onRefuseOffer;
    engine::RoutineHandle _refuseDelay;
    bool _closing = false;
};

/// Reports to analytics: "prompt_offered_" / "prompt_decline_" followed by the placement name, sent
/// through the analytics bridge's prompt reports (with the current level number).
class OfferReports {
public:
    /// Told of every report after the bridge (tools); every report is also kept.
    static inline std::function<void(const std::string& promptID)> onOffered, onDeclined;
    static void Offered(const std::string& promptID);
    static void Declined(const std::string& promptID);
    static inline engine::EngineLocal<std::vector<std::string>> reports; // "prompt_offered_hammer", ...
};

class RewardedOfferBasePrompt : public OfferPromptBase {
public:
    RewardedOfferBasePrompt() = default;
    RewardedOfferBasePrompt(const RewardedOfferBasePrompt& other) = default;

    std::string rewardedID;
    bool isTriggeredRW = false;
    const std::string& RewardedID() const { return rewardedID; }

    /// Reports the offer, then opens.
    void OpenPanel() override;
    /// Reports the refusal, closes, runs the refuse callback.
    void Refuse() override;
    /// The stored "prompt_shown_count_" + placement (default 0).
    int GetPromptShowCount() const;
};

} // namespace CVVelk::Monetization
