/*
 * Plays audio sources frame by frame and checks both their own state and what reached the headless
 * device, which records started sounds, volume changes and stopped voices. The fixture fixes the
 * frame at 0.125 s and hands out sources with a half-second clip, so at pitch 1 a clip ends after
 * exactly four frames. Time moves only when a test runs frames, and the expected counts rest on
 * that. Voice ids tie a source to its entries in the device's records.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/audio/SoundSynth.h"
#include "engine/scene/Scene.h"
#include "engine/schedule/Time.h"

namespace {
using enginetest::EngineTest;
using enginetest::LogCapture;

// A half-second clip: 50 samples at 100 Hz keep the numbers small and exact.
std::shared_ptr<const engine::AudioClip> HalfSecond(std::string name = "half") {
    return std::make_shared<const engine::AudioClip>(std::move(name), 100, std::vector<float>(50, 0.25f));
}

class AudioTest : public EngineTest {
protected:
    AudioTest() { device.SetStep(0.125); } // exact in binary: frame counts below are exact
    // Each call makes a new game object, so several sources can live side by side in one test. The
    // source has its clip but is not started.
    engine::AudioSource& MakeSource(std::string name = "speaker") {
        auto& src = engine::GameObject::Create(std::move(name)).AddComponent<engine::AudioSource>();
        src.SetClip(HalfSecond());
        return src;
    }
    /// Frames run after Play until the source reports that it stopped (cap 100).
    int FramesUntilSilent(engine::AudioSource& src) {
        // The frame runs before the check, so a result of 4 means the source still played after
        // the third frame and was silent after the fourth. A source that never stops gives -1,
        // which matches no expected count.
        for (int i = 1; i <= 100; ++i) {
            engine.Frame();
            if (!src.isPlaying()) return i;
        }
        return -1;
    }
};

TEST_F(AudioTest, PlayTellsTheDeviceWhatToPlay) {
    auto& src = MakeSource();
    src.SetVolume(0.5f);
    src.SetPitch(1.25f);
    src.SetLoop(true);
    src.Play();
    ASSERT_EQ(device.sounds.size(), 1u);
    // The main clip plays under the source's own voice id; one-shots get ids of their own.
    EXPECT_EQ(device.sounds[0].source, src.VoiceId());
    EXPECT_EQ(device.sounds[0].clip, "half");
    EXPECT_FLOAT_EQ(device.sounds[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(device.sounds[0].pitch, 1.25f);
    EXPECT_TRUE(device.sounds[0].loop);
    EXPECT_TRUE(src.isPlaying());
}

// A long run keeps a bounded part of what was played, the newest last, and counts all of it; a
// synthesised clip played on the headless device is never synthesised.
TEST_F(AudioTest, TheHeadlessDeviceKeepsARecentHistoryAndCounts) {
    auto& src = MakeSource();
    const size_t kept = devices::RecentHistory<int>::kKept;
    // Five times the kept amount makes the history drop old entries, and the extra 3 ends the run
    // off a multiple of kKept.
    const size_t plays = 5 * kept + 3;
    for (size_t i = 0; i < plays; ++i) {
        src.SetVolume(static_cast<float>(i % 100) / 100.f);
        src.Play();
        device.HapticPlay(static_cast<int>(i));
    }
    EXPECT_EQ(device.sounds.total(), plays);
    EXPECT_GE(device.sounds.size(), kept);
    EXPECT_LE(device.sounds.size(), 2 * kept);
    EXPECT_EQ(device.haptics.total(), plays);
    ASSERT_GE(device.haptics.size(), kept);
    // Each haptic value is its own play number, so the oldest one left must be plays minus size.
    // With 23 plays and 6 entries left, they would read 17 to 22.
    for (size_t i = 0; i < device.haptics.size(); ++i) // the newest, in order
        EXPECT_EQ(device.haptics[i], static_cast<int>(plays - device.haptics.size() + i));
    device.haptics.clear();
    EXPECT_TRUE(device.haptics.empty());
    // Clearing drops the entries but not the count of everything played.
    EXPECT_EQ(device.haptics.total(), plays);

    auto lazy = engine::SoundSynth::SuccessChord();
    src.SetClip(lazy);
    src.Play();
    EXPECT_TRUE(src.isPlaying());
    EXPECT_EQ(device.sounds.back().clip, "success_chord");
    EXPECT_FALSE(lazy->synthesised());
}

// The clip lasts length / |pitch| seconds of the unscaled clock.
TEST_F(AudioTest, IsPlayingLastsTheClipLengthOverThePitch) {
    struct Case {
        float pitch;
        // Pitch 0.25 stretches the clip to 0.5 / 0.25 = 2 s, which is 16 frames. A negative pitch
        // counts by its size, so -1 takes the same 4 frames as 1.
        int frames; // frames of 0.125 s after which the 0.5 s clip has ended
    } cases[] = {{1.f, 4}, {2.f, 2}, {0.5f, 8}, {-1.f, 4}, {0.25f, 16}};
    for (auto c : cases) {
        auto& src = MakeSource();
        src.SetPitch(c.pitch);
        src.Play();
        EXPECT_EQ(FramesUntilSilent(src), c.frames) << "pitch " << c.pitch;
    }
}

TEST_F(AudioTest, TimingIgnoresTheTimeScale) {
    // At scale 0 the scaled clock stands still, so a source timed by it would never end and the
    // helper would return -1.
    engine::Time::SetTimeScale(0.f);
    auto& src = MakeSource();
    src.Play();
    EXPECT_EQ(FramesUntilSilent(src), 4);
}

TEST_F(AudioTest, PlayingAgainRestartsTheClip) {
    auto& src = MakeSource();
    src.Play();
    // Three frames leave 0.125 s of the clip. Without a restart it would end one frame later
    // instead of four.
    engine.RunFrames(3);
    src.Play();
    EXPECT_EQ(device.sounds.size(), 2u);
    EXPECT_EQ(FramesUntilSilent(src), 4);
}

TEST_F(AudioTest, APitchChangeMidwaySlowsOnlyWhatIsLeft) {
    auto& src = MakeSource();
    src.Play();
    engine.RunFrames(2); // 0.25 s of the clip played
    src.SetPitch(0.5f);  // the other 0.25 s now take 0.5 s
    EXPECT_FLOAT_EQ(src.time(), 0.25f);
    // Applying the new pitch to the whole clip would make it last 1 s and need six more frames;
    // only the remaining half may be stretched.
    EXPECT_EQ(FramesUntilSilent(src), 4);
}

TEST_F(AudioTest, ALoopPlaysUntilStopped) {
    auto& src = MakeSource();
    src.SetLoop(true);
    src.Play();
    engine.RunFrames(50);
    EXPECT_TRUE(src.isPlaying());
    // 50 frames are 6.25 s, or twelve full rounds of 0.5 s and 0.25 s into the next.
    EXPECT_FLOAT_EQ(src.time(), std::fmod(50 * 0.125f, 0.5f));
    src.Stop();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(device.stoppedSources, std::vector<uint64_t>{src.VoiceId()});
}

TEST_F(AudioTest, StoppingAnEndedClipSendsNothing) {
    auto& src = MakeSource();
    src.Play();
    // Four frames bring the clip to its natural end, which sends the device no stop either; a
    // later Stop finds nothing to end.
    engine.RunFrames(4);
    src.Stop();
    EXPECT_TRUE(device.stoppedSources.empty());
}

TEST_F(AudioTest, OneShotsOverlapOnTheirOwnVoices) {
    auto& src = MakeSource();
    src.SetVolume(0.8f);
    // 25 samples at 100 Hz last 0.25 s, which is two frames.
    auto quarter = std::make_shared<const engine::AudioClip>("quarter", 100, std::vector<float>(25, 0.1f));
    src.PlayOneShot(quarter, 0.5f);
    src.PlayOneShot(quarter);
    ASSERT_EQ(device.sounds.size(), 2u);
    EXPECT_NE(device.sounds[0].source, src.VoiceId());
    EXPECT_NE(device.sounds[0].source, device.sounds[1].source);
    EXPECT_EQ(device.sounds[0].clip, "quarter");
    // The one-shot's scale multiplies the source's volume: 0.8 × 0.5 = 0.4.
    EXPECT_FLOAT_EQ(device.sounds[0].volume, 0.4f);
    EXPECT_FALSE(device.sounds[0].loop);
    EXPECT_EQ(src.clip()->name(), "half"); // the source's own clip is untouched
    // The source's own clip was never started here, so running one-shots alone keep isPlaying
    // true.
    EXPECT_TRUE(src.isPlaying());
    EXPECT_EQ(FramesUntilSilent(src), 2);

    // The first two one-shots have already ended, so Stop reports just the two voices started
    // here, the source's own first.
    src.Play();
    src.PlayOneShot(quarter);
    src.Stop(); // the clip and the one-shot both stop
    EXPECT_EQ(device.stoppedSources.size(), 2u);
    EXPECT_EQ(device.stoppedSources[0], src.VoiceId());
    EXPECT_EQ(device.stoppedSources[1], device.sounds.back().source);
    EXPECT_FALSE(src.isPlaying());
}

TEST_F(AudioTest, VolumeIsClampedAndSentToPlayingVoices) {
    auto& src = MakeSource();
    src.SetVolume(1.5f);
    EXPECT_FLOAT_EQ(src.volume(), 1.f);
    EXPECT_TRUE(device.volumeChanges.empty()); // nothing is playing
    src.Play();
    src.SetVolume(-2.f);
    EXPECT_FLOAT_EQ(src.volume(), 0.f);
    ASSERT_EQ(device.volumeChanges.size(), 1u);
    EXPECT_EQ(device.volumeChanges[0].source, src.VoiceId());
    EXPECT_FLOAT_EQ(device.volumeChanges[0].volume, 0.f);

    LogCapture log;
    // NaN is refused with an error for each call, and the earlier values stay: volume 0 from the
    // clamp above and pitch at its default of 1.
    src.SetVolume(std::nanf(""));
    src.SetPitch(std::nanf(""));
    EXPECT_EQ(log.Count(engine::LogKind::Error), 2);
    EXPECT_FLOAT_EQ(src.volume(), 0.f);
    EXPECT_FLOAT_EQ(src.pitch(), 1.f);
    src.SetPitch(7.f);
    EXPECT_FLOAT_EQ(src.pitch(), 3.f);
}

TEST_F(AudioTest, ACopyTakesTheSettingsButNotThePlayback) {
    auto& tmpl = engine::Templates::Create("source template");
    auto& original = tmpl.AddComponent<engine::AudioSource>();
    original.SetClip(HalfSecond("tpl"));
    original.SetVolume(0.3f);
    original.SetPitch(1.5f);
    original.SetLoop(true);
    // The second original is playing while it is copied, to show that playback is not carried
    // over.
    auto& live = MakeSource();
    live.SetLoop(true);
    live.Play();

    for (const engine::GameObject* from : {&tmpl, &live.gameObject()}) {
        auto& copy = engine::GameObject::Instantiate(*from);
        auto* src = copy.GetComponent<engine::AudioSource>();
        ASSERT_NE(src, nullptr);
        const auto* orig = from->GetComponent<engine::AudioSource>();
        EXPECT_EQ(src->clip(), orig->clip());
        EXPECT_FLOAT_EQ(src->volume(), orig->volume());
        EXPECT_FLOAT_EQ(src->pitch(), orig->pitch());
        EXPECT_EQ(src->loop(), orig->loop());
        EXPECT_NE(src->VoiceId(), orig->VoiceId());
        EXPECT_FALSE(src->isPlaying());
    }
    // The one sound is the live source's own Play; neither copy started anything.
    EXPECT_EQ(device.sounds.size(), 1u);
}

TEST_F(AudioTest, ASourceFallsSilentWhenSwitchedOffOrDestroyed) {
    auto& a = MakeSource("a");
    auto& b = MakeSource("b");
    a.SetLoop(true);
    b.SetLoop(true);
    a.Play();
    b.Play();
    // The ids are read now because b is gone after the frame that follows Destroy, and its
    // reference may not be used then.
    uint64_t aId = a.VoiceId(), bId = b.VoiceId();
    // Switching the object off silences the source at once, before any frame runs.
    a.gameObject().SetActive(false);
    EXPECT_FALSE(a.isPlaying());
    engine::Destroy(&b.gameObject());
    engine.Frame();
    EXPECT_EQ(device.stoppedSources, (std::vector<uint64_t>{aId, bId}));
}

TEST_F(AudioTest, PlayOnAwakePlaysWhenEnabled) {
    auto& tmpl = engine::Templates::Create("auto");
    auto& src = tmpl.AddComponent<engine::AudioSource>();
    src.SetClip(HalfSecond());
    // Set on the template before Instantiate, because the copy starts playing within that call.
    // The single recorded sound shows that the template itself stays silent.
    src.playOnAwake = true;
    auto& copy = engine::GameObject::Instantiate(tmpl);
    EXPECT_TRUE(copy.GetComponent<engine::AudioSource>()->isPlaying());
    ASSERT_EQ(device.sounds.size(), 1u);
}

TEST_F(AudioTest, PlayWithoutAClipWarnsAndPlaysNothing) {
    // Built by hand because MakeSource would give the source a clip.
    auto& src = engine::GameObject::Create("mute").AddComponent<engine::AudioSource>();
    LogCapture log;
    src.Play();
    src.PlayOneShot(nullptr);
    EXPECT_EQ(log.Count(engine::LogKind::Warning), 2);
    EXPECT_TRUE(device.sounds.empty());
    EXPECT_FALSE(src.isPlaying());
}

} // namespace
