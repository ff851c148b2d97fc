#include "game/monetization/CoinOffer.h"

#include <memory>

#include "engine/ui/Canvas.h"
#include "game/monetization/RWManager.h"
#include "game/progress/GameEconomy.h"
#include "game/shell/ShellLook.h"

namespace CVVelk::Monetization {

CoinOfferPrompt& CoinOfferPrompt::Create() {
    const shell::ShellLook look;
    engine::Canvas& canvas = shell::look::RootCanvas("CoinOffer", 1500, look);
    engine::GameObject& root = canvas.gameObject();
    engine::GameObject& overlay = shell::look::Fill("Overlay", root.transform());
    shell::look::Rounded(overlay, look.dim, 0.f, true);
    engine::GameObject& panel =
        shell::look::Centered("Panel", root.transform(), {0.5f, 0.5f}, {420.f, 360.f}, {0.f, 0.f});
    shell::look::Rounded(panel, look.card, 28.f);
    engine::GameObject& title =
        shell::look::Centered("Title", panel.transform(), {0.5f, 1.f}, {380.f, 60.f}, {0.f, -60.f});
    shell::look::Label(title, "Free coins", 34, look.cardText, true);
    engine::GameObject& body =
        shell::look::Centered("Body", panel.transform(), {0.5f, 0.5f}, {380.f, 80.f}, {0.f, 25.f});
    shell::look::Label(body, "Watch an ad for 50 coins", 24, look.mutedText, false);
    engine::GameObject& accept =
        shell::look::Centered("Accept", panel.transform(), {0.5f, 0.f}, {300.f, 64.f}, {0.f, 110.f});
    engine::Button& acceptButton = shell::look::TextButton(accept, "Watch ad", 26, look.green, 32.f, look.white);
    engine::GameObject& refuse =
        shell::look::Centered("Refuse", panel.transform(), {0.5f, 0.f}, {220.f, 64.f}, {0.f, 34.f});
    engine::Button& refuseButton = shell::look::TextButton(refuse, "No thanks", 20, look.secondary, 32.f, look.cardText);
    refuse.SetActive(false);
    overlay.SetActive(false);
    panel.SetActive(false);

    CoinOfferPrompt prototype;
    prototype.promptPanel = panel.handle();
    prototype.overlay = overlay.handle();
    prototype.acceptButton = engine::Handle<engine::Button>(&acceptButton);
    prototype.refuseButton = engine::Handle<engine::Button>(&refuseButton);
    prototype.rewardedID = kPlacement;
    return root.AddComponent<CoinOfferPrompt>(prototype);
}

void CoinOfferPrompt::Accept() {
    // a tap while the prompt closes (or after) accepts nothing: one offer, one video
    if (!IsOpen() || IsClosing()) return;
    OfferPromptBase::Accept();
    // no video can play now (none loaded, another one on screen, no service): nothing is asked for,
    // so no later success of another request can pay this offer
    if (!RWManager::CanShowRewardedVideo()) return;
    auto manager = RWManager::Instance();
    if (!manager) return;
    // One payment per accepted offer: the flag is shared by this request's callback only.
    auto pending = std::make_shared<bool>(true);
    engine::Handle<CoinOfferPrompt> self(this);
    manager->GetRewardedVideoHandler()
        .OnSuccess([pending, self] {
            if (!*pending) return;
            *pending = false;
            CV::Velk::Economy::GameEconomy::AdjustPlayerMoney(kReward);
            if (CoinOfferPrompt* p = self.get()) ++p->paid_;
        })
        .OnFail([pending] { *pending = false; })
        .ShowRewarded(kPlacement);
}

} // namespace CVVelk::Monetization
