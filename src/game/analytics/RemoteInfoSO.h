#pragma once
// Remote-info records: game records that the maker tunes from the backend. Each asset names its
// remote key and a default JSON text in content/; at start-up the remote value of the key wins and
// the default is used only when the key is absent (also when no configuration came at all).
#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/io/JsonReader.h"
#include "game/sdk/RemoteConfigs.h"

namespace CV::Velk {

/// Where the fields a record refuses while it is read are told, and what stands in for them.
struct FieldReport {
    /// One line per refused field.
    std::function<void(const std::string&)> log;
    /// Whose values stand in ("the default record", "the built-in values").
    std::string fallbackName = "the built-in values";
    /// A warning about the record as a whole (a list shorter than its fallback's).
    std::function<void(const std::string&)> warn;

    /// "<path>: expected …, found …; using <instead>".
    void Refused(const engine::json::ReadError& error, const std::string& instead) const {
        if (log) log(std::string(error.what()) + "; using " + instead);
    }
    /// The same with the stand-in value's JSON text: "using 100 from the default record".
    template <class T> void RefusedValue(const engine::json::ReadError& error, const T& value) const {
        Refused(error, nlohmann::json(value).dump() + " from " + fallbackName);
    }
};

namespace detail {
template <class T> struct IsVector : std::false_type {};
template <class E> struct IsVector<std::vector<E>> : std::true_type {};

// The value as T; numbers (also the elements of a list of numbers) within [min, max] when ranged.
template <class T, class N> T ReadAs(const engine::json::Reader& r, bool ranged, N min, N max) {
    if constexpr (IsVector<T>::value) {
        T out;
        for (const engine::json::Reader& e : r.Elements())
            out.push_back(ReadAs<typename T::value_type>(e, ranged, min, max));
        return out;
    } else if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
        return ranged ? r.As<T>(static_cast<T>(min), static_cast<T>(max)) : r.As<T>();
    } else {
        return r.As<T>();
    }
}

template <class T, class N>
void ReadField(const engine::json::Reader& r, std::string_view name, T& field, const T& fallback,
               const FieldReport& report, bool ranged, N min, N max) {
    try {
        if (std::optional<engine::json::Reader> member = r.Find(name))
            field = ReadAs<T>(*member, ranged, min, max);
    } catch (const engine::json::ReadError& e) {
        field = fallback;
        report.RefusedValue(e, fallback);
    }
}
} // namespace detail

/// Reads member `name` of a record into `field`: absent keeps `field`; a value of the wrong kind
/// is reported and `fallback` is taken instead.
template <class T>
void ReadField(const engine::json::Reader& r, std::string_view name, T& field, const T& fallback,
               const FieldReport& report) {
    detail::ReadField(r, name, field, fallback, report, false, 0, 0);
}
/// The same for a number (or a list of numbers) that must lie within [min, max].
template <class T, class N>
void ReadField(const engine::json::Reader& r, std::string_view name, T& field, const T& fallback,
               const FieldReport& report, N min, N max) {
    detail::ReadField(r, name, field, fallback, report, true, min, max);
}

/// A record whose fields are checked when it is read: ReadChecked fills the fields it finds, and a
/// field (or a row) that is of the wrong kind or out of range is reported and takes the
/// fallback's value.
template <class T>
concept CheckedRecord = requires(T& t, const engine::json::Reader& r, const T& fallback,
                                 const FieldReport& report) { t.ReadChecked(r, fallback, report); };

/// Empty base of the remote-info records; records add public fields.
struct RemoteInfo {
    bool operator==(const RemoteInfo&) const = default;
};

/// The part of every remote-info asset that the remote manager drives.
class RemoteInfoSOBase {
public:
    virtual ~RemoteInfoSOBase() = default;
    /// The record = the default JSON text.
    virtual void LoadJSONData() = 0;
    /// The record = the remote value of the key, or the default JSON text when the key is absent.
    virtual void LoadRemoteValues() = 0;
    virtual const std::string& RemoteKey() const = 0;
    /// The record back to what the asset holds before any load (a fresh process's state).
    virtual void ResetRecord() = 0;
};

namespace detail {
/// The text of a content resource and whether it could be read (the failure is logged).
std::optional<std::string> LoadJsonFileText(const std::string& jsonFile);
void ReportUnreadableDefault(const std::string& remoteKey, const std::string& jsonFile, const std::string& error);
void ReportEmptyRecord(const std::string& remoteKey, const std::string& jsonFile);
/// Logs a field refused by the record of `remoteKey` read from `what` ("the remote value").
void ReportRefusedField(const std::string& remoteKey, std::string_view what, const std::string& line);
/// Logs a warning about the record of `remoteKey` read from `what`.
void ReportRecordWarning(const std::string& remoteKey, std::string_view what, const std::string& line);
} // namespace detail

template <class T>
    requires std::derived_from<T, Velk::RemoteInfo> && OrvoSDK::JsonRecordType<T>
class RemoteInfoSO : public RemoteInfoSOBase {
public:
    /// `jsonFile` is a content resource name ("remote/LevelRemote"); `authored` is the record the
    /// asset holds until it is loaded.
    RemoteInfoSO(std::string remoteKey_, std::string jsonFile_, T authored = T{})
        : remoteKey(std::move(remoteKey_)), remoteInfo(authored), jsonFile(std::move(jsonFile_)),
          _authored(std::move(authored)) {}

    /// The key of this record among the remote settings.
    std::string remoteKey;
    /// The record in effect; empty after a remote value that was not valid JSON.
    std::optional<T> remoteInfo;
    /// The content resource holding the default record.
    std::string jsonFile;

    /// The record for the game's readers. When the record is empty (its remote value did not read)
    /// readers get the default JSON's record instead, logged once, so the game keeps working.
    const T& RemoteInfo() const {
        if (remoteInfo) return *remoteInfo;
        if (!_fallback) {
            detail::ReportEmptyRecord(remoteKey, jsonFile);
            _fallback = GetJSONFileData().value_or(T{});
        }
        return *_fallback;
    }

    /// The JSON form of the record in effect (how the default file is authored).
    std::string ConvertCurrentInfoToJSON() const { return OrvoSDK::ToJsonText(RemoteInfo()); }

    /// The default JSON text read as a fresh record; nothing (logged) when missing or malformed.
    /// A checked record's refused fields are logged and take the built-in values.
    std::optional<T> GetJSONFileData() const {
        std::optional<std::string> text = detail::LoadJsonFileText(jsonFile);
        if (!text) return std::nullopt;
        nlohmann::json parsed;
        std::string error = OrvoSDK::detail::ParseRecord(*text, parsed);
        if (!error.empty()) {
            detail::ReportUnreadableDefault(remoteKey, jsonFile, error);
            return std::nullopt;
        }
        return ReadRecord(parsed, T{}, "the default JSON \"" + jsonFile + "\"", "the built-in values");
    }

    /// The record = the default JSON; an unreadable default keeps the record held so far.
    void LoadJSONData() override {
        if (std::optional<T> record = GetJSONFileData())
            remoteInfo = std::move(record);
        else if (!remoteInfo)
            remoteInfo = T{};
        _fallback.reset();
    }

    /// A checked record's refused fields (and rows) take the default JSON's values.
    void LoadRemoteValues() override {
        if constexpr (CheckedRecord<T>) {
            const OrvoSDK::DataModels::RemoteConfigData* entry = OrvoSDK::RemoteConfigs::Find(remoteKey);
            if (!entry) {
                LoadJSONData();
            } else {
                OrvoSDK::detail::LogRecordText(remoteKey, entry->value);
                nlohmann::json parsed;
                std::string error = OrvoSDK::detail::ParseRecord(entry->value, parsed);
                if (!error.empty()) {
                    OrvoSDK::detail::WarnConversion(remoteKey, error);
                    remoteInfo.reset(); // empty: readers get the default JSON's record, logged
                } else {
                    remoteInfo = ReadRecord(parsed, GetJSONFileData().value_or(T{}), "the remote value",
                                            "the default record");
                }
            }
        } else {
            std::optional<T> remote;
            if (OrvoSDK::RemoteConfigs::Get<T>(remoteKey, remote))
                remoteInfo = std::move(remote); // empty when unreadable
            else
                LoadJSONData();
        }
        _fallback.reset();
    }

    const std::string& RemoteKey() const override { return remoteKey; }

    void ResetRecord() override {
        remoteInfo = _authored;
        _fallback.reset();
    }

private:
    T _authored;
    T ReadRecord(const nlohmann::json& parsed, const T& fallback, const std::string& what, const char* fallbackName) const {
        T record{};
        if constexpr (CheckedRecord<T>) {
            FieldReport report{[&](const std::string& line) { detail::ReportRefusedField(remoteKey, what, line); },
                               fallbackName,
                               [&](const std::string& line) { detail::ReportRecordWarning(remoteKey, what, line); }};
            record.ReadChecked(engine::json::Reader(parsed), fallback, report);
        } else {
            record.ReadJson(parsed);
        }
        return record;
    }

    mutable std::optional<T> _fallback;
};

} // namespace CV::Velk
