#pragma once
// Ctrl-C and SIGTERM during a long run (autoplay, simulate): the run is asked to stop at its next
// step, prints what it has so far and ends with exit status 130, its temporary folders removed.
// A second signal while it stops ends the program at once, as the signal would without us.

namespace ringboard {

/// The exit status of a run stopped by a signal.
inline constexpr int kInterruptedExit = 130;

/// Catches SIGINT and SIGTERM from here on (no system call is restarted, so a wait returns).
void CatchStopSignals();
/// Whether SIGINT or SIGTERM has arrived since CatchStopSignals.
bool StopRequested();

} // namespace ringboard
