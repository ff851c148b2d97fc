#pragma once
// The product's build identity (resource "GameConfigs"): company, product, bundle id, version and
// build numbers, the identifiers of the analytics platform and of the social SDK, and the icon.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace CV::Velk {

class GameConfigsSO {
public:
    static constexpr const char* CONFIGSFILEPATH = "GameConfigs";

    GameConfigsSO() = default;
    /// Copies every field but the analytics platform's secret and the icon.
    static GameConfigsSO CopyOf(const GameConfigsSO& other);

    std::string companyName = "ringboard";
    /// The developer team's identifier; empty until the product has one.
    std::string teamID;
    std::string productName;
    std::string bundleID;
    std::string version;
    std::string grendaGameID;
    std::string grendaGameSecret;
    std::string socialAppID;
    int32_t iosBuildNo = 0;
    int32_t drdBuildNo = 1;
    /// The name of the icon picture in content.
    std::string icon;

    /// Build numbers go from 0 to this.
    static constexpr int32_t kMaxBuildNo = 2147483647;

    /// Fields matched by name; absent ones keep their defaults, and a field of the wrong kind (a
    /// build number that is no whole number from 0 to kMaxBuildNo) is logged naming the file and
    /// the field and keeps its default.
    static GameConfigsSO FromJson(const nlohmann::json& j);
    /// The asset at CONFIGSFILEPATH; none (logged) when it is missing or not a JSON object.
    static std::shared_ptr<const GameConfigsSO> GetGameConfigsSO();
};

} // namespace CV::Velk
