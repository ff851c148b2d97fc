#pragma once
// PNG files of rendered pictures.
#include <cstdint>
#include <string>
#include <vector>

namespace devices {

/// An RGBA picture, rows top first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    /// The pixel at x, y counted from the top-left corner.
    const uint8_t* At(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

/// The picture as the bytes of a PNG file; empty when there is no picture.
std::string EncodePng(const Picture& picture);

/// Reads a PNG file as RGBA; false when there is none or it does not read.
bool ReadPng(const std::string& path, Picture& out);

/// Writes the picture as a PNG; false (logged) when the file cannot be written.
bool WritePng(const std::string& path, const Picture& picture);

} // namespace devices
