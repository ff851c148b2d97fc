/*
 * Checks the timeout before the condition; an empty predicate waits out the timeout.
 */
#include "game/framework/WaitUntilWithTimeout.h"

#include "engine/schedule/Time.h"

bool WaitUntilWithTimeout::KeepWaiting() {
    elapsedTime += engine::Time::deltaTime();
    if (elapsedTime > timeoutTime) return false;
    return !(predicate && predicate());
}
