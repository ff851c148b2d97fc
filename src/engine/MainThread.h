#pragma once
// The main-thread queue: work posted from any thread runs on the main thread between frames, after
// the late updates. Work posted while the queue runs waits for the next frame.
#include <functional>
#include <string>

#include "engine/Object.h"

namespace engine {

class GameObject;

class MainThread {
public:
    /// Queues work for the main thread; safe from any thread.
    static void Post(std::function<void()> work);
    /// Delivers a message by name to the components of an object, on the main thread.
    static void SendMessage(Handle<GameObject> target, std::string method, std::string argument);
    static bool IsMainThread();
};

} // namespace engine
