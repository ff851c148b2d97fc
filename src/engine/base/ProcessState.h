#pragma once
// Process-wide state (statics that outlive an engine: flags, registries, recorded reports) says how
// to put itself back by registering a reset here, next to the state. ResetProcessState() runs them
// all, so a test fixture or a QA run starts from a fresh process's state without knowing the list.
//
// Register from a header that declares the state, with an inline variable:
//   inline const engine::ProcessReset kBoardEventsReset{"board events", [] { BoardEvents::ClearAll(); }};
// so the reset is linked in exactly when the state is.

namespace engine {

using ProcessResetFn = void (*)();

/// Adds a reset; `name` (a literal) is for messages. Resets run in the order they were registered.
void RegisterProcessReset(const char* name, ProcessResetFn reset);

/// Runs every registered reset.
void ResetProcessState();

/// Registers a reset when it is constructed (for namespace-scope registrations).
struct ProcessReset {
    ProcessReset(const char* name, ProcessResetFn reset) { RegisterProcessReset(name, reset); }
};

} // namespace engine
