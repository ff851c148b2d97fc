#pragma once
// The vibration patterns the game asks for. Values 0 to 8 are the haptics package's preset numbers of
// the same names; None (9) asks for no particular pattern.
namespace CV::Velk::Haptic {

enum class HapticType : int {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
    None = 9,
};

/// Richer patterns, declared for later use; nothing plays them yet.
enum class AdvancedHapticType : int {
    Boing = 0,
    Captain = 1,
    Carillon = 2,
    Dice = 3,
    Drums = 4,
    GameOver = 5,
    Gravel = 6,
    Heartbeats = 7,
    Inflate = 8,
    Laser = 9,
    Oscillate = 10,
    Reload = 11,
    Sparkle = 12,
    PowerOff = 13,
    Teleport = 14,
};

} // namespace CV::Velk::Haptic
