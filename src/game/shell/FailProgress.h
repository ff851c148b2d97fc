#pragma once
// The failure screen tells how far the level got: its line reads "You blasted 52 of 60 rings"
// (the progress bar's total and the goal) each time the screen is shown.
#include <string>

#include "engine/scene/Component.h"

namespace shell {

class FailProgress : public engine::Component {
public:
    FailProgress() = default;
    FailProgress(const FailProgress& other) : engine::Component(other) {}

    /// The line for `blasted` rings of `goal`.
    static std::string Line(int blasted, int goal);

protected:
    void OnEnable() override;
};

} // namespace shell
