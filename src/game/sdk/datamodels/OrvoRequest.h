#pragma once
// One request to the backend: its endpoint, its body, and its attempts. Also the element of the
// persistent queue file. The kinds table, the fields and the JSON form are wire records (shared
// with the local backend); GetRequestUrl and the constructor from a record use the SDK's
// configured base URL and are defined with the SDK (game/sdk/RecordFilling.cpp).
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/io/JsonRecord.h"
#include "game/sdk/datamodels/RecordFields.h"

namespace OrvoSDK::DataModels {

class OrvoRequest {
public:
    enum class RequestType {
        USER = 0,
        INIT = 1,
        SESSION = 2,
        OPEN = 3,
        PROGRESSION = 4,
        EVENT = 5,
        MONITORING = 6,
        REVENUE = 7,
        TEST = 8,
        TRANSACTION = 9,
        MMP = 10,
    };

    std::string url;
    std::string data;
    int32_t tryCount = 0;
    int64_t lastTryTS = 0;
    std::string userId;
    RequestType requestType = RequestType::USER;

    OrvoRequest() = default;
    /// A request for a record: its JSON form as the body, its user_id, the URL of its kind.
    template <class Record> OrvoRequest(RequestType type, const Record& record) {
        engine::json::RecordWriter w;
        record.WriteJson(w);
        Set(type, w.Str(), record.user_id);
    }

    /// The full URL of a kind under the backend's base URL; empty for TEST, for a value outside
    /// the table and while no base URL is set.
    static std::string GetRequestUrl(RequestType type);
    /// The path of a kind under the base URL ("/user", "/open/init", ...); empty for TEST.
    static std::string_view PathOf(RequestType type);
    /// Sets url again from requestType (requests read back from disk follow a changed base URL).
    void ReCreateUrl() { url = GetRequestUrl(requestType); }
    /// The kind of a name in any letter case; any other name, TEST's included, gives OPEN.
    static RequestType GetTypeWithName(std::string_view name);
    static std::string NameOf(RequestType type);

    template <class Self, class Visit> static void Fields(Self& self, Visit& visit) {
        visit("url", self.url);
        visit("data", self.data);
        visit("tryCount", self.tryCount);
        visit("lastTryTS", self.lastTryTS);
        visit("userId", self.userId);
        visit("requestType", self.requestType);
    }
    void ReadJson(const nlohmann::json& j) { ReadFields(*this, j); }
    void WriteJson(engine::json::RecordWriter& w) const { WriteFields(*this, w); }

private:
    void Set(RequestType type, std::string body, std::string user);
};

} // namespace OrvoSDK::DataModels
