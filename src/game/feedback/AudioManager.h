#pragma once
// Plays the game's sounds by tag. Each tag owns a small ring of audio sources, copied from a
// template on demand, up to maxSoundCount; once the ring is full the source used longest ago is
// taken again, even if it is still playing, so at most maxSoundCount copies of a sound overlap.
// Plays respect the stored sound and music switches. The manager's object survives scene loads.
#include <deque>
#include <map>

#include "engine/Audio.h"
#include "engine/Singleton.h"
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

    /// The sources a tag's ring holds now, oldest use first (tests and tools).
    std::vector<engine::Handle<engine::AudioSource>> SourcesOf(SoundTag tag) const;

    /// A manager object with the game's own content: the synthesised sounds, three sources per tag
    /// and a plain source template. Call it in the first scene; the object then lives on.
    static AudioManager& CreateDefault();

protected:
    void Awake() override;
    void Start() override;

private:
    /// One empty ring per tag of the data.
    void Build();
    engine::AudioSource* GetSoundFromPool(SoundTag tag);
    engine::AudioSource* CreateSound(SoundTag soundTag);
    /// Stops and forgets the entry's loop; its source plays once again from now on.
    static void EndLoop(SoundData& data);
    static bool SwitchOn(bool isSound);

    std::map<SoundTag, std::deque<engine::Handle<engine::AudioSource>>> soundQueueDict;
    bool built_ = false;
};

} // namespace feedback
