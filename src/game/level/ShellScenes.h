#pragma once
// The scenes of the game shell, registered from the scene lists of the game settings: the start
// scene, one level scene per tutorial and game scene reference (each plays its content level, with
// the panels), and the level-select scene with the level map.
#include <string>

#include "game/level/LevelScene.h"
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
    /// when the settings are missing. `onLevelBuilt` is told what each level scene's builder made.
    static bool Register(const ShellLook& look = {}, Main::Scripts::Board::LevelScene::BuiltHook onLevelBuilt = {});

    /// For runs that load a level scene directly instead of booting from the start scene: what the
    /// start scene leaves in place for the level scenes. The scene-flow singleton (kept across
    /// loads; made once) and the remote-info records loaded by the remote manager, as the start-up
    /// sequence loads them, so a level plays the values a boot would give it.
    static void StandInForStartUp();
};

} // namespace shell
