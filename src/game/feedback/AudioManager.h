#pragma once
// Plays the game's sounds by tag. Each tag owns a small ring of audio sources, copied from a
// template on demand, up to maxSoundCount; once the ring is full the source used longest ago is
// taken again, even if it is still playing, so at most maxSoundCount copies of a sound overlap.
// Plays respect the stored sound and music switches. The manager's object survives scene loads.
#include <deque>
#include <map>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/base/Event.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Singleton.h"
#include "game/feedback/SoundData.h"
#include "game/feedback/SoundTag.h"

namespace feedback {

class AudioManager : public engine::Singleton<AudioManager> {
public:
    AudioManager() = default;
    /// A copy takes the authored settings; its source rings are built afresh when it starts.
    AudioManager(const AudioManager& other);

    /// How many audio sources each tag may own (at least 1).
    int maxSoundCount = 3;
    /// Copied for every new source (a source on a template object).
    engine::Handle<engine::AudioSource> audioSourceTemplate;
    SoundDataList soundDataList;

    /// The stored switches "IsSoundEnabled" and "IsMusicEnabled": on exactly when the stored value is 1
    /// (1 when nothing is stored); writing stores 1 or 0.
    static bool IsSoundEnabled();
    static void SetIsSoundEnabled(bool on);
    static bool IsMusicEnabled();
    static void SetIsMusicEnabled(bool on);

    /// Plays the tag's sound on a source of its ring, unless the switch for isSound (sound for
    /// effects, music otherwise) is off. A tag without data is the caller's error (logged).
    void PlaySound(SoundTag tag, bool isSound = true);
    /// The same, with the source's pitch set to pitchValue first (the source keeps that pitch).
    void PlaySound(SoundTag tag, float pitchValue, bool isSound = true);
    /// Starts the tag's sound looping, once: a loop already running for the tag is left alone.
    void PlaySoundLoop(SoundTag tag, bool isSound = true);
    /// Stops and forgets the tag's running loop; its source goes on serving ordinary plays, once each.
    void StopSoundLoop(SoundTag tag);
    /// Stops every effect: the loops of effect tags and all sources of their rings, whose rings are
    /// emptied (later plays make new sources).
    void StopSounds();

    /// Plays the tag's sound a step higher than the last time when the last play was less than
    /// chainWindow seconds ago (up a major scale, at most one octave), from the entry's own pitch
    /// again otherwise: the ring ticks of one chain rise as it goes on.
    void PlaySoundRising(SoundTag tag);
    /// Plays the tag's sound once no source of `after` sounds any more (at once when none does),
    /// but at most maxAfterWait seconds from now: the success chord waits for the last blast.
    void PlaySoundAfter(SoundTag tag, SoundTag after);

    /// Seconds between two plays of a rising sound that still count as one chain.
    float chainWindow = 0.45f;
    /// The longest PlaySoundAfter waits.
    float maxAfterWait = 1.f;
    /// Plays the Music tag's loop while the music switch is on, and stops it when it goes off.
    bool playMusic = false;
    /// The music's volume while an effect sounds, as a share of its own (ducking).
    float duckedMusicVolume = 0.45f;
    /// Plays UiTap for every usable button clicked (Switch for a switch's button, once the switch
    /// has changed, so switching the sound on is heard and switching it off is not).
    bool playInterfaceSounds = false;

    /// The music loop's source while it plays (tests and tools).
    engine::Handle<engine::AudioSource> MusicSource() const;
    /// The music's volume now, as a share of its own (1 unless ducked).
    float MusicDuck() const { return duck_; }

    /// A PlaySoundAfter of the tag is still waiting to play (tests and tools).
    bool IsWaiting(SoundTag tag) const;

    /// The sources a tag's ring holds now, oldest use first (tests and tools).
    std::vector<engine::Handle<engine::AudioSource>> SourcesOf(SoundTag tag) const;

    /// A manager object with the game's own content: the synthesised sounds, three sources per tag
    /// and a plain source template. Call it in the first scene; the object then lives on.
    static AudioManager& CreateDefault();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    /// One empty ring per tag of the data.
    void Build();
    engine::AudioSource* GetSoundFromPool(SoundTag tag);
    engine::AudioSource* CreateSound(SoundTag soundTag);
    /// Stops and forgets the entry's loop; its source plays once again from now on.
    static void EndLoop(SoundData& data);
    static bool SwitchOn(bool isSound);

    /// The entry of a tag, or null.
    const SoundData* DataOf(SoundTag tag) const;
    /// Ducks the music for a while after an effect starts.
    void Duck(SoundTag tag);
    void UpdateMusic();
    void OnButtonClicked(const engine::Handle<engine::GameObject>& button);

    std::map<SoundTag, std::deque<engine::Handle<engine::AudioSource>>> soundQueueDict;
    bool built_ = false;

    struct Rising {
        int step = 0;
        double lastAt = -1e9; // unscaled clock
    };
    std::map<SoundTag, Rising> rising_;
    struct Pending {
        SoundTag tag;
        SoundTag after;
        double latestAt; // unscaled clock
    };
    std::vector<Pending> pending_;
    double duckUntil_ = -1;
    float duck_ = 1.f;
    bool switchClicked_ = false;
    engine::Subscription buttonClicks_;
};

} // namespace feedback
