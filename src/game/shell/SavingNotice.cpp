#include "game/shell/SavingNotice.h"

#include "engine/base/Log.h"
#include "engine/io/KeyValueStore.h"
#include "game/feedback/MessageSender.h"

namespace shell {

SavingNotice::SavingNotice() {
    _listening = engine::KeyValueStore::OnNotSaving->Add([this](const std::string&) { _due = true; });
}

void SavingNotice::ToastsReady() {
    SavingNotice& notice = engine::Engine::Current().Module<SavingNotice>();
    if (!notice._told && !engine::Prefs::Current().IsSaving()) notice._due = true;
}

void SavingNotice::OnPhase(engine::FramePhase phase) {
    // After the frame's updates, so a sender made by a scene that came up this frame is set up.
    if (phase != engine::FramePhase::AfterLateUpdate || _told || !_due) return;
    engine::Handle<MessageSender> toasts = MessageSender::Instance();
    if (!toasts) return; // told on the next scene that shows toasts
    _told = true;
    engine::Log::Info(std::string("Settings: told the player \"") + kText + "\"");
    toasts->SpawnMessage(kText);
}

} // namespace shell
