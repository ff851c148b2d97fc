#pragma once
// Level parameters tuned from the backend: the blast threshold of all levels and one row per
// level, chosen by the level's index. Default text: content/remote/LevelRemote.json.
#include <cstdint>
#include <memory>
#include <vector>

#include "game/analytics/RemoteInfoSO.h"

namespace Main::Remotes::Level_Remote {

struct LevelRemote : CV::Velk::RemoteInfo {
    /// One level's row.
    struct LevelData {
        /// Rings to blast to win.
        int32_t BlastAmountToBeat = 100;
        /// Percentage threshold of the colour draw of new holders.
        int32_t FieldColorPercentage = 40;
        /// Chance in percent that a new holder gets one closed end.
        int32_t ClosedTipPercentage = 0;
        /// Fewest and most rings on a new holder.
        int32_t MinRingAmount = 2;
        int32_t MaxRingAmount = 4;

        void ReadJson(const nlohmann::json& j);
        void WriteJson(engine::json::RecordWriter& w) const;
        bool operator==(const LevelData&) const = default;
    };

    /// Rings of one colour a holder needs to blast (all levels).
    int32_t SameColorAmountToBlast = 6;
    std::vector<LevelData> LevelDataList;

    void ReadJson(const nlohmann::json& j);
    void WriteJson(engine::json::RecordWriter& w) const;
    bool operator==(const LevelRemote&) const = default;
};

class LevelRemoteSo : public CV::Velk::RemoteInfoSO<LevelRemote> {
public:
    static constexpr const char* kRemoteKey = "level_remote";
    static constexpr const char* kJsonFile = "remote/LevelRemote";

    LevelRemoteSo(std::string remoteKey_ = kRemoteKey, std::string jsonFile_ = kJsonFile)
        : RemoteInfoSO(std::move(remoteKey_), std::move(jsonFile_)) {}

    /// The game's asset (one per process), shared by the remote manager and every level.
    static const std::shared_ptr<LevelRemoteSo>& Asset();
};

} // namespace Main::Remotes::Level_Remote
