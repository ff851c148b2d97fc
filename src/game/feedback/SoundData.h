#pragma once
// The authored sounds: one record per tag with its clip and the volume and pitch given to every
// source made for it.
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "game/feedback/SoundTag.h"

namespace feedback {

struct SoundData {
    SoundTag tag = SoundTag::GrabAndRelease;
    std::shared_ptr<const engine::AudioClip> audioClip;
    float volume = 1.f;
    float pitch = 1.f;
    bool isSound = true; // an effect (true) or music (false)
    /// The source of this tag's running loop, if any.
    engine::Handle<engine::AudioSource> audioSource;

    SoundTag Tag() const { return tag; }
    const std::shared_ptr<const engine::AudioClip>& AudioClip() const { return audioClip; }
    float Volume() const { return volume; }
    float Pitch() const { return pitch; }
    bool IsSound() const { return isSound; }
    engine::Handle<engine::AudioSource> AudioSource() const { return audioSource; }
    void SetAudioSource(engine::Handle<engine::AudioSource> source) { audioSource = source; }
};

struct SoundDataList {
    std::vector<SoundData> dataList;

    const std::vector<SoundData>& DataList() const { return dataList; }
    std::vector<SoundData>& DataList() { return dataList; }

    /// The game's sounds: every tag with its synthesised clip (the music loop marked as music).
    static SoundDataList Default();
};

} // namespace feedback
