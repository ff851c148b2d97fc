/*
 * Carries out a whole refresh inside ActivatePowerUp: the base marks it active, the generator
 * remakes the holders, and DeactivatePowerUp takes the use.
 */
#include "game/powerups/RefreshUI.h"

#include "engine/scene/Container.h"
#include "game/board/RingHolderGenerator.h"
#include "game/feedback/AudioManager.h"
#include "game/powerups/PowerUpPrefs.h"

namespace Main::Scripts::UI::PowerUpUIs {

void RefreshUI::OnInject(engine::Container& container) {
    PowerUpUI::OnInject(container);
    _ringHolderGenerator = container.Resolve<RingHolders::RingHolderGenerator>("RefreshUI");
}

void RefreshUI::OnClickedButton() { PowerUpUI::OnClickedButton(); }

void RefreshUI::ActivatePowerUp() {
    PowerUpUI::ActivatePowerUp();
    SendClickedEvent(kEventName);
    if (RingHolders::RingHolderGenerator* generator = _ringHolderGenerator.get())
        generator->ReGenerateRingHolders();
    if (auto audio = feedback::AudioManager::Instance()) audio->PlaySound(feedback::SoundTag::Refresh);
    Report("used");
    DeactivatePowerUp();
}

// The count drops first because the base's UpdateUI reads it: after the last use it must find 0
// and show the price.
void RefreshUI::DeactivatePowerUp() {
    PowerUpPrefs::DecreasePowerUpCount(Type::Refresh);
    PowerUpUI::DeactivatePowerUp();
}

} // namespace Main::Scripts::UI::PowerUpUIs
