#pragma once
// The refresh: throws the tray's waiting holders away and has the generator make a new set at once.
// It never stays active; the use is counted when it has acted.
#include "engine/base/Object.h"
#include "game/powerups/PowerUpUI.h"

namespace Main::Scripts::RingHolders {
class RingHolderGenerator;
}

namespace Main::Scripts::UI::PowerUpUIs {

class RefreshUI : public PowerUpUI {
public:
    static constexpr const char* kEventName = "shuffle_clicked";

    // ---- injected collaborators ----
    engine::Handle<RingHolders::RingHolderGenerator> _ringHolderGenerator;

    /// The base click rule, unchanged.
    void OnClickedButton() override;
    Type PowerUpType() const override { return Type::Refresh; }
    void ActivatePowerUp() override;
    void DeactivatePowerUp() override;

protected:
    void OnInject(engine::Container& container) override;
};

} // namespace Main::Scripts::UI::PowerUpUIs
