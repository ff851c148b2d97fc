#pragma once
// The move-swap: while active, the player taps a holder on the board to pick it (it shows its
// picked mark), then a free cell to move it there or another holder to swap the two. The holders
// fly (0.51 s; a swapped partner 0.5 s) and the board takes them when the flight ends, resolved like
// a placement. The power-up ends at once, so the drag input is on again while they fly.
#include <cstdint>

#include "engine/base/Object.h"
#include "game/powerups/PowerUpUI.h"

namespace Main::Scripts::Grid {
class FTile;
}
namespace Main::Scripts::Input {
class DragInput;
class TapInput;
} // namespace Main::Scripts::Input
namespace Main::Scripts::RingHolders {
class RingHolder;
}

namespace Main::Scripts::UI::PowerUpUIs {

class MoveSwapUI : public PowerUpUI {
public:
    static constexpr const char* kEventName = "swap_clicked";
    /// Flight of the picked holder, and of the holder it swaps with.
    static constexpr float kPickedFlightSeconds = 0.51f;
    static constexpr float kPartnerFlightSeconds = 0.5f;

    // ---- injected collaborators ----
    engine::Handle<Input::DragInput> _dragInput;
    engine::Handle<Input::TapInput> _tapInput;

    Type PowerUpType() const override { return Type::MoveSwap; }
    void ActivatePowerUp() override;
    void DeactivatePowerUp() override;

    /// The holder picked first, or none.
    RingHolders::RingHolder* PickedRingHolder() const;

protected:
    void OnInject(engine::Container& container) override;
    void OnDestroy() override;

private:
    void TappedRingHolder(RingHolders::RingHolder& rh);
    void TappedGridTile(Grid::FTile& tile);
    /// a takes b's cells and b takes a's, then the board is resolved.
    static void Swap(RingHolders::RingHolder& a, RingHolders::RingHolder& b);
    /// a leaves its cells for placeTile, then the board is resolved.
    static void Move(RingHolders::RingHolder& a, Grid::FTile& placeTile);
    void StopListening();

    engine::Handle<RingHolders::RingHolder> _pickedRingHolder;
    uint64_t _holderListener = 0;
    uint64_t _tileListener = 0;
};

} // namespace Main::Scripts::UI::PowerUpUIs
