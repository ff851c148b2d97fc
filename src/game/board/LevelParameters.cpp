/*
 * Answers what a level's numbers are, choosing between overrides from its content and the shared
 * parameter and prize assets. Row makes the choice for row values; FindLevelData and LevelData
 * wrap it and differ only in whether a missing row is logged or thrown. The blast threshold and
 * the coin values do not go through Row, so a bad level index does not affect them.
 */
#include "game/board/LevelParameters.h"

#include <fmt/format.h>

#include "engine/Log.h"
#include "game/board/LevelContent.h"

namespace Main::Scripts::Managers {

// Sets only the index and the overrides; the two asset pointers come from their member
// initialisers.
LevelParameters LevelParameters::FromContent(const LevelContent& content) {
    LevelParameters p;
    p.levelIndex = content.levelIndex;
    p.levelDataOverride = content.levelData;
    p.sameColorAmountToBlastOverride = content.sameColorAmountToBlast;
    return p;
}

// An override wins before anything else is looked at, so such a level needs neither the asset nor
// a valid index. `error` is written only when nothing is returned.
std::optional<LevelParameters::LevelRemote::LevelData> LevelParameters::Row(std::string& error) const {
    if (levelDataOverride) return levelDataOverride;
    if (!levelRemoteSo) {
        error = fmt::format("Level {} has no level parameter asset (LevelRemoteSo)", levelIndex);
        return std::nullopt;
    }
    const LevelRemote& remote = levelRemoteSo->RemoteInfo();
    // With 10 rows, index 9 is the last valid one and 10 is refused. The sign is tested before the
    // cast to an unsigned type.
    if (levelIndex < 0 || static_cast<size_t>(levelIndex) >= remote.LevelDataList.size()) {
        error = fmt::format("Level index {} is out of range: the level parameters (\"{}\") have {} rows",
                            levelIndex, levelRemoteSo->remoteKey, remote.LevelDataList.size());
        return std::nullopt;
    }
    return remote.LevelDataList[static_cast<size_t>(levelIndex)];
}

std::optional<LevelParameters::LevelRemote::LevelData> LevelParameters::FindLevelData() const {
    std::string error;
    std::optional<LevelRemote::LevelData> row = Row(error);
    if (!row) engine::Log::Error(error);
    return row;
}

// The row getters in the header call this each time, so any of them can throw.
LevelParameters::LevelRemote::LevelData LevelParameters::LevelData() const {
    std::string error;
    std::optional<LevelRemote::LevelData> row = Row(error);
    if (!row) throw LevelConfigError(error);
    return *row;
}

int32_t LevelParameters::MinAmountToBlast() const {
    if (sameColorAmountToBlastOverride) return *sameColorAmountToBlastOverride;
    if (!levelRemoteSo) throw LevelConfigError("The level has no level parameter asset (LevelRemoteSo)");
    return levelRemoteSo->RemoteInfo().SameColorAmountToBlast;
}

int32_t LevelParameters::CashPrize() const {
    if (!prizeRemoteSo) throw LevelConfigError("The level has no prize asset (PrizeRemoteSo)");
    return prizeRemoteSo->RemoteInfo().EachLevelCoin;
}

int32_t LevelParameters::InitialCoin() const {
    if (!prizeRemoteSo) throw LevelConfigError("The level has no prize asset (PrizeRemoteSo)");
    return prizeRemoteSo->RemoteInfo().InitialCoin;
}

} // namespace Main::Scripts::Managers
