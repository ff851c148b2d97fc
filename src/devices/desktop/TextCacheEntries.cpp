// The part of the label cache that does not depend on how text is rasterised: the look-up key, the
// texture upload and the release of textures no longer drawn. Both the desktop cache (SDL2_ttf) and
// the web cache (stb_truetype) are built with it.
#include <algorithm>
#include <cstdio>

#include "devices/desktop/GlFunctions.h"
#include "devices/desktop/TextCache.h"

namespace devices {

const TextCache::Texture* TextCache::Find(const std::string& text, int& pixelSize, int& wrapWidth, LineAlign align,
                                          bool bold) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    wrapWidth = std::max(wrapWidth, 0);
    // the key is written into a kept buffer: a label drawn again finds its texture without allocating
    key_.clear();
    char prefix[48];
    const int n = std::snprintf(prefix, sizeof prefix, "%d/%d/%d%s", pixelSize, wrapWidth, static_cast<int>(align),
                                bold ? "/b/" : "/");
    key_.append(prefix, static_cast<size_t>(std::max(n, 0)));
    key_ += text;
    auto it = entries_.find(key_);
    if (it == entries_.end()) return nullptr;
    it->second.lastUsed = frame_;
    return &it->second.texture;
}

const TextCache::Texture* TextCache::Store(int width, int height, const unsigned char* rgba) {
    Entry e;
    e.texture.width = width;
    e.texture.height = height;
    e.lastUsed = frame_;
    gl::GenTextures(1, &e.texture.id);
    gl::BindTexture(GL_TEXTURE_2D, e.texture.id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 4); // RGBA rows are always a multiple of four bytes
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    auto [pos, inserted] = entries_.emplace(key_, e);
    return &pos->second.texture;
}

void TextCache::EndFrame(int keepFrames) {
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.lastUsed > static_cast<uint64_t>(keepFrames)) {
            gl::DeleteTextures(1, &it->second.texture.id);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace devices
