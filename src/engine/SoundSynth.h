#pragma once
// The game's sounds, made in code rather than shipped as files: four short mono clips at 44.1 kHz,
// built from sines, envelopes and noise from a fixed seed, so every run makes the same samples.
// Each clip peaks below full scale and ends on silence.
#include <memory>

#include "engine/AudioClip.h"

namespace engine {

class SoundSynth {
public:
    static constexpr int kSampleRate = 44100;

    /// "grab_click", 40 ms: a dry tick of noise over a short high tone, for picking up and dropping.
    static std::shared_ptr<const AudioClip> GrabClick();
    /// "ring_tick", 150 ms: a soft bell-like ping, for a ring arriving.
    static std::shared_ptr<const AudioClip> RingTick();
    /// "blast_burst", 450 ms: a bright noise burst over a falling thump, for rings blasting.
    static std::shared_ptr<const AudioClip> BlastBurst();
    /// "success_chord", 900 ms: a rising major arpeggio (C5 E5 G5 C6) ringing together.
    static std::shared_ptr<const AudioClip> SuccessChord();
};

} // namespace engine
