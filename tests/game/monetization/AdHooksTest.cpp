// The ad hooks without a service and with a scripted one: status changes, callbacks stored only
// while a video is available, debug ads, the interstitial's pause and restart, the banner.
#include <cstdlib>

#include "engine/scene/GameObject.h"
#include "engine/schedule/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/monetization/MonetizationFixture.h"
#include "game/monetization/RWManager.h"

namespace {

using namespace CVVelk::Monetization;
using monetizationtest::MonetizationFixture;
using Strings = std::vector<std::string>;

/// A service that does what it is told by the test.
struct ScriptedService final : IAdService {
    // Read through IsRewardedAvailable whenever the manager's check asks, so a test can change it
    // in mid-run and wait for the status to follow.
    bool available = false;
    int interstitials = 0;
    std::vector<std::string> rewarded;
    std::string appKey;
    // Reports initialisation from inside Start, so the manager must be ready for the callback
    // before Start returns.
    void Start(const std::string& key, RWManager& manager) override {
        appKey = key;
        manager.OnPlumoAdsSdkInitializedEvent();
    }
    // Counts the request and reports nothing back. The test has to raise the opened and closed
    // events itself, which lets it look at the state in between.
    void ShowInterstitial() override { ++interstitials; }
    void ShowRewarded(const std::string& placement) override { rewarded.push_back(placement); }
    bool IsRewardedAvailable() const override { return available; }
};

class AdHooksTest : public MonetizationFixture {
protected:
    // Use this where the manager must already be started. Tests that need the state before the
    // first frame call RWManager::Create directly.
    RWManager& Manager() {
        RWManager& m = RWManager::Create();
        eng.RunFrames(1); // Start: the availability check begins
        return m;
    }
};

TEST_F(AdHooksTest, StoredSwitchesAndTheirDefaults) {
    EXPECT_TRUE(RWConfig::IsAdsEnable());
    EXPECT_FALSE(RWConfig::IsDebugAdsEnable());
    RWConfig::SetIsAdsEnable(false);
    RWConfig::SetIsDebugAdsEnable(true);
    // The fallback of 9 is neither stored value, so a missing key cannot pass for a saved 0 or 1.
    EXPECT_EQ(engine::Prefs::GetInt("IsAdsEnable", 9), 0);
    EXPECT_EQ(engine::Prefs::GetInt("IsDebugAdsEnable", 9), 1);
    engine::Prefs::SetInt("IsAdsEnable", 7); // any non-zero value is on
    EXPECT_TRUE(RWConfig::IsAdsEnable());
}

TEST_F(AdHooksTest, TheAppKeyIsTakenOnlyInItsForm) {
    struct C {
        const char* key;
        bool ok;
    };
    // A key is nine lower-case hexadecimal digits: capitals, eight or ten characters and a letter
    // such as g are refused. The valid key comes first so that the next case also shows what a
    // refusal does to a key already stored.
    for (C c : {C{"0a1b2c3d4", true}, C{"0A1B2C3D4", false}, C{"0a1b2c3d", false}, C{"0a1b2c3d45", false},
                C{"0a1b2c3dg", false}, C{"", false}}) {
        EXPECT_EQ(RWConfig::SetAppKey(c.key), c.ok) << c.key;
        // A refused key does not leave the earlier one in place.
        EXPECT_EQ(RWConfig::AppKey(), c.ok ? c.key : "") << c.key;
    }
    ::setenv(RWConfig::kAppKeyVariable, "abcdef012", 1);
    // The variable goes through the same form check, and a bad value likewise drops the key loaded
    // just before. It belongs to the whole process, so it is unset at the end to keep it from
    // other tests.
    EXPECT_TRUE(RWConfig::LoadAppKeyFromEnvironment());
    EXPECT_EQ(RWConfig::AppKey(), "abcdef012");
    ::setenv(RWConfig::kAppKeyVariable, "not a key", 1);
    EXPECT_FALSE(RWConfig::LoadAppKeyFromEnvironment());
    EXPECT_EQ(RWConfig::AppKey(), "");
    ::unsetenv(RWConfig::kAppKeyVariable);
}

TEST_F(AdHooksTest, StatusEventsOnlyOnChangeAndTheRealTimeCheck) {
    auto& handler = engine::GameObject::Create("Status").AddComponent<RWStatusHandler>();
    std::vector<RWStatus> seen;
    auto s = handler.OnRwStatusChange.Add([&](RWStatus st) { seen.push_back(st); });
    // The handler starts as Unavailable, so this sets the value it already has and must raise no
    // event.
    handler.SetRwStatus(RWStatus::Unavailable); // same value: nothing
    EXPECT_TRUE(seen.empty());
    handler.Setup();
    engine::Time::SetTimeScale(0.f); // real time: the check goes on with the game stopped
    // Total time is 0.05 s here and 0.15 s after the next run, so the first check falls between
    // the two. With no service set, that check reports a video as available.
    RunFor(0.05);
    EXPECT_EQ(handler.RwStatus(), RWStatus::Unavailable); // the wait comes before the first check
    RunFor(0.1);
    EXPECT_EQ(handler.RwStatus(), RWStatus::Available);
    RunFor(0.5);
    EXPECT_EQ(seen, (std::vector<RWStatus>{RWStatus::Available})); // once
    handler.SetRwStatus(RWStatus::Watching);
    RunFor(0.5);
    EXPECT_EQ(handler.RwStatus(), RWStatus::Watching); // a video being watched is not overridden
    // Leaving Watching hands control back to the check, which finds a video again within 0.2 s.
    // That adds two events to the list, Unavailable from this call and Available from the check.
    handler.SetRwStatus(RWStatus::Unavailable);
    RunFor(0.2);
    EXPECT_EQ(seen, (std::vector<RWStatus>{RWStatus::Available, RWStatus::Watching, RWStatus::Unavailable,
                                           RWStatus::Available}));
}

TEST_F(AdHooksTest, CallbacksAreStoredOnlyWhileAVideoIsAvailable) {
    RWConfig::SetIsDebugAdsEnable(true);
    // Created without running a frame, so the status is still Unavailable for the first request
    // below.
    RWManager& m = RWManager::Create();
    RewardedVideoHandler& rw = m.GetRewardedVideoHandler();
    int first = 0, second = 0;
    // The callback is dropped, yet the debug request itself goes through and accounts for the
    // first of the three ResetTimer calls checked below.
    rw.OnSuccess([&] { ++first; }).ShowRewarded("early"); // Unavailable: not stored
    EXPECT_EQ(first, 0);
    EXPECT_FALSE(rw.HasSuccessCallback());
    RunFor(0.2);
    ASSERT_EQ(m.rwStatusHandler()->RwStatus(), RWStatus::Available);
    rw.OnSuccess([&] { ++first; }).ShowRewarded("hammer");
    EXPECT_EQ(first, 1); // debug ads: at once
    EXPECT_EQ(rw.EventID(), "hammer");
    // A callback is not cleared once it has run. The next OnSuccess is refused because of this
    // status, so the "coins" request runs the one stored for "hammer" and first goes from 1 to 2.
    m.rwStatusHandler()->SetRwStatus(RWStatus::Unavailable);
    rw.OnSuccess([&] { ++second; }).ShowRewarded("coins"); // keeps the previous request's callback
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
    m.rwStatusHandler()->SetRwStatus(RWStatus::Watching);
    rw.ShowRewarded("ignored");
    EXPECT_EQ(first, 2);
    // The id is updated even while Unavailable, as "coins" shows, but a request made during
    // Watching is turned away before it can change anything.
    EXPECT_EQ(rw.EventID(), "coins");
    EXPECT_EQ(journey.calls, (Strings{"ResetTimer", "ResetTimer", "ResetTimer"})); // debug ads succeed even without a stored callback
    // Resetting ends the Watching state and drops the id and the stored callback, so the next
    // request cannot run a stale one.
    rw.ResetRwCheck();
    EXPECT_EQ(m.rwStatusHandler()->RwStatus(), RWStatus::Unavailable);
    EXPECT_EQ(rw.EventID(), "");
    EXPECT_FALSE(rw.HasSuccessCallback());
}

TEST_F(AdHooksTest, WithoutAServiceAnInterstitialOpensAndClosesAtOnce) {
    std::vector<std::string> lines;
    int id = engine::Log::Subscribe(
        [&](const std::string& text, const std::string&, engine::LogKind) { lines.push_back(text); });
    RWManager& m = Manager();
    Strings order;
    auto a = m.GetInterHandler().OnInterDisplayed.Add([&] { order.push_back("displayed"); });
    auto b = m.GetInterHandler().OnInterClosed.Add([&] { order.push_back("closed"); });
    m.GetInterHandler().ShowInterstitial();
    // The subscriber writes to a local vector, so it must be removed before the test returns.
    engine::Log::Unsubscribe(id);
    EXPECT_EQ(order, (Strings{"displayed", "closed"}));
    // Opening and closing both happen inside the one call, so the time scale must already be back
    // to 1.
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_EQ(journey.calls, (Strings{"PauseTimer", "Continue", "Start(true)"}));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "-----> Trying Show Inter"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "-----> Show Inter"), lines.end());
    EXPECT_EQ(events, (Strings{"interstitial:requested", "interstitial:opened", "interstitial:closed"}));
}

TEST_F(AdHooksTest, InterstitialsAreSkippedWithAdsOffOrDebugAds) {
    RWManager& m = Manager();
    int displayed = 0;
    auto a = m.GetInterHandler().OnInterDisplayed.Add([&] { ++displayed; });
    RWConfig::SetIsAdsEnable(false);
    m.GetInterHandler().ShowInterstitial();
    // Ads are switched on again first, so that the second skip can come from the debug switch
    // alone.
    RWConfig::SetIsAdsEnable(true);
    RWConfig::SetIsDebugAdsEnable(true);
    m.GetInterHandler().ShowInterstitial();
    EXPECT_EQ(displayed, 0);
    EXPECT_TRUE(journey.calls.empty());
    // Not even the "requested" event is sent: the switches are tested before anything is reported.
    EXPECT_TRUE(events.empty());
}

TEST_F(AdHooksTest, AServiceDecidesAvailabilityAndDeliversTheReports) {
    auto owned = std::make_unique<ScriptedService>();
    // Ownership moves to AdHooks on the next line; this plain pointer is kept to script the
    // service afterwards and is valid as long as AdHooks holds it.
    ScriptedService* service = owned.get();
    AdHooks::SetService(std::move(owned));
    RWConfig::SetAppKey("0123456ab");
    // The flag is static and may still be true from an earlier test. Without this reset the check
    // after Manager() would prove nothing. The service and key are also set before Manager(),
    // because starting the manager hands them on.
    RWManager::IsPlumoAdsSdkInitialized = false;
    RWManager& m = Manager();
    EXPECT_TRUE(RWManager::IsPlumoAdsSdkInitialized);
    EXPECT_EQ(service->appKey, "0123456ab");
    // Without a service the status would be Available by now, so staying Unavailable shows that
    // the service is being asked.
    RunFor(0.3);
    EXPECT_EQ(m.rwStatusHandler()->RwStatus(), RWStatus::Unavailable); // nothing loaded yet
    service->available = true;
    RunFor(0.2);
    EXPECT_EQ(m.rwStatusHandler()->RwStatus(), RWStatus::Available);

    int rewards = 0, fails = 0;
    RewardedVideoHandler& rw = m.GetRewardedVideoHandler();
    rw.OnSuccess([&] { ++rewards; }).OnFail([&] { ++fails; }).ShowRewarded("hammer");
    EXPECT_EQ(service->rewarded, Strings{"hammer"});
    EXPECT_EQ(rewards, 0); // waits for the service
    // The scripted service does not report progress, so the test plays its part from here:
    // watching, opened, success, closed.
    m.rwStatusHandler()->SetRwStatus(RWStatus::Watching);
    rw.OnRewardedVideoOpened();
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    rw.ShowRewarded("again"); // ignored while watching
    EXPECT_EQ(service->rewarded.size(), 1u);
    // Success is reported before the close. The close must then only resume the game, without a
    // second reward or a fail.
    rw.RwSuccess();
    rw.OnRewardedVideoClosed();
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(fails, 0);
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_EQ(journey.calls, (Strings{"PauseTimer", "Pause", "ResetTimer", "Continue"}));

    m.GetInterHandler().ShowInterstitial();
    EXPECT_EQ(service->interstitials, 1);
    EXPECT_EQ(engine::Time::timeScale(), 1.f); // not opened until the service says so
    m.GetInterHandler().OnInterstitialAdOpenedEvent();
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    m.GetInterHandler().OnInterstitialAdClosedEvent();
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    // The key is static and would otherwise carry over into later tests.
    RWConfig::SetAppKey("");
}

TEST_F(AdHooksTest, TheBannerSequenceStartsOnceAndOneBackdrop) {
    RWManager& m = Manager();
    BannerHandler* banner = m.GetBannerHandler();
    ASSERT_NE(banner, nullptr);
    // A banner may report loading more than once, for instance on a refresh; the second report
    // must not start the sequence again.
    banner->OnBannerLoaded();
    banner->OnBannerLoaded();
    EXPECT_EQ(banner->BannerSequenceStarts(), 1);
    EXPECT_TRUE(banner->IsBannerLoaded());

    banner->CreateBannerCanvas();
    engine::GameObject* first = banner->bannerCanvas.get();
    // A second call must find the existing canvas and leave it. Both the same pointer and a child
    // count of 1 are checked, since a duplicate could be attached without replacing the stored
    // one.
    banner->CreateBannerCanvas();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(banner->bannerCanvas.get(), first);
    EXPECT_EQ(banner->transform().childCount(), 1);
    EXPECT_EQ(first->name(), "BannerCanvas");
    auto* canvas = first->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->renderMode(), engine::RenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(canvas->sortingOrder(), 1004);
    auto* scaler = first->GetComponent<engine::CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->uiScaleMode(), engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    EXPECT_EQ(scaler->referenceResolution(), glm::vec2(1125.f, 2436.f));
    EXPECT_EQ(scaler->matchWidthOrHeight(), 1.f);
    ASSERT_EQ(first->transform().childCount(), 1);
    engine::GameObject& image = first->transform().GetChild(0)->gameObject();
    EXPECT_EQ(image.name(), "BannerImage");
    EXPECT_NE(image.GetComponent<engine::Image>(), nullptr);
    auto& rect = engine::RectTransform::Of(image);
    // Equal anchors make sizeDelta the real size instead of a margin. With anchor and pivot at the
    // bottom centre and no offset, the image rests on the lower screen edge and extends 250
    // upward. Its width of 3000 is more than the reference width of 1125, so it reaches past both
    // sides.
    EXPECT_EQ(rect.anchorMin(), glm::vec2(0.5f, 0.f));
    EXPECT_EQ(rect.anchorMax(), glm::vec2(0.5f, 0.f));
    EXPECT_EQ(rect.pivot(), glm::vec2(0.5f, 0.f));
    EXPECT_EQ(rect.anchoredPosition(), glm::vec2(0.f, 0.f));
    EXPECT_EQ(rect.sizeDelta(), glm::vec2(3000.f, 250.f));
}

} // namespace
