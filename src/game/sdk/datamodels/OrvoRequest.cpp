/*
 * One table ties each request kind to its name and URL path, and three linear lookups scan it:
 * kind to path, kind to name, and name back to kind.
 */
#include "game/sdk/datamodels/OrvoRequest.h"

#include <cctype>

namespace OrvoSDK::DataModels {

namespace {
struct Kind {
    OrvoRequest::RequestType type;
    const char* name;
    const char* path;
};
// Rows are matched by type, not position, so their order is free; names must stay upper case
// because GetTypeWithName compares them with upper-cased input.
constexpr Kind kKinds[] = {
    {OrvoRequest::RequestType::USER, "USER", "/user"},
    {OrvoRequest::RequestType::INIT, "INIT", "/open/init"},
    {OrvoRequest::RequestType::SESSION, "SESSION", "/data/session"},
    {OrvoRequest::RequestType::OPEN, "OPEN", "/open"},
    {OrvoRequest::RequestType::PROGRESSION, "PROGRESSION", "/data/progression"},
    {OrvoRequest::RequestType::EVENT, "EVENT", "/data/event"},
    {OrvoRequest::RequestType::MONITORING, "MONITORING", "/data/monitoring"},
    {OrvoRequest::RequestType::REVENUE, "REVENUE", "/data/revenue"},
    {OrvoRequest::RequestType::TEST, "TEST", ""},
    {OrvoRequest::RequestType::TRANSACTION, "TRANSACTION", "/data/transaction"},
    {OrvoRequest::RequestType::MMP, "MMP", "/mmp"},
};
} // namespace

std::string_view OrvoRequest::PathOf(RequestType type) {
    for (const Kind& k : kKinds)
        if (k.type == type) return k.path;
    // A value without a row gets the same empty path as TEST.
    return {};
}

std::string OrvoRequest::NameOf(RequestType type) {
    for (const Kind& k : kKinds)
        if (k.type == type) return k.name;
    // A value without a row, say 42, gives "42".
    return std::to_string(static_cast<int>(type));
}

OrvoRequest::RequestType OrvoRequest::GetTypeWithName(std::string_view name) {
    std::string upper(name);
    // The unsigned char cast matters: toupper is undefined for negative char values.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // "mmp" becomes "MMP" and matches, while the text NameOf gives for TEST does not read back as
    // TEST.
    for (const Kind& k : kKinds)
        if (upper == k.name && k.type != RequestType::TEST) return k.type;
    return RequestType::OPEN;
}

} // namespace OrvoSDK::DataModels
