#include "game/analytics/PrizeRemote.h"

namespace Main::Remotes::Prizes_Remote {

void PrizeRemote::ReadChecked(const engine::json::Reader& r, const PrizeRemote& fallback,
                              const CV::Velk::FieldReport& report) {
    CV::Velk::ReadField(r, "InitialCoin", InitialCoin, fallback.InitialCoin, report, 0, kMaxPrize);
    CV::Velk::ReadField(r, "EachLevelCoin", EachLevelCoin, fallback.EachLevelCoin, report, 0, kMaxPrize);
}

void PrizeRemote::ReadJson(const nlohmann::json& j) { ReadChecked(engine::json::Reader(j), PrizeRemote{}, {}); }

void PrizeRemote::WriteJson(engine::json::RecordWriter& w) const {
    w.Field("InitialCoin", InitialCoin);
    w.Field("EachLevelCoin", EachLevelCoin);
}

const std::shared_ptr<PrizeRemoteSo>& PrizeRemoteSo::Asset() {
    static const std::shared_ptr<PrizeRemoteSo> asset = std::make_shared<PrizeRemoteSo>();
    return asset;
}

} // namespace Main::Remotes::Prizes_Remote
