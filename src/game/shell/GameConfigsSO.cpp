/*
 * Turns the JSON resource named by CONFIGSFILEPATH into a GameConfigsSO. GetGameConfigsSO loads
 * the document and rejects a missing or non-object one with a log line and null, then FromJson
 * reads it field by field. A second, untouched GameConfigsSO supplies the default values that the
 * error messages quote.
 */
#include "game/shell/GameConfigsSO.h"

#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/io/JsonReader.h"
#include "engine/io/Resources.h"

namespace CV::Velk {

GameConfigsSO GameConfigsSO::CopyOf(const GameConfigsSO& other) {
    // The whole object is copied first and two fields are then cleared, so a field added to the
    // class is copied too unless it is cleared here.
    GameConfigsSO c = other;
    c.grendaGameSecret.clear();
    c.icon.clear();
    return c;
}

GameConfigsSO GameConfigsSO::FromJson(const nlohmann::json& j) {
    GameConfigsSO c;
    // This returns plain defaults without a log line; GetGameConfigsSO has already ruled the case
    // out and reported it.
    if (!j.is_object()) return c;
    const GameConfigsSO defaults;
    const engine::json::Reader r(j);
    // A refused field keeps its default, named in the line; the secret's value is never written.
    auto text = [&r](const char* name, std::string& field, const std::string& fallback, bool secret = false) {
        // The fallback is used just for the message, dumped as JSON so that an empty text shows as
        // a pair of quotes.
        engine::json::ReadMember(r, name, field, [&](const engine::json::ReadError& e) {
            if (secret)
                engine::Log::Error(
                    fmt::format("GameConfigs: {}: expected text (the value is not shown); using none", e.path()));
            else
                engine::Log::Error(fmt::format("GameConfigs: {}; using {}", e.what(), nlohmann::json(fallback).dump()));
        });
    };
    // For example, a drdBuildNo of -3 is below the range, so the field stays 1 and the line ends
    // in "using 1".
    auto build = [&r](const char* name, int32_t& field, int32_t fallback) {
        engine::json::ReadMember(r, name, field, int32_t{0}, kMaxBuildNo, [&](const engine::json::ReadError& e) {
            engine::Log::Error(fmt::format("GameConfigs: {}; using {}", e.what(), fallback));
        });
    };
    text("companyName", c.companyName, defaults.companyName);
    text("teamID", c.teamID, defaults.teamID);
    text("productName", c.productName, defaults.productName);
    text("bundleID", c.bundleID, defaults.bundleID);
    text("version", c.version, defaults.version);
    text("grendaGameID", c.grendaGameID, defaults.grendaGameID);
    text("grendaGameSecret", c.grendaGameSecret, defaults.grendaGameSecret, true);
    text("socialAppID", c.socialAppID, defaults.socialAppID);
    build("iosBuildNo", c.iosBuildNo, defaults.iosBuildNo);
    build("drdBuildNo", c.drdBuildNo, defaults.drdBuildNo);
    text("icon", c.icon, defaults.icon);
    return c;
}

std::shared_ptr<const GameConfigsSO> GameConfigsSO::GetGameConfigsSO() {
    std::optional<nlohmann::json> j = engine::Resources::LoadJson(CONFIGSFILEPATH);
    if (!j || !j->is_object()) {
        engine::Log::Error("GameConfigs: the resource \"GameConfigs\" is missing or not an object");
        return nullptr;
    }
    return std::make_shared<const GameConfigsSO>(FromJson(*j));
}

} // namespace CV::Velk
