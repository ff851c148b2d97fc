// The user journey: its steps and stored report, real-time step timers, focus, the rewarded-video
// reset and the interstitial request at the end of every step from 2 on.
#include <gtest/gtest.h>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/GameObject.h"
#include "engine/schedule/Time.h"
#include "game/analytics/UserJourneyReporter.h"
#include "game/monetization/AdHooks.h"
#include "game/monetization/RWConfig.h"
#include "game/monetization/RWManager.h"
#include "game/sdk/SdkState.h"

using CV::Velk::Analytics::UserJourneyReporter;

namespace {

// The engine is built on the device, so the device has to be declared before it. Members are
// destroyed in reverse order, which ends the engine before the store and the device.
class UserJourneyReporterTest : public ::testing::Test {
protected:
    UserJourneyReporterTest() : store(engine::KeyValueStore::InMemory()), eng(device) {
        engine::Log::SetConsole(false);
        OrvoSDK::ResetSdkProcessState();
        engine::Prefs::Use(&store);
    }
    // This body runs before any member is destroyed, so the preferences drop their pointer to the
    // store while the store still exists.
    ~UserJourneyReporterTest() override {
        OrvoSDK::ResetSdkProcessState();
        engine::Prefs::Use(nullptr);
        engine::Log::SetConsole(true);
    }
    // The stored report has to be written before the reporter is set up, because the starting step
    // is taken from it. Focus is given first as well, since the step timer does not count without
    // it. With no report the key is left unwritten, which stands for a fresh install.
    UserJourneyReporter& Make(const std::string& report = "") {
        if (!report.empty()) engine::Prefs::SetString(UserJourneyReporter::kLatestReportKey, report);
        auto& r = engine::GameObject::Create("UserJourneyReporter").AddComponent<UserJourneyReporter>();
        eng.SetFocus(true);
        r.Setup();
        return r;
    }
    // Turns seconds into frames of 1/60 s. The added half rounds to the nearest frame, so a
    // product just under a whole number does not lose one: 2.2 s gives 132 frames.
    void Seconds(double s) { eng.RunFrames(static_cast<int>(s * 60.0 + 0.5)); }
    static std::string Report() { return UserJourneyReporter::UserJourneyLatestReport(); }

    devices::HeadlessDevice device{1.0 / 60.0};
    engine::KeyValueStore store;
    engine::Engine eng;
};

TEST_F(UserJourneyReporterTest, AFreshInstallCountsSixtySecondsThenSixtyMoreBeforeTheFirstInterstitial) {
    auto& r = Make();
    EXPECT_EQ(Report(), "Journey_1_Started");
    // each counted second is a real-time wait of 1 s that begins on the frame after the last one
    Seconds(59);
    EXPECT_EQ(Report(), "Journey_1_Started");
    // A wait of 1 s plus the frame before the next one is about 61 frames, so 60 counts need about
    // 61 s. At 59 s the step is still open, at 62 s it has ended. The 93 s below leave the same
    // kind of margin for 90 counts.
    Seconds(3);
    EXPECT_EQ(Report(), "Journey_2_Started") << "the rate-us step shows nothing and goes on";
    EXPECT_EQ(UserJourneyReporter::interstitialRequests, 0);
    Seconds(62);
    EXPECT_EQ(UserJourneyReporter::interstitialRequests, 1);
    EXPECT_EQ(Report(), "Journey_3_Started");
    Seconds(93);
    EXPECT_EQ(UserJourneyReporter::interstitialRequests, 2);
    EXPECT_EQ(UserJourneyReporter::JourneyLevel, 4);
    EXPECT_TRUE(r.isCorRunning);
}

TEST_F(UserJourneyReporterTest, TheStoredReportResumesOrAdvancesTheJourney) {
    struct Case {
        const char* stored;
        int32_t level;
        const char* report;
    };
    // A started step is resumed and a completed one moves on, so 5 completed gives step 6. Step 0
    // is raised to level 1 while its report stays as stored.
    for (const Case& c :
         {Case{"Journey_2_Started", 2, "Journey_2_Started"}, Case{"Journey_5_Completed", 6, "Journey_6_Started"},
          Case{"Journey_0_Started", 1, "Journey_0_Started"}}) {
        // The journey level is static and would otherwise carry over from the previous case.
        UserJourneyReporter::ResetStatics();
        auto& r = Make(c.stored);
        EXPECT_EQ(UserJourneyReporter::JourneyLevel, c.level) << c.stored;
        EXPECT_EQ(Report(), c.report) << c.stored;
        EXPECT_TRUE(r.isCorRunning);
        EXPECT_EQ(r.elapsedTime, 0.f);
        // Destruction waits for the end of the frame, so a frame has to run before the next case
        // makes its own reporter.
        engine::Destroy(&r.gameObject());
        eng.Frame();
    }
    EXPECT_EQ(UserJourneyReporter::GetRegularInterDuration(), 90) << "step 6 takes the list's last entry";
}

TEST_F(UserJourneyReporterTest, StepTimersCountRealTimeOnlyWithFocusAndARewardCapsTheCount) {
    auto& r = Make("Journey_3_Completed"); // step 4
    engine::Time::SetTimeScale(0);
    Seconds(51);
    EXPECT_EQ(r.elapsedTime, 50.f) << "real time: the time scale does not slow it";
    engine::Time::SetTimeScale(1);
    eng.SetFocus(false);
    Seconds(30);
    EXPECT_EQ(r.elapsedTime, 50.f) << "no counting without focus";
    eng.SetFocus(true);
    // These 132 frames hold two counts of about 61 frames but not three, so 50 becomes 52.
    Seconds(2.2);
    EXPECT_EQ(r.elapsedTime, 52.f) << "the count survives the focus loss";
    // The reset takes the count from 52 back to 30, not to zero, and the step goes on from there.
    r.ResetTimer();
    EXPECT_EQ(r.elapsedTime, 30.f);
    r.Pause();
    Seconds(5);
    EXPECT_EQ(r.elapsedTime, 30.f);
    r.Continue();
    Seconds(1.1);
    EXPECT_EQ(r.elapsedTime, 31.f);
}

TEST_F(UserJourneyReporterTest, TheInterstitialGoesThroughTheAdHooksAndItsCloseStartsTheNextStep) {
    CVVelk::Monetization::RWManager::Create();
    std::vector<std::string> adEvents;
    // Declared after the vector, the subscription is destroyed before the vector its listener
    // writes to.
    engine::Subscription ads = CVVelk::Monetization::AdHooks::OnAdEvent->Add(
        [&](const std::string& kind, const std::string& event) { adEvents.push_back(kind + " " + event); });
    Make("Journey_1_Completed"); // step 2
    EXPECT_NE(CVVelk::Monetization::AdHooks::Journey(), nullptr) << "the reporter is the ad hooks' journey";
    Seconds(63);
    EXPECT_EQ(adEvents,
              (std::vector<std::string>{"interstitial requested", "interstitial opened", "interstitial closed"}));
    EXPECT_EQ(Report(), "Journey_3_Started") << "the interstitial's close started the next step";
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    // debug ads: no interstitial, the journey goes on by itself
    CVVelk::Monetization::RWConfig::SetIsDebugAdsEnable(true);
    Seconds(93);
    EXPECT_EQ(adEvents.size(), 3u);
    EXPECT_EQ(Report(), "Journey_4_Started");
}

TEST_F(UserJourneyReporterTest, TheJourneyClockAddsUpOnlyWhileItRuns) {
    // The clock is static and needs no reporter object. The 4 stands for time already banked,
    // which the pause has to raise. After the restart and the read, the bank is back at zero.
    UserJourneyReporter::journeyStartTime = 1000;
    UserJourneyReporter::elapsedDuration = 4;
    UserJourneyReporter::timeMultiplier = 0.001;
    UserJourneyReporter::PauseTimer();
    EXPECT_GT(UserJourneyReporter::elapsedDuration, 4.0);
    UserJourneyReporter::PlayTimer();
    const double total = UserJourneyReporter::GetUserJourneyDuration();
    EXPECT_GE(total, UserJourneyReporter::elapsedDuration);
    EXPECT_EQ(UserJourneyReporter::elapsedDuration, 0.0);
}

} // namespace
