/*
 * Turns JSON into level settings and back, checking values on the way in. ReadChecked reads the
 * shared threshold, then builds the level rows in a local list through LevelData::Read and
 * installs that list only once it is complete. Row position is the link to the fallback: a refused
 * or missing row is filled from the same index there.
 */
#include "game/analytics/LevelRemote.h"

#include <fmt/format.h>

#include "engine/EngineLocal.h"

namespace Main::Remotes::Level_Remote {
namespace json = engine::json;

bool LevelRemote::LevelData::Read(const json::Reader& r, const std::function<void(const json::ReadError&)>& onError) {
    bool ok = true;
    auto field = [&](const char* name, int32_t& value, int32_t min, int32_t max) {
        // A failed read clears ok but does not stop the later fields, so one pass reports every
        // bad field of the row.
        ok &= json::TryRead([&] { value = r.Get<int32_t>(name, value, min, max); }, onError);
    };
    field("BlastAmountToBeat", BlastAmountToBeat, 1, kMaxBlastAmountToBeat);
    field("FieldColorPercentage", FieldColorPercentage, 0, 100);
    field("ClosedTipPercentage", ClosedTipPercentage, 0, 100);
    field("MinRingAmount", MinRingAmount, 1, kMaxRingAmount);
    field("MaxRingAmount", MaxRingAmount, 1, kMaxRingAmount);
    // Compared only when all fields were accepted, since a refused one still holds its earlier
    // value. An absent field counts with the value it has: a row giving only MinRingAmount 5 meets
    // the built-in maximum of 4 and is refused.
    if (ok && MinRingAmount > MaxRingAmount) {
        onError(r.Error(fmt::format("needs 1 <= MinRingAmount <= MaxRingAmount (got {} and {})", MinRingAmount,
                                    MaxRingAmount)));
        ok = false;
    }
    return ok;
}

// Reads into a fresh row and copies it only on success, so a refused row changes nothing here. In
// an accepted row, absent fields become the built-in values, not the ones held before.
void LevelRemote::LevelData::ReadJson(const nlohmann::json& j) {
    LevelData row;
    if (row.Read(json::Reader(j), [](const json::ReadError&) {})) *this = row;
}

void LevelRemote::LevelData::WriteJson(json::RecordWriter& w) const {
    w.Field("BlastAmountToBeat", BlastAmountToBeat);
    w.Field("FieldColorPercentage", FieldColorPercentage);
    w.Field("ClosedTipPercentage", ClosedTipPercentage);
    w.Field("MinRingAmount", MinRingAmount);
    w.Field("MaxRingAmount", MaxRingAmount);
}

void LevelRemote::ReadChecked(const json::Reader& r, const LevelRemote& fallback, const CV::Velk::FieldReport& report) {
    CV::Velk::ReadField(r, "SameColorAmountToBlast", SameColorAmountToBlast, fallback.SameColorAmountToBlast,
                        report, 1, kMaxSameColorAmountToBlast);
    std::optional<json::Reader> list;
    std::vector<json::Reader> elements;
    // Both calls sit in the try because a list of the wrong kind has no rows to check one by one;
    // the fallback's list then replaces it as a whole.
    try {
        list = r.Find("LevelDataList");
        if (!list) return;
        elements = list->Elements();
    } catch (const json::ReadError& e) {
        LevelDataList = fallback.LevelDataList;
        report.Refused(e, fmt::format("the {} rows of {}", fallback.LevelDataList.size(), report.fallbackName));
        return;
    }
    std::vector<LevelData> rows;
    rows.reserve(elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        LevelData row;
        std::vector<json::ReadError> problems;
        if (!elements[i].IsObject())
            problems.push_back(elements[i].Error("expected a row object, found " + json::Describe(elements[i].json())));
        else
            row.Read(elements[i], [&](const json::ReadError& e) { problems.push_back(e); });
        if (!problems.empty()) {
            const bool hasRow = i < fallback.LevelDataList.size();
            // The whole row is replaced, even for one bad field, so a minimum and maximum from
            // different sources never meet. With a 10-row fallback, bad row 3 takes its row 3,
            // while bad row 12 takes the built-in row.
            row = hasRow ? fallback.LevelDataList[i] : LevelData{};
            const std::string instead = hasRow ? fmt::format("row {} of {}", i, report.fallbackName)
                                        : fallback.LevelDataList.empty()
                                            ? std::string("the built-in row")
                                            : fmt::format("the built-in row ({} has {} rows)", report.fallbackName,
                                                          fallback.LevelDataList.size());
            for (const json::ReadError& e : problems)
                report.Refused(e, instead);
        }
        rows.push_back(row);
    }
    // A table shorter than the levels it serves: the levels beyond it take their rows from the
    // fallback, row by row, instead of finding none.
    if (rows.size() < fallback.LevelDataList.size()) {
        if (report.warn)
            report.warn(fmt::format("LevelDataList has {} row{}, fewer than the {} of {}: rows {} to {} are taken from it",
                                    rows.size(), rows.size() == 1 ? "" : "s", fallback.LevelDataList.size(),
                                    report.fallbackName, rows.size(), fallback.LevelDataList.size() - 1));
        // Starts at the first index not yet covered: 3 rows read against a fallback of 5 append
        // rows 3 and 4. An empty list receives all the fallback's rows.
        rows.insert(rows.end(), fallback.LevelDataList.begin() + static_cast<std::ptrdiff_t>(rows.size()),
                    fallback.LevelDataList.end());
    }
    LevelDataList = std::move(rows);
}

// The fallback here is a default record with no rows, so a bad row becomes the built-in row and
// nothing is appended. The empty report has no callbacks, which makes refusals silent.
void LevelRemote::ReadJson(const nlohmann::json& j) {
    ReadChecked(json::Reader(j), LevelRemote{}, CV::Velk::FieldReport{});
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

const std::shared_ptr<LevelRemoteSo>& LevelRemoteSo::Asset() {
    // the record of the current engine: remote settings fill it per run
    static engine::EngineLocal<std::shared_ptr<LevelRemoteSo>> asset{
        engine::MakeEach{}, [] { return std::make_shared<LevelRemoteSo>(); }};
    return asset.get();
}

} // namespace Main::Remotes::Level_Remote
