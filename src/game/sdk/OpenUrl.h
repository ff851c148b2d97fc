#pragma once
// Opens a set link with the device's URL opener (a button's click calls OpenLink).
#include <string>

#include "engine/device/DeviceInfo.h"
#include "engine/scene/Component.h"

namespace OrvoSDK {

class OpenUrl : public engine::Component {
public:
    std::string link;
    void OpenLink() { engine::Application::OpenURL(link); }
};

} // namespace OrvoSDK
