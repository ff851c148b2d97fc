/*
 * Runs a delayed action in a routine that owns its by-value arguments while suspended.
 */
#include "game/framework/Helper.h"

engine::Routine Helper::InvokeAction(std::function<void()> action, float delay) {
    engine::WaitForSeconds wait{delay};
    co_await wait;
    if (action) action();
    engine::NextFrame nextFrame;
    co_await nextFrame;
}
