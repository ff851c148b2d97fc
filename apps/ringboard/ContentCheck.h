#pragma once
// What the window checks before it opens: a game whose content lets no level be played would open
// on a board that never fills, so the program refuses to start instead and says why.
#include <string>

namespace ringboard {

/// Empty when at least one shipped level can be played with the content's own records (the level
/// files and the default level parameters, content/remote/LevelRemote.json); else why none can,
/// naming the first level and what it lacks.
std::string WhyNoLevelCanBePlayed();

} // namespace ringboard
