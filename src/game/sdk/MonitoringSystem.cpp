#include "game/sdk/MonitoringSystem.h"

#include <cmath>
#include <numeric>
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "engine/io/JsonRecord.h"
#include "engine/io/KeyValueStore.h"
#include "engine/schedule/Time.h"
#include "game/sdk/OrvoBase.h"
#include "game/sdk/ProgressionTracker.h"
#include "game/sdk/RemoteConfigs.h"

namespace OrvoSDK {

namespace {
double RoundTenth(double v) {
    return std::nearbyint(v * 10.0) / 10.0;
} // ties to even

struct FPSData {
    double fps = 0;
    void WriteJson(engine::json::RecordWriter& w) const { w.Field("fps", fps); }
    void ReadJson(const nlohmann::json& j) { engine::json::Read(j, "fps", fps); }
};
} // namespace

std::string MonitoringSystem::ReportedKey(const std::string& level) {
    return "low_avg_fps_" + level + "_reported";
}

void MonitoringSystem::ResetSystem() {
    isRecordFPSOn = false;
    fpsRecords = {};
}

std::optional<double> MonitoringSystem::Sample() {
    const float frame = engine::Engine::HasCurrent() ? engine::Time::unscaledDeltaTime() : 0.f;
    // a frame of no length (the first frame of a run, a stalled clock) says nothing of the rate
    if (!(frame > 0.f)) return std::nullopt;
    const float rate = 1.f / frame;
    if (!std::isfinite(rate)) return std::nullopt;
    return RoundTenth(static_cast<double>(rate));
}

void MonitoringSystem::StartFPSCheckSystem() {
    if (std::optional<double> sample = Sample()) fpsRecords.push_back(*sample);
    nextFpsRecordTime = static_cast<float>(ProgressionTracker::GameClock()) + FpsRecordPeriod;
    isRecordFPSOn = true;
}

void MonitoringSystem::RecordFPS() {
    if (!isRecordFPSOn) return;
    if (static_cast<float>(ProgressionTracker::GameClock()) > nextFpsRecordTime) {
        // from the previous due time: a late frame is followed by catch-up samples
        nextFpsRecordTime += FpsRecordPeriod;
        if (std::optional<double> sample = Sample()) fpsRecords.push_back(*sample);
    }
}

void MonitoringSystem::ReportLowAverageFPSIfNeeded() {
    if (fpsRecords.empty()) return;
    isRecordFPSOn = false;
    const double sum = std::accumulate(fpsRecords.begin(), fpsRecords.end(), 0.0);
    const double average = RoundTenth(sum / static_cast<double>(fpsRecords.size()));
    const std::string key = ReportedKey(ProgressionTracker::GetPlayerLevel());
    if (average >= kLowAverage || engine::Prefs::HasKey(key)) {
        ResetSystem();
        return;
    }
    FPSData data;
    data.fps = RoundTenth(average);
    OrvoBase::MonitoringData("low_avg_fps", ToJsonText(data));
    engine::Prefs::SetInt(key, 1);
    ResetSystem();
}

} // namespace OrvoSDK
