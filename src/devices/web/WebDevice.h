#pragma once
// The browser device: a WebGL2 canvas drawn by the desktop renderer (the same drawing code through
// the OpenGL ES 3.0 subset), touch and mouse through the html5 callbacks, Web Audio for sound, the
// Vibration API for haptics, the page's visibility as the application's focus, the browser's fetch
// (with Web Crypto signatures) for HTTP, and the browser's storage for the settings and the data
// directory. The game is laid out for a logical portrait screen (540 × 960) and shown letter-boxed
// in the page at the device's pixel ratio.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/device/Device.h"

namespace devices {

class GlRenderer;

struct WebOptions {
    glm::ivec2 logicalSize{540, 960};
    /// The canvas element (a CSS selector).
    std::string canvas = "#canvas";
    /// The font file bundled into the page's file system; its bold face lies beside it.
    std::string fontPath = "/fonts/DejaVuSans.ttf";
    bool edgeFilter = true;
    double maxFrameDelta = 0.1;
    /// The picture follows the device pixel ratio up to this: at 3 a phone's canvas has 2.25 times
    /// the pixels of 2 for a difference the eye hardly sees at arm's length, and costs that much
    /// more to fill (the browser scales the canvas up the rest of the way).
    double maxPixelRatio = 2.0;
};

class WebDevice : public engine::Device {
public:
    /// Makes the WebGL2 context and the renderer; null (and the reason) when the browser has none.
    static std::unique_ptr<WebDevice> Create(const WebOptions& options, std::string* error = nullptr);
    ~WebDevice() override;
    WebDevice(const WebDevice&) = delete;

    // engine::Device
    double NextFrameDelta() override;
    void CollectPointerEvents(std::vector<engine::PointerEvent>& out) override;
    glm::ivec2 ScreenSize() const override { return options_.logicalSize; }
    void Draw(engine::Engine& engine) override;
    std::string Platform() const override { return "web"; }
    void OpenURL(const std::string& url) override;
    engine::DeviceFacts Facts() const override;
    bool SendHttp(const engine::HttpRequest& request, const std::function<void(engine::HttpResponse)>& done) override;
    void AudioPlay(uint64_t sourceId, const engine::AudioClip& clip, float volume, float pitch, bool loop) override;
    void AudioStop(uint64_t sourceId) override;
    void AudioSetVolume(uint64_t sourceId, float volume) override;
    void HapticInit() override {}
    void HapticPlay(int preset) override;

    /// A focus change since the last call (shown: true), if any.
    std::optional<bool> TakeFocusChange();
    /// Whether the debug panel was asked for (a four-finger tap) since the last call; the web build
    /// has no panel to open, so it is only told in the log.
    int TakeDebugToggles();

    /// The canvas's size in CSS pixels and the device pixel ratio, read again (after a resize).
    void UpdateCanvasSize();
    /// A page point (CSS pixels, top-left origin of the canvas) in logical screen pixels.
    glm::vec2 PageToScreen(glm::vec2 page) const;
    /// A logical screen point (bottom-left origin) as a page point of the canvas (CSS pixels).
    glm::vec2 ScreenToPage(glm::vec2 screen) const;

    // html5 input, called from the callbacks
    void OnTouch(int type, int count, const long* ids, const float* xs, const float* ys);
    void OnMouse(int type, float x, float y, int button);
    void OnVisibility(bool visible) { focusChanges_.push_back(visible); }

    /// Waits until WebGL has drawn what it was given (a one-pixel read-back), as the desktop's
    /// benchmarks wait with glFinish.
    void WaitForGpu();
    /// Milliseconds the last Draw took to hand its work to WebGL (benchmarks).
    double lastDrawMs() const { return lastDrawMs_; }

    /// An answer of the page's fetch bridge (called from JavaScript).
    void FinishHttp(int id, engine::HttpResponse response);

private:
    WebDevice() = default;
    bool Open(const WebOptions& options, std::string* error);
    void Push(engine::PointerEvent::Kind kind, glm::vec2 page);

    WebOptions options_;
    intptr_t context_ = 0;
    std::unique_ptr<GlRenderer> renderer_;
    double lastNow_ = 0;
    glm::vec2 cssSize_{540.f, 960.f};
    double pixelRatio_ = 1.0;
    std::vector<engine::PointerEvent> pending_;
    std::vector<bool> focusChanges_;
    bool mouseHeld_ = false;
    bool fingerHeld_ = false;
    long finger_ = 0;
    std::vector<long> fingersDown_;
    bool fourFingersCounted_ = false;
    int debugToggles_ = 0;
    glm::vec2 lastPage_{0.f};
    int nextHttp_ = 1;
    double lastDrawMs_ = 0;
    std::unordered_map<int, std::function<void(engine::HttpResponse)>> http_;
};

} // namespace devices
