/*
 * Polls a condition against a running time count, where the timeout is tested before the
 * condition.
 */
#include "game/framework/WaitUntilWithTimeout.h"

#include "engine/Time.h"

bool WaitUntilWithTimeout::KeepWaiting() {
    elapsedTime += engine::Time::deltaTime();
    if (elapsedTime > timeoutTime) return false;
    // An empty predicate counts as not met, so such a wait runs until the timeout.
    return !(predicate && predicate());
}
