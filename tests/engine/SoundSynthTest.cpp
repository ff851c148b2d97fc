#include "engine/audio/SoundSynth.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

namespace {
using engine::AudioClip;
using engine::SoundSynth;
using Maker = std::function<std::shared_ptr<const AudioClip>()>;

struct ClipCase {
    const char* name;
    Maker make;
    int samples;
};

const ClipCase kClips[] = {
    {"grab_click", SoundSynth::GrabClick, 1764},        // 40 ms
    {"ring_tick", SoundSynth::RingTick, 6615},          // 150 ms
    {"blast_burst", SoundSynth::BlastBurst, 19845},     // 450 ms
    {"success_chord", SoundSynth::SuccessChord, 39690}, // 900 ms
    {"drop_thud", SoundSynth::DropThud, 7056},           // 160 ms
    {"coin_clink", SoundSynth::CoinClink, 9702},         // 220 ms
    {"ui_tap", SoundSynth::UiTap, 3087},                 // 70 ms
    {"switch_toggle", SoundSynth::SwitchToggle, 4851},   // 110 ms
    {"hammer_hit", SoundSynth::HammerHit, 18522},        // 420 ms
    {"refresh_whoosh", SoundSynth::RefreshWhoosh, 21168}, // 480 ms
    {"move_swish", SoundSynth::MoveSwish, 13230},        // 300 ms
    {"fail_sting", SoundSynth::FailSting, 44100},        // 1 s
};

double Rms(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(to - from));
}

/// Power of one frequency over a window (Goertzel).
double PowerAt(const std::vector<float>& s, double seconds0, double seconds1, double freq) {
    size_t a = size_t(seconds0 * SoundSynth::kSampleRate), b = size_t(seconds1 * SoundSynth::kSampleRate);
    double w = 2 * std::numbers::pi * freq / SoundSynth::kSampleRate;
    double c = 2 * std::cos(w), s1 = 0, s2 = 0;
    for (size_t i = a; i < b; ++i) {
        double s0 = s[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return (s1 * s1 + s2 * s2 - c * s1 * s2) / double(b - a);
}

// Start-up makes no samples: a clip knows its length at once and is synthesised the first time its
// samples are read (a device that plays nothing never reads them).
TEST(SoundSynthTest, ClipsAreSynthesisedOnlyWhenTheirSamplesAreRead) {
    for (const auto& c : kClips) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<const AudioClip> clip = c.make();
        EXPECT_FALSE(clip->synthesised());
        EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(c.samples) / SoundSynth::kSampleRate);
        EXPECT_EQ(clip->samples().size(), static_cast<size_t>(c.samples));
        EXPECT_TRUE(clip->synthesised());
        EXPECT_EQ(clip->samples(), c.make()->samples()); // the same samples every time
    }
}

TEST(SoundSynthTest, ClipsAreShortBoundedAndAudible) {
    for (const auto& c : kClips) {
        SCOPED_TRACE(c.name);
        auto clip = c.make();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name(), c.name);
        EXPECT_EQ(clip->sampleRate(), 44100);
        ASSERT_EQ(clip->samples().size(), size_t(c.samples));
        float peak = 0;
        for (float v : clip->samples()) {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::fabs(v));
        }
        EXPECT_LE(peak, 1.f);
        EXPECT_GT(peak, 0.3f);
        EXPECT_GT(Rms(clip->samples(), 0, clip->samples().size()), 0.01);
        EXPECT_EQ(clip->samples().back(), 0.f); // ends on silence: no click at the cut
    }
}

TEST(SoundSynthTest, EveryRunMakesTheSameSamples) {
    for (const auto& c : kClips) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.make()->samples(), c.make()->samples());
    }
}

// Short effects hit at once and die away.
TEST(SoundSynthTest, EffectsAreLoudestAtTheirStart) {
    for (const auto& c : kClips) {
        // phrases and swells build before they fade
        const std::string name = c.name;
        if (name == "success_chord" || name == "fail_sting" || name == "refresh_whoosh" || name == "move_swish")
            continue;
        SCOPED_TRACE(c.name);
        auto clip = c.make();
        const auto& s = clip->samples();
        size_t q = s.size() / 4;
        EXPECT_GT(Rms(s, 0, q), 4 * Rms(s, 3 * q, s.size()));
    }
}

// The chord rises: its G5 only sounds once the arpeggio has reached it.
TEST(SoundSynthTest, TheSuccessChordRises) {
    auto clip = SoundSynth::SuccessChord();
    const auto& s = clip->samples();
    const double c5 = 523.25, g5 = 783.99;
    EXPECT_GT(PowerAt(s, 0.0, 0.12, c5), 50 * PowerAt(s, 0.0, 0.12, g5));
    EXPECT_GT(PowerAt(s, 0.2, 0.35, g5), 50 * PowerAt(s, 0.0, 0.12, g5));
}

// The blast is bright at first: much of its early energy lies far above the thump.
TEST(SoundSynthTest, TheBlastCracksBrightly) {
    auto clip = SoundSynth::BlastBurst();
    const auto& s = clip->samples();
    double high = PowerAt(s, 0.0, 0.05, 5000) + PowerAt(s, 0.0, 0.05, 8000);
    double highLate = PowerAt(s, 0.3, 0.35, 5000) + PowerAt(s, 0.3, 0.35, 8000);
    EXPECT_GT(high, 20 * highLate);
}

} // namespace

namespace {

// Every action a player takes or sees has a sound of its own.
TEST(SoundSynthTest, NoTwoClipsSoundTheSame) {
    for (size_t i = 0; i < std::size(kClips); ++i)
        for (size_t j = i + 1; j < std::size(kClips); ++j)
            EXPECT_NE(kClips[i].make()->samples(), kClips[j].make()->samples())
                << kClips[i].name << " " << kClips[j].name;
}

// The drop thuds low where the pick-up clicks high.
TEST(SoundSynthTest, TheDropIsLowerThanThePickUp) {
    const auto dropClip = SoundSynth::DropThud(), grabClip = SoundSynth::GrabClick();
    const auto& drop = dropClip->samples();
    const auto& grab = grabClip->samples();
    EXPECT_GT(PowerAt(drop, 0.0, 0.04, 120), 10 * PowerAt(drop, 0.0, 0.04, 1900));
    EXPECT_GT(PowerAt(grab, 0.0, 0.04, 1900), 10 * PowerAt(grab, 0.0, 0.04, 120));
}

// The fail phrase falls: its last note, C4, only sounds at the end.
TEST(SoundSynthTest, TheFailStingFalls) {
    const auto clip = SoundSynth::FailSting();
    const auto& s = clip->samples();
    const double g4 = 392.0, c4 = 261.63;
    EXPECT_GT(PowerAt(s, 0.0, 0.15, g4), 20 * PowerAt(s, 0.0, 0.15, c4));
    EXPECT_GT(PowerAt(s, 0.45, 0.7, c4), 20 * PowerAt(s, 0.0, 0.15, c4));
}

// Four bars at 84 a minute, quiet, and its end runs into its start without a jump.
TEST(SoundSynthTest, TheMusicLoopIsSeamlessAndQuiet) {
    auto clip = SoundSynth::CalmLoop();
    EXPECT_EQ(clip->name(), "calm_loop");
    EXPECT_EQ(SoundSynth::CalmLoopSamples(), static_cast<int>(std::lround(16 * 60.0 / 84.0 * 44100)));
    EXPECT_FALSE(clip->synthesised());
    const auto& s = clip->samples();
    ASSERT_EQ(s.size(), static_cast<size_t>(SoundSynth::CalmLoopSamples()));
    float peak = 0, jump = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        ASSERT_TRUE(std::isfinite(s[i]));
        peak = std::max(peak, std::fabs(s[i]));
        jump = std::max(jump, std::fabs(s[(i + 1) % s.size()] - s[i]));
    }
    EXPECT_LE(peak, 0.61f);
    EXPECT_GT(Rms(s, 0, s.size()), 0.03);
    // the step from the last sample back to the first is no larger than steps inside the loop
    EXPECT_LE(std::fabs(s.front() - s.back()), jump);
    EXPECT_LT(std::fabs(s.front() - s.back()), 0.05f);
    // every bar sounds (no silent stretch)
    const size_t bar = s.size() / 4;
    for (size_t b = 0; b < 4; ++b)
        EXPECT_GT(Rms(s, b * bar, (b + 1) * bar), 0.02) << b;
}

} // namespace
