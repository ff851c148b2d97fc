/*
 * Runs an offer prompt from opening to a single answer: the panel scales in, the refuse button
 * follows after a delay, and an answer shrinks the panel away. An active panel means open;
 * _closing marks the shrink, when the panel is still active but Accept and Refuse do nothing. The
 * rewarded variant reports before it opens or takes a refusal, and each report is kept, sent to
 * analytics and passed to an optional listener.
 */
#include "game/monetization/OfferPrompt.h"

#include <glm/geometric.hpp>

#include "engine/io/KeyValueStore.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenShortcuts.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/progress/StoredKeys.h"

namespace CVVelk::Monetization {

namespace {
engine::Routine ShowAfter(float seconds, engine::Handle<engine::Button> button) {
    engine::WaitForSeconds wait{seconds};
    co_await wait;
    // Looked up after the wait, as the button may be gone by then.
    if (engine::Button* b = button.get()) b->gameObject().SetActive(true);
}
} // namespace

void OfferPromptBase::Awake() {
    if (engine::Button* a = acceptButton.get()) a->onClick.Add([this] { Accept(); }, this);
    if (engine::Button* r = refuseButton.get()) r->onClick.Add([this] { Refuse(); }, this);
    if (engine::GameObject* panel = promptPanel.get()) startPosition = panel->transform().position();
    // With both points equal a close only shrinks the panel; it travels once SetCloseUpPoint has
    // given another point.
    closeUpPosition = startPosition;
}

bool OfferPromptBase::IsOpen() const {
    const engine::GameObject* panel = promptPanel.get();
    return panel && panel->activeSelf();
}

void OfferPromptBase::OpenPanel() {
    _closing = false;
    // the refuse button comes 2 s after every opening, also after a refusal left it shown
    SetCloseButtonsActive(false);
    // A timer left from an earlier opening would show the button too soon.
    if (_refuseDelay) StopRoutine(_refuseDelay);
    _refuseDelay = StartRoutine(ShowAfter(2.f, refuseButton));
    if (engine::GameObject* panel = promptPanel.get()) {
        // Stops a close still under way, whose completion would hide the panel being opened.
        engine::Tweens::Kill(panel->transform());
        panel->transform().SetLocalScale(glm::vec3(0.f));
        panel->SetActive(true);
        engine::TweenScale(panel->transform(), 1.f, 0.3f).SetEase(engine::Ease::OutQuart);
    }
    if (engine::GameObject* o = overlay.get()) o->SetActive(true);
}

void OfferPromptBase::ClosePanel() {
    engine::GameObject* panel = promptPanel.get();
    if (!panel) {
        _closing = false;
        if (engine::GameObject* o = overlay.get()) o->SetActive(false);
        return;
    }
    engine::Transform& t = panel->transform();
    const glm::vec3 d = t.position() - closeUpPosition;
    // Compares squared lengths: 1e-10 stands for a distance of 0.00001, below which no move is
    // started.
    if (glm::dot(d, d) >= 1e-10f) engine::TweenMove(t, closeUpPosition, 0.3f);
    _closing = true;
    // The callback runs later, when these objects may be gone, so it holds handles and a copy of
    // the start position.
    engine::Handle<engine::GameObject> panelH = panel->handle();
    engine::Handle<engine::GameObject> overlayH = overlay;
    engine::Handle<OfferPromptBase> self(this);
    const glm::vec3 start = startPosition;
    engine::TweenScale(t, 0.f, 0.3f).SetEase(engine::Ease::OutQuart).OnComplete([panelH, overlayH, self, start] {
        if (OfferPromptBase* prompt = self.get()) prompt->_closing = false;
        if (engine::GameObject* o = overlayH.get()) o->SetActive(false);
        if (engine::GameObject* p = panelH.get()) {
            // Hidden before it is moved back, so the jump is not seen.
            p->SetActive(false);
            p->transform().SetPosition(start);
        }
    });
}

void OfferPromptBase::Accept() {
    if (!IsOpen() || _closing) return;
    if (_refuseDelay) StopRoutine(_refuseDelay); // stays hidden until the next opening's delay
    _refuseDelay = {};
    SetCloseButtonsActive(false);
    ClosePanel();
    // Called through a copy: the callback may set a new one with OnAccept, which would otherwise
    // destroy the function being run.
    if (auto cb = _onAcceptOffer) cb();
}

void OfferPromptBase::Refuse() {
    if (!IsOpen() || _closing) return;
    ClosePanel();
    RunRefuseCallback();
}

OfferPromptBase& OfferPromptBase::OnAccept(std::function<void()> callback) {
    _onAcceptOffer = std::move(callback);
    return *this;
}
OfferPromptBase& OfferPromptBase::OnRefuse(std::function<void()> callback) {
    _onRefuseOffer = std::move(callback);
    return *this;
}
// Call it after Awake, which resets the point; it then holds for later closes too.
OfferPromptBase& OfferPromptBase::SetCloseUpPoint(const glm::vec3& position) {
    closeUpPosition = position;
    return *this;
}

void OfferPromptBase::SetCloseButtonsActive(bool value) {
    if (engine::Button* r = refuseButton.get()) r->gameObject().SetActive(value);
}

void OfferReports::Offered(const std::string& promptID) {
    reports->push_back("prompt_offered_" + promptID);
    CV::Velk::Analytics::AnalyticsManager::LogPromptOfferedEvent(promptID);
    if (onOffered) onOffered(promptID);
}
void OfferReports::Declined(const std::string& promptID) {
    reports->push_back("prompt_decline_" + promptID);
    CV::Velk::Analytics::AnalyticsManager::LogPromptDeclinedEvent(promptID);
    if (onDeclined) onDeclined(promptID);
}

void RewardedOfferBasePrompt::OpenPanel() {
    OfferReports::Offered(rewardedID);
    OfferPromptBase::OpenPanel();
}

// Repeats the base's steps so that the report falls after the guard: a tap during the close is not
// reported as a second refusal.
void RewardedOfferBasePrompt::Refuse() {
    if (!IsOpen() || IsClosing()) return;
    OfferReports::Declined(rewardedID);
    ClosePanel();
    RunRefuseCallback();
}

int RewardedOfferBasePrompt::GetPromptShowCount() const { return StoredKeys::GetPromptShownCount(rewardedID); }

} // namespace CVVelk::Monetization
