/*
 * Button 0 going down starts a quarter-second scale tween to 0.75, its release one back to 1; each
 * first completes the transform's running tweens so two never overlap.
 */
#include "game/tutorial/HandInputController.h"

#include "engine/device/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"

namespace CV::Velk {

void HandInputController::Update() {
    if (engine::Input::GetMouseButtonDown(0)) {
        engine::Tweens::Complete(transform());
        engine::TweenScale(transform(), 0.75f, 0.25f);
    }
    if (engine::Input::GetMouseButtonUp(0)) {
        engine::Tweens::Complete(transform());
        engine::TweenScale(transform(), 1.f, 0.25f);
    }
}

} // namespace CV::Velk
