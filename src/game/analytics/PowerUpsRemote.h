#pragma once
// Power-up prices in money units, tuned from the backend. Default text:
// content/remote/PowerUpsRemote.json.
#include <cstdint>
#include <memory>

#include "game/analytics/RemoteInfoSO.h"

namespace Main::Remotes::PowerUpRemotes {

struct PowerUpsRemote : CV::Velk::RemoteInfo {
    /// Prices are never negative and at most a billion.
    static constexpr int32_t kMaxPrice = 1000000000;

    int32_t HammerPrice = 0;
    int32_t RefreshPrice = 0;
    int32_t MoveOrSwapPrice = 0;

    /// A price below 0 or above kMaxPrice, or not a whole number, is reported and takes the fallback's.
    void ReadChecked(const engine::json::Reader& r, const PowerUpsRemote& fallback, const CV::Velk::FieldReport& report);
    void ReadJson(const nlohmann::json& j);
    void WriteJson(engine::json::RecordWriter& w) const;
    bool operator==(const PowerUpsRemote&) const = default;
};

class PowerUpsRemoteSo : public CV::Velk::RemoteInfoSO<PowerUpsRemote> {
public:
    static constexpr const char* kRemoteKey = "power_ups_remote";
    static constexpr const char* kJsonFile = "remote/PowerUpsRemote";

    PowerUpsRemoteSo(std::string remoteKey_ = kRemoteKey, std::string jsonFile_ = kJsonFile)
        : RemoteInfoSO(std::move(remoteKey_), std::move(jsonFile_)) {}

    /// The game's asset (one per process).
    static const std::shared_ptr<PowerUpsRemoteSo>& Asset();
};

} // namespace Main::Remotes::PowerUpRemotes
