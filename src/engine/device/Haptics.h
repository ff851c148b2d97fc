#pragma once
// Haptic output: preset vibration patterns played by number on the device. The presets are the
// haptics package's nine patterns, 0 to 8.
namespace engine {

class Haptics {
public:
    enum Preset : int {
        Selection = 0,
        Success = 1,
        Warning = 2,
        Failure = 3,
        LightImpact = 4,
        MediumImpact = 5,
        HeavyImpact = 6,
        RigidImpact = 7,
        SoftImpact = 8,
    };
    static constexpr int kPresetCount = 9;

    /// Prepares the device's haptic output; each call reaches the device (calling again is harmless).
    static void Initialize();
    /// Plays a preset (0..8) on the device. Another number is a logged error and plays nothing.
    static void Play(int preset);
};

} // namespace engine
