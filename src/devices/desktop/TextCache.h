#pragma once
// Label text rasterised with SDL2_ttf into one texture per string, size, wrap width and line
// alignment. Textures not drawn for a while are released, so a counting label does not pile up.
// The web device implements the same cache with stb_truetype (devices/web/TextCacheStb.cpp); its
// font face is then its own type behind the same name.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

typedef struct _TTF_Font TTF_Font;

namespace devices {

class TextCache {
public:
    struct Texture {
        unsigned int id = 0; // GL texture name
        int width = 0;       // pixels
        int height = 0;
    };
    enum class LineAlign { Left, Center, Right };

    TextCache() = default;
    TextCache(const TextCache&) = delete;
    ~TextCache();

    /// Opens the font library; false (and the reason) when the font file cannot be opened.
    bool Init(std::string fontPath, std::string* error);
    /// The texture of a text (white, alpha from the glyphs); null for an empty text or when
    /// rasterising fails (logged once per text). wrapWidth 0 breaks lines only at line breaks.
    const Texture* Get(const std::string& text, int pixelSize, int wrapWidth, LineAlign align, bool bold = false);
    /// Ends a frame: releases textures unused for `keepFrames` frames.
    void EndFrame(int keepFrames = 120);
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        Texture texture;
        uint64_t lastUsed = 0;
    };
    /// The cached texture of a text, its key left in key_ for Store; clamps the size and the wrap
    /// width to what Get takes (TextCacheEntries.cpp, shared by both caches).
    const Texture* Find(const std::string& text, int& pixelSize, int& wrapWidth, LineAlign align, bool bold);
    /// Uploads a rasterised text (tightly packed RGBA rows) and keeps it under key_.
    const Texture* Store(int width, int height, const unsigned char* rgba);
    TTF_Font* Font(int pixelSize, bool bold = false);
    /// The display face at that size when it is installed and has every glyph of the text (symbols
    /// such as arrows and crosses come from the plain font's bold face instead); else null.
    TTF_Font* DisplayFont(int pixelSize, const std::string& text);

    std::string fontPath_;
    /// Bold labels (titles, buttons, numbers) are set in this rounded display face when it is
    /// installed (Debian's fonts-quicksand); the plain face stays for body text.
    std::string displayFontPath_ = "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf";
    bool ttfStarted_ = false;
    std::map<int, TTF_Font*> fonts_;
    std::map<int, TTF_Font*> boldFonts_; // the font's bold face beside it, else the font made bold
    std::map<int, TTF_Font*> displayFonts_;
    bool displayMissing_ = false;
    std::unordered_map<std::string, Entry> entries_;
    std::string key_; // the look-up key of the last text asked for
    uint64_t frame_ = 0;
    bool failedLogged_ = false;
};

} // namespace devices
