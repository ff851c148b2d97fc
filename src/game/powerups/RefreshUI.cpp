#include "game/powerups/RefreshUI.h"

#include "engine/Container.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "game/board/RingHolder.h"
#include "game/board/RingHolderGenerator.h"
#include "game/powerups/PowerUpFeedback.h"
#include "game/feedback/AudioManager.h"
#include "game/powerups/PowerUpPrefs.h"

namespace Main::Scripts::UI::PowerUpUIs {

void RefreshUI::OnInject(engine::Container& container) {
    PowerUpUI::OnInject(container);
    _ringHolderGenerator = container.Resolve<RingHolders::RingHolderGenerator>("RefreshUI");
}

void RefreshUI::OnClickedButton() {
    PowerUpUI::OnClickedButton();
}

void RefreshUI::ActivatePowerUp() {
    PowerUpUI::ActivatePowerUp();
    SendClickedEvent(kEventName);
    if (RingHolders::RingHolderGenerator* generator = _ringHolderGenerator.get()) {
        // the old holders go out and the new ones come in, when the scene shows it
        engine::Handle<PowerUpFeedback> feedback(engine::FindObjectOfType<PowerUpFeedback>());
        if (feedback) {
            generator->ReGenerateRingHolders([feedback](RingHolders::RingHolder& holder) {
                if (PowerUpFeedback* f = feedback.get())
                    f->Leave(holder);
                else
                    engine::Destroy(&holder.gameObject());
            });
            feedback->EnterTray();
        } else {
            generator->ReGenerateRingHolders();
        }
    }
    if (auto audio = feedback::AudioManager::Instance()) audio->PlaySound(feedback::SoundTag::Refresh);
    Report("used");
    DeactivatePowerUp();
}

void RefreshUI::DeactivatePowerUp() {
    PowerUpPrefs::DecreasePowerUpCount(Type::Refresh);
    PowerUpUI::DeactivatePowerUp();
}

} // namespace Main::Scripts::UI::PowerUpUIs
