#pragma once
// The parameter side of a level: which row of the level parameters it uses and the values the tray
// generator, merge resolution, the blast sweep and the level's rules read. Every value is read
// afresh from the records in effect on each call, so whatever the start-up loaded applies.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

#include "game/analytics/LevelRemote.h"
#include "game/analytics/PrizeRemote.h"

namespace Main::Scripts::Managers {

struct LevelContent;

/// A level that reads a row it does not have (its levelIndex lies beyond LevelDataList), or has no
/// parameter asset. There is no fallback row: the rule that asked fails, and the engine logs the
/// error with the rule it interrupted.
class LevelConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LevelParameters {
    using LevelRemote = Remotes::Level_Remote::LevelRemote;

    /// Which row of LevelDataList this level uses.
    int32_t levelIndex = 0;
    std::shared_ptr<Remotes::Level_Remote::LevelRemoteSo> levelRemoteSo = Remotes::Level_Remote::LevelRemoteSo::Asset();
    std::shared_ptr<Remotes::Prizes_Remote::PrizeRemoteSo> prizeRemoteSo =
        Remotes::Prizes_Remote::PrizeRemoteSo::Asset();
    /// A row given by the level's own content, used instead of LevelDataList[levelIndex].
    std::optional<LevelRemote::LevelData> levelDataOverride;
    /// A blast threshold given by the level's own content, used instead of SameColorAmountToBlast.
    std::optional<int32_t> sameColorAmountToBlastOverride;

    /// The level's content settings: its index and any overrides it carries.
    static LevelParameters FromContent(const LevelContent& content);

    /// The row, or nothing with a logged error naming the index (for callers that check first).
    std::optional<LevelRemote::LevelData> FindLevelData() const;
    /// The row; throws LevelConfigError naming the index when there is none.
    LevelRemote::LevelData LevelData() const;

    int32_t MergeAmountToBeat() const { return LevelData().BlastAmountToBeat; }
    int32_t MinRingAmount() const { return LevelData().MinRingAmount; }
    int32_t MaxRingAmount() const { return LevelData().MaxRingAmount; }
    int32_t SameColorPercentage() const { return LevelData().FieldColorPercentage; }
    int32_t OneTipClosedPercentage() const { return LevelData().ClosedTipPercentage; }
    int32_t MinAmountToBlast() const;
    int32_t CashPrize() const;
    int32_t InitialCoin() const;
    /// What a won level pays on top of its prize for the effort it asked: a share of the prize
    /// for every ring of the goal beyond 60 (half the prize per 100 rings) and for its closed ends
    /// (the prize's share of ClosedTipPercentage), in steps of 5 coins; 0 for short, open levels
    /// and without a row.
    int32_t EffortBonus() const;
    /// The same from a row and a prize.
    static int32_t EffortBonus(const LevelRemote::LevelData& row, int32_t prize);

private:
    std::optional<LevelRemote::LevelData> Row(std::string& error) const;
};

} // namespace Main::Scripts::Managers
