#pragma once
// One upgrade's numbers: its value and the price of its next purchase at each level, and how both
// grow beyond the table. The level itself is stored ("UpgradeIndex_" + the upgrade's name).
#include <cstdint>
#include <string>
#include <vector>

namespace CVVelk::Monetization {

enum class UpgradeType { Add = 0, Income = 1 };
const char* ToString(UpgradeType type);

struct IncrementalData {
    UpgradeType upgradeType = UpgradeType::Add;
    std::vector<float> values{1.f, 2.f, 3.f, 3.5f, 4.5f, 5.f};
    std::vector<int32_t> priceValues{10, 12, 15, 20, 25};
    int32_t priceIncreaseValue = 0;
    int32_t valueMultiplier = 0;

    /// "UpgradeIndex_Add", "UpgradeIndex_Income".
    std::string IndexKey() const;
    /// The stored level index (default 0); writing stores it at once.
    int CurrentIndex() const;
    void SetCurrentIndex(int index) const;
    int MaxLevel() const { return static_cast<int>(values.size()); }
    /// values[i] inside the table, else the last value plus valueMultiplier per level beyond it
    /// (0 for an empty table).
    float CurrentValue() const;
    /// priceValues[i] inside the table, else the last price plus priceIncreaseValue times the
    /// triangular number of the levels beyond it (30, 40, 55, 75 ... with the defaults and a step of
    /// 5). Saturates at the largest 32-bit integer instead of wrapping; 0 for an empty table.
    int32_t CurrentPrice() const;
    /// The next level's value is above the current one: a purchase now would give the player more.
    /// Beyond the table that takes a valueMultiplier above 0.
    bool NextLevelRaisesValue() const;
    static float ValueAt(const IncrementalData& data, int index);
    static int32_t PriceAt(const IncrementalData& data, int index);
};

} // namespace CVVelk::Monetization
