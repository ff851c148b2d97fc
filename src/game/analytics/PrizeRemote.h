#pragma once
// Money prizes tuned from the backend. Default text: content/remote/PrizeRemote.json.
#include <cstdint>
#include <memory>

#include "game/analytics/RemoteInfoSO.h"

namespace Main::Remotes::Prizes_Remote {

struct PrizeRemote : CV::Velk::RemoteInfo {
    /// Prizes are never negative (winning never costs money) and at most a billion.
    static constexpr int32_t kMaxPrize = 1000000000;

    /// Paid once, at the first level start on a device.
    int32_t InitialCoin = 100;
    /// Paid after each won level.
    int32_t EachLevelCoin = 100;

    /// A prize below 0 or above kMaxPrize, or not a whole number, is reported and takes the fallback's.
    void ReadChecked(const engine::json::Reader& r, const PrizeRemote& fallback, const CV::Velk::FieldReport& report);
    void ReadJson(const nlohmann::json& j);
    void WriteJson(engine::json::RecordWriter& w) const;
    bool operator==(const PrizeRemote&) const = default;
};

class PrizeRemoteSo : public CV::Velk::RemoteInfoSO<PrizeRemote> {
public:
    static constexpr const char* kRemoteKey = "prize_remote";
    static constexpr const char* kJsonFile = "remote/PrizeRemote";

    PrizeRemoteSo(std::string remoteKey_ = kRemoteKey, std::string jsonFile_ = kJsonFile)
        : RemoteInfoSO(std::move(remoteKey_), std::move(jsonFile_)) {}

    /// The game's asset (one per process).
    static const std::shared_ptr<PrizeRemoteSo>& Asset();
};

} // namespace Main::Remotes::Prizes_Remote
