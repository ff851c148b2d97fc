#include "game/powerups/HammerUI.h"

#include "engine/scene/Container.h"
#include "game/board/DragInput.h"
#include "game/board/FGrid.h"
#include "game/board/MatchManager.h"
#include "game/board/RingHolder.h"
#include "game/board/TapInput.h"
#include "game/feedback/AudioManager.h"
#include "game/feedback/HapticManager.h"
#include "game/powerups/PowerUpPrefs.h"

namespace Main::Scripts::UI::PowerUpUIs {

void HammerUI::OnInject(engine::Container& container) {
    PowerUpUI::OnInject(container);
    _dragInput = container.Resolve<Input::DragInput>("HammerUI");
    _tapInput = container.Resolve<Input::TapInput>("HammerUI");
    _matchManager = container.Resolve<MatchManager>("HammerUI");
    _fGrid = container.Resolve<Grid::FGrid>("HammerUI");
}

void HammerUI::OnDestroy() { StopListening(); }

void HammerUI::ActivatePowerUp() {
    PowerUpUI::ActivatePowerUp();
    StopListening();
    if (Input::TapInput* tap = _tapInput.get())
        _tapListener =
            tap->FingerTappedRingHolder.Add([this](RingHolders::RingHolder& rh) { TappedRingHolder(rh); }, this);
    if (Input::DragInput* drag = _dragInput.get()) {
        // A drag in progress ends here (and switching the input off ends it again, harmlessly).
        drag->FingerUp.Invoke();
        drag->SetIsActive(false);
    }
}

void HammerUI::DeactivatePowerUp() {
    StopListening();
    if (Input::DragInput* drag = _dragInput.get()) drag->SetIsActive(true);
    PowerUpUI::DeactivatePowerUp();
}

void HammerUI::StopListening() {
    if (_tapListener == 0) return;
    if (Input::TapInput* tap = _tapInput.get()) tap->FingerTappedRingHolder.Remove(_tapListener);
    _tapListener = 0;
}

void HammerUI::TappedRingHolder(RingHolders::RingHolder& rh) {
    // A holder already marked goes with the next sweep: a second hammer on it would be a use lost.
    if (!IsPowerUpActive || rh.MarkedToGetDestroyed) return;
    SendClickedEvent(kEventName);
    rh.MarkToGetDestroyed();
    feedback::HapticManager::Haptic(CV::Velk::Haptic::HapticType::MediumImpact);
    if (auto audio = feedback::AudioManager::Instance()) audio->PlaySound(feedback::SoundTag::Hammer);
    const MatchManager* matches = _matchManager.get();
    // During a chain the mark is enough: the chain's sweep destroys the holder.
    if (!matches || !matches->IsMerging())
        if (Grid::FGrid* grid = _fGrid.get())
            grid->DestroyRingHolder(engine::Handle<RingHolders::RingHolder>(&rh));
    PowerUpPrefs::DecreasePowerUpCount(Type::Hammer);
    Report("used");
    DeactivatePowerUp();
}

} // namespace Main::Scripts::UI::PowerUpUIs
