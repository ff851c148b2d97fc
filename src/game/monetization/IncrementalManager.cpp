/*
 * Indexes the listed cards by upgrade type, with one map for cards and one for their data, filled
 * together by Register. Lookups answer from the last Register, so a change to the list needs
 * another call.
 */
#include "game/monetization/IncrementalManager.h"

#include "engine/base/Log.h"

namespace CVVelk::Monetization {

void IncrementalManager::Register() {
    _incrementalCards.clear();
    _incrementalDatas.clear();
    for (auto& h : incrementalList) {
        IncrementalCard* card = h.get();
        // Skipped entries do not claim a type, so a later card can still take it.
        if (!card || !card->incrementalData) continue;
        const UpgradeType type = card->incrementalData->upgradeType;
        if (_incrementalCards.count(type)) {
            engine::Log::Error(std::string("two upgrade cards share the upgrade type ") + ToString(type));
            continue;
        }
        _incrementalCards[type] = h;
        _incrementalDatas[type] = card->incrementalData;
    }
}

std::shared_ptr<IncrementalData> IncrementalManager::GetUpgradeData(UpgradeType type) const {
    auto it = _incrementalDatas.find(type);
    return it == _incrementalDatas.end() ? nullptr : it->second;
}

// Also null when the registered card is gone, though its data is still held by the other map.
IncrementalCard* IncrementalManager::GetUpgradeCard(UpgradeType type) const {
    auto it = _incrementalCards.find(type);
    return it == _incrementalCards.end() ? nullptr : it->second.get();
}

} // namespace CVVelk::Monetization
