#pragma once
// Loads every remote-info asset of the game once, in the start-up sequence, after the SDK start-up
// has finished or timed out. Configurations applied later do not reach the assets.
#include <memory>
#include <vector>

#include "engine/scene/Singleton.h"
#include "game/analytics/RemoteInfoSO.h"

namespace CV::Velk {

class RemoteManager : public engine::Singleton<RemoteManager> {
public:
    RemoteManager() = default;
    explicit RemoteManager(std::vector<std::shared_ptr<RemoteInfoSOBase>> remoteInfoSos)
        : _remoteInfoSos(std::move(remoteInfoSos)) {}

    /// LoadRemoteValues on each asset in list order; an empty slot is logged and skipped.
    void SetupRemote();

    const std::vector<std::shared_ptr<RemoteInfoSOBase>>& remoteInfoSos() const { return _remoteInfoSos; }
    void SetRemoteInfoSos(std::vector<std::shared_ptr<RemoteInfoSOBase>> remoteInfoSos) {
        _remoteInfoSos = std::move(remoteInfoSos);
    }

    /// The game's assets, as the start scene lists them: level parameters, prizes, power-up
    /// prices, user-journey settings, the second chance's switch.
    static std::vector<std::shared_ptr<RemoteInfoSOBase>> GameRemoteInfoSos();

private:
    std::vector<std::shared_ptr<RemoteInfoSOBase>> _remoteInfoSos;
};


} // namespace CV::Velk
