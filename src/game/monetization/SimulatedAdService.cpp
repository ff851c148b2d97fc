/*
 * Plays the part of an ad network with a full-screen placeholder and sends the manager's handlers
 * the reports of a real one. A show request builds the placeholder and reports it opened; the
 * placeholder counts real time, then lets its button close it, which reports success and closed
 * for a rewarded ad and closed alone for an interstitial. The handle to the placeholder marks an
 * ad in progress, so a further request is turned away until it is gone. Start has to come first,
 * as no ad is shown without a manager.
 */
#include "game/monetization/SimulatedAdService.h"

#include "engine/base/Log.h"
#include "engine/schedule/Time.h"
#include "engine/ui/Canvas.h"
#include "game/monetization/RWManager.h"
#include "game/shell/OutsideInterface.h"
#include "game/shell/ShellLook.h"

namespace CVVelk::Monetization {

namespace {
engine::Handle<RWManager> ManagerHandle() { return RWManager::Instance(); }
} // namespace

void AdPlaceholder::Awake() {
    if (engine::GameObject* b = closeButton.get()) b->SetActive(false);
}

void AdPlaceholder::Update() {
    // The pass that crosses the limit sets the final text and shows the button, so later passes
    // have nothing left to do.
    if (CanClose()) return;
    elapsed += engine::Time::unscaledDeltaTime(); // the game's time stands still under an ad
    if (engine::Text* t = countdown.get()) {
        // Rounds up to whole seconds: with a wait of 3, after 0.5 s it is 2.5 + 0.999 = 3.499,
        // shown as 3; after 2.1 s it is 1.899, shown as 1.
        const int left = static_cast<int>(closeAfter - elapsed + 0.999f);
        t->SetText(CanClose() ? "Thanks for watching" : "Close in " + std::to_string(left));
    }
    if (CanClose())
        if (engine::GameObject* b = closeButton.get()) b->SetActive(true);
}

void AdPlaceholder::Close() {
    if (!CanClose()) return;
    engine::GameObject& root = gameObject();
    // The active flag marks whether the close was already handled. It is cleared before the
    // reports go out, so a callback that leads back here returns at once.
    if (!root.activeSelf()) return;
    root.SetActive(false); // a second press does nothing
    auto manager = ManagerHandle();
    if (manager) {
        if (rewarded) {
            RewardedVideoHandler& rw = manager->GetRewardedVideoHandler();
            // Success goes before closed, so the reward is granted while the game's time still
            // stands still.
            rw.RwSuccess();
            rw.OnRewardedVideoClosed();
            // The status leaves Watching only after the success callback, so a rewarded request
            // made inside that callback is ignored. The availability check can make it Available
            // again later.
            if (RWStatusHandler* status = manager->rwStatusHandler()) status->SetRwStatus(RWStatus::Unavailable);
        } else {
            manager->GetInterHandler().OnInterstitialAdClosedEvent();
        }
    }
    // Runs even when the manager is gone, so the placeholder does not stay on screen.
    engine::Destroy(&root);
}

void SimulatedAdService::Start(const std::string& appKey, RWManager& manager) {
    appKey_ = appKey;
    manager_ = engine::Handle<RWManager>(&manager);
    started_ = true;
    engine::Log::Info(appKey.empty() ? "the stand-in ad service started without an application key"
                                     : "the stand-in ad service started");
    // Nothing has to load, so both reports are sent from inside Start and not some time later.
    manager.OnPlumoAdsSdkInitializedEvent();
    if (BannerHandler* banner = manager.GetBannerHandler()) banner->OnBannerLoaded();
}

// Makes the screen only; the callers set the status and send the opened report.
AdPlaceholder& SimulatedAdService::Build(bool rewarded) {
    const shell::ShellLook look;
    engine::Canvas& canvas = shell::look::RootCanvas(kPlaceholderName, 2000, look);
    engine::GameObject& root = canvas.gameObject();
    // Keeps the ad through a scene change, so its closing reports can still be sent and the game's
    // time set going again.
    root.DontDestroyOnLoad();
    // the ad is the service's screen, not the game's interface: creative capture leaves it shown
    root.AddComponent<shell::OutsideInterface>();
    engine::GameObject& backdrop = shell::look::Fill("Backdrop", root.transform());
    shell::look::Rounded(backdrop, {0.07f, 0.07f, 0.09f, 1.f}, 0.f, true); // takes every touch

    engine::GameObject& frame =
        shell::look::Centered("Frame", root.transform(), {0.5f, 0.5f}, {460.f, 560.f}, {0.f, 30.f});
    shell::look::Rounded(frame, {0.93f, 0.93f, 0.90f, 1.f}, 24.f);
    shell::look::LabelChild(frame.transform(), "Title", "Advertisement", 40, look.cardText, true);
    engine::GameObject& kind =
        shell::look::Centered("Kind", frame.transform(), {0.5f, 0.f}, {420.f, 60.f}, {0.f, 80.f});
    shell::look::Label(kind, rewarded ? "Rewarded video" : "Interstitial", 24, look.mutedText, false);
    engine::GameObject& note =
        shell::look::Centered("Note", frame.transform(), {0.5f, 1.f}, {420.f, 60.f}, {0.f, -70.f});
    shell::look::Label(note, "Stand-in: no ad network", 20, look.mutedText, false);

    engine::GameObject& count =
        shell::look::Centered("Countdown", root.transform(), {0.5f, 0.f}, {400.f, 50.f}, {0.f, 150.f});
    // This text lasts until the first Update, which writes the number worked out from closeAfter.
    engine::Text& countdown = shell::look::Label(count, "Close in 3", 24, look.white, false);

    engine::GameObject& close =
        shell::look::Centered(kCloseButtonName, root.transform(), {1.f, 1.f}, {72.f, 72.f}, {-56.f, -56.f});
    engine::Button& button = shell::look::TextButton(close, "X", 32, look.white, 36.f, look.cardText);

    // The fields are filled in a prototype, so the new component starts with its button and
    // countdown known, and Awake can hide the button.
    AdPlaceholder prototype;
    prototype.rewarded = rewarded;
    prototype.closeAfter = closeAfter_;
    prototype.closeButton = close.handle();
    prototype.countdown = engine::Handle<engine::Text>(&countdown);
    AdPlaceholder& placeholder = root.AddComponent<AdPlaceholder>(prototype);
    // The click listener holds a handle and not a reference, so a press after the placeholder is
    // destroyed finds null and does nothing.
    engine::Handle<AdPlaceholder> self(&placeholder);
    button.onClick.Add(
        [self] {
            if (AdPlaceholder* p = self.get()) p->Close();
        },
        &placeholder);
    placeholder_ = self;
    return placeholder;
}

void SimulatedAdService::ShowInterstitial() {
    RWManager* manager = manager_.get();
    if (!manager || Showing()) return; // one ad at a time
    // Built before the report, so a listener of the opened event that asks for another ad finds
    // one showing and is turned away.
    Build(false);
    manager->GetInterHandler().OnInterstitialAdOpenedEvent();
}

void SimulatedAdService::ShowRewarded(const std::string& placement) {
    RWManager* manager = manager_.get();
    if (!manager) return;
    if (Showing()) {
        // Typically met while an interstitial is up: during a rewarded video the Watching status
        // already stops the request in the handler. The report gives the waiting caller an answer.
        manager->GetRewardedVideoHandler().RwFail();
        return;
    }
    // Set before the video opens, because the availability check leaves Watching alone and so
    // cannot offer another video meanwhile.
    if (RWStatusHandler* status = manager->rwStatusHandler()) status->SetRwStatus(RWStatus::Watching);
    Build(true);
    engine::Log::Info("the stand-in ad service shows a rewarded video for " + placement);
    manager->GetRewardedVideoHandler().OnRewardedVideoOpened();
}

} // namespace CVVelk::Monetization
