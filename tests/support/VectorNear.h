#pragma once
// A vector compared coordinate by coordinate, for the tests of geometry, motion and the camera.
#include <string>

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

namespace testsupport {

/// Each coordinate within `tolerance` of the expected one; a failure names `what` and the axis.
inline void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f,
                       const std::string& what = {}) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << " y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what << " z";
}

} // namespace testsupport
