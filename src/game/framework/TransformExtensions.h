#pragma once

namespace CV::Velk::Utilities {

class TransformExtensions {
public:
    /// One step of a value toward its target at 1 unit per second of game time. Within twice this
    /// frame's step of the target the value is left as it is, so it settles instead of jittering
    /// around the target. Callers assign the result back each frame.
    static float SmoothF(float f, float target);
    /// Takes its value by copy and so changes nothing; kept for callers written against it.
    static void Smooth(float f, float target) {}
};

} // namespace CV::Velk::Utilities
