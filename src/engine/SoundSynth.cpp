#include "engine/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/Random.h"

namespace engine {
namespace {
constexpr double kRate = SoundSynth::kSampleRate;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Every clip ends with this linear fade so that its last sample is 0 (no click at the cut).
constexpr double kTailFade = 0.005;

int Samples(double seconds) {
    return static_cast<int>(std::lround(seconds * kRate));
}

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
            s[i] = 0.8 * low * Envelope(t, 0.002, 0.11) + 0.5 * bright + 0.7 * thump;
        }
        return Finish(std::move(s), 0.9);
    });
}

std::shared_ptr<const AudioClip> SoundSynth::SuccessChord() {
    return Recipe("success_chord", 0.900, [](int n) {
        const double notes[] = {523.25, 659.26, 783.99, 1046.50}; // C5 E5 G5 C6
        const double spacing = 0.07;                              // each note enters this much after the last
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

} // namespace engine
