#pragma once
// The main-thread queue: work posted from any thread runs on the main thread between frames, after
// the late updates. Work posted while the queue runs waits for the next frame.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Object.h"

namespace engine {

class GameObject;

class MainThread {
public:
    /// The generation of the calling thread's engine (on a thread without one: of the engine made
    /// last that still runs, the program's one engine; 0 when none runs). Every engine gets a new
    /// one. Work started for an engine (a transfer on a worker thread) keeps it and posts with it.
    static uint64_t Generation();
    /// Queues work for the engine of that generation; safe from any thread. Work whose engine has
    /// gone by the time it would run is dropped, never run in a later engine.
    static void Post(uint64_t generation, std::function<void()> work);
    /// Queues work for the running engine (the generation current at the call).
    static void Post(std::function<void()> work);
    /// Delivers a message by name to the components of an object, on the main thread.
    static void SendMessage(Handle<GameObject> target, std::string method, std::string argument);
    static bool IsMainThread();
};

} // namespace engine
