/*
 * Draws frames, reads them back as pictures and judges their pixels. The fixture's methods take
 * the picture from the device or from a PNG they have just written, and the free functions then
 * test single pixels or count them around a screen point. OpenDevice must succeed before the
 * engine is made or anything is drawn, since the engine runs on that device.
 */
#include "e2e/support/Pictures.h"

#ifdef RINGBOARD_HAS_DESKTOP
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/base/Log.h"

#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Weverything"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>
#pragma clang diagnostic pop

namespace picturetest {

bool ShowsColour(const uint8_t* px, const glm::vec4& colour, float tolerance, float darkest) {
    const glm::vec3 p(px[0] / 255.f, px[1] / 255.f, px[2] / 255.f);
    const float sum = p.x + p.y + p.z;
    const glm::vec3 c(colour);
    // Also turns away a black pixel before the division by its sum below. For an orange (1, 0.5,
    // 0) and darkest 0.35, the channels must add up to at least 0.525. The colour itself must not
    // be black.
    if (sum < darkest * (c.x + c.y + c.z)) return false;
    return glm::length(p / sum - c / (c.x + c.y + c.z)) < tolerance;
}

bool Exactly(const uint8_t* px, const glm::vec4& colour, int tolerance) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(px[i] - static_cast<int>(std::lround(colour[i] * 255.f))) > tolerance) return false;
    return true;
}

float Luminance(const uint8_t* px) { return 0.2126f * px[0] + 0.7152f * px[1] + 0.0722f * px[2]; }

const uint8_t* PixelAt(const Picture& pic, glm::vec2 screen) {
    const int x = static_cast<int>(std::lround(screen.x));
    // Screen points count up from the bottom and picture rows down from the top: at height 960, y
    // = 0 is row 959.
    const int y = pic.height - 1 - static_cast<int>(std::lround(screen.y));
    return pic.At(std::clamp(x, 0, pic.width - 1), std::clamp(y, 0, pic.height - 1));
}

int CountAround(const Picture& pic, glm::vec2 screen, int radius, const std::function<bool(const uint8_t*)>& pass) {
    int n = 0;
    const int cx = static_cast<int>(std::lround(screen.x));
    const int cy = pic.height - 1 - static_cast<int>(std::lround(screen.y));
    // Points outside the picture are skipped, not clamped, so a radius of 2 looks at 25 pixels,
    // but fewer near an edge.
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if (x >= 0 && y >= 0 && x < pic.width && y < pic.height && pass(pic.At(x, y))) ++n;
    return n;
}

Picture ReadPngFile(const std::string& path) {
    Picture pic;
    int channels = 0;
    // The 4 asks for RGBA whatever the file holds, which the size copied below relies on.
    unsigned char* data = stbi_load(path.c_str(), &pic.width, &pic.height, &channels, 4);
    EXPECT_NE(data, nullptr) << path;
    if (data) {
        pic.rgba.assign(data, data + static_cast<size_t>(pic.width) * pic.height * 4);
        stbi_image_free(data);
    }
    return pic;
}

ErrorLog::ErrorLog() {
    // The callback keeps `this`, so the object must stay in place and unsubscribe before it goes.
    id = engine::Log::Subscribe([this](const std::string& t, const std::string&, engine::LogKind k) {
        if (k == engine::LogKind::Error || k == engine::LogKind::Exception) errors.push_back(t);
    });
}

ErrorLog::~ErrorLog() { engine::Log::Unsubscribe(id); }

void PictureTest::OpenDevice() {
    std::string why;
    device = devices::DesktopDevice::Create(devices::DesktopOptions::Offscreen(), &why);
    // The skip returns from this method only, so SetUp still has to check the device before
    // starting the engine.
    if (!device) GTEST_SKIP() << "no GL context can be made here: " << why;
}

Picture PictureTest::Draw(int frames) {
    eng->RunFrames(frames);
    Picture pic;
    EXPECT_TRUE(device->ReadPicture(pic));
    return pic;
}

Picture PictureTest::ShootPng(int frames, const std::string& name) {
    eng->RunFrames(frames);
    const std::string path = (std::filesystem::path(::testing::TempDir()) / (name + ".png")).string();
    EXPECT_TRUE(device->Screenshot(path));
    return ReadPngFile(path);
}

Picture PictureTest::Shoot(const std::string& name) {
    Picture pic;
    // Runs no frames itself, so something must have been drawn before.
    EXPECT_TRUE(device->ReadPicture(pic));
    if (const char* dir = std::getenv("RINGBOARD_SHOTS_DIR"))
        device->Screenshot((std::filesystem::path(dir) / (name + ".png")).string());
    return pic;
}

} // namespace picturetest
#endif
