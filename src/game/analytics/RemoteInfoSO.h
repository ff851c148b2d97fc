#pragma once
// Remote-info records: game records that the maker tunes from the backend. Each asset names its
// remote key and a default JSON text in content/; at start-up the remote value of the key wins and
// the default is used only when the key is absent (also when no configuration came at all).
#include <concepts>
#include <optional>
#include <string>
#include <utility>

#include "game/sdk/RemoteConfigs.h"

namespace CV::Velk {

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
void ReportUnreadableDefault(const std::string& remoteKey, const std::string& jsonFile,
                             const std::string& error);
void ReportEmptyRecord(const std::string& remoteKey, const std::string& jsonFile);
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
    std::optional<T> GetJSONFileData() const {
        std::optional<std::string> text = detail::LoadJsonFileText(jsonFile);
        if (!text) return std::nullopt;
        nlohmann::json parsed;
        std::string error = OrvoSDK::detail::ParseRecord(*text, parsed);
        if (!error.empty()) {
            detail::ReportUnreadableDefault(remoteKey, jsonFile, error);
            return std::nullopt;
        }
        T record{};
        record.ReadJson(parsed);
        return record;
    }

    /// The record = the default JSON; an unreadable default keeps the record held so far.
    void LoadJSONData() override {
        if (std::optional<T> record = GetJSONFileData())
            remoteInfo = std::move(record);
        else if (!remoteInfo)
            remoteInfo = T{};
        _fallback.reset();
    }

    void LoadRemoteValues() override {
        std::optional<T> remote;
        if (OrvoSDK::RemoteConfigs::Get<T>(remoteKey, remote))
            remoteInfo = std::move(remote); // empty when unreadable
        else
            LoadJSONData();
        _fallback.reset();
    }

    const std::string& RemoteKey() const override { return remoteKey; }

    void ResetRecord() override {
        remoteInfo = _authored;
        _fallback.reset();
    }

private:
    T _authored;
    mutable std::optional<T> _fallback;
};

} // namespace CV::Velk
