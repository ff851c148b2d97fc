/*
 * Turns each entry of a hand-written settings list into a key and text value, stopping at the
 * first bad entry with a message that gives its index. Entries gather in a local vector that is
 * moved to the caller after the last one passes.
 */
#include "game/sdk/datamodels/RemoteConfigData.h"

#include "game/sdk/datamodels/RecordRead.h"

#include <fmt/format.h>

namespace OrvoSDK::DataModels {

std::string ReadRemoteConfigList(const nlohmann::json& list, std::vector<RemoteConfigData>& out) {
    if (!list.is_array()) return "expected a list of {\"key\": …, \"value\": …} entries";
    std::vector<RemoteConfigData> configs;
    configs.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const nlohmann::json& entry = list[i];
        // The tests run in this order because operator[] on a const json object must not be given
        // an absent key.
        if (!entry.is_object() || !entry.contains("key") || !entry["key"].is_string())
            return fmt::format("entry {} has no text \"key\"", i);
        if (!entry.contains("value"))
            return fmt::format("entry {} (\"{}\") has no \"value\"", i, entry["key"].get<std::string>());
        const nlohmann::json& value = entry["value"];
        RemoteConfigData data;
        data.key = entry["key"].get<std::string>();
        // Text is taken as it is, since dump() would keep the JSON quotes: "5" and 5 both end as
        // 5, and null becomes the text null.
        if (value.is_string())
            data.value = value.get<std::string>();
        else if (value.is_boolean())
            data.value = value.get<bool>() ? "True" : "False";
        else
            data.value = value.dump();
        configs.push_back(std::move(data));
    }
    out = std::move(configs);
    return {};
}

} // namespace OrvoSDK::DataModels
