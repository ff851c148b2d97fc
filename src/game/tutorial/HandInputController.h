#pragma once
// A hand picture that shrinks while the screen is pressed and grows back when it is released.
#include "engine/scene/Component.h"

namespace CV::Velk {

class HandInputController : public engine::Component {
public:
    HandInputController() = default;
    HandInputController(const HandInputController& other) = default;

protected:
    void Update() override;
};

} // namespace CV::Velk
