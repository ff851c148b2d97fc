#pragma once
// What the backend reads off the wire: the endpoints under /new/v2, each with the SDK's record for
// its body, and the checks every request passes before it is stored (known application, signature
// over the exact body, size, a body of the endpoint's record).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/sdk/datamodels/OrvoRequest.h"

namespace ringboard::backend {

using Kind = OrvoSDK::DataModels::OrvoRequest::RequestType;

constexpr std::string_view kBasePath = "/new/v2";

struct Endpoint {
    Kind kind;
    /// Under the base path: "/user", "/open/init", "/data/event", "/mmp".
    std::string path;
    /// The kind's lower-case name: "user", "init", "event".
    std::string name;
};

/// Every kind that has an endpoint, in the kinds' order.
const std::vector<Endpoint>& Endpoints();
/// The endpoint of a path under the base path, or of a kind's name; null for anything else.
const Endpoint* FindEndpoint(std::string_view pathOrName);

/// A body read as its endpoint's record.
struct Body {
    nlohmann::json json;
    std::string userId;   // "user_id": empty in the user call (and in a first init call)
    std::string deviceId; // "idfv", the platform's device identifier
    int64_t sessionId = 0;
    int64_t order = 0;
};

/// The JSON form of a new record of the kind, as the SDK makes it before filling it (an empty
/// object for a kind without a record).
nlohmann::json FreshRecord(Kind kind);

/// Reads `text` as the SDK's record of `kind`: a JSON object whose members that the record has are
/// of the record's types; "order" and "session_id" present; a device id in the user and init
/// calls; a user id in every other call (the SDK never sends one without); every field of the
/// kind's record and none that only other kinds' records have (a body signed for one endpoint is
/// refused at another). Returns why not, empty when it reads.
std::string ReadBody(Kind kind, std::string_view text, Body& out);

/// The applications the backend knows, by id.
struct Apps {
    std::map<std::string, std::string, std::less<>> secrets;
    /// Adds "ID:SECRET" (the secret may hold further colons); why not, empty when added.
    std::string Add(std::string_view idAndSecret);
    /// Adds every "ID:SECRET" of a comma-separated list (the environment variable's form).
    std::string AddList(std::string_view list);
};

struct Verdict {
    /// 200 when the request may be stored, else 401, 400 or 413.
    int status = 200;
    /// A short reason for a refusal; never holds a secret.
    std::string reason;
    Body body;
};

/// The checks, in order: the body's size (413), the application id (401), the signature, compared
/// in constant time (401), the body as the endpoint's record (400). The signature is checked
/// before the body is parsed.
Verdict CheckRequest(const Apps& apps, const Endpoint& endpoint, std::string_view appId,
                     std::string_view signature, std::string_view body, size_t maxBodyBytes);

} // namespace ringboard::backend
