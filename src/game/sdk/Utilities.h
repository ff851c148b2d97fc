#pragma once
// The SDK's small static helpers: the millisecond clock, the signature, the hand-written custom
// JSON, the language table, the connection kind and the helpers for the SDK's files.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device/DeviceInfo.h"
#include "engine/io/JsonRecord.h"
#include "game/sdk/RemoteConfigs.h"
#include "game/sdk/datamodels/CustomData.h"
#include "game/sdk/datamodels/OrvoRequest.h"
#include "game/sdk/datamodels/RecordRead.h"
#include "game/sdk/datamodels/Responses.h"

namespace OrvoSDK {

namespace detail {
/// Reports a file that did not read as its record: the "json_convert_error" custom event.
void ReportConvertError(const std::string& message);
/// "(Orvo) <what>: <path>: expected …, found …" as a warning.
void ReportRefusedField(const std::string& what, const engine::json::ReadError& error);
} // namespace detail

class Utilities {
public:
    /// Milliseconds since the Unix epoch (UTC), truncated.
    static int64_t Timestamp();
    /// Tests may set the clock (null: the system clock).
    static inline std::function<int64_t()> clockForTests;

    /// HMAC-SHA256 of the body's bytes keyed with the secret's, 64 lower-case hex digits.
    static std::string SignString(std::string_view data, std::string_view secretKey);
    /// {"key": "value",...}: every value as text, fields, then doubles, floats, longs; logged.
    static std::string BuildCustomJson(const DataModels::CustomData& data);
    /// The two-letter upper-case code of a system language ("EN" for an unknown one).
    static std::string GetISOCODE(engine::SystemLanguage lang);
    static std::string ConnectionType();
    static bool IsConnected();
    static std::string ToLowerString(DataModels::OrvoRequest::RequestType requestType);
    /// A local offset from UTC as a signed hh:mm:ss ("03:00:00", "-05:00:00", "00:00:00").
    static std::string OffsetText(int seconds);

    template <class T> static std::vector<T> FromJsonArray(std::string_view json) {
        std::string wrapped = "{\"dataArray\":" + std::string(json) + "}";
        DataModels::Wrapper<T> w;
        if (auto j = engine::json::ParseObject(wrapped)) w.ReadJson(*j);
        return w.dataArray;
    }
    template <class T> static std::string ToJsonArray(const std::vector<T>& array) {
        DataModels::Wrapper<T> w;
        w.dataArray = array;
        return ToJsonText(w);
    }

    /// Reads a file of the SDK's folder as a record. A missing file: false, nothing reported. A file
    /// that cannot be read or parsed: the "json_convert_error" event, `obj` empty, false. A field of
    /// the wrong kind is logged with its path and keeps its default. A file that does not read
    /// whole is first copied to "<fileName>.unreadable", so what it held is never lost when the SDK
    /// writes the file again.
    template <JsonRecordType T>
    static bool TryJsonConvertByFileName(const std::string& fileName, std::optional<T>& obj) {
        obj.reset();
        if (!IsFileExists(fileName)) return false;
        std::optional<std::string> text = ReadFromFile(fileName);
        if (!text) {
            detail::ReportConvertError("the file " + fileName + " could not be read");
            return false;
        }
        std::optional<nlohmann::json> j = engine::json::ParseObject(*text);
        if (!j) {
            KeepUnreadable(fileName, *text);
            detail::ReportConvertError("JSON parse error in " + fileName);
            return false;
        }
        T record{};
        {
            DataModels::RefusedFields refused([&fileName](const engine::json::ReadError& e) {
                detail::ReportRefusedField("the stored file " + fileName, e);
            });
            record.ReadJson(*j);
            if (refused.count() > 0) KeepUnreadable(fileName, *text);
        }
        obj = std::move(record);
        return true;
    }

    /// Reads an answer or a message of the backend or the bridge as a record: a field of the wrong
    /// kind is logged with its path (below `what`) and keeps its default.
    template <JsonRecordType T> static T ReadReported(const nlohmann::json& j, const std::string& what) {
        T record{};
        DataModels::RefusedFields refused(
            [&what](const engine::json::ReadError& e) { detail::ReportRefusedField(what, e); });
        record.ReadJson(j);
        return record;
    }

    /// Writes `text` to "<fileName>.unreadable" with a warning naming both.
    static void KeepUnreadable(const std::string& fileName, std::string_view text);

    static void SaveToFile(const std::string& filename, std::string_view text);
    static std::optional<std::string> ReadFromFile(const std::string& filename);
    static bool IsFileExists(const std::string& filename);
    static void DeleteFile(const std::string& filename);

    static void PauseGame() {}
    static void ResumeGame() {}
};

} // namespace OrvoSDK
