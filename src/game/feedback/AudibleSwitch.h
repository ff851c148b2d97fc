#pragma once
// An interface switch as the sounds hear it: a click on a button inside one plays no tap; the
// switch sound plays once the switch has changed (the audio manager's next step), so switching the
// sound on is heard and switching it off is not. The shell's SwitchButton is one.
#include "engine/scene/Component.h"

namespace feedback {

class AudibleSwitch : public engine::Component {
public:
    AudibleSwitch() = default;
    AudibleSwitch(const AudibleSwitch& other) = default;
};

} // namespace feedback
