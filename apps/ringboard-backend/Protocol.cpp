/*
 * Decides whether a signed request may be stored. CheckRequest takes the raw body through the
 * size, application and signature checks, then hands it to ReadBody, which parses it and compares
 * it with the record of the endpoint's kind. The expected field names and types come from turning
 * a fresh SDK record into JSON, so a change to the SDK's records changes what is accepted here.
 * The endpoint list and the field tables are built on first use and then shared unchanged. Reading
 * and adding functions report by text: an empty string means success.
 */
#include "Protocol.h"

#include <algorithm>
#include <cctype>

#include "engine/base/Hmac.h"
#include "engine/io/JsonRecord.h"
#include "game/sdk/datamodels/BaseData.h"
#include "game/sdk/datamodels/RemoteConfigData.h"

namespace ringboard::backend {

namespace dm = OrvoSDK::DataModels;

const std::vector<Endpoint>& Endpoints() {
    // Built once and kept for the life of the program, so the pointers FindEndpoint hands out stay
    // valid.
    static const std::vector<Endpoint> endpoints = [] {
        std::vector<Endpoint> out;
        // Relies on MMP having the highest value of the kinds: one numbered after it would get no
        // endpoint. A kind without a path is passed over.
        for (int i = 0; i <= static_cast<int>(Kind::MMP); ++i) {
            Kind kind = static_cast<Kind>(i);
            std::string_view path = dm::OrvoRequest::PathOf(kind);
            if (path.empty()) continue;
            std::string name = dm::OrvoRequest::NameOf(kind);
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            out.push_back({kind, std::string(path), name});
        }
        return out;
    }();
    return endpoints;
}

const Endpoint* FindEndpoint(std::string_view pathOrName) {
    // Both comparisons are exact: with the name "user", a search for "User" finds nothing.
    for (const Endpoint& e : Endpoints())
        if (e.path == pathOrName || e.name == pathOrName) return &e;
    return nullptr;
}

namespace {

// Calls f with a fresh record of the kind's body type.
template <class F> std::string WithRecord(Kind kind, F&& f) {
    // Turns the runtime kind into a static type: f is a generic callable, compiled once for each
    // record type. The record lives only while f runs, so f must copy out what it wants to keep.
    switch (kind) {
    case Kind::USER: {
        dm::BaseData r;
        return f(r);
    }
    case Kind::INIT: {
        dm::InitData r;
        return f(r);
    }
    case Kind::SESSION: {
        dm::SessionData r;
        return f(r);
    }
    case Kind::OPEN: {
        dm::OpenData r;
        return f(r);
    }
    case Kind::PROGRESSION: {
        dm::ProgressionData r;
        return f(r);
    }
    case Kind::EVENT: {
        dm::EventData r;
        return f(r);
    }
    case Kind::MONITORING: {
        dm::MonitoringData<std::string> r;
        return f(r);
    }
    case Kind::REVENUE: {
        dm::RevenueData r;
        return f(r);
    }
    case Kind::TRANSACTION: {
        dm::TransactionData r;
        return f(r);
    }
    case Kind::MMP: {
        dm::MmpData r;
        return f(r);
    }
    // Falls through to the message below without calling f. ReadBody passes that message on as its
    // refusal; FreshRecord drops it and keeps its empty object.
    case Kind::TEST: break;
    }
    return "no record for this kind";
}

const char* TypeName(const nlohmann::json& j) {
    // Must come before is_number, which is true for integers as well.
    if (j.is_number_integer()) return "an integer";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "text";
    if (j.is_boolean()) return "true or false";
    if (j.is_array()) return "a list";
    if (j.is_object()) return "an object";
    return "null";
}

// A member of the body fits the record's field when its JSON type is the one the record writes.
bool Fits(const nlohmann::json& field, const nlohmann::json& value) {
    // An integer field refuses 3.0, which the parser holds as floating point, while a
    // floating-point field accepts a plain 3 through the next test.
    if (field.is_number_integer()) return value.is_number_integer();
    if (field.is_number()) return value.is_number();
    if (field.is_string()) return value.is_string();
    if (field.is_boolean()) return value.is_boolean();
    if (field.is_array()) return value.is_array();
    if (field.is_object()) return value.is_object();
    // A field that is null in the fresh record shows no type to compare with, so any value passes.
    return true;
}

} // namespace

nlohmann::json FreshRecord(Kind kind);

namespace {

// The fields of each kind's record beyond the common ones, as the SDK writes them.
struct KindFields {
    // A kind whose record adds nothing to the base has no entry, as with USER, whose record is the
    // base itself; hence the find in MatchesKind.
    std::map<Kind, std::vector<std::string>> own;
    std::map<std::string, std::vector<Kind>> kindsOf; // which kinds' records have a field
};

const KindFields& FieldsOfKinds() {
    static const KindFields fields = [] {
        KindFields out;
        nlohmann::json base = nlohmann::json::parse(OrvoSDK::ToJsonText(dm::BaseData{}));
        for (const Endpoint& e : Endpoints()) {
            nlohmann::json shape = FreshRecord(e.kind);
            for (auto it = shape.begin(); it != shape.end(); ++it)
                if (!base.contains(it.key())) {
                    out.own[e.kind].push_back(it.key());
                    out.kindsOf[it.key()].push_back(e.kind);
                }
        }
        return out;
    }();
    return fields;
}

// A body is its endpoint's record: it has every field of that record (the SDK always writes them
// all) and no field that only other kinds' records have. So a body signed for one endpoint and
// sent to another is refused.
std::string MatchesKind(Kind kind, const nlohmann::json& j) {
    const KindFields& fields = FieldsOfKinds();
    // Both directions are needed: this loop catches fields that are missing, the next one fields
    // that are foreign. USER has no fields of its own, so only the second can tell another kind's
    // body from a user body.
    if (auto own = fields.own.find(kind); own != fields.own.end())
        for (const std::string& name : own->second)
            if (!j.contains(name)) return "the body has no \"" + name + "\"";
    for (auto it = j.begin(); it != j.end(); ++it) {
        auto kinds = fields.kindsOf.find(it.key());
        if (kinds == fields.kindsOf.end()) continue; // a common field, or one no record has: ignored
        // A field may belong to several kinds; it is foreign only when this kind is not among
        // them.
        if (std::find(kinds->second.begin(), kinds->second.end(), kind) == kinds->second.end())
            return "\"" + it.key() + "\" belongs to another kind's record";
    }
    return {};
}

} // namespace

nlohmann::json FreshRecord(Kind kind) {
    nlohmann::json shape = nlohmann::json::object();
    (void)WithRecord(kind, [&](auto& record) -> std::string {
        shape = nlohmann::json::parse(OrvoSDK::ToJsonText(record));
        return {};
    });
    return shape;
}

std::string ReadBody(Kind kind, std::string_view text, Body& out) {
    std::optional<nlohmann::json> parsed = engine::json::ParseObject(text);
    if (!parsed) return "the body is not a JSON object";
    // Refers into parsed, so the move into out.json has to stay the last step that touches it.
    const nlohmann::json& j = *parsed;
    std::string error = WithRecord(kind, [&](auto& record) -> std::string {
        // The record's own JSON form names its fields and their types.
        nlohmann::json shape = nlohmann::json::parse(OrvoSDK::ToJsonText(record));
        // Types are compared before ReadJson runs. A member absent from the body is passed over
        // here; the checks after the lambda deal with absence.
        for (auto it = shape.begin(); it != shape.end(); ++it) {
            auto member = j.find(it.key());
            if (member != j.end() && !Fits(it.value(), *member))
                return "\"" + it.key() + "\" should be " + TypeName(it.value()) + ", not " + TypeName(*member);
        }
        record.ReadJson(j);
        // The ids are copied before the remaining checks, so a refused body can leave out partly
        // filled. Use it only when the returned text is empty.
        out.userId = record.user_id;
        out.deviceId = record.idfv;
        out.sessionId = record.session_id;
        out.order = record.order;
        return {};
    });
    if (!error.empty()) return error;
    // Asked of the JSON itself, because the integers copied from the record cannot show whether
    // the member was sent.
    if (!j.contains("order") || !j.contains("session_id")) return "the body has no \"order\" or \"session_id\"";
    bool handshake = kind == Kind::USER || kind == Kind::INIT;
    if (handshake && out.deviceId.empty()) return "the body has no device id (\"idfv\")";
    if (!handshake && out.userId.empty()) return "the body has no \"user_id\"";
    if (std::string error = MatchesKind(kind, j); !error.empty()) return error;
    out.json = std::move(*parsed);
    return {};
}

std::string Apps::Add(std::string_view idAndSecret) {
    // Splits at the first colon: "a:b:c" gives the id "a" and the secret "b:c". For "shop:" the
    // colon is at 4 and 4 + 1 equals the size 5, so the empty secret is refused. Spaces are kept
    // as part of either side.
    size_t colon = idAndSecret.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == idAndSecret.size())
        return "an application is given as ID:SECRET, both non-empty";
    std::string id(idAndSecret.substr(0, colon));
    if (secrets.contains(id)) return "the application " + id + " is given twice";
    secrets.emplace(std::move(id), std::string(idAndSecret.substr(colon + 1)));
    return {};
}

std::string Apps::AddList(std::string_view list) {
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view one = list.substr(0, comma);
        // Empty items are skipped, so "a:x,,b:y," adds two applications. A secret in a list cannot
        // hold a comma. On an error the applications before the bad item stay added.
        if (!one.empty())
            if (std::string error = Add(one); !error.empty()) return error;
        // Needed for the last item: npos + 1 wraps to 0, so nothing would be removed and the same
        // item would come round again as a duplicate.
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return {};
}

Verdict CheckRequest(const Apps& apps, const Endpoint& endpoint, std::string_view appId,
                     std::string_view signature, std::string_view body, size_t maxBodyBytes) {
    Verdict v;
    // Fills the shared verdict and returns a copy, so each check can refuse in one statement.
    auto refuse = [&](int status, std::string reason) {
        v.status = status;
        v.reason = std::move(reason);
        return v;
    };
    // Comes first so that an oversized body costs neither a hash nor a parse. A body of exactly
    // maxBodyBytes passes.
    if (body.size() > maxBodyBytes) return refuse(413, "body too large");
    if (appId.empty()) return refuse(401, "no x-app-id");
    auto app = apps.secrets.find(appId);
    if (app == apps.secrets.end()) return refuse(401, "unknown app id");
    if (signature.empty()) return refuse(401, "no x-authorization");
    // The signature covers the bytes as received: even a changed space in the JSON makes it fail,
    // so body must arrive here unaltered.
    if (!engine::Hmac::VerifySha256Hex(app->second, body, signature)) return refuse(401, "bad signature");
    if (std::string error = ReadBody(endpoint.kind, body, v.body); !error.empty())
        return refuse(400, "bad " + endpoint.name + " record: " + error);
    // Reached with the status still at its default of 200 and v.body filled by ReadBody.
    return v;
}

} // namespace ringboard::backend
