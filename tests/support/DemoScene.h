#pragma once
// A board built by hand from the render model alone (no game code): tiles with holes, curved
// holders with capped ends, rings in the six ring colours, a tray row, a progress bar with a label,
// and optionally a flying ring with a trail and a particle burst. The renderer's test, its benchmark
// and anyone checking the desktop device look at it.
#include <array>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/base/Object.h"

namespace engine {
class Camera;
class Image;
class Text;
class GameObject;
} // namespace engine

namespace devices::demo {

struct DemoSceneOptions {
    int columns = 4;
    int rows = 4;
    std::vector<glm::ivec2> holes{{3, 3}}; // cells left out
    int holders = 3;                       // on the board, filling cells in row order
    int trayHolders = 3;                   // in the tray row below the board
    int ringsPerHolder = 4;
    bool effects = false;  // a flying ring with a trail and a particle burst
    bool interface = true; // progress bar, its fill and the level label
    float progress = 0.5f; // the bar's fill
};

/// What was placed, for checking a picture of it.
struct DemoScene {
    engine::Handle<engine::Camera> camera;
    glm::vec4 tileColor{0.f};
    glm::vec4 backgroundColor{0.f};
    std::vector<glm::vec3> tileCentres; // top face centres
    struct PlacedRing {
        glm::vec3 position;
        glm::vec4 color;
        int colorIndex;
    };
    std::vector<PlacedRing> rings;
    engine::Handle<engine::GameObject> flyingRing;
    glm::vec4 trailColor{0.f};
    glm::vec4 burstColor{0.f};
    glm::vec3 burstPosition{0.f};
    engine::Handle<engine::Image> barTrack, barFill;
    glm::vec4 barTrackColor{0.f}, barFillColor{0.f};
    engine::Handle<engine::Text> label;
    glm::vec4 labelColor{0.f};
};

/// The six ring colours, far apart in hue: red, green, blue, orange, pink, purple.
const std::array<glm::vec4, 6>& RingColors();

/// Builds the board in the active scene.
DemoScene BuildDemoScene(const DemoSceneOptions& options = {});

} // namespace devices::demo
