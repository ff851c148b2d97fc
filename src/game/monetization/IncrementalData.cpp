/*
 * Turns a stored level index into an upgrade's value and price. The index is kept in the
 * preferences, not in the object, so data objects of the same type share one level. Inside the
 * tables the numbers are looked up; beyond them both grow from the last entry.
 */
#include "game/monetization/IncrementalData.h"

#include <algorithm>
#include <limits>

#include "engine/io/KeyValueStore.h"
#include "game/progress/StoredKeys.h"

namespace CVVelk::Monetization {

// The names are part of the stored key: changing one would leave saved levels behind under the old
// key.
const char* ToString(UpgradeType type) {
    switch (type) {
    case UpgradeType::Add: return "Add";
    case UpgradeType::Income: return "Income";
    }
    return "Add";
}

std::string IncrementalData::IndexKey() const {
    return std::string(StoredKeys::kUpgradeIndexPrefix) + ToString(upgradeType);
}
int IncrementalData::CurrentIndex() const { return std::max(0, engine::Prefs::GetInt(IndexKey(), 0)); }
void IncrementalData::SetCurrentIndex(int index) const { engine::Prefs::SetInt(IndexKey(), index); }
float IncrementalData::CurrentValue() const { return ValueAt(*this, CurrentIndex()); }
int32_t IncrementalData::CurrentPrice() const { return PriceAt(*this, CurrentIndex()); }
bool IncrementalData::NextLevelRaisesValue() const {
    const int i = CurrentIndex();
    return ValueAt(*this, i + 1) > ValueAt(*this, i);
}

// With the six default values and a valueMultiplier of 2, index 7 gives 5 + 2 * (7 - 6 + 1) = 9. A
// negative index reads the first entry.
float IncrementalData::ValueAt(const IncrementalData& data, int i) {
    const int n = static_cast<int>(data.values.size());
    if (n == 0) return 0.f;
    if (i < n) return data.values[static_cast<size_t>(std::max(0, i))];
    const int64_t extra = static_cast<int64_t>(data.valueMultiplier) * (i - n + 1);
    return data.values[static_cast<size_t>(n - 1)] + static_cast<float>(extra);
}

int32_t IncrementalData::PriceAt(const IncrementalData& data, int i) {
    const int m = static_cast<int>(data.priceValues.size());
    if (m == 0) return 0;
    if (i < m) return data.priceValues[static_cast<size_t>(std::max(0, i))];
    const int last = m - 1;
    // 64 bits keep k * (k + 1) from overflowing. With the default prices and a step of 10, index 7
    // has k = 3 and costs 25 + 10 * 6 = 85.
    const int64_t k = i - last;
    const double price = static_cast<double>(data.priceValues[static_cast<size_t>(last)]) +
                         static_cast<double>(data.priceIncreaseValue) * static_cast<double>(k * (k + 1) / 2);
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    // Clamped while still a double, since converting an out-of-range double to an integer is
    // undefined.
    return static_cast<int32_t>(std::clamp(price, kMin, kMax));
}

} // namespace CVVelk::Monetization
