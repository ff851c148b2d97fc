#pragma once
// The game's start-up sequence, run by the analytics bridge's object in the start scene when it
// starts: at least 2 s of frames (the SDK's handshake will run inside this wait, bounded at 999 s),
// the remote-info records loaded through RemoteManager, the user journey set up, then the scene of
// the stored current level.
#include "engine/Component.h"
#include "engine/Routine.h"

namespace CV::Velk::Analytics {

class GameStartUp : public engine::Component {
public:
    GameStartUp() = default;
    GameStartUp(const GameStartUp& other)
        : engine::Component(other), minimumWait(other.minimumWait), timeOut(other.timeOut) {}

    /// Seconds of frame time before the level loads at the earliest.
    float minimumWait = 2.f;
    /// Seconds the SDK's handshake may take at most.
    float timeOut = 999.f;

    /// The sequence has asked for the level's scene.
    bool finished() const { return _finished; }

protected:
    void Start() override;

private:
    engine::Routine Sequence();
    bool _finished = false;
};

} // namespace CV::Velk::Analytics
