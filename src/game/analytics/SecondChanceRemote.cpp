/*
 * Reads and writes the second chance's one switch and hands out the asset that holds it. Both ways
 * of reading end in ReadChecked, so they share one rule for bad values.
 */
#include "game/analytics/SecondChanceRemote.h"

#include "engine/EngineLocal.h"

namespace Main::Remotes::SecondChanceRemotes {

void SecondChanceRemote::ReadChecked(const engine::json::Reader& r, const SecondChanceRemote& fallback,
                                     const CV::Velk::FieldReport& report) {
    CV::Velk::ReadField(r, "OfferWhenOutOfRoom", OfferWhenOutOfRoom, fallback.OfferWhenOutOfRoom, report);
}

void SecondChanceRemote::ReadJson(const nlohmann::json& j) {
    // The fallback is a fresh record, not this object's present value, so a value of the wrong
    // kind gives true.
    ReadChecked(engine::json::Reader(j), SecondChanceRemote{}, {});
}

void SecondChanceRemote::WriteJson(engine::json::RecordWriter& w) const {
    w.Field("OfferWhenOutOfRoom", OfferWhenOutOfRoom);
}

const std::shared_ptr<SecondChanceRemoteSo>& SecondChanceRemoteSo::Asset() {
    // the record of the current engine: remote settings fill it per run
    static engine::EngineLocal<std::shared_ptr<SecondChanceRemoteSo>> asset{
        engine::MakeEach{}, [] { return std::make_shared<SecondChanceRemoteSo>(); }};
    return asset.get();
}

} // namespace Main::Remotes::SecondChanceRemotes
