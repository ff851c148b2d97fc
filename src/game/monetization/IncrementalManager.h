#pragma once
// The scene's upgrade cards by upgrade type.
#include <map>
#include <memory>
#include <vector>

#include "engine/scene/Singleton.h"
#include "game/monetization/IncrementalCard.h"

namespace CVVelk::Monetization {

class IncrementalManager final : public engine::Singleton<IncrementalManager> {
public:
    IncrementalManager() = default;
    IncrementalManager(const IncrementalManager& other)
        : Singleton(other), incrementalList(other.incrementalList) {}

    std::vector<engine::Handle<IncrementalCard>> incrementalList;

    /// The registered data or card; null when the type has none.
    std::shared_ptr<IncrementalData> GetUpgradeData(UpgradeType type) const;
    IncrementalCard* GetUpgradeCard(UpgradeType type) const;
    /// Registers every card of incrementalList under its data's type (done when created). A repeated
    /// type is an error of the data: logged, the first card kept.
    void Register();

protected:
    void Awake() override { Register(); }

private:
    std::map<UpgradeType, engine::Handle<IncrementalCard>> _incrementalCards;
    std::map<UpgradeType, std::shared_ptr<IncrementalData>> _incrementalDatas;
};

} // namespace CVVelk::Monetization
