#pragma once
// One remote setting, and the settings list as tools write it by hand. Part of the SDK's wire
// records (target ringboard_sdk_wire): no SDK runtime state.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/JsonRecord.h"
#include "game/sdk/datamodels/RecordFields.h"

namespace OrvoSDK {

namespace DataModels {
/// One remote setting. The value is always text, also when it holds a JSON record.
struct RemoteConfigData {
    std::string key;
    std::string value;

    template <class Self, class Visit> static void Fields(Self& self, Visit& visit) {
        visit("key", self.key);
        visit("value", self.value);
    }
    void ReadJson(const nlohmann::json& j) { ReadFields(*this, j); }
    void WriteJson(engine::json::RecordWriter& w) const { WriteFields(*this, w); }
    bool operator==(const RemoteConfigData&) const = default;
};
struct InitResponse;

/// Reads a list of settings in the hand-written form [{"key": …, "value": …}, …] (scenarios, the
/// local backend's configs file). A value that is not text is taken as its text form: JSON for
/// numbers, records and lists, "True"/"False" for booleans. Returns an error message, empty on
/// success; `out` is only replaced on success.
std::string ReadRemoteConfigList(const nlohmann::json& list, std::vector<RemoteConfigData>& out);
} // namespace DataModels

} // namespace OrvoSDK
