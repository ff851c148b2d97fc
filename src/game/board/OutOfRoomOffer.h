#pragma once
// What may still save a level whose board has filled. When merge resolution settles with no free
// active cell, the failure check asks the scene's offer (a component of this type, when the scene
// has one) first: an offer that takes the level over shows itself and later either hands the
// player a way to free a cell or, when the player declines, fails the level itself
// (Level::FailLevel). Without an offer, or when it has nothing to give, the level fails at once.
#include "engine/scene/Component.h"

namespace Main::Scripts::Managers {

class Level;

class OutOfRoomOffer : public engine::Component {
public:
    /// The board of `level` is full and settled. True when the offer takes the level over (shown
    /// now, or already showing); false when the level is to fail at once.
    virtual bool TakeOver(Level& level) = 0;
};

} // namespace Main::Scripts::Managers
