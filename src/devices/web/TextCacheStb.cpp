// The label cache of the shared renderer (devices/desktop/TextCache.h) for the browser, where there
// is no SDL2_ttf: the same font file, rasterised with stb_truetype, laid out as SDL2_ttf lays out
// wrapped text (lines broken at spaces to fit the wrap width and at line breaks, each line aligned,
// one line skip apart), white glyphs with their coverage as alpha.
#include "devices/desktop/TextCache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include "devices/desktop/GlFunctions.h"
#include "engine/base/Log.h"
#include "engine/io/Files.h"

// The face of one font file at one pixel size.
struct _TTF_Font {
    // info keeps pointers into these bytes, so the face holds a share of them for as long as it
    // lives.
    std::shared_ptr<const std::string> data;
    stbtt_fontinfo info{};
    float scale = 1.f;
    int ascent = 0;   // pixels above the baseline
    int lineSkip = 0; // pixels from one baseline to the next
    // Set when no bold file could be opened: Get then draws each glyph twice, one pixel apart, and
    // Width adds that pixel.
    bool emboldened = false;
};

namespace devices {
namespace {

// Reads each path once and shares the bytes between all sizes of a face. A failed read is
// remembered as null too, so a missing file is not looked for again on every label.
std::shared_ptr<const std::string> LoadFontFile(const std::string& path) {
    static std::map<std::string, std::shared_ptr<const std::string>> files;
    auto it = files.find(path);
    if (it != files.end()) return it->second;
    std::optional<std::string> bytes = engine::Files::ReadAllText(path);
    std::shared_ptr<const std::string> data = bytes ? std::make_shared<const std::string>(std::move(*bytes)) : nullptr;
    files[path] = data;
    return data;
}

// Returns a new face that the caller owns, or null when the file cannot be read or parsed. Font
// and DisplayFont put the result in their maps, and the destructor deletes it from there.
TTF_Font* OpenFace(const std::string& path, int pixelSize) {
    std::shared_ptr<const std::string> data = LoadFontFile(path);
    if (!data) return nullptr;
    auto face = std::make_unique<_TTF_Font>();
    face->data = data;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data->data());
    if (!stbtt_InitFont(&face->info, bytes, stbtt_GetFontOffsetForIndex(bytes, 0))) return nullptr;
    // SDL2_ttf sizes a font by its em height in pixels
    face->scale = stbtt_ScaleForMappingEmToPixels(&face->info, static_cast<float>(pixelSize));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &gap);
    face->ascent = static_cast<int>(std::ceil(ascent * face->scale));
    const int descentPx = static_cast<int>(std::ceil(-descent * face->scale));
    // The rounded line skip can be smaller than the rounded-up ascent and descent together, so the
    // next line raises it. With scale 0.01, ascent 950, descent -250 and no gap, the skip is 12
    // but the parts are 10 and 3, so lines end up 13 pixels apart.
    face->lineSkip = std::max(1, static_cast<int>(std::lround((ascent - descent + gap) * face->scale)));
    face->lineSkip = std::max(face->lineSkip, face->ascent + descentPx);
    return face.release();
}

// The next code point of UTF-8 text; a broken sequence gives U+FFFD and moves on by one byte.
uint32_t NextCodePoint(const std::string& s, size_t& i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits tell how many bytes follow: 110xxxxx one, 1110xxxx two, 11110xxx
    // three. A stray continuation byte gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Also catches a sequence cut off by the end of the text, so the loop below never reads past
    // it.
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return extra == 0 ? c : 0xFFFD;
    }
    // Keeps only the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or
    // three following bytes.
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto n = static_cast<unsigned char>(s[i + k]);
        if ((n & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (n & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

// One laid-out line with its width in pixels, kept as a fraction so that centring and right
// alignment do not gather rounding errors.
struct Line {
    std::vector<uint32_t> text;
    float width = 0.f;
};

// The pen movement from cp to the following glyph, kerning included; next is 0 for the last glyph
// of a line, which has nothing to kern with.
float Advance(const _TTF_Font& f, uint32_t cp, uint32_t next) {
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&f.info, static_cast<int>(cp), &advance, &lsb);
    float w = advance * f.scale;
    if (next) w += stbtt_GetCodepointKernAdvance(&f.info, static_cast<int>(cp), static_cast<int>(next)) * f.scale;
    return w;
}

float Width(const _TTF_Font& f, const std::vector<uint32_t>& text) {
    float w = 0.f;
    for (size_t i = 0; i < text.size(); ++i)
        w += Advance(f, text[i], i + 1 < text.size() ? text[i + 1] : 0);
    return w + (f.emboldened ? 1.f : 0.f);
}

// Breaks at line breaks, then (with a wrap width) at the last space that lets a line fit; a word
// longer than the width is broken where it stops fitting.
std::vector<Line> LayOut(const _TTF_Font& f, const std::string& text, int wrapWidth) {
    // Starting with one paragraph means that a text always gives at least one line, and that "a\n"
    // gives two, the second empty.
    std::vector<std::vector<uint32_t>> paragraphs(1);
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = NextCodePoint(text, i);
        if (cp == '\n')
            paragraphs.emplace_back();
        else if (cp != '\r')
            paragraphs.back().push_back(cp);
    }
    std::vector<Line> lines;
    for (auto& p : paragraphs) {
        // Without a wrap width each paragraph is one line, however long.
        if (wrapWidth <= 0) {
            lines.push_back({p, Width(f, p)});
            continue;
        }
        size_t start = 0;
        while (true) {
            std::vector<uint32_t> rest(p.begin() + static_cast<long>(start), p.end());
            if (Width(f, rest) <= static_cast<float>(wrapWidth) || rest.empty()) {
                lines.push_back({rest, Width(f, rest)});
                break;
            }
            // cut counts the glyphs that fit and lastSpace is the last space among them. With
            // glyphs 10 pixels wide and a wrap width of 45, "aaa bb" stops at the first b (50),
            // leaving lastSpace 3 and cut 4: the line is "aaa" and "bb" goes to the next.
            size_t cut = 0, lastSpace = 0;
            float w = 0.f;
            for (size_t k = 0; k < rest.size(); ++k) {
                w += Advance(f, rest[k], k + 1 < rest.size() ? rest[k + 1] : 0);
                if (w > static_cast<float>(wrapWidth)) break;
                if (rest[k] == ' ') lastSpace = k;
                cut = k + 1;
            }
            // At least one glyph is taken even when it is wider than the wrap width; otherwise
            // start would not advance and the loop would never end.
            size_t take = lastSpace > 0 ? lastSpace : std::max<size_t>(cut, 1);
            std::vector<uint32_t> line(rest.begin(), rest.begin() + static_cast<long>(take));
            lines.push_back({line, Width(f, line)});
            start += take;
            // Spaces at a break belong to neither line, so the next one starts flush with its
            // word. If only spaces were left, the paragraph ends without an extra empty line.
            while (start < p.size() && p[start] == ' ')
                ++start;
            if (start >= p.size()) break;
        }
    }
    return lines;
}

} // namespace

// Frees what the cache owns: the textures, which need their GL context to be current, and the
// faces, each of which was opened for just one of the three maps.
TextCache::~TextCache() {
    for (auto& [key, e] : entries_)
        gl::DeleteTextures(1, &e.texture.id);
    for (auto& [size, font] : fonts_)
        delete font;
    for (auto& [size, font] : boldFonts_)
        delete font;
    for (auto& [size, font] : displayFonts_)
        delete font;
}

bool TextCache::Init(std::string fontPath, std::string* error) {
    ttfStarted_ = true; // stb_truetype needs no start of its own
    fontPath_ = std::move(fontPath);
    // the page bundles the display face beside the plain one
    if (auto slash = fontPath_.rfind('/'); slash != std::string::npos)
        displayFontPath_ = fontPath_.substr(0, slash + 1) + "Quicksand-Bold.ttf";
    // Opening one size here proves that the font file is usable, so a bad path fails at start and
    // not at the first label. The face stays cached for labels of that size.
    if (!Font(16)) {
        if (error) *error = "font " + fontPath_ + " could not be opened";
        return false;
    }
    return true;
}

// Returns the cached face of this size and weight, opening it on first use. Failures are not put
// in the map, but a retry is cheap because LoadFontFile remembers a missing file.
TTF_Font* TextCache::Font(int pixelSize, bool bold) {
    auto& faces = bold ? boldFonts_ : fonts_;
    auto it = faces.find(pixelSize);
    if (it != faces.end()) return it->second;
    TTF_Font* font = nullptr;
    if (bold) {
        // "DejaVuSans.ttf" has its bold face in "DejaVuSans-Bold.ttf"
        std::string boldPath = fontPath_;
        if (auto dot = boldPath.rfind(".ttf"); dot != std::string::npos) boldPath.insert(dot, "-Bold");
        font = OpenFace(boldPath, pixelSize);
        // Without a bold file the plain face is opened a second time and marked, so the plain face
        // in fonts_ stays unmarked.
        if (!font && (font = OpenFace(fontPath_, pixelSize))) font->emboldened = true;
    } else {
        font = OpenFace(fontPath_, pixelSize);
    }
    if (font) faces[pixelSize] = font;
    return font;
}

// Gives the display face only if it can draw the whole text. A single missing glyph returns null,
// and Get then uses the plain font's bold face for the entire label, so one label never mixes two
// faces.
TTF_Font* TextCache::DisplayFont(int pixelSize, const std::string& text) {
    if (displayMissing_ || displayFontPath_.empty()) return nullptr;
    TTF_Font* font = nullptr;
    if (auto it = displayFonts_.find(pixelSize); it != displayFonts_.end()) {
        font = it->second;
    } else {
        font = OpenFace(displayFontPath_, pixelSize);
        if (!font) {
            displayMissing_ = true; // not bundled: bold labels keep the plain font's bold face
            return nullptr;
        }
        displayFonts_[pixelSize] = font;
    }
    // every code point of the text must be in the face
    for (size_t i = 0; i < text.size();) {
        const uint32_t code = NextCodePoint(text, i);
        if (code == '\n' || code == ' ') continue;
        if (stbtt_FindGlyphIndex(&font->info, static_cast<int>(code)) == 0) return nullptr;
    }
    return font;
}

// Finds the label in the cache or builds it: choose a face, lay out the lines, draw their coverage
// into one alpha bitmap, then store it as a white texture. Null means an empty text or no usable
// font.
const TextCache::Texture* TextCache::Get(const std::string& text, int pixelSize, int wrapWidth, LineAlign align,
                                         bool bold) {
    if (text.empty()) return nullptr;
    if (const Texture* cached = Find(text, pixelSize, wrapWidth, align, bold)) return cached;
    TTF_Font* font = bold ? DisplayFont(pixelSize, text) : nullptr;
    if (!font) font = Font(pixelSize, bold);
    if (!font) {
        // Logged once per cache, since a label that fails is asked for again and would otherwise
        // fill the log.
        if (!failedLogged_) {
            failedLogged_ = true;
            engine::Log::Error("TextCache: a label could not be rasterised: no font at " + fontPath_);
        }
        return nullptr;
    }
    const std::vector<Line> lines = LayOut(*font, text, wrapWidth);
    // Starts at 1 so that a text without visible width, such as a lone line break, still gives a
    // valid bitmap.
    float widest = 1.f;
    for (const Line& l : lines)
        widest = std::max(widest, l.width);
    const int width = std::max(1, static_cast<int>(std::ceil(widest)));
    const int height = std::max(1, font->lineSkip * static_cast<int>(lines.size()));
    std::vector<unsigned char> alpha(static_cast<size_t>(width) * height, 0);
    std::vector<unsigned char> glyph;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        // Lines are aligned within the widest line, not within the wrap width. With a widest line
        // of 100 and a line of 60, x starts at 0, 20 or 40 for left, centre and right.
        float x = align == LineAlign::Left     ? 0.f
                  : align == LineAlign::Center ? (widest - line.width) / 2.f
                                               : widest - line.width;
        const int baseline = static_cast<int>(li) * font->lineSkip + font->ascent;
        for (size_t k = 0; k < line.text.size(); ++k) {
            const int cp = static_cast<int>(line.text[k]);
            // The fraction of the pen position goes to the rasteriser and the whole part places
            // the bitmap: x = 12.25 draws with shift 0.25 at column 12. Box and bitmap must use
            // the same shift, or the glyph would not match its box.
            const float shift = x - std::floor(x);
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetCodepointBitmapBoxSubpixel(&font->info, cp, font->scale, font->scale, shift, 0.f, &x0, &y0,
                                                &x1, &y1);
            const int gw = x1 - x0, gh = y1 - y0;
            // A space has an empty box: nothing is drawn, but the pen still moves on below.
            if (gw > 0 && gh > 0) {
                glyph.assign(static_cast<size_t>(gw) * gh, 0);
                stbtt_MakeCodepointBitmapSubpixel(&font->info, glyph.data(), gw, gh, gw, font->scale, font->scale,
                                                  shift, 0.f, cp);
                const int left = static_cast<int>(std::floor(x)) + x0;
                for (int pass = 0; pass < (font->emboldened ? 2 : 1); ++pass) {
                    for (int gy = 0; gy < gh; ++gy) {
                        // y0 counts from the baseline and is negative above it.
                        const int py = baseline + y0 + gy;
                        if (py < 0 || py >= height) continue;
                        for (int gx = 0; gx < gw; ++gx) {
                            const int px = left + gx + pass;
                            if (px < 0 || px >= width) continue;
                            unsigned char& a = alpha[static_cast<size_t>(py) * width + px];
                            // Overlapping glyphs, and the two passes of an emboldened one, keep
                            // the stronger coverage; adding them could overflow the byte.
                            a = std::max(a, glyph[static_cast<size_t>(gy) * gw + gx]);
                        }
                    }
                }
            }
            // The same advances as in Width, so the drawn line fills the width that its alignment
            // was computed from.
            x += Advance(*font, line.text[k], k + 1 < line.text.size() ? line.text[k + 1] : 0);
        }
    }
    std::vector<unsigned char> rgba(alpha.size() * 4);
    for (size_t i = 0; i < alpha.size(); ++i) {
        // The colour is white even where alpha is 0, so blending neighbouring texels brings no
        // dark fringe to the glyph edges.
        rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
        rgba[i * 4 + 3] = alpha[i];
    }
    return Store(width, height, rgba.data());
}

} // namespace devices
