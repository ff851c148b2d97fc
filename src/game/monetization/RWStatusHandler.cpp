/*
 * Keeps the rewarded-video status and raises an event when it changes. The repeating check only
 * lifts Unavailable to Available; moving it to another value is left to callers of SetRwStatus.
 */
#include "game/monetization/RWStatusHandler.h"

#include "game/monetization/AdHooks.h"

namespace CVVelk::Monetization {

void RWStatusHandler::SetRwStatus(RWStatus status) {
    if (status == _rwStatus) return;
    // Stored before the event, so listeners that read RwStatus see the new value.
    _rwStatus = status;
    OnRwStatusChange.Invoke(status);
}

void RWStatusHandler::Setup() {
    // Stopping the earlier routine keeps a repeated Setup from leaving two loops running.
    if (_rwCheckSequence) StopRoutine(_rwCheckSequence);
    _rwCheckSequence = StartRoutine(CheckLoop(this));
}

void RWStatusHandler::CheckOnce() {
    if (_rwStatus == RWStatus::Available || _rwStatus == RWStatus::Watching) return;
    if (const IAdService* service = AdHooks::Service(); service && !service->IsRewardedAvailable()) return;
    SetRwStatus(RWStatus::Available);
}

engine::Routine RWStatusHandler::CheckLoop(RWStatusHandler* self) {
    for (;;) {
        engine::WaitForSecondsRealtime wait = self->_checkRewardedWaitTime;
        co_await wait;
        self->CheckOnce();
    }
}

} // namespace CVVelk::Monetization
