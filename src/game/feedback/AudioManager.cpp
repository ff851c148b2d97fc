/*
 * Plays sounds by tag from reused audio sources, behind two stored switches. A play checks its
 * switch first, then asks GetSoundFromPool for a source, which CreateSound makes while the tag's
 * ring has room. Build must have made the rings before that: Start does it, or the first play that
 * comes earlier. A loop is remembered by the handle in its data entry while its source stays in
 * the ring, so entry and ring share one source.
 */
#include "game/feedback/AudioManager.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace feedback {
namespace {
constexpr const char* kSoundKey = "IsSoundEnabled";
constexpr const char* kMusicKey = "IsMusicEnabled";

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

// The rings and built_ are left out of the list, so the copy starts with no sources and builds its
// own. With the loop handles kept, PlaySoundLoop on the copy would find a loop running and start
// nothing, and StopSoundLoop would stop the original's source.
AudioManager::AudioManager(const AudioManager& other)
    : Singleton<AudioManager>(other), maxSoundCount(other.maxSoundCount),
      audioSourceTemplate(other.audioSourceTemplate), soundDataList(other.soundDataList) {
    // a running loop belongs to the original
    for (auto& d : soundDataList.dataList)
        d.audioSource.Reset();
}

bool AudioManager::IsSoundEnabled() {
    return SoundSwitch().Get() == 1;
}
void AudioManager::SetIsSoundEnabled(bool on) {
    engine::Prefs::SetInt(kSoundKey, on ? 1 : 0);
}
bool AudioManager::IsMusicEnabled() {
    return MusicSwitch().Get() == 1;
}
void AudioManager::SetIsMusicEnabled(bool on) {
    engine::Prefs::SetInt(kMusicKey, on ? 1 : 0);
}

bool AudioManager::SwitchOn(bool isSound) {
    return isSound ? IsSoundEnabled() : IsMusicEnabled();
}

void AudioManager::Awake() {
    gameObject().DontDestroyOnLoad();
}

void AudioManager::Start() {
    // A play may have built the rings already; building again would empty them and forget the
    // sources in use.
    if (!built_) Build();
}

void AudioManager::Build() {
    // A limit of 0 would send GetSoundFromPool to the front of an empty ring, so the limit is
    // raised to 1 before a ring is used.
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
    if (!SwitchOn(isSound)) return;
    if (engine::AudioSource* src = GetSoundFromPool(tag)) src->Play();
}

void AudioManager::PlaySound(SoundTag tag, float pitchValue, bool isSound) {
    if (!SwitchOn(isSound)) return;
    if (engine::AudioSource* src = GetSoundFromPool(tag)) {
        src->SetPitch(pitchValue);
        src->Play();
    }
}

void AudioManager::PlaySoundLoop(SoundTag tag, bool isSound) {
    if (!SwitchOn(isSound)) return;
    for (auto& d : soundDataList.dataList) {
        if (d.tag != tag) continue;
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
    // Callers check the handle first, as it is used here unchecked; it is reset last because the
    // two calls before need it.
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
    // The result is a copy, so changing it leaves the ring alone. It is empty for an unknown tag
    // or before Build, and may hold handles of destroyed sources, which are dropped only when a
    // source is next taken.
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
    // With a limit of 3, the first three plays make A, B and C; the fourth takes A from the front
    // and leaves the ring as B, C, A. Destroyed sources are already out of the count, so each one
    // makes room for a new one.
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
            // The first entry wins when a tag is listed twice, in keeping with the message Build
            // logs.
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
    // Set at creation only: a source taken again from the ring is not given the entry's values
    // anew.
    src->SetClip(data->audioClip);
    src->SetVolume(data->volume);
    src->SetPitch(data->pitch);
    return src;
}

AudioManager& AudioManager::CreateDefault() {
    auto& tmplObject = engine::Templates::Create("AudioSource");
    auto& tmpl = tmplObject.AddComponent<engine::AudioSource>();
    auto& go = engine::GameObject::Create("AudioManager");
    // Kept inactive until the limit, template and data are set, so that activation finds them in
    // place.
    go.SetActive(false);
    auto& manager = go.AddComponent<AudioManager>();
    manager.maxSoundCount = 3;
    manager.audioSourceTemplate = &tmpl;
    manager.soundDataList = SoundDataList::Default();
    go.SetActive(true);
    return manager;
}

} // namespace feedback
