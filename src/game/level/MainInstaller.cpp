/*
 * Visits the bindings in their listed order and registers each component that is present with the
 * container, so one missing reference does not stop the others.
 */
#include "game/level/MainInstaller.h"

#include "engine/base/Log.h"
#include "game/board/DragInput.h"
#include "game/board/FGrid.h"
#include "game/board/FTileVisualManager.h"
#include "game/board/Level.h"
#include "game/board/LevelProgressBar.h"
#include "game/board/MatchManager.h"
#include "game/board/Ring.h"
#include "game/board/RingHolderGenerator.h"
#include "game/board/TapInput.h"

namespace Main::Scripts::Installers {

namespace {

// T is deduced from the handle, so the declared handle type decides the container key; `name` only
// serves the log.
template <class T> void Bind(engine::Container& container, const engine::Handle<T>& reference, const char* name) {
    if (T* instance = reference.get())
        container.BindInstance<T>(*instance);
    else
        engine::Log::Error(std::string("MainInstaller: the reference '") + name + "' is not set");
}

} // namespace

void MainInstaller::InstallBindings(engine::Container& container) {
    // The lambda is generic because every handle has a different type.
    bindings.ForEach([&container](const auto& reference, const char* name) { Bind(container, reference, name); });
}

} // namespace Main::Scripts::Installers
