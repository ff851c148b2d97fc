/*
 * Moves the view between registered virtual cameras through their priorities: the current one
 * holds 1, the others 0. OnEnable fills the tag dictionary and makes the first entry current, so
 * it has to run before AssignCamera, which throws for an unknown tag. AssignCamera starts a
 * routine that waits out the delay, swaps the priorities and keeps IsBlending set between the
 * start and end events.
 */
#include "game/feedback/CameraManager.h"

#include <stdexcept>

#include "engine/base/Log.h"
#include "game/framework/BetterWaitForSeconds.h"

namespace CV::Velk::CameraControl {

void CameraManager::OnEnable() {
    if (virtualCameras.empty()) return;
    _currentCameraTag = virtualCameras.front().cameraTag;
    // a second enabling registers the records again over the first (same tags, same cameras)
    for (const VirtualCameraData& data : virtualCameras) {
        _virtualCameraDictionary[data.cameraTag] = data.virtualCamera;
        if (engine::VirtualCamera* vc = data.virtualCamera.get()) vc->SetPriority(0);
    }
    if (engine::VirtualCamera* current = GetCamera(_currentCameraTag).get()) current->SetPriority(1);
}

engine::Handle<engine::VirtualCamera> CameraManager::GetCamera(const std::string& cameraTag) const {
    auto it = _virtualCameraDictionary.find(cameraTag);
    return it == _virtualCameraDictionary.end() ? engine::Handle<engine::VirtualCamera>() : it->second;
}

void CameraManager::AssignCamera(const std::string& cameraTag, float blendDuration, float blendDelay,
                                 engine::CameraBlendStyle blendStyle) {
    if (_virtualCameraDictionary.find(cameraTag) == _virtualCameraDictionary.end())
        throw std::invalid_argument("CameraManager.AssignCamera: no camera registered under cameraTag '" +
                                    cameraTag + "'");
    // One sequence runs at a time, so a request still in its delay is dropped before it changes a
    // priority.
    if (_assignSequence) StopRoutine(_assignSequence);
    _assignSequence = StartRoutine(AssignSequence(cameraTag, blendDuration, blendDelay, blendStyle));
}

// The tag is taken by value because the routine outlives the call; a reference could dangle after
// the first co_await.
engine::Routine CameraManager::AssignSequence(std::string cameraTag, float blendDuration, float blendDelay,
                                              engine::CameraBlendStyle blendStyle) {
    auto delay = BetterWaitForSeconds::WaitRealtime(blendDelay);
    co_await delay;

    StartCameraBlend.Invoke();
    IsBlending = true;
    if (engine::CameraBrain* brain = cameraBrain.get()) {
        brain->defaultBlend.time = blendDuration;
        brain->defaultBlend.style = blendStyle;
    }
    // Lowering comes first, so a request for the camera that is already current leaves it at 1 and
    // not 0.
    if (engine::VirtualCamera* current = GetCamera(_currentCameraTag).get()) current->SetPriority(0);
    if (engine::VirtualCamera* next = GetCamera(cameraTag).get()) next->SetPriority(1);
    _currentCameraTag = cameraTag;

    auto blend = BetterWaitForSeconds::WaitRealtime(blendDuration);
    co_await blend;

    IsBlending = false;
    EndCameraBlend.Invoke();
    _assignSequence = {};
    engine::NextFrame frame;
    co_await frame;
}

} // namespace CV::Velk::CameraControl
