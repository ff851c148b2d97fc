#pragma once
// The debug panel: the tools of DebugTools laid out as sections of buttons and readouts, drawn
// through whatever engine::DebugUi the device gives. Each button calls exactly one DebugTools
// function, so a test that presses a button here tests what the player's click does.
namespace engine {
class DebugUi;
}

namespace CV::Velk::Debug {

class DebugTools;

/// The whole panel: frame times, time scale, progress and money, PowerUpUnlockDebug, creative
/// capture, the board and the SDK.
void DrawDebugPanel(DebugTools& tools, engine::DebugUi& ui);

/// The power-up unlock panel: one button per type that unlocks it and adds one use, and one for all.
void PowerUpUnlockDebug(engine::DebugUi& ui);

/// The board gizmos over the picture: lattice markers, the hovered cell, the holders' ends.
void DrawBoardGizmos(engine::DebugUi& ui);

} // namespace CV::Velk::Debug
