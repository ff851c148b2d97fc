/*
 * Plays a clip and overlapping one-shots for a game object by sending voices to the engine's
 * device and modelling their progress from the clock. The code here never asks the device whether
 * a voice has ended: playback position comes from a base time, the seconds already played and the
 * pitch, and each one-shot carries a precomputed end time. Expired one-shots are dropped lazily
 * when the source is queried or changed.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {
// One-shot voices get ids of their own, above every object's id (object indexes stay far below 2^31),
// so that they can overlap the source's clip on the device.
constexpr uint64_t kOneShotVoiceBase = uint64_t(1) << 63;
// Shared by all sources, so two one-shots never get the same voice id.
uint64_t g_nextOneShot = 0;

Device* CurrentDevice() { return Engine::HasCurrent() ? &Engine::Current().device() : nullptr; }
} // namespace

// Copies settings only; the playback state and one-shots stay with the original, whose voices the
// copy must not control.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other), playOnAwake(other.playOnAwake), clip_(other.clip_), volume_(other.volume_),
      pitch_(other.pitch_), loop_(other.loop_) {}

double AudioSource::Now() { return Engine::HasCurrent() ? Engine::Current().time().unscaledTime : 0.0; }

// Index 3 with generation 2 gives 0x300000002, so a reused index with a new generation gets a
// different voice.
uint64_t AudioSource::VoiceId() const { return (uint64_t(Id().index) << 32) | Id().generation; }

void AudioSource::SetVolume(float volume) {
    // std::clamp would let NaN through, as every comparison with it is false.
    if (std::isnan(volume)) {
        Log::Error("AudioSource.volume: NaN is not a volume; kept " + std::to_string(volume_));
        return;
    }
    volume_ = std::clamp(volume, 0.f, 1.f);
    Device* dev = CurrentDevice();
    if (!dev) return;
    if (playing_ && isPlaying()) dev->AudioSetVolume(VoiceId(), volume_);
    PruneOneShots();
    for (auto& s : oneShots_)
        dev->AudioSetVolume(s.voice, volume_ * s.volumeScale);
}

void AudioSource::SetPitch(float pitch) {
    if (std::isnan(pitch)) {
        Log::Error("AudioSource.pitch: NaN is not a pitch; kept " + std::to_string(pitch_));
        return;
    }
    // rebase the model so that the time already played keeps its old speed
    if (playing_) {
        // Played() must run before baseTime_ and pitch_ change. After 4 s at pitch 1, a switch to
        // 2 stores 4, and 3 s later the result is 4 + 3 * 2 = 10.
        basePlayed_ = Played();
        baseTime_ = Now();
    }
    pitch_ = std::clamp(pitch, -3.f, 3.f);
}

// Counts clip seconds regardless of direction; time() handles negative pitch.
double AudioSource::Played() const { return basePlayed_ + (Now() - baseTime_) * std::fabs(double(pitch_)); }

void AudioSource::Play() {
    if (!clip_) {
        Log::Warning("AudioSource on '" + gameObject().name() + "': Play without an AudioClip");
        return;
    }
    Device* dev = CurrentDevice();
    if (!dev) {
        Log::Error("AudioSource.Play: no engine is running");
        return;
    }
    // Keeps the started clip and its loop flag apart from the settings, so later changes to those
    // don't disturb the position model.
    playingClip_ = clip_;
    playing_ = true;
    playingLoop_ = loop_;
    baseTime_ = Now();
    basePlayed_ = 0;
    dev->AudioPlay(VoiceId(), *playingClip_, volume_, pitch_, loop_);
}

void AudioSource::Stop() {
    Device* dev = CurrentDevice();
    bool clipSounding = playing_ && isPlaying();
    PruneOneShots();
    if (dev) {
        if (clipSounding) dev->AudioStop(VoiceId());
        for (auto& s : oneShots_)
            dev->AudioStop(s.voice);
    }
    oneShots_.clear();
    playing_ = false;
    playingClip_.reset();
}

bool AudioSource::isPlaying() const {
    PruneOneShots();
    if (!oneShots_.empty()) return true;
    if (!playing_) return false;
    if (playingLoop_) return true;
    return Played() < double(playingClip_->length());
}

// For a looping 10 s clip with 23 s played, fmod gives 3; at negative pitch the position is 10 - 3
// = 7.
float AudioSource::time() const {
    if (!playing_ || !playingClip_) return 0.f;
    double len = playingClip_->length();
    double played = Played();
    if (len <= 0) return 0.f;
    if (playingLoop_)
        played = std::fmod(played, len);
    else if (played >= len)
        return 0.f;
    return static_cast<float>(pitch_ < 0 ? len - played : played);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!clip) {
        Log::Warning("AudioSource on '" + gameObject().name() + "': PlayOneShot without an AudioClip");
        return;
    }
    Device* dev = CurrentDevice();
    if (!dev) {
        Log::Error("AudioSource.PlayOneShot: no engine is running");
        return;
    }
    // std::max(0.f, NaN) would yield 0 and mute the shot.
    if (std::isnan(volumeScale)) volumeScale = 1.f;
    volumeScale = std::max(0.f, volumeScale);
    // A 4 s clip at pitch -2 ends 2 s from now, since only the magnitude matters.
    double speed = std::fabs(double(pitch_));
    // at pitch 0 a one-shot never ends by itself; Stop ends it
    double ends = speed > 0 ? Now() + clip->length() / speed : INFINITY;
    uint64_t voice = kOneShotVoiceBase | g_nextOneShot++;
    PruneOneShots();
    oneShots_.push_back({voice, ends, volumeScale});
    dev->AudioPlay(voice, *clip, std::min(1.f, volume_ * volumeScale), pitch_, false);
}

// Only forgets entries and sends nothing to the device; an infinite end time never expires here.
void AudioSource::PruneOneShots() const {
    if (oneShots_.empty()) return;
    double now = Now();
    std::erase_if(oneShots_, [now](const OneShot& s) { return s.endsAt <= now; });
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip_) Play();
}

// A source that is switched off or goes away falls silent, as the device would otherwise keep the voice.
void AudioSource::OnDisable() {
    if (playing_ || !oneShots_.empty()) Stop();
}

// Stop() clears both conditions, so nothing is stopped twice if OnDisable ran first.
void AudioSource::OnDestroy() {
    if (playing_ || !oneShots_.empty()) Stop();
}

} // namespace engine
