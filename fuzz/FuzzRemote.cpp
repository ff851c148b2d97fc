// Remote settings as the backend sends them: the first byte picks the record's key, the rest is
// the value's text (a record's JSON, or a plain value), read as the start-up reads it; also the
// same text as the scenario form of the settings list.
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "engine/io/JsonReader.h"
#include "game/analytics/LevelRemote.h"
#include "game/analytics/PowerUpsRemote.h"
#include "game/analytics/PrizeRemote.h"
#include "game/analytics/RemoteManager.h"
#include "game/analytics/UserJourneySystemSettings.h"
#include "game/sdk/RemoteConfigs.h"
#include "game/sdk/SdkState.h"

namespace {
using Main::Remotes::Level_Remote::LevelRemote;

// Traps when the level record holds a number outside its limits, so any text the backend sends
// must end as a playable record. It runs after each load below, because a later load can change
// the record again.
void CheckLevels(const LevelRemote& r) {
    if (r.SameColorAmountToBlast < 1 || r.SameColorAmountToBlast > LevelRemote::kMaxSameColorAmountToBlast)
        __builtin_trap();
    // The ring amounts form one chain, 1 <= min <= max <= kMaxRingAmount, so testing its links
    // bounds both fields. A row with min 5 and max 4 traps although each number alone is in range.
    for (const LevelRemote::LevelData& row : r.LevelDataList)
        if (row.BlastAmountToBeat < 1 || row.BlastAmountToBeat > LevelRemote::kMaxBlastAmountToBeat ||
            row.MinRingAmount < 1 || row.MinRingAmount > row.MaxRingAmount ||
            row.MaxRingAmount > LevelRemote::kMaxRingAmount || row.FieldColorPercentage < 0 ||
            row.FieldColorPercentage > 100 || row.ClosedTipPercentage < 0 || row.ClosedTipPercentage > 100)
            __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpOnce();
    // The key is picked from data[0] and the text starts at data + 1, so an empty input has
    // nothing to read.
    if (size == 0) return 0;
    const auto assets = CV::Velk::RemoteManager::GameRemoteInfoSos();
    // The remainder keeps any byte inside the list: with 5 assets, byte 7 picks index 2.
    const auto& asset = assets[data[0] % assets.size()];
    const std::string value(fuzz::Text(data + 1, size - 1));
    OrvoSDK::RemoteConfigs::SetRemoteConfigData({{asset->RemoteKey(), value}});
    asset->LoadRemoteValues();
    // Levels and prizes are both checked whichever key was picked, so a value for one record must
    // not upset another.
    CheckLevels(Main::Remotes::Level_Remote::LevelRemoteSo::Asset()->RemoteInfo());
    const auto& prize = Main::Remotes::Prizes_Remote::PrizeRemoteSo::Asset()->RemoteInfo();
    if (prize.InitialCoin < 0 || prize.EachLevelCoin < 0) __builtin_trap();
    (void)OrvoSDK::RemoteConfigs::Get<int32_t>(asset->RemoteKey());
    (void)OrvoSDK::RemoteConfigs::Get<double>(asset->RemoteKey());
    (void)OrvoSDK::RemoteConfigs::Get<bool>(asset->RemoteKey());
    if (std::optional<nlohmann::json> list = engine::json::TryParse(value)) {
        // The assets load again only when the list is accepted, while the level check below runs
        // either way.
        if (OrvoSDK::RemoteConfigs::SetRemoteConfigDataFromJson(*list))
            for (const auto& so : assets)
                so->LoadRemoteValues();
        CheckLevels(Main::Remotes::Level_Remote::LevelRemoteSo::Asset()->RemoteInfo());
    }
    // The fuzzer calls this function many times in one process, so the SDK's state is reset and
    // the assets run LoadJSONData before the next input.
    OrvoSDK::ResetSdkProcessState();
    for (const auto& so : assets)
        so->LoadJSONData();
    return 0;
}
