#include "engine/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/base/Random.h"

namespace engine {
namespace {
constexpr double kRate = SoundSynth::kSampleRate;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Every clip ends with this linear fade so that its last sample is 0 (no click at the cut).
constexpr double kTailFade = 0.005;

int Samples(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

/// Attack ramp then exponential decay.
double Envelope(double t, double attack, double decay) {
    double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    return a * std::exp(-t / decay);
}

/// Fades the tail and scales to the peak.
std::vector<float> Finish(std::vector<double> s, double peak) {
    int n = static_cast<int>(s.size());
    int fade = std::min(n, Samples(kTailFade));
    for (int i = 0; i < fade; ++i)
        s[n - 1 - i] *= static_cast<double>(i) / fade;
    double max = 0;
    for (double v : s)
        max = std::max(max, std::fabs(v));
    double gain = max > 0 ? peak / max : 0;
    std::vector<float> out(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = static_cast<float>(s[i] * gain);
    return out;
}

/// A clip of `seconds` whose samples `make` produces when first asked for.
std::shared_ptr<const AudioClip> Recipe(std::string name, double seconds, std::vector<float> (*make)(int n)) {
    const int n = Samples(seconds);
    return std::make_shared<const AudioClip>(std::move(name), SoundSynth::kSampleRate, static_cast<size_t>(n),
                                             [make, n] { return make(n); });
}

/// White noise in [-1, 1] from a fixed seed.
class Noise {
public:
    explicit Noise(int32_t seed) : rng_(seed) {}
    double Next() { return rng_.Value() * 2.0 - 1.0; }

private:
    RandomStream rng_;
};

/// A one-pole low-pass filter.
class LowPass {
public:
    /// The next output for `in` with the cut-off at `hz`.
    double Next(double in, double hz) {
        state_ += (1.0 - std::exp(-kTwoPi * hz / kRate)) * (in - state_);
        return state_;
    }

private:
    double state_ = 0;
};

/// Noise kept between two one-pole filters: the band from `lowHz` to `highHz`.
class NoiseBand {
public:
    explicit NoiseBand(int32_t seed) : noise_(seed) {}
    double Next(double lowHz, double highHz) {
        const double below = high_.Next(noise_.Next(), highHz);
        return below - low_.Next(below, lowHz);
    }

private:
    Noise noise_;
    LowPass high_, low_;
};
} // namespace

std::shared_ptr<const AudioClip> SoundSynth::GrabClick() {
    return Recipe("grab_click", 0.040, [](int n) {
        Noise noise(0x6C1C);
        std::vector<double> s(n);
        for (int i = 0; i < n; ++i) {
            double t = i / kRate;
            double body = 0.5 * std::sin(kTwoPi * 1900.0 * t) * Envelope(t, 0.0003, 0.010) +
                          0.3 * std::sin(kTwoPi * 950.0 * t) * Envelope(t, 0.0003, 0.015);
            s[i] = body + 0.7 * noise.Next() * Envelope(t, 0.0003, 0.004);
        }
        return Finish(std::move(s), 0.7);
    });
}

std::shared_ptr<const AudioClip> SoundSynth::RingTick() {
    return Recipe("ring_tick", 0.150, [](int n) {
        std::vector<double> s(n);
        const double f = 1568.0; // G6
        for (int i = 0; i < n; ++i) {
            double t = i / kRate;
            double tone = std::sin(kTwoPi * f * t) + 0.25 * std::sin(kTwoPi * 2 * f * t) +
                          0.08 * std::sin(kTwoPi * 3 * f * t);
            s[i] = tone * Envelope(t, 0.003, 0.035);
        }
        return Finish(std::move(s), 0.45);
    });
}

// Start time and frequency of the blast's sparkles.
constexpr double kSparkles[][2] = {{0.010, 2793.8}, {0.045, 3322.4}, {0.080, 2637.0},
                                   {0.120, 3520.0}, {0.165, 3136.0}, {0.200, 2960.0}};

std::shared_ptr<const AudioClip> SoundSynth::BlastBurst() {
    return Recipe("blast_burst", 0.450, [](int n) {
        Noise noise(0xB1A5);
        std::vector<double> s(n);
        double low = 0;
        double phase = 0;
        for (int i = 0; i < n; ++i) {
            double t = i / kRate;
            double w = noise.Next();
            // one-pole low-pass whose cut-off glides from 8 kHz down to 600 Hz: the burst darkens as it fades
            double cutoff = 600.0 + 7400.0 * std::exp(-t / 0.06);
            double k = 1.0 - std::exp(-kTwoPi * cutoff / kRate);
            low += k * (w - low);
            double bright = (w - low) * Envelope(t, 0.001, 0.04); // the high part: a crack at the start
            // a thump falling from 160 Hz to 50 Hz
            double f = 50.0 + 110.0 * std::exp(-t / 0.05);
            phase += kTwoPi * f / kRate;
            double thump = std::sin(phase) * Envelope(t, 0.002, 0.12);
            // glassy sparkles scattered over the first 0.2 s: the rings bursting apart
            double sparkle = 0;
            for (const auto& p : kSparkles) {
                double u = t - p[0];
                if (u > 0) sparkle += std::sin(kTwoPi * p[1] * u) * Envelope(u, 0.0005, 0.03);
            }
            s[i] = 0.8 * low * Envelope(t, 0.002, 0.11) + 0.5 * bright + 0.7 * thump + 0.18 * sparkle;
        }
        return Finish(std::move(s), 0.9);
    });
}

std::shared_ptr<const AudioClip> SoundSynth::SuccessChord() {
    return Recipe("success_chord", 0.900, [](int n) {
        const double notes[] = {523.25, 659.26, 783.99, 1046.50}; // C5 E5 G5 C6
        const double spacing = 0.07; // each note enters this much after the last
        std::vector<double> s(n, 0.0);
        for (int k = 0; k < 4; ++k) {
            double f = notes[k];
            int start = Samples(spacing * k);
            for (int i = start; i < n; ++i) {
                double t = (i - start) / kRate;
                double tone = std::sin(kTwoPi * f * t) + 0.3 * std::sin(kTwoPi * 2 * f * t) +
                              0.1 * std::sin(kTwoPi * 3 * f * t);
                s[i] += tone * Envelope(t, 0.008, 0.35);
            }
        }
        // a gentle overall fade so that the chord dies out inside the clip
        for (int i = 0; i < n; ++i) {
            double t = i / kRate;
            if (t > 0.75) s[i] *= std::max(0.0, 1.0 - (t - 0.75) / 0.15);
        }
        return Finish(std::move(s), 0.8);
    });
}

std::shared_ptr<const AudioClip> SoundSynth::DropThud() {
    return Recipe("drop_thud", 0.160, [](int n) {
        NoiseBand knockNoise(0xD20F);
        std::vector<double> s(n);
        double phase = 0;
        for (int i = 0; i < n; ++i) {
            double t = i / kRate;
            // a body falling from 150 Hz to 70 Hz: the holder settles into its cell
            double f = 70.0 + 80.0 * std::exp(-t / 0.025);
            phase += kTwoPi * f / kRate;
            double body = std::sin(phase) * Envelope(t, 0.001, 0.045);
            // a woody knock: noise from about 400 Hz to 1.6 kHz
            double knock = knockNoise.Next(400.0, 1600.0) * Envelope(t, 0.0005, 0.012);
            s[i] = body + 0.9 * knock;
        }
        return Finish(std::move(s), 0.75);
    });
}

std::shared_ptr<const AudioClip> SoundSynth::CoinClink() {
    return Recipe("coin_clink", 0.220, [](int n) {
        std::vector<double> s(n);
        // inharmonic partials ring like a small metal disc
        const double partials[][3] = {{2637.0, 1.0, 0.060},
                                      {3951.0, 0.55, 0.045},
                                      {5274.0, 0.3, 0.030},
                                      {6840.0, 0.18, 0.020}};
        for (int i = 0; i < n; ++i) {
            double t = i / kRate;
            double v = 0;
            for (const auto& p : partials)
                v += p[1] * std::sin(kTwoPi * p[0] * t) * Envelope(t, 0.0008, p[2]);
            // the second touch of the coin, 45 ms later and softer
            double t2 = t - 0.045;
            if (t2 > 0)
                for (const auto& p : partials)
                    v += 0.45 * p[1] * std::sin(kTwoPi * p[0] * 1.003 * t2) * Envelope(t2, 0.0008, p[2]);
            s[i] = v;
        }
        return Finish(std::move(s), 0.55);
    });
}

std::shared_ptr<const AudioClip> SoundSynth::UiTap() {
    return Recipe("ui_tap", 0.070, [](int n) {
        std::vector<double> s(n);
        double phase = 0;
        for (int i = 0; i < n; ++i) {
            double t = i / kRate;
            // a pop that bends up from 600 Hz to 1 kHz
            double f = 1000.0 - 400.0 * std::exp(-t / 0.008);
            phase += kTwoPi * f / kRate;
            s[i] = (std::sin(phase) + 0.2 * std::sin(2 * phase)) * Envelope(t, 0.001, 0.014);
        }
        return Finish(std::move(s), 0.5);
    });
}

std::shared_ptr<const AudioClip> SoundSynth::SwitchToggle() {
    return Recipe("switch_toggle", 0.110, [](int n) {
        Noise noise(0x5717);
        std::vector<double> s(n);
        for (int i = 0; i < n; ++i) {
            double t = i / kRate;
            double v = 0;
            const double ticks[][2] = {{0.0, 1400.0}, {0.035, 2100.0}};
            for (const auto& k : ticks) {
                double u = t - k[0];
                if (u < 0) continue;
                v += (std::sin(kTwoPi * k[1] * u) + 0.4 * noise.Next()) * Envelope(u, 0.0003, 0.008);
            }
            s[i] = v;
        }
        return Finish(std::move(s), 0.5);
    });
}

std::shared_ptr<const AudioClip> SoundSynth::HammerHit() {
    return Recipe("hammer_hit", 0.420, [](int n) {
        Noise noise(0x4A33);
        LowPass low;
        std::vector<double> s(n);
        double phase = 0;
        for (int i = 0; i < n; ++i) {
            double t = i / kRate;
            double f = 55.0 + 145.0 * std::exp(-t / 0.03);
            phase += kTwoPi * f / kRate;
            double thump = std::sin(phase) * Envelope(t, 0.001, 0.09);
            double crack = low.Next(noise.Next(), 2500.0) * Envelope(t, 0.0005, 0.02);
            // the head rings on after the strike
            double ring =
                (std::sin(kTwoPi * 1180.0 * t) + 0.5 * std::sin(kTwoPi * 2950.0 * t)) * Envelope(t, 0.002, 0.11);
            s[i] = thump + 0.8 * crack + 0.25 * ring;
        }
        return Finish(std::move(s), 0.85);
    });
}

std::shared_ptr<const AudioClip> SoundSynth::RefreshWhoosh() {
    return Recipe("refresh_whoosh", 0.480, [](int n) {
        NoiseBand band(0x2EF5);
        std::vector<double> s(n);
        const double total = n / kRate;
        for (int i = 0; i < n; ++i) {
            double t = i / kRate;
            double x = t / total;
            // the band swells up to 3 kHz at a third of the way, then sinks back
            double cutoff = 300.0 + 2700.0 * std::sin(std::numbers::pi * std::min(1.0, x * 1.5)) * (1.0 - 0.5 * x);
            double swell = std::sin(std::numbers::pi * x);
            s[i] = band.Next(cutoff * 0.3, cutoff) * swell * swell;
        }
        return Finish(std::move(s), 0.6);
    });
}

std::shared_ptr<const AudioClip> SoundSynth::MoveSwish() {
    return Recipe("move_swish", 0.300, [](int n) {
        NoiseBand band(0x3A1E);
        std::vector<double> s(n);
        for (int i = 0; i < n; ++i) {
            double t = i / kRate;
            double x = t / 0.22;
            double v = 0;
            if (x < 1.0) {
                double cutoff = 500.0 + 3500.0 * x;
                v = band.Next(cutoff * 0.4, cutoff) * std::sin(std::numbers::pi * x);
            }
            double u = t - 0.22;
            if (u > 0) v += 0.6 * std::sin(kTwoPi * 1760.0 * u) * Envelope(u, 0.0005, 0.02);
            s[i] = v;
        }
        return Finish(std::move(s), 0.55);
    });
}

std::shared_ptr<const AudioClip> SoundSynth::FailSting() {
    return Recipe("fail_sting", 1.000, [](int n) {
        const double notes[][2] = {{392.00, 0.0}, {311.13, 0.18}, {261.63, 0.36}}; // G4 Eb4 C4
        std::vector<double> s(n, 0.0);
        for (const auto& note : notes) {
            int start = Samples(note[1]);
            double decay = note[0] < 300 ? 0.40 : 0.16; // the last note is held
            for (int i = start; i < n; ++i) {
                double t = (i - start) / kRate;
                double vibrato = 1.0 + 0.004 * std::sin(kTwoPi * 5.0 * t) * std::min(1.0, t / 0.2);
                double f = note[0] * vibrato;
                double tone = std::sin(kTwoPi * f * t) + 0.35 * std::sin(kTwoPi * 2 * f * t) +
                              0.12 * std::sin(kTwoPi * 3 * f * t);
                s[i] += tone * Envelope(t, 0.012, decay);
            }
        }
        for (int i = 0; i < n; ++i) {
            double t = i / kRate;
            if (t > 0.8) s[i] *= std::max(0.0, 1.0 - (t - 0.8) / 0.2);
        }
        return Finish(std::move(s), 0.7);
    });
}

namespace {
constexpr double kLoopBpm = 84.0;
constexpr int kLoopBars = 4;
constexpr double kBeat = 60.0 / kLoopBpm;

int LoopSamples() { return Samples(kLoopBars * 4 * kBeat); }

/// Adds a note into a looping buffer: what runs past the end comes in again at the start, so the
/// loop has no seam.
void AddNote(std::vector<double>& s, double start, double freq, double gain, double attack, double decay,
             double length, double brightness) {
    const int n = static_cast<int>(s.size());
    const int from = Samples(start);
    const int count = Samples(length);
    for (int k = 0; k < count; ++k) {
        double t = k / kRate;
        double tone = std::sin(kTwoPi * freq * t) + brightness * std::sin(kTwoPi * 2 * freq * t) +
                      0.3 * brightness * std::sin(kTwoPi * 3 * freq * t);
        // a release over the last fifth of the note's length
        double release = std::min(1.0, (length - t) / (0.2 * length));
        s[(from + k) % n] += gain * tone * Envelope(t, attack, decay) * release;
    }
}
} // namespace

int SoundSynth::CalmLoopSamples() { return LoopSamples(); }

std::shared_ptr<const AudioClip> SoundSynth::CalmLoop() {
    return Recipe("calm_loop", LoopSamples() / kRate, [](int n) {
        std::vector<double> s(n, 0.0);
        auto hz = [](int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); };
        // Cmaj7, Am7, Fmaj7, G6: one chord a bar
        const int chords[kLoopBars][4] = {{60, 64, 67, 71}, {57, 60, 64, 67}, {53, 57, 60, 64}, {55, 59, 62, 64}};
        const int roots[kLoopBars] = {36, 33, 29, 31};
        // a C major pentatonic line, eighth notes, a few rests; index into the chord's notes + octave
        const int line[kLoopBars][8] = {{0, 2, 1, 3, -1, 2, 1, -1},
                                        {0, 1, 2, 3, 2, -1, 1, 0},
                                        {1, 2, 3, -1, 2, 1, 0, -1},
                                        {0, 2, 3, 2, 1, -1, 3, -1}};
        const double bar = 4 * kBeat;
        RandomStream humanise(0x10F7);
        for (int b = 0; b < kLoopBars; ++b) {
            const double t0 = b * bar;
            for (int k = 0; k < 4; ++k) // the pad: slow in, held through the bar
                AddNote(s, t0, hz(chords[b][k]), 0.10, 0.6, 3.0, bar * 1.1, 0.05);
            AddNote(s, t0, hz(roots[b]), 0.32, 0.02, 0.9, 2 * kBeat, 0.15); // bass on one
            AddNote(s, t0 + 2 * kBeat, hz(roots[b] + 7), 0.22, 0.02, 0.7, 2 * kBeat, 0.15); // and its fifth on three
            for (int e = 0; e < 8; ++e) {
                int idx = line[b][e];
                if (idx < 0) continue;
                double when = t0 + e * kBeat / 2 + 0.004 * humanise.Value();
                double gain = 0.16 + 0.04 * humanise.Value();
                AddNote(s, when, hz(chords[b][idx] + 12), gain, 0.004, 0.28, 0.9, 0.25);
            }
        }
        // gentle saturation keeps the sum round; scaled to a quiet peak (music sits under the effects)
        for (double& v : s)
            v = std::tanh(1.2 * v);
        double max = 0;
        for (double v : s)
            max = std::max(max, std::fabs(v));
        std::vector<float> out(s.size());
        for (size_t i = 0; i < s.size(); ++i)
            out[i] = static_cast<float>(max > 0 ? s[i] * 0.6 / max : 0.0);
        return out;
    });
}

} // namespace engine
