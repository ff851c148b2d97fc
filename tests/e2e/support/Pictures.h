#pragma once
// Looking at what the desktop renderer drew offscreen, in the end-to-end picture tests: a fixture
// with the device and an engine, the picture read back (from the device or from the PNG file a
// screenshot writes), and checks of its pixels at screen points (bottom-left origin, as the game's
// screen points are).
#ifdef RINGBOARD_HAS_DESKTOP
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <gtest/gtest.h>

#include "devices/desktop/DesktopDevice.h"
#include "engine/Engine.h"

namespace picturetest {

using devices::Picture;

/// Whether a pixel shows a lit surface of a colour: the same shares of red, green and blue within
/// `tolerance` (light and shade scale all channels alike, so the shares stay) and not in the dark,
/// at least `darkest` of the colour's own brightness.
bool ShowsColour(const uint8_t* px, const glm::vec4& colour, float tolerance = 0.07f, float darkest = 0.35f);
/// Whether a pixel is the colour, each channel within `tolerance` of 255.
bool Exactly(const uint8_t* px, const glm::vec4& colour, int tolerance = 3);
/// The pixel's luminance, 0 to 255.
float Luminance(const uint8_t* px);
/// The pixel at a screen point, clamped to the picture.
const uint8_t* PixelAt(const Picture& pic, glm::vec2 screen);
/// Pixels within a square around a screen point that pass a check.
int CountAround(const Picture& pic, glm::vec2 screen, int radius, const std::function<bool(const uint8_t*)>& pass);
/// A PNG file read back by a decoder of its own (not the device's): what a viewer would show.
Picture ReadPngFile(const std::string& path);

/// Collects the log's errors and exceptions while alive.
struct ErrorLog {
    ErrorLog();
    ~ErrorLog();
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;
    std::vector<std::string> errors;
    int id = 0;
};

/// The desktop device drawing offscreen at the game's 540 × 960, with an engine on it. A test is
/// skipped where no GL context can be made.
class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        OpenDevice();
        if (device) StartEngine();
    }
    void TearDown() override {
        eng.reset();
        device.reset();
    }

    /// Makes the device; skips the test (device stays null) when no GL context can be made here.
    void OpenDevice();
    void StartEngine() { eng = std::make_unique<engine::Engine>(*device); }

    /// Runs frames and reads the last drawn picture.
    Picture Draw(int frames);
    /// Runs frames, writes the picture as a PNG in a temporary folder and reads the file back.
    Picture ShootPng(int frames, const std::string& name);
    /// The last drawn picture, kept as `name`.png when RINGBOARD_SHOTS_DIR names a folder.
    Picture Shoot(const std::string& name);

    std::unique_ptr<devices::DesktopDevice> device;
    std::unique_ptr<engine::Engine> eng;
};

} // namespace picturetest
#endif
