#pragma once
// The hammer: while active, the next holder the player taps on the board is destroyed with all its
// rings (they count toward the goal). During a chain the holder is only marked, and the next sweep
// destroys it. Dragging from the tray is off while the hammer waits.
#include <cstdint>

#include "engine/base/Object.h"
#include "game/powerups/PowerUpUI.h"

class MatchManager;
namespace Main::Scripts::Grid {
class FGrid;
}
namespace Main::Scripts::Input {
class DragInput;
class TapInput;
} // namespace Main::Scripts::Input
namespace Main::Scripts::RingHolders {
class RingHolder;
}

namespace Main::Scripts::UI::PowerUpUIs {

class HammerUI : public PowerUpUI {
public:
    static constexpr const char* kEventName = "hammer_clicked";

    // ---- injected collaborators ----
    engine::Handle<Input::DragInput> _dragInput;
    engine::Handle<Input::TapInput> _tapInput;
    engine::Handle<MatchManager> _matchManager;
    engine::Handle<Grid::FGrid> _fGrid;

    Type PowerUpType() const override { return Type::Hammer; }
    void ActivatePowerUp() override;
    void DeactivatePowerUp() override;

protected:
    void OnInject(engine::Container& container) override;
    void OnDestroy() override;

private:
    void TappedRingHolder(RingHolders::RingHolder& rh);
    void StopListening();
    uint64_t _tapListener = 0;
};

} // namespace Main::Scripts::UI::PowerUpUIs
