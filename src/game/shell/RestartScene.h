#pragma once
// On a button: a click loads the scene of the current level again.
#include "engine/scene/Component.h"

namespace CV::Velk::SceneManagement {

class RestartScene : public engine::Component {
public:
    RestartScene() = default;
    RestartScene(const RestartScene& other) : engine::Component(other) {}

protected:
    void Awake() override;

private:
    bool _loading = false;
};

} // namespace CV::Velk::SceneManagement
