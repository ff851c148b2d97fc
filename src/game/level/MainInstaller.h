#pragma once
// The level scene's installer: hands the scene's nine main components to the scene's container, each
// as the single instance of its type, in this order: Level, FTileVisualManager, FGrid, RingPooler,
// MatchManager, DragInput, TapInput, RingHolderGenerator, LevelProgressBar. Components that ask the
// container for these types (power-up buttons, the tutorial, every holder the generator makes)
// receive these instances.
#include "engine/base/Object.h"
#include "engine/scene/Container.h"
#include "game/framework/RingPooler.h"

class MatchManager;
namespace Main::Scripts::Managers {
class Level;
}
namespace Main::Scripts::Grid {
class FGrid;
class FTileVisualManager;
} // namespace Main::Scripts::Grid
namespace Main::Scripts::Input {
class DragInput;
class TapInput;
} // namespace Main::Scripts::Input
namespace Main::Scripts::RingHolders {
class RingHolderGenerator;
}
namespace Main::Scripts::UI {
class LevelProgressBar;
}

namespace Main::Scripts::Installers {

/// The nine references the installer binds, in binding order. This is the one list of them: the
/// level scene's parts carry them (LevelSceneParts derives from this) and the installer binds
/// whatever ForEach visits.
struct MainBindings {
    engine::Handle<Managers::Level> level;
    engine::Handle<Grid::FTileVisualManager> tileVisuals;
    engine::Handle<Grid::FGrid> grid;
    engine::Handle<RingPooler> ringPooler;
    engine::Handle<MatchManager> matchManager;
    engine::Handle<Input::DragInput> dragInput;
    engine::Handle<Input::TapInput> tapInput;
    engine::Handle<RingHolders::RingHolderGenerator> generator;
    engine::Handle<UI::LevelProgressBar> progressBar;

    /// Calls fn(handle, type name) for each of the nine, in binding order.
    template <class Fn> void ForEach(Fn&& fn) const {
        fn(level, "Level");
        fn(tileVisuals, "FTileVisualManager");
        fn(grid, "FGrid");
        fn(ringPooler, "RingPooler");
        fn(matchManager, "MatchManager");
        fn(dragInput, "DragInput");
        fn(tapInput, "TapInput");
        fn(generator, "RingHolderGenerator");
        fn(progressBar, "LevelProgressBar");
    }
};

class MainInstaller : public engine::Installer {
public:
    MainBindings bindings;

    /// Binds the nine; a reference left unset is a configuration error, logged with its type.
    void InstallBindings(engine::Container& container) override;
};

} // namespace Main::Scripts::Installers
