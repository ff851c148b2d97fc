// ringboard-icons: draws the game's icon with the game's own renderer, offscreen, and writes it in
// the sizes of the desktop's icon theme.
//   ringboard-icons DIR SIZE...   writes DIR/SIZExSIZE/apps/ringboard.png for each size
// The icon is the one the start scene shows (its "GameIcon" element): the scene is drawn four
// times larger than the game's screen, the icon's square is cut out, its corners are made
// transparent along the element's rounded outline, and it is scaled down to each size. Used by the
// build (the installed icons, the window's icon); not installed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "devices/desktop/DesktopDevice.h"
#include "devices/desktop/Png.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/io/DataDir.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "game/level/ShellScenes.h"

namespace {
namespace fs = std::filesystem;

// The picture is drawn this many times larger than the game's screen, so the largest icon is cut
// from more pixels than it has.
constexpr int kScale = 4;
// The rounded corner of the icon's square, as a share of its side (the start scene's 40 of 150).
constexpr float kCornerShare = 40.f / 150.f;
// Frames before the picture: the start scene is built and laid out.
constexpr int kFrames = 10;

engine::GameObject* FindBelow(engine::GameObject& go, const std::string& name) {
    if (go.name() == name) return &go;
    for (int i = 0; i < go.transform().childCount(); ++i)
        if (engine::GameObject* found = FindBelow(go.transform().GetChild(i)->gameObject(), name)) return found;
    return nullptr;
}

engine::GameObject* Find(const std::string& name) {
    for (engine::Scene* scene : engine::SceneManager::LoadedScenes())
        for (const auto& root : scene->rootObjects())
            if (engine::GameObject* found = FindBelow(*root, name)) return found;
    return nullptr;
}

// How much of the point's square of side `step` lies inside the rounded square [0, 1]².
float Coverage(float x, float y, float step) {
    constexpr int kSamples = 4;
    const float r = kCornerShare;
    int inside = 0;
    for (int i = 0; i < kSamples; ++i) {
        for (int j = 0; j < kSamples; ++j) {
            const float px = x + (static_cast<float>(i) + 0.5f) / kSamples * step;
            const float py = y + (static_cast<float>(j) + 0.5f) / kSamples * step;
            const float dx = std::max({r - px, px - (1.f - r), 0.f});
            const float dy = std::max({r - py, py - (1.f - r), 0.f});
            if (dx * dx + dy * dy <= r * r) ++inside;
        }
    }
    return static_cast<float>(inside) / (kSamples * kSamples);
}

// The square [x0, x0 + side) × [y0, y0 + side) of the picture (rows from the top), scaled to
// size × size by averaging the pixels that fall in each output pixel, corners transparent.
devices::Picture Icon(const devices::Picture& picture, float x0, float y0, float side, int size) {
    devices::Picture icon;
    icon.width = icon.height = size;
    icon.rgba.assign(static_cast<size_t>(size) * size * 4, 0);
    const float step = side / static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double sum[3] = {0, 0, 0};
            int count = 0;
            const int sx0 = static_cast<int>(std::floor(x0 + x * step)),
                      sx1 = static_cast<int>(std::ceil(x0 + (x + 1) * step));
            const int sy0 = static_cast<int>(std::floor(y0 + y * step)),
                      sy1 = static_cast<int>(std::ceil(y0 + (y + 1) * step));
            for (int sy = std::max(sy0, 0); sy < std::min(sy1, picture.height); ++sy) {
                for (int sx = std::max(sx0, 0); sx < std::min(sx1, picture.width); ++sx) {
                    const uint8_t* p = picture.At(sx, sy);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p[c];
                    ++count;
                }
            }
            uint8_t* out = icon.rgba.data() + (static_cast<size_t>(y) * size + x) * 4;
            for (int c = 0; c < 3; ++c)
                out[c] = count > 0 ? static_cast<uint8_t>(std::lround(sum[c] / count)) : 0;
            const float cover = Coverage(static_cast<float>(x) / size, static_cast<float>(y) / size, 1.f / size);
            out[3] = static_cast<uint8_t>(std::lround(cover * 255.f));
        }
    }
    return icon;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "ringboard-icons: %s\n", why.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Fail("usage: ringboard-icons DIR SIZE...");
    const fs::path out = argv[1];
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 8 || size > 1024)
            return Fail(std::string("a size is a number of pixels from 8 to 1024, not ") + argv[i]);
        sizes.push_back(size);
    }
    engine::Log::SetConsole(false);
    const engine::ContentSearch content = engine::Resources::FindContent();
    if (content.found.empty()) return Fail(content.Describe());
    engine::Resources::SetContentDir(content.found);

    devices::DesktopOptions options = devices::DesktopOptions::Offscreen();
    options.windowSize = options.logicalSize * kScale;
    std::string why;
    std::unique_ptr<devices::DesktopDevice> device = devices::DesktopDevice::Create(options, &why);
    if (!device) return Fail("no offscreen picture can be drawn here: " + why);

    // Nothing of a player's data is read or written.
    std::error_code ec;
    const fs::path data = fs::temp_directory_path(ec) / ("ringboard-icons-" + std::to_string(::getpid()));
    fs::create_directories(data, ec);
    engine::DataDir::SetOverride(data);
    engine::KeyValueStore memory = engine::KeyValueStore::InMemory();
    engine::Prefs::Use(&memory);
    int code = 0;
    {
        engine::Engine engine(*device);
        if (!shell::ShellScenes::Register()) {
            code = Fail("the game settings give no scene lists");
        } else {
            engine::SceneManager::LoadScene(shell::ShellScenes::kStartScene);
            devices::RunDesktop(engine, *device, kFrames);
            engine::GameObject* icon = Find("GameIcon");
            devices::Picture picture;
            if (!icon || !icon->GetComponent<engine::RectTransform>()) {
                code = Fail("the start scene has no \"GameIcon\"");
            } else if (!device->ReadPicture(picture)) {
                code = Fail("nothing was drawn");
            } else {
                engine::UI::UpdateLayout();
                const engine::Rect rect = icon->GetComponent<engine::RectTransform>()->ScreenRect();
                // Screen points count from the bottom left of the game's screen; the picture's
                // rows from the top.
                const float k = static_cast<float>(picture.width) / static_cast<float>(options.logicalSize.x);
                const float side = std::min(rect.width(), rect.height()) * k;
                const float x0 = rect.min.x * k;
                const float y0 = static_cast<float>(picture.height) - rect.max.y * k;
                for (int size : sizes) {
                    const fs::path file =
                        out / (std::to_string(size) + "x" + std::to_string(size)) / "apps" / "ringboard.png";
                    fs::create_directories(file.parent_path(), ec);
                    const std::string png = devices::EncodePng(Icon(picture, x0, y0, side, size));
                    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
                    stream.write(png.data(), static_cast<std::streamsize>(png.size()));
                    stream.close();
                    if (png.empty() || !stream) {
                        code = Fail("cannot write " + file.string());
                        break;
                    }
                }
            }
        }
    }
    engine::Prefs::Use(nullptr);
    engine::DataDir::SetOverride({});
    fs::remove_all(data, ec);
    return code;
}

// Under the leak checker: the GL driver keeps start-up allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:_dri.so\nleak:libEGL_mesa.so\nleak:libGLX_mesa.so\nleak:libglapi.so\nleak:libgallium\nleak:"
           "libLLVM\nleak:libdbus-1.so\n";
}
