/*
 * Turns sound tags into text and builds the default sound list from synthesised clips.
 */
#include "game/feedback/SoundData.h"

#include <string>

#include "engine/SoundSynth.h"

namespace feedback {

std::string ToString(SoundTag tag) {
    switch (tag) {
    case SoundTag::GrabAndRelease:
        return "GrabAndRelease";
    case SoundTag::RingTransfer:
        return "RingTransfer";
    case SoundTag::RingBlast:
        return "RingBlast";
    case SoundTag::Success:
        return "Success";
    }
    // Reached only by a value cast from outside the enumeration: 7 becomes "7".
    return std::to_string(static_cast<int>(tag));
}

SoundDataList SoundDataList::Default() {
    using engine::SoundSynth;
    // The records below are filled by position, in SoundData's field order. Volume and pitch are
    // both floats, so swapping those fields would compile and mix up the values.
    SoundDataList list;
    // the transfer tick repeats fast during a chain, so it sits lowest in the mix
    list.dataList = {
        {SoundTag::GrabAndRelease, SoundSynth::GrabClick(), 0.8f, 1.f, true, {}},
        {SoundTag::RingTransfer, SoundSynth::RingTick(), 0.5f, 1.f, true, {}},
        {SoundTag::RingBlast, SoundSynth::BlastBurst(), 0.7f, 1.f, true, {}},
        {SoundTag::Success, SoundSynth::SuccessChord(), 0.9f, 1.f, true, {}},
    };
    return list;
}

} // namespace feedback
