#pragma once
// A holder the level designer put on the board: once the board has loaded it gets its rings and
// tips and takes the cell under it. Designer holders get no tray slot and are not counted among the
// generator's board holders.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/schedule/Routine.h"
#include "game/board/MatchColor.h"
#include "game/board/RingHolderTipsType.h"

namespace Main::Scripts::Grid {
class FGrid;
}

namespace Main::Scripts::RingHolders {

class LevelRingHolder : public engine::Component {
public:
    LevelRingHolder() = default;
    LevelRingHolder(std::vector<Utilities::MatchColor> colors, Utilities::RingHolderTipsType tips)
        : colors(std::move(colors)), tips(tips) {}
    LevelRingHolder(const LevelRingHolder& other) = default;

    /// Start end first.
    std::vector<Utilities::MatchColor> colors;
    Utilities::RingHolderTipsType tips = Utilities::RingHolderTipsType::BothOpen;
    engine::Handle<Grid::FGrid> _fGrid;

protected:
    void Start() override;
    void OnInject(engine::Container& container) override;

private:
    engine::Routine SetUp();
};

} // namespace Main::Scripts::RingHolders
