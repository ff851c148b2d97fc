/*
 * Collects frame-rate samples in the current engine's SDK state and turns them into at most one
 * low-average record per level. StartFPSCheckSystem takes a first sample and arms the timer,
 * RecordFPS adds samples as they fall due, and ReportLowAverageFPSIfNeeded averages the list and
 * clears it.
 */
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
#include "game/sdk/datamodels/Responses.h"

namespace OrvoSDK {

namespace {
// 59.94 becomes 599.4, then 599, then 59.9; the tie 0.25 becomes 2.5, then 2, then 0.2.
double RoundTenth(double v) { return std::nearbyint(v * 10.0) / 10.0; } // ties to even
} // namespace

std::string MonitoringSystem::ReportedKey(const std::string& level) {
    return "low_avg_fps_" + level + "_reported";
}

// The due time is left as it was: RecordFPS ignores it while recording is off, and
// StartFPSCheckSystem sets it anew.
void MonitoringSystem::ResetSystem() {
    MonitoringState& m = Sdk().monitoring;
    m.isRecordFPSOn = false;
    m.fpsRecords = {};
}

std::optional<double> MonitoringSystem::Sample() {
    const float frame = engine::Engine::HasCurrent() ? engine::Time::unscaledDeltaTime() : 0.f;
    // a frame of no length (the first frame of a run, a stalled clock) says nothing of the rate
    if (!(frame > 0.f)) return std::nullopt;
    const float rate = 1.f / frame;
    // A tiny frame time can overflow the division to infinity, and one such sample would make the
    // whole average infinite.
    if (!std::isfinite(rate)) return std::nullopt;
    return RoundTenth(static_cast<double>(rate));
}

void MonitoringSystem::StartFPSCheckSystem() {
    MonitoringState& m = Sdk().monitoring;
    // Appends to the list without clearing it, so samples left from an earlier run without a
    // report or reset count in the next average.
    if (std::optional<double> sample = Sample()) m.fpsRecords.push_back(*sample);
    m.nextFpsRecordTime = static_cast<float>(ProgressionTracker::GameClock()) + FpsRecordPeriod;
    m.isRecordFPSOn = true;
}

void MonitoringSystem::RecordFPS() {
    MonitoringState& m = Sdk().monitoring;
    if (!m.isRecordFPSOn) return;
    // At most one sample per call. Due at 10 with the clock at 15, three successive frames move
    // the due time to 12, 14 and 16, each trying a sample.
    if (static_cast<float>(ProgressionTracker::GameClock()) > m.nextFpsRecordTime) {
        // from the previous due time: a late frame is followed by catch-up samples
        m.nextFpsRecordTime += FpsRecordPeriod;
        if (std::optional<double> sample = Sample()) m.fpsRecords.push_back(*sample);
    }
}

void MonitoringSystem::ReportLowAverageFPSIfNeeded() {
    MonitoringState& m = Sdk().monitoring;
    // Guards the division below; on this path recording stays as it was.
    if (m.fpsRecords.empty()) return;
    m.isRecordFPSOn = false;
    const double sum = std::accumulate(m.fpsRecords.begin(), m.fpsRecords.end(), 0.0);
    const double average = RoundTenth(sum / static_cast<double>(m.fpsRecords.size()));
    const std::string key = ReportedKey(ProgressionTracker::GetPlayerLevel());
    // The average is already rounded here, so 29.96 counts as 30.0 and is not reported. The stored
    // key outlasts the session, so a level reported once stays silent on later runs.
    if (average >= kLowAverage || engine::Prefs::HasKey(key)) {
        ResetSystem();
        return;
    }
    DataModels::FPSData data;
    data.fps = RoundTenth(average);
    OrvoBase::MonitoringData("low_avg_fps", ToJsonText(data));
    engine::Prefs::SetInt(key, 1);
    ResetSystem();
}

} // namespace OrvoSDK
