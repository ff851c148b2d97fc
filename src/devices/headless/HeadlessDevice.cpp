/*
 * Runs the engine without a window, sound or network. Time advances by a fixed step, pointer calls
 * are queued until the next collection, sounds are recorded as a list, and HTTP requests are
 * answered from prepared rows or a responder.
 */
#include "devices/headless/HeadlessDevice.h"

#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/schedule/Time.h"

namespace devices {

HeadlessDevice::HeadlessDevice(double step, glm::ivec2 screen) : step_(step), screen_(screen) {}

// The returned delta is step_ however long the frame really took; real time only decides whether
// to wait. The first call has no earlier frame and never waits.
double HeadlessDevice::NextFrameDelta() {
    auto now = std::chrono::steady_clock::now();
    if (lastFrame_ && engine::Time::heldToRealTime()) {
        auto due = *lastFrame_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::chrono::duration<double>(step_));
        if (now < due) {
            std::this_thread::sleep_until(due);
            // Counting from due, not from the actual waking, keeps oversleep from adding up. A
            // late frame counts from now instead: with a step of 0.02, a last frame at 1.00 and a
            // call at 1.05, the next is due at 1.07, with no burst to catch up.
            now = due;
        }
    }
    lastFrame_ = now;
    return step_;
}

void HeadlessDevice::PointerDown(glm::vec2 p) { pending_.push_back({engine::PointerEvent::Kind::Down, p}); }
void HeadlessDevice::PointerMove(glm::vec2 p) { pending_.push_back({engine::PointerEvent::Kind::Move, p}); }
void HeadlessDevice::PointerUp(glm::vec2 p) { pending_.push_back({engine::PointerEvent::Kind::Up, p}); }

// Appends to out without clearing it, and hands over each event once, in the order queued.
void HeadlessDevice::CollectPointerEvents(std::vector<engine::PointerEvent>& out) {
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

void HeadlessDevice::AudioPlay(uint64_t sourceId, const engine::AudioClip& clip, float volume, float pitch, bool loop) {
    sounds.push_back({sourceId, clip.name(), volume, pitch, loop});
}

engine::DeviceFacts HeadlessDevice::DefaultFacts() {
    engine::DeviceFacts f;
    f.deviceId = "0123456789abcdef0123456789abcdef";
    f.operatingSystem = "Headless";
    f.deviceModel = "Headless";
    f.language = engine::SystemLanguage::English;
    f.utcOffsetSeconds = 0;
    f.batteryLevel = 1.f;
    f.batteryStatus = engine::BatteryStatus::Full;
    f.reachability = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    return f;
}

// A positive times counts down to 0, when the row is spent; a negative one never runs out.
void HeadlessDevice::AddHttpAnswer(std::string urlEnding, engine::HttpResponse response, int times) {
    answering_ = true;
    httpAnswers_.push_back({std::move(urlEnding), std::move(response), times});
}

void HeadlessDevice::SetHttpResponder(std::function<engine::HttpResponse(const engine::HttpRequest&)> responder) {
    answering_ = true;
    responder_ = std::move(responder);
}

// True means response has been filled in, false that it was left untouched. Being offline is
// checked first and overrides rows and responder.
bool HeadlessDevice::AnswerHttp(const engine::HttpRequest& request, engine::HttpResponse& response) {
    if (facts.reachability == engine::NetworkReachability::NotReachable) {
        // offline: nothing leaves the device, whatever would have answered
        httpRequests.push_back(request);
        response = {};
        response.result = engine::HttpResult::ConnectionError;
        response.error = "the network is unreachable (the device is offline)";
        return true;
    }
    // Until a row or a responder is set, online requests are handed back unrecorded.
    if (!answering_) return false;
    httpRequests.push_back(request);
    // The first live match in the order added wins, so a row with times 1 followed by one with -1
    // for the same ending answers once, then gives way.
    for (auto& row : httpAnswers_) {
        if (row.times == 0 || !request.url.ends_with(row.urlEnding)) continue;
        if (row.times > 0) --row.times;
        response = row.response;
        return true;
    }
    if (responder_) {
        response = responder_(request);
        return true;
    }
    response = {};
    response.result = engine::HttpResult::ConnectionError;
    response.error = "no answer for " + request.url;
    return true;
}

} // namespace devices
