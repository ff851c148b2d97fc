/*
 * Turns label text into GL textures with SDL_ttf. Get asks Find for a cached texture; on a miss it
 * picks a face, renders the text, packs the rows and passes them to Store, which files the texture
 * under the key that Find left in key_. No other Find may therefore come between the two. Faces
 * are opened once per pixel size and kept until the destructor. Init has to come first, and both
 * Get and the destructor need the GL context current.
 */
#include "devices/desktop/TextCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include "devices/desktop/GlFunctions.h"
#include "engine/base/Log.h"

namespace devices {

TextCache::~TextCache() {
    for (auto& [key, e] : entries_)
        gl::DeleteTextures(1, &e.texture.id);
    // Fonts have to be closed before TTF_Quit. Each map holds handles it opened itself, so none is
    // closed twice.
    for (auto& [size, font] : fonts_)
        TTF_CloseFont(font);
    for (auto& [size, font] : boldFonts_)
        TTF_CloseFont(font);
    for (auto& [size, font] : displayFonts_)
        TTF_CloseFont(font);
    if (ttfStarted_) TTF_Quit();
}

bool TextCache::Init(std::string fontPath, std::string* error) {
    if (TTF_Init() != 0) {
        if (error) *error = std::string("SDL_ttf could not start: ") + TTF_GetError();
        return false;
    }
    ttfStarted_ = true;
    fontPath_ = std::move(fontPath);
    // Opening one size proves the path usable, and the face stays cached. On failure ttfStarted_
    // remains set, so the destructor still balances TTF_Init.
    if (!Font(16)) {
        if (error) *error = "font " + fontPath_ + " could not be opened: " + TTF_GetError();
        return false;
    }
    return true;
}

TTF_Font* TextCache::Font(int pixelSize, bool bold) {
    if (bold) {
        auto b = boldFonts_.find(pixelSize);
        if (b != boldFonts_.end()) return b->second;
        // "DejaVuSans.ttf" has its bold face in "DejaVuSans-Bold.ttf"
        std::string boldPath = fontPath_;
        if (auto dot = boldPath.rfind(".ttf"); dot != std::string::npos) boldPath.insert(dot, "-Bold");
        TTF_Font* font = TTF_OpenFont(boldPath.c_str(), pixelSize);
        if (!font) {
            // A second handle is opened instead of taking the one in fonts_, because the style
            // belongs to the handle and would turn plain labels bold too.
            font = TTF_OpenFont(fontPath_.c_str(), pixelSize);
            if (font) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
        }
        if (font) boldFonts_[pixelSize] = font;
        return font;
    }
    auto it = fonts_.find(pixelSize);
    if (it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(fontPath_.c_str(), pixelSize);
    if (font) fonts_[pixelSize] = font;
    return font;
}

// A null result sends Get to Font for the whole label, so one label never mixes two faces. The
// first failed open sets displayMissing_ for all sizes, which spares later labels the disk access.
TTF_Font* TextCache::DisplayFont(int pixelSize, const std::string& text) {
    if (displayMissing_ || displayFontPath_.empty()) return nullptr;
    TTF_Font* font = nullptr;
    if (auto it = displayFonts_.find(pixelSize); it != displayFonts_.end()) {
        font = it->second;
    } else {
        font = TTF_OpenFont(displayFontPath_.c_str(), pixelSize);
        if (!font) {
            displayMissing_ = true; // not installed: bold labels keep the plain font's bold face
            return nullptr;
        }
        displayFonts_[pixelSize] = font;
    }
    // every code point of the UTF-8 text must be in the face
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length, and the mask keeps its payload bits. For C3 A9
        // the length is 2, C3 & 1F is 3, and (3 << 6) | 29 is E9. A byte that fits no lead pattern
        // counts as one character.
        const int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        uint32_t code = length == 1 ? c : c & (0x7Fu >> length);
        for (int k = 1; k < length && i + static_cast<size_t>(k) < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3Fu);
        i += static_cast<size_t>(length);
        if (code == '\n' || code == ' ') continue;
        if (!TTF_GlyphIsProvided32(font, code)) return nullptr;
    }
    return font;
}

const TextCache::Texture* TextCache::Get(const std::string& text, int pixelSize, int wrapWidth, LineAlign align,
                                         bool bold) {
    if (text.empty()) return nullptr;
    // Find also clamps pixelSize and wrapWidth in place, so the font and the wrapping below match
    // the key.
    if (const Texture* cached = Find(text, pixelSize, wrapWidth, align, bold)) return cached;
    TTF_Font* font = bold ? DisplayFont(pixelSize, text) : nullptr;
    if (!font) font = Font(pixelSize, bold);
    if (!font) return nullptr;
    // Alignment is state of the shared font handle, so it is set again before every rendering.
    TTF_SetFontWrappedAlign(font, align == LineAlign::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == LineAlign::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                               : TTF_WRAPPED_ALIGN_RIGHT);
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                         static_cast<Uint32>(wrapWidth));
    // RGBA32 means R, G, B, A in byte order on any machine, as Store's upload reads them.
    SDL_Surface* rgba = glyphs ? SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (glyphs) SDL_FreeSurface(glyphs);
    if (!rgba) {
        // One flag serves the whole cache. A failed text is not stored and is tried again at each
        // Get, which would otherwise log every frame.
        if (!failedLogged_) {
            failedLogged_ = true;
            engine::Log::Error(std::string("TextCache: a label could not be rasterised: ") + TTF_GetError());
        }
        return nullptr;
    }
    SDL_LockSurface(rgba);
    // rows are tightly packed unless SDL padded them; then they are packed here first
    const auto* src = static_cast<const unsigned char*>(rgba->pixels);
    std::vector<unsigned char> packed;
    // A row 3 pixels wide needs 12 bytes; with a pitch of 16, the 4 padding bytes are dropped.
    if (rgba->pitch != rgba->w * 4) {
        packed.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
        for (int y = 0; y < rgba->h; ++y)
            std::memcpy(packed.data() + static_cast<size_t>(y) * rgba->w * 4,
                        src + static_cast<size_t>(y) * rgba->pitch, static_cast<size_t>(rgba->w) * 4);
        src = packed.data();
    }
    // src may point into the surface, so the upload comes before unlocking and freeing it. The
    // returned pointer holds until EndFrame releases the entry.
    const Texture* stored = Store(rgba->w, rgba->h, src);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return stored;
}

} // namespace devices
