#pragma once
// The player is told once per run, by a toast, that progress is not being saved: when the settings
// store stops saving during play, or, when it had already stopped (a settings file that could not
// be used at start-up), on the first scene that shows toasts.
#include <atomic>

#include "engine/Engine.h"
#include "engine/base/Event.h"

namespace shell {

class SavingNotice final : public engine::EngineModule {
public:
    static constexpr const char* kText = "Progress is not being saved";

    SavingNotice();

    /// Called by every scene that shows toasts once its MessageSender exists: from then on the
    /// notice watches the store, and a store that is already not saving is told on the next frame.
    static void ToastsReady();

    /// Whether the toast was shown in this run.
    bool Told() const { return _told; }

    void OnPhase(engine::FramePhase phase) override;

private:
    engine::Subscription _listening;
    // Set by the store's event, which a write on another thread may raise.
    std::atomic<bool> _due{false};
    bool _told = false;
};

} // namespace shell
