#pragma once
// The offline prompt: made from the "NetworkOfflinePrompt" template (its texts are content). Its
// button hides the prompt and asks the SDK to retry the connection.
#include "engine/base/Object.h"
#include "engine/scene/Component.h"

namespace engine {
class Button;
class GameObject;
class Transform;
} // namespace engine

namespace OrvoSDK {

class NetworkOfflinePrompt : public engine::Component {
public:
    engine::Handle<engine::Button> targetButton;

    /// Builds the prompt from its template under `parent`; null (logged) when the template is missing.
    static engine::GameObject* Create(engine::Transform& parent);

protected:
    void Awake() override;
};

} // namespace OrvoSDK
