/*
 * Moves a float toward its target by frame time, stopping up to two steps short: with step 0.02
 * and target 1, 0.97 stays 0.97.
 */
#include "game/framework/TransformExtensions.h"

#include <cmath>

#include "engine/base/Math.h"
#include "engine/schedule/Time.h"

namespace CV::Velk::Utilities {

float TransformExtensions::SmoothF(float f, float target) {
    const float step = engine::Time::deltaTime();
    if (std::abs(f - target) <= 2 * step) return f;
    return engine::Mathf::MoveTowards(f, target, step);
}

} // namespace CV::Velk::Utilities
