#pragma once
// How the power-ups look while they work (looks only; no rule listens): in hammer mode the board
// dims and every holder that can be hit wobbles, and a hit shows the hammer swinging down onto the
// holder; a refresh sends the tray's old holders off in a puff and pops the new ones in. Reduce
// motion keeps the dim and leaves out the wobble, the swing and the pop.
#include <vector>

#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Main::Scripts::RingHolders {
class RingHolder;
}

namespace Main::Scripts::UI::PowerUpUIs {

class HammerUI;

class PowerUpLooks : public engine::Component {
public:
    PowerUpLooks() = default;
    PowerUpLooks(const PowerUpLooks& other) : engine::Component(other) {}

    /// How much the board is dimmed now (0 … 1).
    float dim() const { return _dim; }
    /// The board's darkest tint in hammer mode (a tile keeps this share of its colour).
    static constexpr float kDimmedShare = 0.55f;
    static constexpr float kSwingSeconds = 0.34f;

protected:
    void Start() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    void Swing(RingHolders::RingHolder& target);
    void PopInTray();
    engine::Handle<HammerUI> _hammer;
    float _dim = 0.f;
    float _clock = 0.f;
    uint64_t _tapListener = 0;
    uint64_t _actionListener = 0;
    std::vector<engine::Handle<engine::GameObject>> _wobbling;
};

} // namespace Main::Scripts::UI::PowerUpUIs
