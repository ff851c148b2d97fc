#pragma once
// Audio sources: a component that plays a clip through the device. The device only renders the
// sound; whether a source is still playing is modelled here from the clip's length and the pitch,
// counted on the unscaled clock, so a headless run gives the same answers every time. A looping
// source plays until it is stopped.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioSource : public Component {
public:
    AudioSource() = default;
    /// A copy takes the settings (clip, volume, pitch, loop, play-on-awake), never the playback.
    AudioSource(const AudioSource& other);

    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    /// Changing the clip does not stop what is playing; the next Play uses the new clip.
    void SetClip(std::shared_ptr<const AudioClip> clip) { clip_ = std::move(clip); }

    float volume() const { return volume_; }
    /// Clamped to [0, 1]; a playing voice (one-shots included) is told at once.
    void SetVolume(float volume);

    float pitch() const { return pitch_; }
    /// Playback speed, clamped to [-3, 3] (negative plays backwards). The modelled timing follows a
    /// change at once; the device keeps the pitch it was given until the next Play.
    void SetPitch(float pitch);

    bool loop() const { return loop_; }
    /// Takes effect on the next Play.
    void SetLoop(bool loop) { loop_ = loop; }

    /// Play the clip whenever the component is enabled (off by default: sources are played by code).
    bool playOnAwake = false;

    /// Plays the clip from the start, restarting it if it was playing. Without a clip: a warning.
    void Play();
    /// Stops the clip and every one-shot of this source.
    void Stop();
    /// True while the clip or a one-shot of this source is sounding.
    bool isPlaying() const;
    /// Playback position of the clip in seconds (0 when not playing).
    float time() const;

    /// Plays a clip once over whatever is playing, at volume × volumeScale; the source's own clip
    /// is left alone. Each one-shot is its own device voice.
    void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.f);

    /// The id under which this source's clip is played on the device.
    uint64_t VoiceId() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct OneShot {
        uint64_t voice;
        double endsAt; // unscaled clock
        float volumeScale;
    };

    static double Now();
    void PruneOneShots() const;
    /// Clip seconds played since the start of the current play.
    double Played() const;

    std::shared_ptr<const AudioClip> clip_;
    float volume_ = 1.f;
    float pitch_ = 1.f;
    bool loop_ = false;

    // playback model of the clip
    std::shared_ptr<const AudioClip> playingClip_;
    bool playing_ = false;
    bool playingLoop_ = false;
    double baseTime_ = 0;   // unscaled clock when the pitch was last set or play began
    double basePlayed_ = 0; // clip seconds played up to baseTime_
    mutable std::vector<OneShot> oneShots_;
};

} // namespace engine
