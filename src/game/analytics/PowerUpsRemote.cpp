/*
 * Reads, checks and writes the power-up prices and hands out the shared asset that holds them.
 * Each price is judged alone, so one refused price leaves the others as read.
 */
#include "game/analytics/PowerUpsRemote.h"

#include "engine/EngineLocal.h"

namespace Main::Remotes::PowerUpRemotes {

void PowerUpsRemote::ReadChecked(const engine::json::Reader& r, const PowerUpsRemote& fallback,
                                 const CV::Velk::FieldReport& report) {
    CV::Velk::ReadField(r, "HammerPrice", HammerPrice, fallback.HammerPrice, report, 0, kMaxPrice);
    CV::Velk::ReadField(r, "RefreshPrice", RefreshPrice, fallback.RefreshPrice, report, 0, kMaxPrice);
    CV::Velk::ReadField(r, "MoveOrSwapPrice", MoveOrSwapPrice, fallback.MoveOrSwapPrice, report, 0, kMaxPrice);
}

// Refusals are silent here and fall back to a default record, so a price of -5 becomes 0.
void PowerUpsRemote::ReadJson(const nlohmann::json& j) {
    ReadChecked(engine::json::Reader(j), PowerUpsRemote{}, {});
}

void PowerUpsRemote::WriteJson(engine::json::RecordWriter& w) const {
    w.Field("HammerPrice", HammerPrice);
    w.Field("RefreshPrice", RefreshPrice);
    w.Field("MoveOrSwapPrice", MoveOrSwapPrice);
}

// The holder is a function-local static, built on the first call, so use does not depend on
// initialization order between source files.
const std::shared_ptr<PowerUpsRemoteSo>& PowerUpsRemoteSo::Asset() {
    // the record of the current engine: remote settings fill it per run
    static engine::EngineLocal<std::shared_ptr<PowerUpsRemoteSo>> asset{
        engine::MakeEach{}, [] { return std::make_shared<PowerUpsRemoteSo>(); }};
    return asset.get();
}

} // namespace Main::Remotes::PowerUpRemotes
