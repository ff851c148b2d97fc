#pragma once
// Level parameters tuned from the backend: the blast threshold of all levels and one row per
// level, chosen by the level's index. Default text: content/remote/LevelRemote.json.
#include <cstdint>
#include <memory>
#include <vector>

#include "game/analytics/RemoteInfoSO.h"

namespace Main::Remotes::Level_Remote {

struct LevelRemote : CV::Velk::RemoteInfo {
    // What the game can show: the bar counts up to the goal ("9999/9999" still fits it), a new
    // holder's rings sit apart on its arc up to eight, and a holder blasts at most twelve of one
    // colour.
    static constexpr int32_t kMaxBlastAmountToBeat = 9999;
    static constexpr int32_t kMaxRingAmount = 8;
    static constexpr int32_t kMaxSameColorAmountToBlast = 12;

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

        /// Reads a row field by field (absent fields keep their values) and checks it: the goal
        /// from 1 to kMaxBlastAmountToBeat, percentages from 0 to 100, 1 <= MinRingAmount <=
        /// MaxRingAmount <= kMaxRingAmount. Each problem goes to `onError` (its path names the
        /// field); false when there was one.
        bool Read(const engine::json::Reader& r, const std::function<void(const engine::json::ReadError&)>& onError);
        /// The lenient form of the record concept: a bad row keeps the built-in values.
        void ReadJson(const nlohmann::json& j);
        void WriteJson(engine::json::RecordWriter& w) const;
        bool operator==(const LevelData&) const = default;
    };

    /// Rings of one colour a holder needs to blast (all levels).
    int32_t SameColorAmountToBlast = 6;
    std::vector<LevelData> LevelDataList;

    /// A bad row is reported (naming the field) and replaced whole by the fallback's row of the
    /// same index, or the built-in row when the fallback has none; a LevelDataList that is not a
    /// list keeps the fallback's rows.
    void ReadChecked(const engine::json::Reader& r, const LevelRemote& fallback, const CV::Velk::FieldReport& report);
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
