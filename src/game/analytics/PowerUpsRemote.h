#pragma once
// Power-up prices in money units, tuned from the backend. Default text:
// content/remote/PowerUpsRemote.json.
#include <cstdint>
#include <memory>

#include "game/analytics/RemoteInfoSO.h"

namespace Main::Remotes::PowerUpRemotes {

struct PowerUpsRemote : CV::Velk::RemoteInfo {
    int32_t HammerPrice = 0;
    int32_t RefreshPrice = 0;
    int32_t MoveOrSwapPrice = 0;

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
