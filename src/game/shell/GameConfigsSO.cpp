#include "game/shell/GameConfigsSO.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "engine/JsonRecord.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace CV::Velk {

GameConfigsSO GameConfigsSO::CopyOf(const GameConfigsSO& other) {
    GameConfigsSO c = other;
    c.grendaGameSecret.clear();
    c.icon.clear();
    return c;
}

GameConfigsSO GameConfigsSO::FromJson(const nlohmann::json& j) {
    GameConfigsSO c;
    engine::json::Read(j, "companyName", c.companyName);
    engine::json::Read(j, "teamID", c.teamID);
    engine::json::Read(j, "productName", c.productName);
    engine::json::Read(j, "bundleID", c.bundleID);
    engine::json::Read(j, "version", c.version);
    engine::json::Read(j, "grendaGameID", c.grendaGameID);
    engine::json::Read(j, "grendaGameSecret", c.grendaGameSecret);
    engine::json::Read(j, "socialAppID", c.socialAppID);
    engine::json::Read(j, "iosBuildNo", c.iosBuildNo);
    engine::json::Read(j, "drdBuildNo", c.drdBuildNo);
    engine::json::Read(j, "icon", c.icon);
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
