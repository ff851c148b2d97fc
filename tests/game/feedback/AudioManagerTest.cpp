#include "game/feedback/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/ui/UI.h"
#include "game/feedback/FeedbackTestSupport.h"
#include "game/shell/SwitchButton.h"

namespace {
using engine::Handle;
using feedback::AudioManager;
using feedback::SoundData;
using feedback::SoundTag;
using feedbacktest::FeedbackTest;
using feedbacktest::LogLines;

// 16 samples at a rate of 32 last 16 / 32 = 0.5 s, which is 16 frames of the fixture's 1/32 s
// step. The tests that wait for a clip to end count on this.
std::shared_ptr<const engine::AudioClip> Clip(std::string name, int samples = 16) {
    return std::make_shared<const engine::AudioClip>(std::move(name), 32, std::vector<float>(samples, 0.1f));
}

class AudioManagerTest : public FeedbackTest {
protected:
    /// A manager with two sources per tag and one half-second clip per tag.
    AudioManager& Make(int maxSoundCount = 2, std::vector<SoundData> extra = {}) {
        auto& tmplObject = engine::Templates::Create("source template");
        auto& tmpl = tmplObject.AddComponent<engine::AudioSource>();
        auto& go = engine::GameObject::Create("AudioManager");
        go.SetActive(false);
        auto& m = go.AddComponent<AudioManager>();
        m.maxSoundCount = maxSoundCount;
        m.audioSourceTemplate = &tmpl;
        m.soundDataList.dataList = {
            {SoundTag::GrabAndRelease, Clip("grab"), 0.8f, 1.f, true, {}},
            {SoundTag::RingTransfer, Clip("transfer"), 0.5f, 1.25f, true, {}},
            {SoundTag::RingBlast, Clip("blast"), 1.f, 1.f, true, {}},
            {SoundTag::Success, Clip("theme"), 1.f, 1.f, false, {}}, // music here, to tell the switches apart
        };
        for (auto& d : extra)
            m.soundDataList.dataList.push_back(std::move(d));
        go.SetActive(true);
        engine.Frame(); // started: the rings are built
        return m;
    }
};

TEST_F(AudioManagerTest, PlaySoundPlaysTheTagsClipOnACopiedSource) {
    auto& m = Make();
    m.PlaySound(SoundTag::RingTransfer);
    ASSERT_EQ(device.sounds.size(), 1u);
    EXPECT_EQ(device.sounds[0].clip, "transfer");
    EXPECT_FLOAT_EQ(device.sounds[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(device.sounds[0].pitch, 1.25f);
    EXPECT_FALSE(device.sounds[0].loop);
    auto sources = m.SourcesOf(SoundTag::RingTransfer);
    // Sources are made on demand: one play leaves one source in the ring, although Make allows
    // two.
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(device.sounds[0].source, sources[0]->VoiceId());
    EXPECT_EQ(sources[0]->transform().parent(), &m.transform()); // a child of the manager
}

// Each tag owns at most maxSoundCount sources; the one used longest ago is taken again.
TEST_F(AudioManagerTest, TheSourceRingIsReusedBeyondMaxSoundCount) {
    auto& m = Make(2);
    for (int i = 0; i < 5; ++i)
        m.PlaySound(SoundTag::RingTransfer);
    ASSERT_EQ(device.sounds.size(), 5u);
    // Five plays over two sources go first, second, first, second, first. The size check above
    // keeps these index reads in range.
    uint64_t first = device.sounds[0].source, second = device.sounds[1].source;
    EXPECT_NE(first, second);
    EXPECT_EQ(device.sounds[2].source, first); // restarts the first, although it still plays
    EXPECT_EQ(device.sounds[3].source, second);
    EXPECT_EQ(device.sounds[4].source, first);
    EXPECT_EQ(m.SourcesOf(SoundTag::RingTransfer).size(), 2u);
    // Reuse must not create objects: five plays leave two children under the manager.
    EXPECT_EQ(m.transform().childCount(), 2);
    // the other tags have rings of their own
    m.PlaySound(SoundTag::RingBlast);
    EXPECT_NE(device.sounds.back().source, first);
    EXPECT_NE(device.sounds.back().source, second);
}

TEST_F(AudioManagerTest, SoundSwitchOffPlaysNothing) {
    auto& m = Make();
    AudioManager::SetIsSoundEnabled(false);
    // The switch is stored as an integer. The default of -1 tells a stored 0 from a key that was
    // never written.
    EXPECT_EQ(engine::Prefs::GetInt("IsSoundEnabled", -1), 0);
    m.PlaySound(SoundTag::GrabAndRelease);
    m.PlaySound(SoundTag::GrabAndRelease, 2.f);
    m.PlaySoundLoop(SoundTag::RingBlast);
    EXPECT_TRUE(device.sounds.empty());
    // The switch is tested before a source is taken, so a muted play does not even fill the ring.
    EXPECT_TRUE(m.SourcesOf(SoundTag::GrabAndRelease).empty());
    m.PlaySound(SoundTag::Success, false); // music still on
    EXPECT_EQ(device.sounds.size(), 1u);
}

TEST_F(AudioManagerTest, MusicSwitchOffSilencesOnlyMusic) {
    auto& m = Make();
    AudioManager::SetIsMusicEnabled(false);
    m.PlaySound(SoundTag::Success, false);
    // The one-shot and the loop call must both obey the music switch; neither may reach the
    // device.
    m.PlaySoundLoop(SoundTag::Success, false);
    EXPECT_TRUE(device.sounds.empty());
    m.PlaySound(SoundTag::GrabAndRelease);
    EXPECT_EQ(device.sounds.size(), 1u);
}

TEST_F(AudioManagerTest, SwitchesAreOnExactlyWhenTheStoredValueIsOne) {
    // Nothing has been stored yet, so this shows that a missing key counts as on.
    EXPECT_TRUE(AudioManager::IsSoundEnabled());
    EXPECT_TRUE(AudioManager::IsMusicEnabled());
    // 2 and -1 are here because a plain test for nonzero would take them as on.
    for (int stored : {0, 2, -1}) {
        engine::Prefs::SetInt("IsSoundEnabled", stored);
        engine::Prefs::SetInt("IsMusicEnabled", stored);
        EXPECT_FALSE(AudioManager::IsSoundEnabled()) << stored;
        EXPECT_FALSE(AudioManager::IsMusicEnabled()) << stored;
    }
    AudioManager::SetIsMusicEnabled(true);
    EXPECT_EQ(engine::Prefs::GetInt("IsMusicEnabled", -1), 1);
}

TEST_F(AudioManagerTest, APitchedPlayKeepsItsPitchOnTheSource) {
    // One source only, so the second play has to land on the source that the first one pitched.
    auto& m = Make(1);
    m.PlaySound(SoundTag::GrabAndRelease, 1.5f);
    m.PlaySound(SoundTag::GrabAndRelease);
    ASSERT_EQ(device.sounds.size(), 2u);
    EXPECT_FLOAT_EQ(device.sounds[0].pitch, 1.5f);
    // The plain play does not put back the data's pitch of 1: the 1.5 set by the first play is
    // still on the source.
    EXPECT_FLOAT_EQ(device.sounds[1].pitch, 1.5f);
}

TEST_F(AudioManagerTest, ALoopStartsOnceAndStopsOnRequest) {
    auto& m = Make();
    m.PlaySoundLoop(SoundTag::RingBlast);
    // The second request finds the loop running and starts nothing, so the device still has one
    // entry.
    m.PlaySoundLoop(SoundTag::RingBlast);
    ASSERT_EQ(device.sounds.size(), 1u);
    EXPECT_TRUE(device.sounds[0].loop);
    Handle<engine::AudioSource> loop = m.soundDataList.dataList[2].AudioSource();
    ASSERT_TRUE(loop);
    // 100 frames are 3.125 s, more than six lengths of the 0.5 s clip, so only a looping source
    // can still be playing.
    engine.RunFrames(100);
    EXPECT_TRUE(loop->isPlaying());
    AudioManager::SetIsSoundEnabled(false); // a running loop keeps running
    EXPECT_TRUE(loop->isPlaying());
    m.StopSoundLoop(SoundTag::RingBlast);
    EXPECT_FALSE(loop->isPlaying());
    // Stopping also clears the handle in the data entry. The source itself lives on, which is why
    // the local handle can still be read on the next line.
    EXPECT_FALSE(m.soundDataList.dataList[2].AudioSource());
    EXPECT_EQ(device.stoppedSources, std::vector<uint64_t>{loop->VoiceId()});
}

// A stopped loop's source stays in the ring: the next ordinary play on it plays once and ends.
TEST_F(AudioManagerTest, AStoppedLoopsSourcePlaysLaterSoundsOnce) {
    // With a single source, the later play cannot avoid the one that looped.
    auto& m = Make(1);
    m.PlaySoundLoop(SoundTag::RingBlast);
    Handle<engine::AudioSource> source = m.soundDataList.dataList[2].AudioSource();
    ASSERT_TRUE(source);
    m.StopSoundLoop(SoundTag::RingBlast);
    m.PlaySound(SoundTag::RingBlast);
    ASSERT_EQ(device.sounds.size(), 2u);
    EXPECT_EQ(device.sounds[1].source, device.sounds[0].source); // the ring's one source again
    // The play has to switch looping off again on the reused source; otherwise the sound would
    // never end.
    EXPECT_FALSE(device.sounds[1].loop);
    // 20 frames are 0.625 s, just past the end of the clip.
    engine.RunFrames(20); // the clip lasts 0.5 s
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioManagerTest, StopSoundsStopsEffectsAndEmptiesTheirRings) {
    auto& m = Make(2);
    // Three cases side by side: an effect that loops, an effect that plays once, and music that
    // loops. StopSounds must touch the first alone.
    m.PlaySoundLoop(SoundTag::RingBlast);
    m.PlaySound(SoundTag::GrabAndRelease);
    m.PlaySoundLoop(SoundTag::Success, false);
    Handle<engine::AudioSource> music = m.soundDataList.dataList[3].AudioSource();
    m.StopSounds();
    EXPECT_FALSE(m.soundDataList.dataList[2].AudioSource());
    EXPECT_TRUE(m.SourcesOf(SoundTag::RingBlast).empty());
    // only the tags with a running loop are swept; music is left alone
    EXPECT_EQ(m.SourcesOf(SoundTag::GrabAndRelease).size(), 1u);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(m.soundDataList.dataList[3].AudioSource(), music);
    // Counted after StopSounds with no frame in between, so the difference of one below can only
    // be the new source.
    int children = m.transform().childCount();
    m.PlaySound(SoundTag::RingBlast); // a new source for the emptied ring
    EXPECT_EQ(m.transform().childCount(), children + 1);
}

TEST_F(AudioManagerTest, ATagWithoutDataIsTheCallersError) {
    auto& m = Make();
    // Removed after the start-up frame, so the ring for Success was already built from the full
    // list.
    m.soundDataList.dataList.pop_back(); // Success has a ring but no data now
    LogLines log;
    m.PlaySoundLoop(SoundTag::Success, false);
    EXPECT_EQ(log.Count(engine::LogKind::Error), 0); // loops of unknown tags do nothing
    // The tag 7 is not in the data list. PlaySound logs one error for it and plays nothing, where
    // PlaySoundLoop stays silent.
    m.PlaySound(static_cast<SoundTag>(7));
    EXPECT_EQ(log.Count(engine::LogKind::Error), 1);
    EXPECT_TRUE(device.sounds.empty());
}

TEST_F(AudioManagerTest, ARepeatedTagInTheDataIsLogged) {
    // Listening begins before the manager exists, because the repeated tag is reported while it
    // starts up in the frame below.
    LogLines log;
    auto& go = engine::GameObject::Create("AudioManager");
    auto& m = go.AddComponent<AudioManager>();
    m.soundDataList.dataList = {{SoundTag::RingBlast, Clip("a"), 1.f, 1.f, true, {}},
                                {SoundTag::RingBlast, Clip("b"), 1.f, 1.f, true, {}}};
    engine.Frame();
    EXPECT_EQ(log.Count(engine::LogKind::Error), 1);
    m.PlaySound(SoundTag::RingBlast);
    ASSERT_EQ(device.sounds.size(), 1u);
    // The first entry with a tag wins and the repeated one is ignored. The manager stays usable
    // after the error.
    EXPECT_EQ(device.sounds[0].clip, "a");
}

TEST_F(AudioManagerTest, TheDefaultManagerPlaysTheSynthesisedSoundsAndSurvivesSceneLoads) {
    engine::SceneManager::ClearRegistry();
    engine::SceneManager::Register("Start", [](engine::Scene&) { AudioManager::CreateDefault(); });
    engine::SceneManager::Register("Level", [](engine::Scene&) {});
    engine::SceneManager::LoadScene("Start");
    engine::SceneManager::LoadScene("Level");
    engine.Frame();
    Handle<AudioManager> m = AudioManager::Instance();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->maxSoundCount, 3);
    // the music loop starts with the first frame
    ASSERT_EQ(device.sounds.size(), 1u);
    EXPECT_EQ(device.sounds[0].clip, "calm_loop");
    EXPECT_TRUE(device.sounds[0].loop);
    for (auto tag : {SoundTag::GrabAndRelease, SoundTag::RingTransfer, SoundTag::RingBlast, SoundTag::Success})
        m->PlaySound(tag);
    ASSERT_EQ(device.sounds.size(), 5u);
    EXPECT_EQ(device.sounds[1].clip, "grab_click");
    EXPECT_EQ(device.sounds[2].clip, "ring_tick");
    EXPECT_EQ(device.sounds[3].clip, "blast_burst");
    EXPECT_EQ(device.sounds[4].clip, "success_chord");
    engine::SceneManager::ClearRegistry();
}

} // namespace

namespace {

// A manager with the game's own extras switched on, beside the four tags of Make().
class AudioManagerExtrasTest : public AudioManagerTest {
protected:
    AudioManager& MakeWithMusic() {
        auto& m = Make(3, {{SoundTag::Music, Clip("loop", 64), 0.4f, 1.f, false, {}},
                           {SoundTag::Coin, Clip("coin"), 0.5f, 1.f, true, {}}});
        m.playMusic = true;
        return m;
    }
    std::vector<float> Pitches(const std::string& clip) const {
        std::vector<float> out;
        for (const auto& s : device.sounds)
            if (s.clip == clip) out.push_back(s.pitch);
        return out;
    }
};

// Within the chain window each play climbs one step of a major scale from the entry's own pitch; a
// pause starts again from the bottom.
TEST_F(AudioManagerExtrasTest, ARisingSoundClimbsAScaleWithinAChainAndStartsAgainAfterAPause) {
    auto& m = Make(3); // the transfer's own pitch is 1.25
    for (int i = 0; i < 4; ++i) {
        m.PlaySoundRising(SoundTag::RingTransfer);
        engine.Frame(); // 1/32 s apart
    }
    engine.RunFrames(32); // a second's pause
    m.PlaySoundRising(SoundTag::RingTransfer);
    const std::vector<float> p = Pitches("transfer");
    ASSERT_EQ(p.size(), 5u);
    const float semitone = std::exp2(1.f / 12.f);
    const float expected[] = {1.25f, 1.25f * std::pow(semitone, 2.f), 1.25f * std::pow(semitone, 4.f),
                              1.25f * std::pow(semitone, 5.f), 1.25f};
    for (size_t i = 0; i < p.size(); ++i)
        EXPECT_NEAR(p[i], expected[i], 1e-4f) << i;
}

TEST_F(AudioManagerExtrasTest, ARisingSoundStopsClimbingAtAnOctave) {
    auto& m = Make(3);
    for (int i = 0; i < 30; ++i)
        m.PlaySoundRising(SoundTag::RingTransfer);
    EXPECT_NEAR(Pitches("transfer").back(), 1.25f * 2.f, 1e-3f);
}

// The success chord waits for the blast that won the level, and never longer than maxAfterWait.
TEST_F(AudioManagerExtrasTest, ASoundAfterAnotherWaitsUntilItHasRungOut) {
    auto& m = Make(3);
    // every clip of Make() lasts half a second (16 samples at 32 a second)
    m.PlaySound(SoundTag::RingBlast);
    m.PlaySoundAfter(SoundTag::GrabAndRelease, SoundTag::RingBlast);
    engine.RunFrames(8); // a quarter of a second: the blast still sounds
    EXPECT_TRUE(Pitches("grab").empty());
    engine.RunFrames(10);
    EXPECT_EQ(Pitches("grab").size(), 1u);
    engine.RunFrames(40);
    EXPECT_EQ(Pitches("grab").size(), 1u) << "once";

    // a sound that never ends (a loop) is waited for at most maxAfterWait
    m.maxAfterWait = 0.5f;
    m.PlaySoundLoop(SoundTag::RingBlast);
    m.PlaySoundAfter(SoundTag::GrabAndRelease, SoundTag::RingBlast);
    engine.RunFrames(12);
    EXPECT_EQ(Pitches("grab").size(), 1u);
    engine.RunFrames(8);
    EXPECT_EQ(Pitches("grab").size(), 2u);
    // with nothing sounding it plays at the next frame
    m.StopSoundLoop(SoundTag::RingBlast);
    m.PlaySoundAfter(SoundTag::GrabAndRelease, SoundTag::RingBlast);
    engine.Frame();
    EXPECT_EQ(Pitches("grab").size(), 3u);
}

// The loop follows the music switch, and ducks under an effect.
TEST_F(AudioManagerExtrasTest, TheMusicLoopFollowsTheMusicSwitchAndDucksUnderEffects) {
    auto& m = MakeWithMusic();
    engine.Frame();
    ASSERT_TRUE(m.MusicSource());
    const uint64_t voice = m.MusicSource()->VoiceId();
    ASSERT_EQ(Pitches("loop").size(), 1u);
    EXPECT_TRUE(device.sounds.back().loop);
    EXPECT_FLOAT_EQ(device.sounds.back().volume, 0.4f);

    m.PlaySound(SoundTag::Coin); // half a second long
    engine.RunFrames(8);
    EXPECT_FLOAT_EQ(m.MusicDuck(), m.duckedMusicVolume);
    EXPECT_NEAR(m.MusicSource()->volume(), 0.4f * m.duckedMusicVolume, 1e-5f);
    engine.RunFrames(32);
    EXPECT_FLOAT_EQ(m.MusicDuck(), 1.f);
    EXPECT_NEAR(m.MusicSource()->volume(), 0.4f, 1e-5f);

    AudioManager::SetIsMusicEnabled(false);
    engine.Frame();
    EXPECT_FALSE(m.MusicSource());
    EXPECT_NE(std::find(device.stoppedSources.begin(), device.stoppedSources.end(), voice),
              device.stoppedSources.end());
    engine.RunFrames(4);
    EXPECT_EQ(Pitches("loop").size(), 1u) << "nothing plays while the switch is off";

    AudioManager::SetIsMusicEnabled(true);
    engine.Frame();
    EXPECT_TRUE(m.MusicSource());
    EXPECT_EQ(Pitches("loop").size(), 2u);
    engine.RunFrames(4);
    EXPECT_EQ(Pitches("loop").size(), 2u) << "one loop";
}

// A manager that is not asked to play music leaves a music entry alone.
TEST_F(AudioManagerExtrasTest, WithoutPlayMusicNoLoopStarts) {
    auto& m = MakeWithMusic();
    m.playMusic = false;
    engine.RunFrames(4);
    EXPECT_TRUE(Pitches("loop").empty());
}

} // namespace

// A click inside the shell's switch plays no tap; the switch sound comes once the switch has
// changed (the manager's next step). Any other button taps at once.
TEST_F(AudioManagerTest, AClickInsideASwitchSoundsAsTheSwitchOnceItHasChanged) {
    auto& tmpl = engine::Templates::Create("source template").AddComponent<engine::AudioSource>();
    auto& go = engine::GameObject::Create("AudioManager");
    go.SetActive(false);
    auto& m = go.AddComponent<AudioManager>();
    m.audioSourceTemplate = &tmpl;
    m.playInterfaceSounds = true;
    m.soundDataList.dataList = {{SoundTag::UiTap, Clip("tap"), 1.f, 1.f, true, {}},
                                {SoundTag::Switch, Clip("switch"), 1.f, 1.f, true, {}}};
    go.SetActive(true);
    engine.Frame();

    auto& switchObject = engine::GameObject::Create("VibrationSwitch");
    switchObject.AddComponent<CV::Velk::UI::SwitchButton>();
    auto& knob = engine::GameObject::Create("Toggle");
    knob.transform().SetParent(&switchObject.transform());
    auto& plain = engine::GameObject::Create("CloseButton");
    auto clips = [&] {
        std::vector<std::string> out;
        for (const auto& s : device.sounds)
            out.push_back(s.clip);
        return out;
    };

    engine::UI::ButtonClicked().Invoke(Handle<engine::GameObject>(&knob));
    EXPECT_TRUE(clips().empty());
    engine.Frame();
    EXPECT_EQ(clips(), std::vector<std::string>{"switch"});
    engine::UI::ButtonClicked().Invoke(Handle<engine::GameObject>(&plain));
    EXPECT_EQ(clips(), (std::vector<std::string>{"switch", "tap"}));
}
