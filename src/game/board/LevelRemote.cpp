/*
 * Converts the blast threshold and the per-level rows to and from JSON, and hands out the one
 * asset that holds them. LevelRemote handles the outer record and passes each row to LevelData,
 * whose reader and writer must use the same keys for a saved record to read back.
 */
#include "game/board/LevelRemote.h"

namespace Main::Remotes::Level_Remote {
namespace json = engine::json;

void LevelRemote::LevelData::ReadJson(const nlohmann::json& j) {
    json::Read(j, "BlastAmountToBeat", BlastAmountToBeat);
    json::Read(j, "FieldColorPercentage", FieldColorPercentage);
    json::Read(j, "ClosedTipPercentage", ClosedTipPercentage);
    json::Read(j, "MinRingAmount", MinRingAmount);
    json::Read(j, "MaxRingAmount", MaxRingAmount);
}

void LevelRemote::LevelData::WriteJson(json::RecordWriter& w) const {
    w.Field("BlastAmountToBeat", BlastAmountToBeat);
    w.Field("FieldColorPercentage", FieldColorPercentage);
    w.Field("ClosedTipPercentage", ClosedTipPercentage);
    w.Field("MinRingAmount", MinRingAmount);
    w.Field("MaxRingAmount", MaxRingAmount);
}

void LevelRemote::ReadJson(const nlohmann::json& j) {
    json::Read(j, "SameColorAmountToBlast", SameColorAmountToBlast);
    // A list of rows is taken whole or not at all, like every list of the record form.
    const nlohmann::json* list = json::detail::Member(j, "LevelDataList");
    // Leaves the present rows alone, though the threshold above has already been read. An empty
    // array passes this test and empties the list.
    if (!list || !list->is_array()) return;
    std::vector<LevelData> rows;
    rows.reserve(list->size());
    for (const nlohmann::json& element : *list) {
        if (!element.is_object()) return;
        // Made anew for each element, so it starts from the struct's defaults and not from the row
        // before.
        LevelData row;
        row.ReadJson(element);
        rows.push_back(row);
    }
    LevelDataList = std::move(rows);
}

void LevelRemote::WriteJson(json::RecordWriter& w) const {
    w.Field("SameColorAmountToBlast", SameColorAmountToBlast);
    std::vector<json::RecordWriter> rows;
    rows.reserve(LevelDataList.size());
    for (const LevelData& row : LevelDataList) {
        json::RecordWriter r;
        row.WriteJson(r);
        rows.push_back(std::move(r));
    }
    w.Objects("LevelDataList", rows);
}

// Created at the first call; the returned reference stays valid because the pointer is static.
const std::shared_ptr<LevelRemoteSo>& LevelRemoteSo::Asset() {
    static const std::shared_ptr<LevelRemoteSo> asset = std::make_shared<LevelRemoteSo>();
    return asset;
}

} // namespace Main::Remotes::Level_Remote
