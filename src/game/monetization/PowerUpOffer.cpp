/*
 * Gives something in return for a rewarded video, either directly through Watch or after a prompt
 * through Offer. Offer builds the prompt when there is none and reuses it, setting placement,
 * texts and callbacks for each opening; accepting then asks RWManager for the video. A done flag
 * shared by the callbacks of one request or offer lets its grant run at most once. A return of
 * true means only that the video was requested or the prompt opened, not that anything was
 * granted.
 */
#include "game/monetization/PowerUpOffer.h"

#include <memory>

#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "game/monetization/RWManager.h"
#include "game/shell/ShellLook.h"

namespace CVVelk::Monetization {

PowerUpOfferPrompt& PowerUpOfferPrompt::Create() {
    const shell::ShellLook look;
    engine::Canvas& canvas = shell::look::RootCanvas(kName, kSortingOrder, look);
    engine::GameObject& root = canvas.gameObject();
    engine::GameObject& overlay = shell::look::Fill("Overlay", root.transform());
    shell::look::Rounded(overlay, look.dim, 0.f, true);
    engine::GameObject& panel =
        shell::look::Centered("Panel", root.transform(), {0.5f, 0.5f}, {440.f, 380.f}, {0.f, -40.f});
    shell::look::Rounded(panel, look.card, look.cardRadius);
    engine::GameObject& badge =
        shell::look::Centered("AdBadge", panel.transform(), {0.5f, 1.f}, {96.f, 40.f}, {0.f, 0.f});
    shell::look::Rounded(badge, look.gold, 20.f);
    shell::look::LabelChild(badge.transform(), "Text", "\u25B6 AD", 22, look.cardText, true);
    engine::GameObject& title =
        shell::look::Centered("Title", panel.transform(), {0.5f, 1.f}, {400.f, 56.f}, {0.f, -68.f});
    engine::Text& titleText = shell::look::Label(title, "Free", 34, look.cardText, true);
    engine::GameObject& body =
        shell::look::Centered("Body", panel.transform(), {0.5f, 0.5f}, {400.f, 72.f}, {0.f, 30.f});
    engine::Text& bodyText = shell::look::Label(body, "Watch an ad", 24, look.mutedText, false);
    engine::GameObject& accept =
        shell::look::Centered(kAcceptName, panel.transform(), {0.5f, 0.f}, {300.f, 68.f}, {0.f, 124.f});
    engine::Button& acceptButton = shell::look::TextButton(accept, "WATCH AD", 28, look.green, 34.f, look.white);
    engine::GameObject& refuse =
        shell::look::Centered(kRefuseName, panel.transform(), {0.5f, 0.f}, {220.f, 64.f}, {0.f, 40.f});
    engine::Button& refuseButton = shell::look::TextButton(refuse, "No thanks", 22, look.secondary, 32.f, look.cardText);
    // These three stay hidden until the prompt opens; the root, which carries the component, is
    // not switched off.
    refuse.SetActive(false);
    overlay.SetActive(false);
    panel.SetActive(false);

    // The handles are filled in before the component is added, because the base Awake hooks up the
    // buttons through them.
    PowerUpOfferPrompt prototype;
    prototype.promptPanel = panel.handle();
    prototype.overlay = overlay.handle();
    prototype.acceptButton = engine::Handle<engine::Button>(&acceptButton);
    prototype.refuseButton = engine::Handle<engine::Button>(&refuseButton);
    prototype.titleLabel = engine::Handle<engine::Text>(&titleText);
    prototype.bodyLabel = engine::Handle<engine::Text>(&bodyText);
    return root.AddComponent<PowerUpOfferPrompt>(prototype);
}

void PowerUpOfferPrompt::SetThing(const std::string& thing) {
    if (engine::Text* t = titleLabel.get()) {
        std::string name = thing;
        // For "hammer" the title reads "Free Hammer" while the body keeps the lower case. Only
        // ASCII a to z is raised; another first character stays as passed.
        if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
        t->SetText("Free " + name);
    }
    if (engine::Text* b = bodyLabel.get()) b->SetText("Watch an ad for a free " + thing);
}

bool PowerUpOffer::CanShowVideo() { return RWManager::CanShowRewardedVideo(); }

bool PowerUpOffer::Watch(const std::string& placement, std::function<void()> grant, std::function<void()> failed) {
    auto manager = RWManager::Instance();
    // Neither callback runs on this path, so the caller has to act on the false itself.
    if (!manager || !CanShowVideo()) return false;
    // One outcome per request: the grant at most once, and nothing after it or after a failure.
    auto done = std::make_shared<bool>(false);
    auto fail = [failed = std::move(failed), done] {
        if (*done) return;
        *done = true;
        if (failed) failed();
    };
    // ShowRewarded comes last, once this request's callbacks are in place. Failing and skipping
    // share one handler and flag, so failed runs once even if both are reported.
    manager->GetRewardedVideoHandler()
        .OnSuccess([grant = std::move(grant), done] {
            if (*done) return;
            *done = true;
            // The flag is already set here, so a repeated report from inside grant pays nothing
            // more. Unlike failed, grant is called without a check and must not be empty.
            grant();
        })
        .OnFail(fail)
        .OnSkip(fail)
        .ShowRewarded(placement);
    return true;
}

bool PowerUpOffer::Offer(const std::string& placement, const std::string& thing, std::function<void()> grant) {
    if (!CanShowVideo()) return false;
    PowerUpOfferPrompt* prompt = prompt_.get();
    // Empty on the first offer, and again if the prompt's object has gone.
    if (!prompt) {
        prompt = &PowerUpOfferPrompt::Create();
        prompt_ = engine::Handle<PowerUpOfferPrompt>(prompt);
    }
    // The panel stays active during its closing animation, so an offer made then is turned down
    // too. Checked before placement, texts and callbacks change, as those still belong to the
    // offer on screen.
    if (prompt->IsOpen()) return false;
    prompt->rewardedID = placement;
    prompt->SetThing(thing);
    // Shared by this offer's callbacks only: the grant runs at most once, and a later success of
    // another request (which replaces the callbacks) never reaches it.
    auto done = std::make_shared<bool>(false);
    // Both callbacks are set for each offer, since the reused prompt still holds those of the last
    // one.
    prompt
        ->OnAccept([placement, grant = std::move(grant), done] {
            auto manager = RWManager::Instance();
            // the video went away while the prompt was open: nothing is asked for
            if (!manager || !CanShowVideo()) return;
            manager->GetRewardedVideoHandler()
                .OnSuccess([grant, done] {
                    // A failure sets the flag as well, so a success reported after it grants
                    // nothing.
                    if (*done) return;
                    *done = true;
                    grant();
                })
                .OnFail([done] { *done = true; })
                .ShowRewarded(placement);
        })
        .OnRefuse([] {});
    // Opened last, because opening reports the offer under rewardedID.
    prompt->OpenPanel();
    return true;
}

} // namespace CVVelk::Monetization
