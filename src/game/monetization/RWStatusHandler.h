#pragma once
// Whether a rewarded video can be offered, and the check that keeps it up to date.
#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/schedule/Routine.h"
#include "game/monetization/RWConfig.h"

namespace CVVelk::Monetization {

class RWStatusHandler final : public engine::Component {
public:
    RWStatusHandler() = default;
    RWStatusHandler(const RWStatusHandler& other) : Component(other) {}

    /// Raised whenever RwStatus changes value (never for a write of the same value).
    engine::Event<RWStatus> OnRwStatusChange;

    RWStatus RwStatus() const { return _rwStatus; }
    void SetRwStatus(RWStatus status);

    /// Starts the availability check: forever, wait 0.1 s of real time, then make the status
    /// Available unless it already is. A video being watched keeps Watching, and with an ad service
    /// attached the status becomes Available only once the service has a video ready.
    void Setup();
    bool IsChecking() const { return static_cast<bool>(_rwCheckSequence); }

private:
    static engine::Routine CheckLoop(RWStatusHandler* self);
    void CheckOnce();

    RWStatus _rwStatus = RWStatus::Unavailable;
    engine::RoutineHandle _rwCheckSequence;
    /// Made once and reused by every pass of the check.
    const engine::WaitForSecondsRealtime _checkRewardedWaitTime{0.1f};
};

} // namespace CVVelk::Monetization
