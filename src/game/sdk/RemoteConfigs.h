#pragma once
// The remote settings in effect: key and text-value pairs from the backend, and their typed
// look-ups. Until a configuration is applied the list is empty and every look-up falls back, so
// the game runs on its default values alone. The list is the current engine's SDK's (SdkState.h).
// Main thread only.
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/JsonRecord.h"
#include "game/sdk/SdkState.h"
#include "game/sdk/datamodels/RecordRead.h"
#include "game/sdk/datamodels/RemoteConfigData.h"

namespace OrvoSDK {

namespace detail {
// Text conversions as the runtime's invariant culture does them: surrounding white space is
// allowed, booleans are "True"/"False" in any letter case, numbers are decimal. Each returns an
// error message, empty on success.
std::string Convert(std::string_view text, bool& out);
std::string Convert(std::string_view text, int32_t& out);
std::string Convert(std::string_view text, int64_t& out);
std::string Convert(std::string_view text, float& out);
std::string Convert(std::string_view text, double& out);
std::string Convert(std::string_view text, std::string& out);
void WarnConversion(std::string_view key, std::string_view message);
void LogRecordText(std::string_view key, std::string_view value);
// Parses a record's text; an error message when it is not a JSON object.
std::string ParseRecord(std::string_view text, nlohmann::json& out);
/// "(Orvo) Remote config "<key>": <path>: expected …, found …" as a warning.
void WarnField(std::string_view key, const engine::json::ReadError& error);
} // namespace detail

template <class T>
concept RemoteValueType = std::same_as<T, bool> || std::same_as<T, int32_t> || std::same_as<T, int64_t> ||
                          std::same_as<T, float> || std::same_as<T, double> || std::same_as<T, std::string>;

class RemoteConfigs {
public:
    /// The list in effect; replaced as a whole, never merged.
    static std::vector<DataModels::RemoteConfigData>& remoteConfigData() { return Sdk().remote.remoteConfigData; }

    /// Replaces the list in effect.
    static void SetRemoteConfigData(std::vector<DataModels::RemoteConfigData> configs);
    /// Replaces the list from [{"key": …, "value": …}, …] (the scenario form). A value that is not
    /// text is taken as its text form: JSON for numbers, records and lists, "True"/"False" for
    /// booleans. A malformed list is logged and leaves the list in effect unchanged.
    static bool SetRemoteConfigDataFromJson(const nlohmann::json& list);
    static void Clear() { remoteConfigData().clear(); }

    // ---- the stored init answer ("ORVO_REMOTE_DATA" in the data directory)

    /// Reads the stored answer, if there is one, into RemoteContainer; an unreadable file leaves it
    /// empty and sends the "json_convert_error" event.
    static void TryGetLocalRemoteContainer();
    /// Writes an answer to the stored answer file, replacing it whole.
    static void TrySetLocalRemoteContainer(const DataModels::InitResponse& resp);
    /// Takes an answer's configs as the list in effect; invokes OnRemoteConfigLoaded.
    static void SetRemoteConfigs(const DataModels::InitResponse& resp);
    /// Takes the stored answer's configs, if one was read; invokes OnRemoteConfigLoaded in every case.
    static void SetRemoteConfigsFromLocal();
    /// The answer read from disk at start-up, or null.
    static const DataModels::InitResponse* RemoteContainer();
    static void ClearRemoteContainer();
    /// Invoked each time configs are applied.
    static std::function<void()>& OnRemoteConfigLoaded() { return Sdk().remote.onRemoteConfigLoaded; }
    static bool HasConfigs() { return !remoteConfigData().empty(); }

    /// The first entry with exactly this key (case-sensitive), or null.
    static const DataModels::RemoteConfigData* Find(std::string_view key);

    /// The typed value of a plain setting; the zero value when absent, and a warning plus the zero
    /// value when its text does not convert.
    template <RemoteValueType T> static T Get(std::string_view key) { return GetWithDefaultValue<T>(key, T{}); }

    /// As Get, but defaultValue when the key is absent. A text that does not convert still gives
    /// the zero value, not the default.
    template <RemoteValueType T> static T GetWithDefaultValue(std::string_view key, T defaultValue) {
        const DataModels::RemoteConfigData* entry = Find(key);
        if (!entry) return defaultValue;
        T value{};
        std::string error = detail::Convert(entry->value, value);
        if (error.empty()) return value;
        detail::WarnConversion(key, error);
        return T{};
    }

    /// Reads a record from a JSON setting into a fresh record. Returns whether the key is present;
    /// a present value that is not a JSON object warns and leaves jsonClass empty (still true).
    template <JsonRecordType T> static bool Get(std::string_view key, std::optional<T>& jsonClass) {
        jsonClass.reset();
        const DataModels::RemoteConfigData* entry = Find(key);
        if (!entry) return false;
        detail::LogRecordText(key, entry->value);
        nlohmann::json parsed;
        std::string error = detail::ParseRecord(entry->value, parsed);
        if (!error.empty()) {
            detail::WarnConversion(key, error);
            return true;
        }
        T record{};
        {
            // fields of the wrong kind are told, naming the key
            DataModels::RefusedFields refused([key](const engine::json::ReadError& e) { detail::WarnField(key, e); });
            record.ReadJson(parsed);
        }
        jsonClass = std::move(record);
        return true;
    }
};

} // namespace OrvoSDK
