#pragma once
// The scenes of the game shell, registered from the scene lists of the game settings: the start
// scene, one level scene per tutorial and game scene reference (each plays its content level, with
// the panels), and the level-select scene with the level map.
#include <string>

#include "game/shell/ShellLook.h"

namespace shell {

class ShellScenes {
public:
    static constexpr const char* kStartScene = "StartScene";

    /// Builds the start scene's objects: the scene-flow singleton, the remote-info manager, the
    /// SDK's object, the user journey, the analytics bridge's object with the start-up sequence,
    /// the loading text and animations.
    static void BuildStartScene(const ShellLook& look = {});
    /// Builds the level map's objects.
    static void BuildLevelSelectScene(const ShellLook& look = {});

    /// Registers the start scene first, then every scene the game settings list; false (logged)
    /// when the settings are missing.
    static bool Register(const ShellLook& look = {});
};

} // namespace shell
