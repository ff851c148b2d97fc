#pragma once
// The user journey: a chain of numbered steps that paces the rate-us step and the interstitials.
// Step 1 counts RateUsTimerDuration seconds; every later step counts its limit and then asks the ad
// layer for an interstitial (the ad hooks). Time is counted in one-second steps of real time while the
// application has focus; the current step and whether it ended survive restarts in the stored text
// "User_Journey-Latest_Report".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineLocal.h"
#include "engine/scene/Singleton.h"
#include "engine/schedule/Routine.h"
#include "game/monetization/AdHooks.h"

namespace CV::Velk::Analytics {

class UserJourneyReporter : public engine::Singleton<UserJourneyReporter> {
public:
    static constexpr const char* kLatestReportKey = "User_Journey-Latest_Report";

    static inline engine::EngineLocal<int32_t> JourneyLevel = 1;
    static inline engine::EngineLocal<int32_t> RateUsTimerDuration = 60;
    static inline engine::EngineLocal<int32_t> FirstInterTimerDuration = 60;
    static inline engine::EngineLocal<std::vector<int32_t>> RegularInterTimerDuration{std::vector<int32_t>{90, 90, 90}};
    static inline engine::EngineLocal<int32_t> RateUsDelay = 0;
    static inline engine::EngineLocal<int32_t> FirstInterDelay = 60;
    static inline engine::EngineLocal<std::vector<int32_t>> RegularInterDelay{std::vector<int32_t>{60, 60, 60}};
    static inline engine::EngineLocal<double> journeyStartTime = 0;
    static inline engine::EngineLocal<double> elapsedDuration = 0;
    static inline engine::EngineLocal<double> timeMultiplier = 0.001;

    /// Seconds counted in the current step.
    float elapsedTime = 0.f;
    /// A step timer is running.
    bool isCorRunning = false;

    /// The stored report, empty if absent.
    static std::string UserJourneyLatestReport();

    /// Resumes the stored step or starts the next one (game start).
    void Setup();
    void LogUserJourneyStartEvent(bool sendLog);
    void LogUserJourneyCompleteEvent();
    void SelectNextJourneyType();
    void RateUsTimer();
    void FirstInterTimer();
    void RegularInterTimer();
    static int32_t GetRegularInterDuration();
    static int32_t GetRegularInterDelayDuration();
    /// After a rewarded video: the count is capped so that the step's delay passes again.
    void ResetTimer();
    void Pause();
    void Continue();
    static void PauseTimer();
    static void PlayTimer();
    static double GetUserJourneyDuration();

    /// Interstitial requests made.
    static inline engine::EngineLocal<int> interstitialRequests = 0;

    static void ResetStatics();

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    enum class Step { RateUs, FirstInter, RegularInter };
    engine::Routine StepTimer(Step step);
    static int32_t LimitOf(Step step);
    void StopTimers();
    void StartTimer(Step step);

    // The journey's side of the ad hooks, registered while this reporter exists.
    class AdSide final : public CVVelk::Monetization::IUserJourney {
    public:
        explicit AdSide(UserJourneyReporter& owner) : owner_(owner) {}
        void PauseTimer() override { UserJourneyReporter::PauseTimer(); }
        void Pause() override { owner_.Pause(); }
        void Continue() override { owner_.Continue(); }
        void ResetTimer() override { owner_.ResetTimer(); }
        void LogUserJourneyStartEvent(bool afterInterstitial) override {
            owner_.LogUserJourneyStartEvent(afterInterstitial);
        }

    private:
        UserJourneyReporter& owner_;
    };
    std::unique_ptr<AdSide> _adSide;
};


} // namespace CV::Velk::Analytics
