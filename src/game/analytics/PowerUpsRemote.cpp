#include "game/analytics/PowerUpsRemote.h"

namespace Main::Remotes::PowerUpRemotes {

void PowerUpsRemote::ReadJson(const nlohmann::json& j) {
    engine::json::Read(j, "HammerPrice", HammerPrice);
    engine::json::Read(j, "RefreshPrice", RefreshPrice);
    engine::json::Read(j, "MoveOrSwapPrice", MoveOrSwapPrice);
}

void PowerUpsRemote::WriteJson(engine::json::RecordWriter& w) const {
    w.Field("HammerPrice", HammerPrice);
    w.Field("RefreshPrice", RefreshPrice);
    w.Field("MoveOrSwapPrice", MoveOrSwapPrice);
}

const std::shared_ptr<PowerUpsRemoteSo>& PowerUpsRemoteSo::Asset() {
    static const std::shared_ptr<PowerUpsRemoteSo> asset = std::make_shared<PowerUpsRemoteSo>();
    return asset;
}

} // namespace Main::Remotes::PowerUpRemotes
