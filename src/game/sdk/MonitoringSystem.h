#pragma once
// Frame-rate sampling while a level is played: a sample every 2 s of game clock (with catch-up
// samples after a late frame); at the level's end one "low_avg_fps" monitoring record when the
// average is below 30, at most once per player level.
#include <optional>
#include <string>
#include <vector>

#include "game/sdk/SdkState.h"

namespace OrvoSDK {

class MonitoringSystem {
public:
    static constexpr float FpsRecordPeriod = 2.f;
    static constexpr double kLowAverage = 30.0;

    // The sampling of the current engine's SDK (SdkState.h).
    static bool isRecordFPSOn() { return Sdk().monitoring.isRecordFPSOn; }
    static float nextFpsRecordTime() { return Sdk().monitoring.nextFpsRecordTime; }
    static const std::vector<double>& fpsRecords() { return Sdk().monitoring.fpsRecords; }

    static void ResetSystem();
    static void StartFPSCheckSystem();
    /// Every frame: a sample once the game clock is past the due time.
    static void RecordFPS();
    static void ReportLowAverageFPSIfNeeded();

    /// 1 / the last frame's unscaled duration in single precision, one decimal, ties to even; none
    /// for a frame of no length (no sample rather than 0 fps).
    static std::optional<double> Sample();
    /// "low_avg_fps_" + level + "_reported".
    static std::string ReportedKey(const std::string& level);
};

} // namespace OrvoSDK
