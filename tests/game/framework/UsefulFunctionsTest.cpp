/*
 * Checks how the main camera is cached and how a world point becomes a canvas position. Each test
 * builds its own tagged orthographic camera through the fixture, because the lookup goes by tag
 * and the expected numbers rest on a half height of 5 units.
 */
#include "game/framework/UsefulFunctions.h"

#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/framework/FrameworkTestSupport.h"

namespace {

using engine::GameObject;

class UsefulFunctionsTest : public frameworktest::EngineFixture {
protected:
    engine::Camera& AddCamera(const char* name) {
        auto& go = GameObject::Create(name);
        go.SetTag("MainCamera");
        auto& camera = go.AddComponent<engine::Camera>();
        camera.orthographic = true;
        camera.orthographicSize = 5.f;
        return camera;
    }
};

TEST_F(UsefulFunctionsTest, TheMainCameraIsKeptUntilItIsDestroyed) {
    auto& first = AddCamera("First");
    EXPECT_EQ(UsefulFunctions::MainCamera(), &first);
    auto& second = AddCamera("Second");
    // Removing a camera that is not the cached one must leave the cache alone.
    engine::DestroyImmediate(&second.gameObject());
    EXPECT_EQ(UsefulFunctions::MainCamera(), &first);

    auto& third = AddCamera("Third");
    engine::DestroyImmediate(&first.gameObject());
    EXPECT_EQ(UsefulFunctions::MainCamera(), &third); // looked up again
}

TEST_F(UsefulFunctionsTest, WorldToCanvasPositionIsRelativeToTheCanvasCentre) {
    AddCamera("Camera"); // at the origin looking along +Z; 10 units high, 540 x 960 pixels
    auto& canvasObject = GameObject::Create("Canvas");
    auto& canvas = canvasObject.AddComponent<engine::Canvas>();
    engine::RectTransform::Of(canvasObject);
    // Pixels are divided by the scale factor, so the canvas reaches 135 units sideways and 240 up
    // or down from its centre.
    canvas.SetScaleFactor(2.f); // 270 x 480 canvas units
    auto& target = GameObject::Create("Target");

    struct Case {
        glm::vec3 world;
        glm::vec2 expected;
    };
    // Half the visible width is 2.8125 units. The last case lies half way to the right and top
    // edges, giving 67.5 and 120; the differing depths must not matter to an orthographic camera.
    const float halfWidth = 5.f * 540.f / 960.f;
    const Case cases[] = {
        {{0, 0, 10}, {0, 0}},
        {{0, 5, 10}, {0, 240}},
        {{-halfWidth, -5, 3}, {-135, -240}},
        {{halfWidth / 2, 2.5f, 7}, {67.5f, 120}},
    };
    for (const Case& c : cases) {
        target.transform().SetPosition(c.world);
        glm::vec2 got = UsefulFunctions::WorldToCanvasPosition(target.transform(), canvas);
        EXPECT_NEAR(got.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(got.y, c.expected.y, 1e-3f);
    }
}

} // namespace
