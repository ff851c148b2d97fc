/*
 * Drives the remote-info assets through their common base, so loading needs no knowledge of the
 * record types.
 */
#include "game/analytics/RemoteManager.h"

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "game/analytics/LevelRemote.h"
#include "game/analytics/PowerUpsRemote.h"
#include "game/analytics/PrizeRemote.h"
#include "game/analytics/SecondChanceRemote.h"
#include "game/analytics/UserJourneySystemSettings.h"

namespace CV::Velk {

void RemoteManager::SetupRemote() {
    for (size_t i = 0; i < _remoteInfoSos.size(); ++i) {
        if (!_remoteInfoSos[i]) {
            engine::Log::Error(fmt::format("RemoteManager: remote-info slot {} is empty", i));
            // An empty slot is skipped so the remaining records still load.
            continue;
        }
        _remoteInfoSos[i]->LoadRemoteValues();
    }
}

// The returned pointers share ownership with the assets, so loading through this list fills the
// same level, prize and power-up records that their Asset() calls hand out.
std::vector<std::shared_ptr<RemoteInfoSOBase>> RemoteManager::GameRemoteInfoSos() {
    return {Main::Remotes::Level_Remote::LevelRemoteSo::Asset(), Main::Remotes::Prizes_Remote::PrizeRemoteSo::Asset(),
            Main::Remotes::PowerUpRemotes::PowerUpsRemoteSo::Asset(), Analytics::UserJourneySystemSettingsSO::Asset(),
            Main::Remotes::SecondChanceRemotes::SecondChanceRemoteSo::Asset()};
}

} // namespace CV::Velk
