#pragma once
// The headless device: no window, a fixed time step that advances both clocks, scripted pointer
// input, silent audio and haptics that only record what was asked.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/device/Device.h"
#include "engine/device/DeviceInfo.h"
#include "engine/net/Http.h"

namespace devices {

/// What a headless device was asked for, most recent last: at least the last kKept entries (up to
/// twice as many), so a long run keeps a bounded amount, and how many there were in all. Reads like
/// the list of everything recorded for as long as fewer than kKept were.
template <class T> class RecentHistory {
public:
    static constexpr size_t kKept = 512;

    void push_back(T entry) {
        if (entries_.size() == 2 * kKept) entries_.erase(entries_.begin(), entries_.begin() + kKept);
        entries_.push_back(std::move(entry));
        ++total_;
    }
    /// Forgets the entries; the count of all goes on.
    void clear() { entries_.clear(); }
    /// Every entry recorded since the device was made (or since ResetTotal).
    uint64_t total() const { return total_; }
    void ResetTotal() { total_ = entries_.size(); }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const T& operator[](size_t i) const { return entries_[i]; }
    const T& front() const { return entries_.front(); }
    const T& back() const { return entries_.back(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    const std::vector<T>& recent() const { return entries_; }
    bool operator==(const std::vector<T>& other) const { return entries_ == other; }

private:
    std::vector<T> entries_;
    uint64_t total_ = 0;
};

class HeadlessDevice : public engine::Device {
public:
    explicit HeadlessDevice(double step = 1.0 / 60.0, glm::ivec2 screen = {540, 960});

    /// The fixed step; while the engine holds game time to real time, the frame also waits until
    /// a step of real time has passed since the previous one.
    double NextFrameDelta() override;
    void SetStep(double step) { step_ = step; }
    double step() const { return step_; }

    glm::ivec2 ScreenSize() const override { return screen_; }
    void SetScreenSize(glm::ivec2 size) { screen_ = size; }

    // pointer script
    void PointerDown(glm::vec2 screen);
    void PointerMove(glm::vec2 screen);
    void PointerUp(glm::vec2 screen);
    void CollectPointerEvents(std::vector<engine::PointerEvent>& out) override;

    bool IsAndroid() const override { return android_; }
    void SetAndroid(bool android) { android_ = android; }
    std::string Platform() const override { return android_ ? "android" : "headless"; }
    void OpenURL(const std::string& url) override { openedUrls.push_back(url); }

    /// The machine's facts, set by tests: a fixed identifier, "Headless" system and model,
    /// English, UTC, a full battery, a local network.
    engine::DeviceFacts facts = DefaultFacts();
    static engine::DeviceFacts DefaultFacts();
    engine::DeviceFacts Facts() const override { return facts; }
    /// The device's reachability (scenario "network" steps). Offline, every request fails at once
    /// as a connection error, before the answer table or the network.
    void SetNetworkReachable(bool reachable) {
        facts.reachability = reachable ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                       : engine::NetworkReachability::NotReachable;
    }

    // HTTP answer table. Offline (SetNetworkReachable(false)) every request is a connection error.
    // Until a row or a responder is set, requests go to the network; after that, never: a request is answered by the first row whose path its URL ends with (a row
    // with `times` left), else by the responder, else with a connection error.
    struct HttpAnswer {
        std::string urlEnding;
        engine::HttpResponse response;
        int times = -1; // answers left; negative: every time
    };
    void AddHttpAnswer(std::string urlEnding, engine::HttpResponse response, int times = -1);
    void SetHttpResponder(std::function<engine::HttpResponse(const engine::HttpRequest&)> responder);
    /// Every request the table answered, oldest first.
    std::vector<engine::HttpRequest> httpRequests;
    bool AnswerHttp(const engine::HttpRequest& request, engine::HttpResponse& response) override;

    struct SoundPlay {
        uint64_t source;
        std::string clip;
        float volume;
        float pitch;
        bool loop;
    };
    void AudioPlay(uint64_t sourceId, const engine::AudioClip& clip, float volume, float pitch, bool loop) override;
    void AudioStop(uint64_t sourceId) override { stoppedSources.push_back(sourceId); }
    struct VolumeChange {
        uint64_t source;
        float volume;
    };
    void AudioSetVolume(uint64_t sourceId, float volume) override { volumeChanges.push_back({sourceId, volume}); }
    void HapticInit() override { ++hapticInits; }
    void HapticPlay(int preset) override { haptics.push_back(preset); }

    // What was played, stopped, changed and felt: the recent part and the counts.
    RecentHistory<SoundPlay> sounds;
    RecentHistory<uint64_t> stoppedSources;
    RecentHistory<VolumeChange> volumeChanges;
    RecentHistory<int> haptics;
    int hapticInits = 0;
    std::vector<std::string> openedUrls;

private:
    double step_;
    std::optional<std::chrono::steady_clock::time_point> lastFrame_;
    glm::ivec2 screen_;
    bool android_ = false;
    std::vector<engine::PointerEvent> pending_;
    bool answering_ = false;
    std::vector<HttpAnswer> httpAnswers_;
    std::function<engine::HttpResponse(const engine::HttpRequest&)> responder_;
};

} // namespace devices
