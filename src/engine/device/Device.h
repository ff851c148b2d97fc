#pragma once
// What the engine asks of a machine: a clock, pointer input, drawing, sound and haptic output.
// The headless device implements it for tests and simulation; the desktop device with a window.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/device/DeviceInfo.h"

namespace engine {

class Engine;
class AudioClip;
struct HttpRequest;
struct HttpResponse;

struct PointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Move;
    glm::vec2 position{0.f}; // screen pixels, origin bottom-left, +y up
};

class Device {
public:
    virtual ~Device() = default;

    /// Real seconds since the previous frame (a fixed step on the headless device).
    virtual double NextFrameDelta() = 0;
    /// Pointer events that happened since the previous frame, oldest first.
    virtual void CollectPointerEvents(std::vector<PointerEvent>& out) {}
    /// Screen size in pixels.
    virtual glm::ivec2 ScreenSize() const { return {540, 960}; }
    /// Draws the loaded scenes (after the end of the frame).
    virtual void Draw(Engine& engine) {}
    virtual bool IsAndroid() const { return false; }
    virtual std::string Platform() const { return "headless"; }
    virtual void OpenURL(const std::string& url) {}

    /// What the machine tells about itself (see DeviceInfo.h); by default what the host system says.
    virtual DeviceFacts Facts() const { return DeviceFacts::FromHost(); }
    /// Answers an HTTP request itself instead of the network (true: `response` is the answer).
    virtual bool AnswerHttp(const HttpRequest& request, HttpResponse& response) { return false; }
    /// Sends a request through the platform's own transport (the browser's fetch) instead of the
    /// engine's; true when it took the request. `done` is then called once with the answer, on the
    /// main thread, never inside this call.
    virtual bool SendHttp(const HttpRequest& request, const std::function<void(HttpResponse)>& done) {
        return false;
    }

    // Sound out. A source id names one playing voice; the engine models timing itself.
    virtual void AudioPlay(uint64_t sourceId, const AudioClip& clip, float volume, float pitch, bool loop) {}
    virtual void AudioStop(uint64_t sourceId) {}
    virtual void AudioSetVolume(uint64_t sourceId, float volume) {}

    // Haptic out: preset patterns by number.
    virtual void HapticInit() {}
    virtual void HapticPlay(int preset) {}
};

} // namespace engine
