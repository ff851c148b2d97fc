#pragma once
// The analytics bridge's component in the start scene, and the game's start-up sequence it runs when
// it starts: the SDK's environment and start-up, a wait until the SDK's start-up has finished (at
// most timeOut seconds) and at least minimumWait seconds have passed, the remote-info records
// loaded through RemoteManager, the user journey set up, then the scene of the stored current level.
// Its object survives scene loads.
#include "engine/scene/Component.h"
#include "engine/schedule/Routine.h"

namespace CV::Velk::Analytics {

class GameStartUp : public engine::Component {
public:
    GameStartUp() = default;
    GameStartUp(const GameStartUp& other)
        : engine::Component(other), minimumWait(other.minimumWait), timeOut(other.timeOut) {}

    /// Seconds of frame time before the level loads at the earliest.
    float minimumWait = 2.f;
    /// Seconds the SDK's start-up may take at most.
    float timeOut = 999.f;

    /// The sequence has asked for the level's scene.
    bool finished() const { return _finished; }
    /// The SDK's start-up had not finished when the time-out ran out.
    bool timedOut() const { return _timedOut; }

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Routine Sequence();
    bool _finished = false;
    bool _timedOut = false;
};

} // namespace CV::Velk::Analytics
