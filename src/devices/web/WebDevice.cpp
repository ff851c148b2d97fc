/*
 * Runs the engine's device on a browser page: a WebGL2 canvas, touch and mouse input, fetch, Web
 * Audio and vibration. Browser callbacks reach the device through gDevice; input is queued there
 * until the engine collects it, and HTTP answers are matched to their requests by id. Create must
 * succeed before callbacks have an effect, and the destructor cuts them off again. Page positions
 * are in CSS pixels from the top left, while the engine gets logical screen points with y going
 * up, so both input and drawing go through Letterbox.
 */
#include "devices/web/WebDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <emscripten.h>
#include <emscripten/html5.h>
#include <nlohmann/json.hpp>

#include "devices/desktop/GlFunctions.h"
#include "devices/desktop/GlRenderer.h"
#include "devices/web/WebBridge.h"
#include "devices/web/WebHmac.h"
#include "engine/Engine.h"
#include "engine/audio/AudioClip.h"
#include "engine/base/Log.h"
#include "engine/net/Http.h"

namespace devices {
namespace {

WebDevice* gDevice = nullptr; // the one device of the page, for the callbacks from JavaScript

// The part of an area (top-left origin) that shows the logical screen, centred, keeping its shape.
glm::vec4 Letterbox(glm::vec2 area, glm::ivec2 logical) {
    // Keeps the scale above zero for a collapsed canvas, since PageToScreen divides by the box
    // size. For an 800 x 600 area and a 540 x 960 screen the scale is 0.625, giving a box of 337.5
    // x 600 at x = 231.25, y = 0.
    area = glm::max(area, glm::vec2(1.f));
    const float scale = std::min(area.x / static_cast<float>(logical.x), area.y / static_cast<float>(logical.y));
    const float w = static_cast<float>(logical.x) * scale, h = static_cast<float>(logical.y) * scale;
    return {(area.x - w) / 2.f, (area.y - h) / 2.f, w, h};
}

std::string Hex(std::string_view bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // char may be signed; without the cast a byte from 0x80 up would give a negative index.
        const auto b = static_cast<unsigned char>(c);
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// Takes over a malloc'd string from the bridge: copies it, frees it, and turns null into an empty
// string.
std::string TakeText(char* text) {
    if (!text) return {};
    std::string out(text);
    std::free(text);
    return out;
}

EM_BOOL Touch(int type, const EmscriptenTouchEvent* e, void*) {
    if (!gDevice) return EM_FALSE;
    long ids[32];
    float xs[32], ys[32];
    int n = 0;
    for (int i = 0; i < e->numTouches && n < 32; ++i) {
        // The event also lists fingers that are merely resting on the screen; only those that
        // caused it are passed on.
        if (!e->touches[i].isChanged) continue;
        ids[n] = e->touches[i].identifier;
        xs[n] = static_cast<float>(e->touches[i].targetX);
        ys[n] = static_cast<float>(e->touches[i].targetY);
        ++n;
    }
    gDevice->OnTouch(type, n, ids, xs, ys);
    return EM_TRUE; // no scrolling, zooming or mouse emulation
}

EM_BOOL Mouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (!gDevice) return EM_FALSE;
    gDevice->OnMouse(type, static_cast<float>(e->targetX), static_cast<float>(e->targetY), e->button);
    return EM_TRUE;
}

EM_BOOL Visibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    // The device hears of the change before the files are synced; the sync runs even when there is
    // no device.
    if (gDevice) gDevice->OnVisibility(!e->hidden);
    if (e->hidden) rb_fs_sync(); // the page may be closed while hidden
    return EM_FALSE;
}

EM_BOOL Resize(int, const EmscriptenUiEvent*, void*) {
    if (gDevice) gDevice->UpdateCanvasSize();
    return EM_FALSE;
}

} // namespace

// Returns the device, or null with the reason in error. gDevice is set only after Open succeeds,
// so events that arrive earlier are ignored. If Open fails, the destructor releases the context it
// may have made.
std::unique_ptr<WebDevice> WebDevice::Create(const WebOptions& options, std::string* error) {
    std::unique_ptr<WebDevice> device(new WebDevice());
    std::string why;
    if (!device->Open(options, &why)) {
        if (error) *error = why;
        return nullptr;
    }
    gDevice = device.get();
    return device;
}

// Works in a fixed order: the context must be current before the GL functions load, and these must
// be there before the renderer starts. Input callbacks are registered only once nothing can fail
// any more. error must not be null.
bool WebDevice::Open(const WebOptions& options, std::string* error) {
    options_ = options;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE; // the picture has its own depth; the canvas only shows it
    attributes.antialias = EM_FALSE;
    attributes.preserveDrawingBuffer = EM_TRUE; // screenshots of the page see the last frame
    const char* canvas = options_.canvas.c_str();
    context_ = emscripten_webgl_create_context(canvas, &attributes);
    // Emscripten reports failure as zero or a negative code, so only positive handles are
    // contexts.
    if (context_ <= 0) {
        *error = "the browser gives no WebGL2 context";
        return false;
    }
    emscripten_webgl_make_context_current(context_);
    const char* missing = "";
    if (!gl::Load(nullptr, &missing)) {
        *error = std::string("WebGL2 lacks ") + missing;
        return false;
    }
    UpdateCanvasSize();
    renderer_ = std::make_unique<GlRenderer>();
    std::string why;
    if (!renderer_->Init(GlslDialect::Es300, 0, options_.fontPath, &why, options_.edgeFilter)) {
        *error = "the renderer could not start: " + why;
        renderer_.reset();
        return false;
    }
    emscripten_set_touchstart_callback(canvas, nullptr, EM_TRUE, Touch);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_TRUE, Touch);
    emscripten_set_touchend_callback(canvas, nullptr, EM_TRUE, Touch);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_TRUE, Touch);
    emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, Mouse);
    emscripten_set_mousemove_callback(canvas, nullptr, EM_TRUE, Mouse);
    // Listens on the window, so that a button released outside the canvas still ends the press.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, Mouse);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, Visibility);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, Resize);
    const char* version = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
    engine::Log::Info(std::string("WebDevice: ") + (version ? version : "WebGL2"));
    // Taken last, so the time spent on starting up does not count towards the first frame.
    lastNow_ = emscripten_get_now();
    return true;
}

// The renderer goes first, with its context current, because its GL objects can only be deleted
// while the context exists.
WebDevice::~WebDevice() {
    if (gDevice == this) gDevice = nullptr;
    if (context_ > 0) {
        emscripten_webgl_make_context_current(context_);
        renderer_.reset();
        emscripten_webgl_destroy_context(context_);
    }
}

void WebDevice::UpdateCanvasSize() {
    double w = 0, h = 0;
    emscripten_get_element_css_size(options_.canvas.c_str(), &w, &h);
    cssSize_ = glm::max(glm::vec2(static_cast<float>(w), static_cast<float>(h)), glm::vec2(1.f));
    // The upper limit is raised to at least 0.25 because std::clamp needs its bounds in order.
    // With a screen ratio of 3 and a limit of 2, a canvas 400 CSS pixels wide gets 800 real ones.
    pixelRatio_ = std::clamp(emscripten_get_device_pixel_ratio(), 0.25, std::max(options_.maxPixelRatio, 0.25));
    emscripten_set_canvas_element_size(options_.canvas.c_str(), static_cast<int>(std::lround(w * pixelRatio_)),
                                       static_cast<int>(std::lround(h * pixelRatio_)));
}

double WebDevice::NextFrameDelta() {
    const double now = emscripten_get_now();
    const double real = (now - lastNow_) / 1000.0;
    lastNow_ = now;
    // After a pause, such as a hidden tab, the gap can be many seconds; the cap keeps the game
    // from jumping ahead by all of it.
    return std::clamp(real, 0.0, std::max(options_.maxFrameDelta, 1e-3));
}

// Maps CSS pixels to logical points and flips y. With the 800 x 600 canvas above, page (400, 150)
// becomes x = 168.75 * 1.6 = 270 and y = 960 - 240 = 720. Points on the bars fall outside the
// logical screen.
glm::vec2 WebDevice::PageToScreen(glm::vec2 page) const {
    const glm::vec4 box = Letterbox(cssSize_, options_.logicalSize);
    const glm::vec2 logical(options_.logicalSize);
    const float x = (page.x - box.x) * logical.x / box.z;
    const float yDown = (page.y - box.y) * logical.y / box.w;
    return {x, logical.y - yDown};
}

// The inverse of PageToScreen: (270, 720) gives (400, 150) again.
glm::vec2 WebDevice::ScreenToPage(glm::vec2 screen) const {
    const glm::vec4 box = Letterbox(cssSize_, options_.logicalSize);
    const glm::vec2 logical(options_.logicalSize);
    return {box.x + screen.x * box.z / logical.x, box.y + (logical.y - screen.y) * box.w / logical.y};
}

void WebDevice::Push(engine::PointerEvent::Kind kind, glm::vec2 page) {
    // Remembered so that OnTouch can lift the pointer where it last was when a fourth finger
    // interrupts it.
    lastPage_ = page;
    const glm::vec2 p = PageToScreen(page);
    if (kind == engine::PointerEvent::Kind::Move && !pending_.empty() &&
        pending_.back().kind == engine::PointerEvent::Kind::Move) {
        // Successive moves collapse into the newest one, as browsers may send several per frame. A
        // Down or Up in between stops this, so the order of presses and releases is kept.
        pending_.back().position = p;
        return;
    }
    pending_.push_back({kind, p});
}

// Turns many fingers into one pointer: the first finger down plays until it lifts, and the others
// are only tracked in fingersDown_.
void WebDevice::OnTouch(int type, int count, const long* ids, const float* xs, const float* ys) {
    using Kind = engine::PointerEvent::Kind;
    for (int i = 0; i < count; ++i) {
        const long id = ids[i];
        const glm::vec2 p(xs[i], ys[i]);
        auto it = std::find(fingersDown_.begin(), fingersDown_.end(), id);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            rb_audio_start(); // inside the touch handler, as browsers require
            if (it == fingersDown_.end()) fingersDown_.push_back(id);
            // four fingers at once: the debug tap; the finger that was playing lets go
            if (fingersDown_.size() >= 4 && !fourFingersCounted_) {
                // Stays set until every finger has lifted, so one gesture counts once, and fingers
                // that come down meanwhile do not start a press.
                fourFingersCounted_ = true;
                ++debugToggles_;
                // The engine has seen a Down for this finger and must get its Up, or the press
                // would stay open.
                if (fingerHeld_) pending_.push_back({Kind::Up, PageToScreen(lastPage_)});
                fingerHeld_ = false;
                continue;
            }
            // A further finger is ignored for good: its moves and its lift do not match finger_.
            if (fingerHeld_ || mouseHeld_ || fourFingersCounted_) continue;
            fingerHeld_ = true;
            finger_ = id;
            Push(Kind::Down, p);
        } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            if (fingerHeld_ && id == finger_) Push(Kind::Move, p);
        } else {
            // Lifted and cancelled touches end alike, so a touch the browser takes away does not
            // leave the pointer held.
            if (it != fingersDown_.end()) fingersDown_.erase(it);
            if (fingerHeld_ && id == finger_) {
                fingerHeld_ = false;
                Push(Kind::Up, p);
            }
            if (fingersDown_.empty()) fourFingersCounted_ = false;
        }
    }
}

void WebDevice::OnMouse(int type, float x, float y, int button) {
    using Kind = engine::PointerEvent::Kind;
    // A playing finger owns the pointer; mixing in mouse events would make it jump.
    if (fingerHeld_) return;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (button != 0) return;
        rb_audio_start();
        mouseHeld_ = true;
        Push(Kind::Down, {x, y});
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        // The window also reports releases of presses that began outside the canvas; without a
        // Down of ours they are dropped.
        if (button != 0 || !mouseHeld_) return;
        mouseHeld_ = false;
        Push(Kind::Up, {x, y});
    } else {
        // Moves are passed on with no button held too, so the pointer can hover.
        Push(Kind::Move, {x, y});
    }
}

void WebDevice::CollectPointerEvents(std::vector<engine::PointerEvent>& out) {
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

// Only the newest change counts: hidden and shown again between two calls reports just true. Empty
// means that nothing changed.
std::optional<bool> WebDevice::TakeFocusChange() {
    if (focusChanges_.empty()) return std::nullopt;
    const bool last = focusChanges_.back();
    focusChanges_.clear();
    return last;
}

int WebDevice::TakeDebugToggles() {
    const int n = debugToggles_;
    debugToggles_ = 0;
    return n;
}

void WebDevice::Draw(engine::Engine&) {
    if (!renderer_) return;
    const double start = emscripten_get_now();
    emscripten_webgl_make_context_current(context_);
    int dw = 1, dh = 1;
    emscripten_get_canvas_element_size(options_.canvas.c_str(), &dw, &dh);
    // The same letterbox as for input, but measured in canvas pixels instead of CSS pixels, so
    // touches land on what is drawn.
    const glm::vec4 box = Letterbox(glm::vec2(static_cast<float>(dw), static_cast<float>(dh)), options_.logicalSize);
    const glm::ivec4 px(static_cast<int>(std::lround(box.x)), static_cast<int>(std::lround(box.y)),
                        std::max(1, static_cast<int>(std::lround(box.z))),
                        std::max(1, static_cast<int>(std::lround(box.w))));
    renderer_->Render({px.z, px.w}, options_.logicalSize);
    // GL counts y from the bottom, so the box's lower edge is what remains below it. With a canvas
    // 540 x 961 the box top of 0.5 rounds to 1, and y is 961 - 1 - 960 = 0.
    renderer_->Present({px.x, dh - px.y - px.w, px.z, px.w}, {dw, dh});
    // Time spent issuing the commands; the GPU may still be working on them.
    lastDrawMs_ = emscripten_get_now() - start;
}

void WebDevice::WaitForGpu() {
    if (!renderer_) return;
    emscripten_webgl_make_context_current(context_);
    // Reading a pixel back makes the browser finish the drawing before it, so the call returns
    // only when the GPU is done.
    unsigned char pixel[4];
    gl::ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

void WebDevice::OpenURL(const std::string& url) { rb_open_url(url.c_str()); }

// Asks the browser anew on each call, so a change of connection or time zone shows at once. Any
// connection counts as a local network, as the browser only tells online from offline.
engine::DeviceFacts WebDevice::Facts() const {
    engine::DeviceFacts f;
    f.operatingSystem = "Web (" + TakeText(rb_user_agent()) + ")";
    f.deviceModel = "browser";
    f.language = engine::SystemLanguageFromLocale(TakeText(rb_language()));
    f.utcOffsetSeconds = rb_utc_offset_minutes() * 60;
    f.reachability = rb_online() ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                 : engine::NetworkReachability::NotReachable;
    return f;
}

// Hands the request to fetch and returns at once; done runs later through rb_http_done and
// FinishHttp.
bool WebDevice::SendHttp(const engine::HttpRequest& request, const std::function<void(engine::HttpResponse)>& done) {
    nlohmann::json headers = nlohmann::json::array();
    for (const auto& [name, value] : request.headers) {
        // A deferred signature is sent as its key and data, in hex because JSON cannot carry raw
        // bytes, and the page computes the header's value.
        if (std::optional<web::DeferredSignature> s = web::TakeDeferredSignature(value))
            headers.push_back({{"name", name}, {"hmacKeyHex", Hex(s->key)}, {"hmacDataHex", Hex(s->data)}});
        else
            headers.push_back({{"name", name}, {"value", value}});
    }
    const int id = nextHttp_++;
    // Stored before sending, so that the answer finds its callback however soon it comes.
    http_[id] = done;
    // Bytes that are not valid UTF-8 are replaced; by default dump would throw on them.
    const std::string text = headers.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    rb_http_send(id, request.url.c_str(), request.body.data(), static_cast<int>(request.body.size()), text.c_str(),
                 request.connectTimeoutSeconds * 1000.0, request.timeoutSeconds * 1000.0,
                 static_cast<int>(engine::Http::kMaxAnswerBytes));
    return true;
}

void WebDevice::FinishHttp(int id, engine::HttpResponse response) {
    auto it = http_.find(id);
    if (it == http_.end()) return;
    std::function<void(engine::HttpResponse)> done = std::move(it->second);
    // Removed before the call, because done may send another request and so change http_ while the
    // entry is in use. A second answer for the same id finds nothing and is ignored.
    http_.erase(it);
    done(std::move(response));
}

void WebDevice::AudioPlay(uint64_t sourceId, const engine::AudioClip& clip, float volume, float pitch, bool loop) {
    const std::vector<float>& samples = clip.samples();
    // The page keeps samples by this key, so length and rate are part of it: clips that share a
    // name but differ in either do not play each other's sound. A clip "tap" of 4410 samples at
    // 44100 Hz gives "tap/4410/44100".
    const std::string key =
        clip.name() + "/" + std::to_string(samples.size()) + "/" + std::to_string(clip.sampleRate());
    // JavaScript numbers are doubles, which hold source ids exactly up to 2^53.
    rb_audio_play(static_cast<double>(sourceId), key.c_str(), samples.data(), static_cast<int>(samples.size()),
                  clip.sampleRate(), volume, pitch, loop ? 1 : 0);
}

void WebDevice::AudioStop(uint64_t sourceId) { rb_audio_stop(static_cast<double>(sourceId)); }

void WebDevice::AudioSetVolume(uint64_t sourceId, float volume) {
    rb_audio_volume(static_cast<double>(sourceId), volume);
}

void WebDevice::HapticPlay(int preset) {
    // engine haptic presets (HapticType): a short tick for selection and light taps, longer for
    // impacts, a pattern for success, warning and failure
    switch (preset) {
    case 0: rb_vibrate(8, 0, 0); break; // Selection
    case 1: rb_vibrate(20, 60, 30); break; // Success
    case 2: rb_vibrate(30, 50, 30); break; // Warning
    case 3: rb_vibrate(40, 40, 60); break; // Failure
    case 4: rb_vibrate(10, 0, 0); break; // LightImpact
    case 5: rb_vibrate(20, 0, 0); break; // MediumImpact
    case 6: rb_vibrate(35, 0, 0); break; // HeavyImpact
    case 7: rb_vibrate(15, 0, 0); break; // RigidImpact
    case 8: rb_vibrate(12, 0, 0); break; // SoftImpact
    // Presets without a pattern do nothing.
    default: break; // None
    }
}

} // namespace devices

// The fetch bridge's answer (library_ringboard.js).
extern "C" EMSCRIPTEN_KEEPALIVE void rb_http_done(int id, int status, int result, const char* body, int bodyLength,
                                                  const char* error) {
    // An answer can arrive after the device is gone; it is then dropped.
    if (!devices::gDevice) return;
    engine::HttpResponse r;
    r.status = status;
    r.result = static_cast<engine::HttpResult>(result);
    // Copied by length, so a body with zero bytes arrives whole.
    if (body && bodyLength > 0) r.body.assign(body, static_cast<size_t>(bodyLength));
    if (error) r.error = error;
    devices::gDevice->FinishHttp(id, std::move(r));
}
