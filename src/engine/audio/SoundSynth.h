#pragma once
// The game's sounds, made in code rather than shipped as files: short mono clips at 44.1 kHz and a
// calm music loop, built from sines, envelopes and noise from fixed seeds, so every run makes the
// same samples. Each effect peaks below full scale and ends on silence; the loop joins its end to
// its start without a seam.
#include <memory>

#include "engine/audio/AudioClip.h"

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

    /// "drop_thud", 160 ms: a low, soft knock, for a holder landing on a cell.
    static std::shared_ptr<const AudioClip> DropThud();
    /// "coin_clink", 220 ms: two bright metallic partials, for a coin reaching the counter.
    static std::shared_ptr<const AudioClip> CoinClink();
    /// "ui_tap", 70 ms: a short rounded pop, for a button.
    static std::shared_ptr<const AudioClip> UiTap();
    /// "switch_toggle", 110 ms: two quick ticks, the second higher, for a switch.
    static std::shared_ptr<const AudioClip> SwitchToggle();
    /// "hammer_hit", 420 ms: a heavy knock with a ringing head, for the hammer striking a holder.
    static std::shared_ptr<const AudioClip> HammerHit();
    /// "refresh_whoosh", 480 ms: a rising then falling breath of noise, for the tray being dealt anew.
    static std::shared_ptr<const AudioClip> RefreshWhoosh();
    /// "move_swish", 300 ms: a quick sweep up with a soft tick at its end, for moving or swapping holders.
    static std::shared_ptr<const AudioClip> MoveSwish();
    /// "fail_sting", 1000 ms: a falling minor phrase (G4 Eb4 C4), for a level that ran out of room.
    static std::shared_ptr<const AudioClip> FailSting();
    /// "calm_loop", four bars at 84 beats a minute (about 11.4 s): soft chords, a plucked
    /// pentatonic line and a round bass, to loop under the game.
    static std::shared_ptr<const AudioClip> CalmLoop();
    /// Length of the music loop in samples.
    static int CalmLoopSamples();
};

} // namespace engine
