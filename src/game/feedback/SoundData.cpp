/*
 * Gives sound tags their names and builds the default table of sounds, in which each tag is paired
 * with a clip from SoundSynth and its playback settings.
 */
#include "game/feedback/SoundData.h"

#include <string>

#include "engine/audio/SoundSynth.h"

namespace feedback {

// A value outside the enumeration comes back as its number in decimal, so the result is never
// empty. A new tag needs its own case here, or it shows up as a number.
std::string ToString(SoundTag tag) {
    switch (tag) {
    case SoundTag::GrabAndRelease: return "GrabAndRelease";
    case SoundTag::RingTransfer: return "RingTransfer";
    case SoundTag::RingBlast: return "RingBlast";
    case SoundTag::Success: return "Success";
    case SoundTag::Drop: return "Drop";
    case SoundTag::Coin: return "Coin";
    case SoundTag::UiTap: return "UiTap";
    case SoundTag::Switch: return "Switch";
    case SoundTag::Hammer: return "Hammer";
    case SoundTag::Refresh: return "Refresh";
    case SoundTag::MoveSwap: return "MoveSwap";
    case SoundTag::Fail: return "Fail";
    case SoundTag::Music: return "Music";
    }
    return std::to_string(static_cast<int>(tag));
}

SoundDataList SoundDataList::Default() {
    using engine::SoundSynth;
    // The records below are filled by position, so their values must keep the order of SoundData's
    // fields: tag, clip, volume, pitch, isSound, source. The source starts empty because no loop
    // is running yet. Each call builds a new list, so changing a volume in one result leaves the
    // others alone.
    SoundDataList list;
    // the transfer tick repeats fast during a chain, so it sits lowest in the mix; the music sits
    // under everything
    list.dataList = {
        {SoundTag::GrabAndRelease, SoundSynth::GrabClick(), 0.8f, 1.f, true, {}},
        {SoundTag::RingTransfer, SoundSynth::RingTick(), 0.5f, 1.f, true, {}},
        {SoundTag::RingBlast, SoundSynth::BlastBurst(), 0.7f, 1.f, true, {}},
        {SoundTag::Success, SoundSynth::SuccessChord(), 0.9f, 1.f, true, {}},
        {SoundTag::Drop, SoundSynth::DropThud(), 0.8f, 1.f, true, {}},
        {SoundTag::Coin, SoundSynth::CoinClink(), 0.45f, 1.f, true, {}},
        {SoundTag::UiTap, SoundSynth::UiTap(), 0.6f, 1.f, true, {}},
        {SoundTag::Switch, SoundSynth::SwitchToggle(), 0.6f, 1.f, true, {}},
        {SoundTag::Hammer, SoundSynth::HammerHit(), 0.85f, 1.f, true, {}},
        {SoundTag::Refresh, SoundSynth::RefreshWhoosh(), 0.7f, 1.f, true, {}},
        {SoundTag::MoveSwap, SoundSynth::MoveSwish(), 0.7f, 1.f, true, {}},
        {SoundTag::Fail, SoundSynth::FailSting(), 0.8f, 1.f, true, {}},
        {SoundTag::Music, SoundSynth::CalmLoop(), 0.35f, 1.f, false, {}},
    };
    return list;
}

} // namespace feedback
