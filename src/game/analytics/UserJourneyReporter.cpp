/*
 * Runs the journey as a chain of one-second countdowns, one step at a time. Setup restores the
 * level from the stored report, SelectNextJourneyType picks the countdown for that level, and
 * StepTimer counts it down, stores the completion and leads to the next step. StopTimers has to
 * come before a new timer, because StepTimer returns at once while isCorRunning is set.
 * elapsedTime outlives a stopped timer, which is how pausing and resuming keep the count. A
 * second, separate measure, elapsedDuration with journeyStartTime, adds up the time played and has
 * no effect on the countdown.
 */
#include "game/analytics/UserJourneyReporter.h"

#include <algorithm>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/framework/TimeUtilities.h"
#include "game/monetization/RWConfig.h"
#include "game/monetization/RWManager.h"

namespace CV::Velk::Analytics {

namespace {
// An index outside the list takes the nearest end: with three entries, index 7 reads entry 2. The
// empty list is answered first because it has no valid index to clamp to.
int32_t Clamped(const std::vector<int32_t>& list, int32_t index) {
    if (list.empty()) return 0;
    return list[static_cast<size_t>(std::clamp<int32_t>(index, 0, static_cast<int32_t>(list.size()) - 1))];
}
bool saidNoAdService = false;
} // namespace

std::string UserJourneyReporter::UserJourneyLatestReport() {
    return engine::Prefs::GetString(kLatestReportKey, "");
}

int32_t UserJourneyReporter::GetRegularInterDuration() {
    // Level 3 is the first regular step, so it reads entry 0; level 5 and later levels read the
    // last of three entries.
    return Clamped(RegularInterTimerDuration, JourneyLevel - 3);
}
int32_t UserJourneyReporter::GetRegularInterDelayDuration() {
    return Clamped(RegularInterDelay, JourneyLevel - 3);
}

int32_t UserJourneyReporter::LimitOf(Step step) {
    switch (step) {
    case Step::RateUs: return RateUsTimerDuration;
    case Step::FirstInter: return FirstInterTimerDuration;
    case Step::RegularInter: return GetRegularInterDuration();
    }
    return 0;
}

// Stopping a routine in mid-wait skips its own clearing of isCorRunning, so the flag is cleared
// here; otherwise the next StepTimer would end at once. elapsedTime is left alone.
void UserJourneyReporter::StopTimers() {
    StopAllRoutines();
    isCorRunning = false;
}

void UserJourneyReporter::StartTimer(Step step) { StartRoutine(StepTimer(step)); }

void UserJourneyReporter::Setup() {
    const std::string report = UserJourneyLatestReport();
    if (!report.empty()) {
        // "Journey_" + step + "_Started" / "_Completed"
        const size_t first = report.find('_');
        const size_t second = first == std::string::npos ? std::string::npos : report.find('_', first + 1);
        int32_t level = 0;
        // For "Journey_4_Completed" the underscores are at 7 and 9, so the text between them is
        // "4"; the level becomes 4, then 5 below. Text that is not a number gives 0, which is
        // raised to 1.
        if (second != std::string::npos) level = std::atoi(report.substr(first + 1, second - first - 1).c_str());
        JourneyLevel = level <= 0 ? 1 : level;
        if (report.find("_Started") != std::string::npos) {
            // the interrupted step runs again from a count of zero
            journeyStartTime = Utilities::TimeUtilities::Timestamp();
            elapsedDuration = 0;
            // a timer begun by the focus report before this set-up counted another step
            StopTimers();
            elapsedTime = 0.f;
            SelectNextJourneyType();
            return;
        }
        JourneyLevel += 1;
    }
    LogUserJourneyStartEvent(false);
}

void UserJourneyReporter::LogUserJourneyStartEvent(bool) {
    StopTimers();
    engine::Prefs::SetString(kLatestReportKey, "Journey_" + std::to_string(JourneyLevel) + "_Started");
    elapsedTime = 0.f;
    SelectNextJourneyType();
}

void UserJourneyReporter::LogUserJourneyCompleteEvent() {
    // The report names the finished step, so it is written before the level goes up; Setup adds
    // the same 1 when it reads the report after a restart.
    engine::Prefs::SetString(kLatestReportKey, "Journey_" + std::to_string(JourneyLevel) + "_Completed");
    JourneyLevel += 1;
}

void UserJourneyReporter::SelectNextJourneyType() {
    if (JourneyLevel == 1)
        RateUsTimer();
    else if (JourneyLevel == 2)
        FirstInterTimer();
    else
        RegularInterTimer();
}

void UserJourneyReporter::RateUsTimer() { StartTimer(Step::RateUs); }
void UserJourneyReporter::FirstInterTimer() { StartTimer(Step::FirstInter); }
void UserJourneyReporter::RegularInterTimer() { StartTimer(Step::RegularInter); }

engine::Routine UserJourneyReporter::StepTimer(Step step) {
    if (isCorRunning) co_return;
    isCorRunning = true;
    // Starts from whatever elapsedTime holds, so a resumed step counts only what is left. The
    // limit is looked up again on each pass, and a count already at the limit completes without
    // waiting.
    while (elapsedTime < static_cast<float>(LimitOf(step))) {
        co_await engine::WaitForSecondsRealtime{1.f};
        if (!isCorRunning) co_return;
        elapsedTime += 1.f;
    }
    isCorRunning = false;
    // Stored before the interstitial is requested, so a restart during the ad goes on with the
    // next step instead of repeating this one.
    LogUserJourneyCompleteEvent();
    elapsedTime = 0.f;
    co_await engine::NextFrame{};
    if (step == Step::RateUs) {
        // nothing is shown for the rate-us step: the next step starts
        LogUserJourneyStartEvent(false);
        co_return;
    }
    // The interstitial request, through the ad hooks. When ads are on, the interstitial's close
    // starts the next step (and stops this sequence); otherwise the next step starts here.
    ++interstitialRequests;
    if (engine::Handle<CVVelk::Monetization::RWManager> ads = CVVelk::Monetization::RWManager::Instance()) {
        ads->GetInterHandler().ShowInterstitial();
    } else if (!saidNoAdService) {
        saidNoAdService = true;
        engine::Log::Info("UserJourney: no ad manager in this run; the journey goes on to its next step");
    }
    co_await engine::NextFrame{};
    if (!CVVelk::Monetization::RWManager::Instance() || !CVVelk::Monetization::RWConfig::IsAdsEnable() ||
        CVVelk::Monetization::RWConfig::IsDebugAdsEnable())
        LogUserJourneyStartEvent(false);
}

// Lowers the count, never raises it. In a regular step with limit 90 and delay 60 the cap is 30: a
// count of 75 drops to 30, leaving 60 seconds, while a count of 20 stays.
void UserJourneyReporter::ResetTimer() {
    float cap = 0.f;
    if (JourneyLevel == 2)
        cap = static_cast<float>(FirstInterTimerDuration - FirstInterDelay);
    else if (JourneyLevel == 1)
        cap = static_cast<float>(RateUsTimerDuration - RateUsDelay);
    else
        cap = static_cast<float>(GetRegularInterDuration() - GetRegularInterDelayDuration());
    if (elapsedTime > cap) elapsedTime = cap;
    StopTimers();
    SelectNextJourneyType();
}

void UserJourneyReporter::Pause() { StopTimers(); }

void UserJourneyReporter::Continue() {
    StopTimers();
    SelectNextJourneyType();
}

void UserJourneyReporter::PauseTimer() {
    // Adds the span since journeyStartTime, scaled: a difference of 5000 adds 5. The start time
    // does not move here, so PlayTimer has to open the next span.
    elapsedDuration += (Utilities::TimeUtilities::Timestamp() - journeyStartTime) * timeMultiplier;
}

void UserJourneyReporter::PlayTimer() { journeyStartTime = Utilities::TimeUtilities::Timestamp(); }

// Reading also restarts the measure, so a second call returns only the time since the first.
double UserJourneyReporter::GetUserJourneyDuration() {
    const double now = Utilities::TimeUtilities::Timestamp();
    const double total = elapsedDuration + (now - journeyStartTime) * timeMultiplier;
    journeyStartTime = now;
    elapsedDuration = 0;
    return total;
}

void UserJourneyReporter::Awake() {
    // Kept from here rather than by its maker: an object moved out of a scene that is still being
    // built is never created with it, and the journey would not be the ad hooks' journey.
    if (!gameObject().transform().parent()) gameObject().DontDestroyOnLoad();
    _adSide = std::make_unique<AdSide>(*this);
    CVVelk::Monetization::AdHooks::SetJourney(_adSide.get());
}

void UserJourneyReporter::OnDestroy() {
    // The hooks hold a plain pointer to an object this reporter owns, so it is withdrawn here; the
    // comparison leaves another reporter's registration in place.
    if (CVVelk::Monetization::AdHooks::Journey() == _adSide.get())
        CVVelk::Monetization::AdHooks::SetJourney(nullptr);
}

void UserJourneyReporter::OnApplicationFocus(bool hasFocus) {
    if (hasFocus) {
        // Moving the start time to now keeps the time spent without focus out of the duration.
        PlayTimer();
        StopTimers();
        SelectNextJourneyType();
    } else {
        PauseTimer();
        StopTimers();
    }
}

// The stored report is not cleared, so a later Setup still resumes from it.
void UserJourneyReporter::ResetStatics() {
    JourneyLevel = 1;
    RateUsTimerDuration = 60;
    FirstInterTimerDuration = 60;
    *RegularInterTimerDuration = {90, 90, 90};
    RateUsDelay = 0;
    FirstInterDelay = 60;
    *RegularInterDelay = {60, 60, 60};
    journeyStartTime = 0;
    elapsedDuration = 0;
    timeMultiplier = 0.001;
    interstitialRequests = 0;
    saidNoAdService = false;
}

} // namespace CV::Velk::Analytics
