/*
 * Checks that a picture's size and pixel buffer agree, then hands it to the stb_image_write
 * encoder compiled privately into this unit, logging either kind of failure.
 */
#include "devices/desktop/Png.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include "engine/Log.h"

namespace devices {

bool WritePng(const std::string& path, const Picture& picture) {
    // The cast widens the product before multiplying, so large dimensions cannot overflow int.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != static_cast<size_t>(picture.width) * picture.height * 4) {
        engine::Log::Error("Screenshot: there is no picture to write to " + path);
        return false;
    }
    // Rows are tightly packed, so the stride is width times four bytes.
    if (!stbi_write_png(path.c_str(), picture.width, picture.height, 4, picture.rgba.data(),
                        picture.width * 4)) {
        engine::Log::Error("Screenshot: " + path + " could not be written");
        return false;
    }
    return true;
}

} // namespace devices
