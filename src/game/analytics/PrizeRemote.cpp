/*
 * Reads, checks and writes the two coin prizes and hands out the shared asset that holds them.
 */
#include "game/analytics/PrizeRemote.h"

#include "engine/EngineLocal.h"

namespace Main::Remotes::Prizes_Remote {

void PrizeRemote::ReadChecked(const engine::json::Reader& r, const PrizeRemote& fallback,
                              const CV::Velk::FieldReport& report) {
    CV::Velk::ReadField(r, "InitialCoin", InitialCoin, fallback.InitialCoin, report, 0, kMaxPrize);
    // Zero is accepted and switches the prize off; -1 is refused and takes the fallback's amount.
    // An absent member is no error and keeps the value already in the field.
    CV::Velk::ReadField(r, "EachLevelCoin", EachLevelCoin, fallback.EachLevelCoin, report, 0, kMaxPrize);
}

// With a default record as fallback, a refused prize silently becomes 100.
void PrizeRemote::ReadJson(const nlohmann::json& j) { ReadChecked(engine::json::Reader(j), PrizeRemote{}, {}); }

void PrizeRemote::WriteJson(engine::json::RecordWriter& w) const {
    w.Field("InitialCoin", InitialCoin);
    w.Field("EachLevelCoin", EachLevelCoin);
}

const std::shared_ptr<PrizeRemoteSo>& PrizeRemoteSo::Asset() {
    // the record of the current engine: remote settings fill it per run
    static engine::EngineLocal<std::shared_ptr<PrizeRemoteSo>> asset{
        engine::MakeEach{}, [] { return std::make_shared<PrizeRemoteSo>(); }};
    return asset.get();
}

} // namespace Main::Remotes::Prizes_Remote
