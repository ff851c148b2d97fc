#pragma once
// Switches between the scene's virtual cameras by tag. Exactly one registered camera has priority 1
// (the live one); a switch waits its delay in real time, hands the brain the blend's time and
// style, swaps the priorities and reports the blend's start and end. A new switch stops a running
// one where it is.
#include <map>
#include <string>
#include <vector>

#include "engine/base/Event.h"
#include "engine/scene/Singleton.h"
#include "engine/world/CameraBrain.h"
#include "engine/world/VirtualCamera.h"

namespace CV::Velk::CameraControl {

struct VirtualCameraData {
    std::string cameraTag;
    engine::Handle<engine::VirtualCamera> virtualCamera;
};

class CameraManager : public engine::Singleton<CameraManager> {
public:
    CameraManager() = default;
    /// A copy takes the authored brain and records; its registrations are made when it is enabled.
    CameraManager(const CameraManager& other)
        : engine::Singleton<CameraManager>(other), cameraBrain(other.cameraBrain),
          virtualCameras(other.virtualCameras) {}

    engine::Handle<engine::CameraBrain> cameraBrain;
    std::vector<VirtualCameraData> virtualCameras;

    engine::Event<> StartCameraBlend;
    engine::Event<> EndCameraBlend;
    bool IsBlending = false;

    /// Stops a running switch and starts one to the camera of cameraTag. An unknown tag is the
    /// caller's error (std::invalid_argument naming cameraTag); the running switch then goes on.
    void AssignCamera(const std::string& cameraTag, float blendDuration = 2.f, float blendDelay = 0.f,
                      engine::CameraBlendStyle blendStyle = engine::CameraBlendStyle::EaseInOut);
    /// The camera registered under the tag, or empty.
    engine::Handle<engine::VirtualCamera> GetCamera(const std::string& cameraTag) const;

    const std::string& currentCameraTag() const { return _currentCameraTag; }
    bool isSwitching() const { return static_cast<bool>(_assignSequence); }

protected:
    void OnEnable() override;

private:
    engine::Routine AssignSequence(std::string cameraTag, float blendDuration, float blendDelay,
                                   engine::CameraBlendStyle blendStyle);

    std::map<std::string, engine::Handle<engine::VirtualCamera>> _virtualCameraDictionary;
    std::string _currentCameraTag;
    engine::RoutineHandle _assignSequence;
};

} // namespace CV::Velk::CameraControl
