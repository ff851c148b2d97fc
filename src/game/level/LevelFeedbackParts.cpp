// The level scene's feedback parts: the tap ripples every level scene shows on taps outside play,
// its toasts (and with them the notice that progress is not being saved), and the first-move guide
// of the tutorial levels.
#include "engine/base/Object.h"
#include "game/feedback/MessageSender.h"
#include "game/feedback/TapFeedback.h"
#include "game/level/LevelScene.h"
#include "game/shell/SavingNotice.h"
#include "game/tutorial/FtueManager.h"

namespace Main::Scripts::Board::LevelParts {

void TapRipples(const LevelSceneInput&, const LevelSceneSettings&, LevelSceneParts& parts) {
    using CV::Velk::UI::TapFeedback::TapFeedbackController;
    parts.tapFeedback = engine::Handle<TapFeedbackController>(&TapFeedbackController::CreateDefault());
}

void Toasts(const LevelSceneInput&, const LevelSceneSettings&, LevelSceneParts&) {
    MessageSender::CreateDefault();
    shell::SavingNotice::ToastsReady();
}

void Tutorial(const LevelSceneInput& input, const LevelSceneSettings&, LevelSceneParts& parts) {
    if (!input.tutorial) return;
    // the guide plays its hand's taps on the scene's ripples (made by TapRipples when it ran)
    parts.ftue = engine::Handle<Ftue::FtueManager>(&Ftue::FtueManager::CreateDefault());
}

} // namespace Main::Scripts::Board::LevelParts
