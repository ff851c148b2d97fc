// The game's icon as the build draws it (apps/ringboard/icons): the start scene's icon, cut out
// with transparent corners, in every size of the icon theme, and usable as the window's icon.
#include <string>

#include <gtest/gtest.h>

#ifdef RINGBOARD_HAS_DESKTOP
#include "devices/desktop/DesktopDevice.h"
#include "devices/desktop/Png.h"

#ifndef RINGBOARD_ICON_DIR
#error "RINGBOARD_ICON_DIR must name the build's icon folder"
#endif

namespace {

std::string IconFile(int size) {
    return std::string(RINGBOARD_ICON_DIR) + "/" + std::to_string(size) + "x" + std::to_string(size) +
           "/apps/ringboard.png";
}

// Which of the icon's colours a pixel shows.
char Hue(const uint8_t* p) {
    if (p[3] < 128) return ' ';
    if (p[0] > 150 && p[1] < 120 && p[2] < 120) return 'r';
    if (p[1] > 150 && p[0] < 120 && p[2] < 150) return 'g';
    if (p[2] > 180 && p[0] < 120) return 'b';
    if (p[0] < 70 && p[1] < 70 && p[2] < 100) return 'd'; // the dark square
    return '?';
}

TEST(GameIconTest, EveryThemeSizeShowsTheThreeRingsOnARoundedSquare) {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        SCOPED_TRACE(size);
        devices::Picture icon;
        ASSERT_TRUE(devices::ReadPng(IconFile(size), icon));
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        // the corners are transparent, the rounded square is opaque up to its edges' middles
        EXPECT_EQ(icon.At(0, 0)[3], 0);
        EXPECT_EQ(icon.At(size - 1, size - 1)[3], 0);
        EXPECT_GT(icon.At(size / 2, 0)[3], 200);
        EXPECT_GT(icon.At(0, size / 2)[3], 200);
        if (size < 32) continue; // the smallest sizes blend the bars' edges
        // down the middle: the square, then a red, a green and a blue bar, then the square again
        std::string column;
        for (int y = 0; y < size; ++y) {
            const char c = Hue(icon.At(size / 2, y));
            if (column.empty() || column.back() != c) column += c;
        }
        std::string bars;
        for (char c : column)
            if (c == 'r' || c == 'g' || c == 'b') bars += c;
        EXPECT_EQ(bars, "rgb") << column;
        EXPECT_EQ(column.front(), 'd') << column;
        EXPECT_EQ(column.back(), 'd') << column;
    }
}

TEST(GameIconTest, TheIconBecomesTheWindowsIcon) {
    std::string why;
    std::unique_ptr<devices::DesktopDevice> device =
        devices::DesktopDevice::Create(devices::DesktopOptions::Offscreen(), &why);
    if (!device) GTEST_SKIP() << "no GL context can be made here: " << why;
    devices::Picture icon;
    ASSERT_TRUE(devices::ReadPng(IconFile(64), icon));
    EXPECT_TRUE(device->SetWindowIcon(icon));
    EXPECT_FALSE(device->SetWindowIcon(devices::Picture{})) << "no picture, no icon";
}

} // namespace
#endif
