/*
 * Reads and writes two coin amounts as JSON under matching keys, and hands out one shared settings
 * object.
 */
#include "game/board/PrizeRemote.h"

namespace Main::Remotes::Prizes_Remote {

void PrizeRemote::ReadJson(const nlohmann::json& j) {
    engine::json::Read(j, "InitialCoin", InitialCoin);
    engine::json::Read(j, "EachLevelCoin", EachLevelCoin);
}

void PrizeRemote::WriteJson(engine::json::RecordWriter& w) const {
    w.Field("InitialCoin", InitialCoin);
    w.Field("EachLevelCoin", EachLevelCoin);
}

// Made on the first call; later calls return the same pointer.
const std::shared_ptr<PrizeRemoteSo>& PrizeRemoteSo::Asset() {
    static const std::shared_ptr<PrizeRemoteSo> asset = std::make_shared<PrizeRemoteSo>();
    return asset;
}

} // namespace Main::Remotes::Prizes_Remote
