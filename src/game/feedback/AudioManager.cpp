/*
 * Plays sounds by tag from rings of audio sources and, when asked to, keeps a music loop running
 * under them. A play checks the stored switch, takes a source from the tag's ring, starts it and,
 * for an effect, may push duckUntil_ forward; Update then plays the delayed sounds that are due
 * and moves the music volume towards its ducked or full level. The rings must exist before a
 * source can be taken, so both Start and GetSoundFromPool call Build when needed. Waits, chains
 * and ducking run on the unscaled clock, so a time scale of 0 does not hold them up.
 */
#include "game/feedback/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/schedule/Time.h"
#include "engine/ui/UI.h"
#include "game/feedback/AudibleSwitch.h"

namespace feedback {
namespace {
constexpr const char* kSoundKey = "IsSoundEnabled";
constexpr const char* kMusicKey = "IsMusicEnabled";
// Semitones of a major scale over one octave: the steps a rising sound climbs (higher, the ring
// tick turns shrill).
constexpr int kScale[] = {0, 2, 4, 5, 7, 9, 11, 12};
// How long the music stays ducked after an effect starts, at most, and how fast it follows.
constexpr double kMaxDuck = 0.6;
constexpr float kDuckPerSecond = 6.f;

// The switches are read at every sound: through caches that read the store again only after a
// change of the settings.
engine::CachedSetting& SoundSwitch() {
    static engine::CachedSetting setting(kSoundKey, 1);
    return setting;
}
engine::CachedSetting& MusicSwitch() {
    static engine::CachedSetting setting(kMusicKey, 1);
    return setting;
}
} // namespace

AudioManager::AudioManager(const AudioManager& other)
    : Singleton<AudioManager>(other), maxSoundCount(other.maxSoundCount),
      audioSourceTemplate(other.audioSourceTemplate), soundDataList(other.soundDataList),
      chainWindow(other.chainWindow), maxAfterWait(other.maxAfterWait), playMusic(other.playMusic),
      duckedMusicVolume(other.duckedMusicVolume), playInterfaceSounds(other.playInterfaceSounds) {
    // a running loop belongs to the original
    for (auto& d : soundDataList.dataList)
        d.audioSource.Reset();
}

bool AudioManager::IsSoundEnabled() { return SoundSwitch().Get() == 1; }
void AudioManager::SetIsSoundEnabled(bool on) { engine::Prefs::SetInt(kSoundKey, on ? 1 : 0); }
bool AudioManager::IsMusicEnabled() { return MusicSwitch().Get() == 1; }
void AudioManager::SetIsMusicEnabled(bool on) { engine::Prefs::SetInt(kMusicKey, on ? 1 : 0); }

bool AudioManager::SwitchOn(bool isSound) { return isSound ? IsSoundEnabled() : IsMusicEnabled(); }

void AudioManager::Awake() { gameObject().DontDestroyOnLoad(); }

void AudioManager::Start() {
    // A play before Start may have built the rings already; building again would empty them and
    // lose track of their sources.
    if (!built_) Build();
    if (playInterfaceSounds && engine::Engine::HasCurrent())
        buttonClicks_ = engine::UI::ButtonClicked().Add(
            [this](const engine::Handle<engine::GameObject>& button) { OnButtonClicked(button); });
}

// The click callback captures this, so the subscription must not outlive the manager.
void AudioManager::OnDestroy() { buttonClicks_.Reset(); }

void AudioManager::OnButtonClicked(const engine::Handle<engine::GameObject>& button) {
    engine::GameObject* go = button.get();
    if (!go) return;
    if (go->GetComponentInParent<AudibleSwitch>()) {
        switchClicked_ = true; // heard once the switch has changed (this frame's Update)
        return;
    }
    PlaySound(SoundTag::UiTap);
}

void AudioManager::Update() {
    if (switchClicked_) {
        switchClicked_ = false;
        if (DataOf(SoundTag::Switch)) PlaySound(SoundTag::Switch);
    }
    if (!pending_.empty()) {
        const double now = engine::Time::unscaledTime();
        // taken out first: a play may add to the list
        std::vector<Pending> due;
        std::erase_if(pending_, [&](const Pending& p) {
            bool sounding = false;
            for (const auto& h : SourcesOf(p.after))
                if (const engine::AudioSource* src = h.get(); src && src->isPlaying()) sounding = true;
            // A wait ends when no source of `after` is playing or when latestAt is reached, so a
            // looping or constantly replayed sound cannot hold it back for good.
            if (sounding && now < p.latestAt) return false;
            due.push_back(p);
            return true;
        });
        for (const Pending& p : due)
            PlaySound(p.tag);
    }
    UpdateMusic();
}

void AudioManager::UpdateMusic() {
    const SoundData* music = DataOf(SoundTag::Music);
    if (!playMusic || !music) return;
    const bool on = IsMusicEnabled();
    if (on && !music->audioSource) PlaySoundLoop(SoundTag::Music, false);
    if (!on && music->audioSource) StopSoundLoop(SoundTag::Music);
    engine::AudioSource* src = music->audioSource.get();
    if (!src) return;
    const float target = engine::Time::unscaledTime() < duckUntil_ ? duckedMusicVolume : 1.f;
    const float step = kDuckPerSecond * engine::Time::unscaledDeltaTime();
    // The min and max stop the step at the target: at 60 frames a second a step is 0.1, so a duck
    // to 0.45 goes 1, 0.9, 0.8, 0.7, 0.6, 0.5, 0.45.
    float next = duck_ < target ? std::min(target, duck_ + step) : std::max(target, duck_ - step);
    // The second test catches a source whose volume was not set by this method: a loop source
    // newly made during a duck begins at the entry's full volume and is lowered here in the same
    // call.
    if (std::fabs(next - duck_) > 0.f || std::fabs(src->volume() - music->volume * next) > 1e-4f) {
        duck_ = next;
        src->SetVolume(music->volume * duck_);
    }
}

engine::Handle<engine::AudioSource> AudioManager::MusicSource() const {
    const SoundData* music = DataOf(SoundTag::Music);
    return music ? music->audioSource : engine::Handle<engine::AudioSource>{};
}

const SoundData* AudioManager::DataOf(SoundTag tag) const {
    for (const auto& d : soundDataList.dataList)
        if (d.tag == tag) return &d;
    return nullptr;
}

void AudioManager::Duck(SoundTag tag) {
    const SoundData* data = DataOf(tag);
    if (!data || !data->isSound || !data->audioClip) return;
    // A 0.2 second clip ducks for 0.2 seconds and a 3 second clip for 0.6; the max below keeps a
    // short effect from cutting an earlier, longer duck short.
    const double until = engine::Time::unscaledTime() + std::min<double>(kMaxDuck, data->audioClip->length());
    duckUntil_ = std::max(duckUntil_, until);
}

void AudioManager::PlaySoundRising(SoundTag tag) {
    const SoundData* data = DataOf(tag);
    if (!data) {
        PlaySound(tag); // the caller's error, said as for any play
        return;
    }
    const double now = engine::Time::unscaledTime();
    Rising& r = rising_[tag];
    // With the default window, plays at 0, 0.3 and 0.6 seconds take steps 0, 1 and 2, or pitch
    // factors of 1, about 1.12 and about 1.26; one at 1.2 seconds starts at step 0 again. The step
    // stops at the last index, 12 semitones, which is twice the pitch. A tag's first play gets
    // step 0 because lastAt starts far in the past.
    r.step = now - r.lastAt < chainWindow ? std::min<int>(r.step + 1, static_cast<int>(std::size(kScale)) - 1) : 0;
    r.lastAt = now;
    PlaySound(tag, data->pitch * static_cast<float>(std::exp2(kScale[r.step] / 12.0)));
}

void AudioManager::PlaySoundAfter(SoundTag tag, SoundTag after) {
    // Only queues the play: Update starts it, so it waits for the next Update even when nothing of
    // `after` sounds, and the sound switch is read then and not now.
    pending_.push_back({tag, after, engine::Time::unscaledTime() + maxAfterWait});
}

bool AudioManager::IsWaiting(SoundTag tag) const {
    return std::any_of(pending_.begin(), pending_.end(), [tag](const Pending& p) { return p.tag == tag; });
}

void AudioManager::Build() {
    // A limit of 0 would send GetSoundFromPool to the front of an empty ring.
    if (maxSoundCount < 1) {
        engine::Log::Error("AudioManager: maxSoundCount " + std::to_string(maxSoundCount) +
                           " is below 1; each tag gets 1 source");
        maxSoundCount = 1;
    }
    soundQueueDict.clear();
    for (const auto& d : soundDataList.dataList) {
        if (!soundQueueDict.emplace(d.tag, std::deque<engine::Handle<engine::AudioSource>>{}).second)
            engine::Log::Error("AudioManager: the sound data lists the tag " + ToString(d.tag) +
                               " more than once; its first entry is used");
    }
    built_ = true;
}

void AudioManager::PlaySound(SoundTag tag, bool isSound) {
    // Checked before the ring is touched, so a muted play neither makes a source nor moves one to
    // the tail.
    if (!SwitchOn(isSound)) return;
    if (engine::AudioSource* src = GetSoundFromPool(tag)) {
        src->Play();
        if (isSound) Duck(tag);
    }
}

void AudioManager::PlaySound(SoundTag tag, float pitchValue, bool isSound) {
    if (!SwitchOn(isSound)) return;
    if (engine::AudioSource* src = GetSoundFromPool(tag)) {
        src->SetPitch(pitchValue);
        src->Play();
        if (isSound) Duck(tag);
    }
}

void AudioManager::PlaySoundLoop(SoundTag tag, bool isSound) {
    if (!SwitchOn(isSound)) return;
    for (auto& d : soundDataList.dataList) {
        if (d.tag != tag) continue;
        // A handle whose source was destroyed reads as empty, so such a loop can be started again.
        if (d.audioSource) return; // the loop is already running
        engine::AudioSource* src = GetSoundFromPool(tag);
        if (!src) return;
        d.audioSource = src;
        src->SetLoop(true);
        src->Play();
    }
}

// The loop's source stays in its tag's ring and comes back for ordinary plays, which must play once.
void AudioManager::EndLoop(SoundData& data) {
    // The callers have checked that the handle is set; it is reset last because the calls before
    // it go through it.
    data.audioSource->Stop();
    data.audioSource->SetLoop(false);
    data.audioSource.Reset();
}

void AudioManager::StopSoundLoop(SoundTag tag) {
    for (auto& d : soundDataList.dataList) {
        if (d.tag != tag || !d.audioSource) continue;
        EndLoop(d);
        return;
    }
}

void AudioManager::StopSounds() {
    for (auto& d : soundDataList.dataList) {
        if (!d.isSound || !d.audioSource) continue;
        EndLoop(d);
        auto it = soundQueueDict.find(d.tag);
        if (it == soundQueueDict.end()) continue;
        for (auto& h : it->second)
            if (engine::AudioSource* src = h.get()) src->Stop();
        it->second.clear();
    }
}

std::vector<engine::Handle<engine::AudioSource>> AudioManager::SourcesOf(SoundTag tag) const {
    // Destroyed sources may still be listed, since only GetSoundFromPool sorts them out; callers
    // must test each handle.
    auto it = soundQueueDict.find(tag);
    if (it == soundQueueDict.end()) return {};
    return {it->second.begin(), it->second.end()};
}

// The ring: new sources until the tag owns maxSoundCount, then the head (used longest ago) again;
// the source taken goes to the tail either way.
engine::AudioSource* AudioManager::GetSoundFromPool(SoundTag tag) {
    if (!built_) Build(); // a play before the manager's first frame
    auto it = soundQueueDict.find(tag);
    if (it == soundQueueDict.end()) {
        engine::Log::Error("AudioManager: no sound data for the tag " + ToString(tag));
        return nullptr;
    }
    auto& queue = it->second;
    // a source destroyed from outside (its object went with a scene) leaves the ring
    std::erase_if(queue, [](const engine::Handle<engine::AudioSource>& h) { return !h; });
    engine::AudioSource* src = nullptr;
    // With a limit of 3, the first three plays make A, B and C; the fourth takes A and leaves the
    // ring as B, C, A.
    if (static_cast<int>(queue.size()) < maxSoundCount) {
        src = CreateSound(tag);
        if (!src) return nullptr;
    } else {
        src = queue.front().get();
        queue.pop_front();
    }
    queue.emplace_back(src);
    return src;
}

engine::AudioSource* AudioManager::CreateSound(SoundTag soundTag) {
    const SoundData* data = nullptr;
    for (const auto& d : soundDataList.dataList)
        if (d.tag == soundTag) {
            data = &d;
            break;
        }
    if (!data) return nullptr;
    engine::AudioSource* tmpl = audioSourceTemplate.get();
    engine::AudioSource* src = nullptr;
    if (tmpl) {
        auto& copy = engine::GameObject::Instantiate(tmpl->gameObject(), &transform());
        copy.transform().SetPosition(tmpl->transform().position());
        copy.transform().SetRotation(tmpl->transform().rotation());
        src = copy.GetComponent<engine::AudioSource>();
    } else {
        engine::Log::Warning("AudioManager: no audio source template; a plain source is made");
        src = &engine::GameObject::Create("AudioSource", &transform()).AddComponent<engine::AudioSource>();
    }
    if (!src) return nullptr;
    // Clip, volume and pitch are taken from the entry once, when the source is made; later edits
    // of the entry do not reach sources already in a ring, apart from the music loop's volume,
    // which UpdateMusic keeps setting.
    src->SetClip(data->audioClip);
    src->SetVolume(data->volume);
    src->SetPitch(data->pitch);
    return src;
}

AudioManager& AudioManager::CreateDefault() {
    auto& tmplObject = engine::Templates::Create("AudioSource");
    auto& tmpl = tmplObject.AddComponent<engine::AudioSource>();
    auto& go = engine::GameObject::Create("AudioManager");
    // Inactive while the fields are filled and switched on last, so that the manager starts with
    // its settings in place; Start reads soundDataList and playInterfaceSounds.
    go.SetActive(false);
    auto& manager = go.AddComponent<AudioManager>();
    manager.maxSoundCount = 3;
    manager.audioSourceTemplate = &tmpl;
    manager.soundDataList = SoundDataList::Default();
    manager.playMusic = true;
    manager.playInterfaceSounds = true;
    go.SetActive(true);
    return manager;
}

} // namespace feedback
