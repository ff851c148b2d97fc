/*
 * Finds the numbers a level plays by, taking the level's own overrides first and the shared
 * parameter and prize assets otherwise. Row makes that choice for the level's row; FindLevelData,
 * LevelData and EffortBonus differ only in what they do when it finds none: log, throw or give 0.
 * Nothing is cached, so a changed record shows on the next call.
 */
#include "game/board/LevelParameters.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "game/board/LevelContent.h"

namespace Main::Scripts::Managers {

// The asset pointers are not touched and keep the defaults set by their initialisers.
LevelParameters LevelParameters::FromContent(const LevelContent& content) {
    LevelParameters p;
    p.levelIndex = content.levelIndex;
    p.levelDataOverride = content.levelData;
    p.sameColorAmountToBlastOverride = content.sameColorAmountToBlast;
    return p;
}

std::optional<LevelParameters::LevelRemote::LevelData> LevelParameters::Row(std::string& error) const {
    // Comes before the asset and index checks, so a level with its own row needs neither an asset
    // nor a valid index.
    if (levelDataOverride) return levelDataOverride;
    if (!levelRemoteSo) {
        error = fmt::format("Level {} has no level parameter asset (LevelRemoteSo)", levelIndex);
        return std::nullopt;
    }
    const LevelRemote& remote = levelRemoteSo->RemoteInfo();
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

LevelParameters::LevelRemote::LevelData LevelParameters::LevelData() const {
    std::string error;
    std::optional<LevelRemote::LevelData> row = Row(error);
    if (!row) throw LevelConfigError(error);
    return *row;
}

// The threshold belongs to the whole record, not to a row, so levelIndex plays no part here.
int32_t LevelParameters::MinAmountToBlast() const {
    if (sameColorAmountToBlastOverride) return *sameColorAmountToBlastOverride;
    if (!levelRemoteSo) throw LevelConfigError("The level has no level parameter asset (LevelRemoteSo)");
    return levelRemoteSo->RemoteInfo().SameColorAmountToBlast;
}

int32_t LevelParameters::CashPrize() const {
    if (!prizeRemoteSo) throw LevelConfigError("The level has no prize asset (PrizeRemoteSo)");
    return prizeRemoteSo->RemoteInfo().EachLevelCoin;
}

// Example: prize 40, goal 100 and 10 percent closed tips give 40 / 200 = 0.2 plus 0.1, so 12
// coins, rounded to the nearest step of 5: 10.
int32_t LevelParameters::EffortBonus(const LevelRemote::LevelData& row, int32_t prize) {
    if (prize <= 0) return 0;
    const double longer = std::max(0, row.BlastAmountToBeat - 60) / 200.0;
    const double capped = std::clamp(row.ClosedTipPercentage, 0, 100) / 100.0;
    const double coins = static_cast<double>(prize) * (longer + capped);
    const double steps = std::floor(coins / 5.0 + 0.5);
    // Limited before the cast, since converting a double too large for int32_t is undefined.
    return static_cast<int32_t>(std::min(steps * 5.0, static_cast<double>(std::numeric_limits<int32_t>::max() / 2)));
}

int32_t LevelParameters::EffortBonus() const {
    std::string error;
    const std::optional<LevelRemote::LevelData> row = Row(error);
    // A missing row or prize asset means no bonus rather than an exception, and Row's message is
    // dropped without being logged.
    if (!row || !prizeRemoteSo) return 0;
    return EffortBonus(*row, prizeRemoteSo->RemoteInfo().EachLevelCoin);
}

int32_t LevelParameters::InitialCoin() const {
    if (!prizeRemoteSo) throw LevelConfigError("The level has no prize asset (PrizeRemoteSo)");
    return prizeRemoteSo->RemoteInfo().InitialCoin;
}

} // namespace Main::Scripts::Managers
