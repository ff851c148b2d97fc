/*
 * Turns clips into device-format chunks and plays them on mixer channels. Play goes through
 * ChunkFor, which finds or converts the sound and lets Evict trim the cache, then through
 * ChannelFor, which picks the voice. channelOf_ and owners_ are two views of the same assignment,
 * source to channel and back, and must change together. Nothing plays until Init has opened the
 * device; before that Play, Stop and SetVolume return at once.
 */
#include "devices/desktop/AudioOut.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "engine/audio/AudioClip.h"
#include "engine/base/Hash.h"
#include "engine/base/Log.h"

namespace devices {
namespace {

constexpr int kFirstChannels = 32;
// Channels double on demand from kFirstChannels up to this limit: 32, 64, 128, 256. Beyond it a
// running voice is taken over.
constexpr int kMaxChannels = 256;
// A soft limit: the cache may hold more while its chunks are sounding.
constexpr size_t kMaxChunks = 64;

/// FNV-1a over the clip's samples, rate and the pitch: equal sounds share one chunk.
uint64_t ClipKey(const engine::AudioClip& clip, float pitch) {
    // Add takes an address, so the rate needs a variable of its own. Pitch is hashed with its
    // sign, so 1 and -1 give separate chunks, one of them reversed.
    const int rate = clip.sampleRate();
    return engine::Fnv1a()
        .Add(&rate, sizeof rate)
        .Add(&pitch, sizeof pitch)
        .Add(clip.samples().data(), clip.samples().size() * sizeof(float))
        .Value();
}

} // namespace

// The order matters: voices stop before their chunks are freed, chunks go before the mixer closes,
// and the SDL subsystem goes last. The two flags let a device that only got halfway through Init
// undo just what it started.
AudioOut::~AudioOut() {
    if (open_) {
        Mix_HaltChannel(-1);
        for (auto& [key, c] : chunks_)
            Mix_FreeChunk(c->chunk);
        chunks_.clear();
        Mix_CloseAudio();
    }
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioOut::Init(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("no audio: ") + SDL_GetError();
        return false;
    }
    // Set before the device is opened, so that the destructor also quits the subsystem when
    // Mix_OpenAudio fails.
    subsystem_ = true;
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        if (error) *error = std::string("no audio device: ") + Mix_GetError();
        return false;
    }
    open_ = true;
    // The device may run in another format than the one asked for; ChunkFor converts to what is
    // read here.
    Mix_QuerySpec(&frequency_, &format_, &channels_);
    owners_.assign(static_cast<size_t>(Mix_AllocateChannels(kFirstChannels)), 0);
    return true;
}

// Returns the cached chunk for this sound, or converts the clip and caches the result. Null means
// that conversion failed or gave no bytes. The cache keeps ownership.
Mix_Chunk* AudioOut::ChunkFor(const engine::AudioClip& clip, float pitch) {
    uint64_t key = ClipKey(clip, pitch);
    auto it = chunks_.find(key);
    if (it != chunks_.end()) {
        it->second->lastUsed = ++uses_;
        return it->second->chunk;
    }
    // the mixer has no pitch: play the clip as if recorded at rate × |pitch|, resampled to the device
    std::vector<float> samples = clip.samples();
    if (pitch < 0) std::reverse(samples.begin(), samples.end());
    // A 44100 Hz clip at pitch 1.5 is declared as 66150 Hz, so at a 44100 Hz device it comes out
    // two thirds as long and higher. The floor of 1 keeps a tiny pitch from giving rate 0.
    int rate = std::max(1, static_cast<int>(std::lround(clip.sampleRate() * std::abs(pitch))));
    SDL_AudioStream* stream =
        SDL_NewAudioStream(AUDIO_F32SYS, 1, rate, format_, static_cast<Uint8>(channels_), frequency_);
    if (!stream) {
        engine::Log::Error(std::string("AudioOut: clip '") + clip.name() + "' cannot be converted: " + SDL_GetError());
        return nullptr;
    }
    auto c = std::make_unique<Chunk>();
    // The flush pushes out the samples the resampler still holds; without it the end of the clip
    // would be missing.
    bool ok = SDL_AudioStreamPut(stream, samples.data(), static_cast<int>(samples.size() * sizeof(float))) == 0 &&
              SDL_AudioStreamFlush(stream) == 0;
    if (ok) {
        c->data.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)));
        int got = SDL_AudioStreamGet(stream, c->data.data(), static_cast<int>(c->data.size()));
        ok = got >= 0;
        if (ok) c->data.resize(static_cast<size_t>(got));
    }
    SDL_FreeAudioStream(stream);
    if (!ok || c->data.empty()) {
        if (!ok)
            engine::Log::Error(std::string("AudioOut: clip '") + clip.name() +
                               "' cannot be converted: " + SDL_GetError());
        return nullptr;
    }
    // The mixer does not copy these bytes. They stay in the Chunk beside the pointer, and data
    // must not be resized from here on.
    c->chunk = Mix_QuickLoad_RAW(c->data.data(), static_cast<Uint32>(c->data.size()));
    if (!c->chunk) return nullptr;
    c->lastUsed = ++uses_;
    Mix_Chunk* chunk = c->chunk;
    chunks_.emplace(key, std::move(c));
    Evict();
    return chunk;
}

// Removes the least recently used silent chunk, one per round, until the cache fits. A sounding
// chunk is passed over, since freeing it would cut its voice.
void AudioOut::Evict() {
    while (chunks_.size() > kMaxChunks) {
        auto oldest = chunks_.end();
        for (auto it = chunks_.begin(); it != chunks_.end(); ++it) {
            bool playing = false;
            for (int ch = 0; ch < static_cast<int>(owners_.size()) && !playing; ++ch)
                playing = Mix_Playing(ch) && Mix_GetChunk(ch) == it->second->chunk;
            if (!playing && (oldest == chunks_.end() || it->second->lastUsed < oldest->second->lastUsed))
                oldest = it;
        }
        if (oldest == chunks_.end()) return; // everything is sounding
        Mix_FreeChunk(oldest->second->chunk);
        chunks_.erase(oldest);
    }
}

// A source keeps its channel between plays. Otherwise it gets the first silent channel, then a
// newly allocated one, then one taken from another source.
int AudioOut::ChannelFor(uint64_t sourceId) {
    auto it = channelOf_.find(sourceId);
    // The channel counts as this source's own only if owners_ agrees.
    if (it != channelOf_.end() && owners_[static_cast<size_t>(it->second)] == sourceId) return it->second;
    int free = -1;
    for (int ch = 0; ch < static_cast<int>(owners_.size()); ++ch) {
        if (!Mix_Playing(ch)) {
            free = ch;
            break;
        }
    }
    if (free < 0 && static_cast<int>(owners_.size()) < kMaxChannels) {
        // The old count is also the index of the first new channel: with 32 channels, voice 32 is
        // used and 64 are allocated.
        free = static_cast<int>(owners_.size());
        owners_.resize(static_cast<size_t>(Mix_AllocateChannels(std::min(kMaxChannels, free * 2))), 0);
    }
    if (free < 0) free = steal_++ % static_cast<int>(owners_.size()); // every voice busy: the oldest-assigned goes
    // The previous owner loses its entry, so its later Stop or SetVolume cannot reach the new
    // voice.
    if (uint64_t old = owners_[static_cast<size_t>(free)]) channelOf_.erase(old);
    owners_[static_cast<size_t>(free)] = sourceId;
    channelOf_[sourceId] = free;
    return free;
}

void AudioOut::Play(uint64_t sourceId, const engine::AudioClip& clip, float volume, float pitch, bool loop) {
    if (!open_) return;
    if (clip.samples().empty() || clip.sampleRate() <= 0 || pitch == 0.f) {
        Stop(sourceId); // nothing to hear, but a restart still silences the old voice
        return;
    }
    // The chunk comes first: a clip that cannot be converted takes no channel from anyone.
    Mix_Chunk* chunk = ChunkFor(clip, pitch);
    if (!chunk) return;
    int ch = ChannelFor(sourceId);
    Mix_HaltChannel(ch);
    // Volume 0 to 1 maps to the mixer's 0 to 128, so 0.5 becomes 64. It is set before the start,
    // so no sound leaks out at the channel's former volume.
    Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0)
        engine::Log::Warning(std::string("AudioOut: clip '") + clip.name() + "' did not play: " + Mix_GetError());
}

void AudioOut::Stop(uint64_t sourceId) {
    if (!open_) return;
    auto it = channelOf_.find(sourceId);
    if (it == channelOf_.end()) return;
    if (owners_[static_cast<size_t>(it->second)] == sourceId) {
        Mix_HaltChannel(it->second);
        // Zero marks the channel as unowned, which is why 0 cannot serve as a source id.
        owners_[static_cast<size_t>(it->second)] = 0;
    }
    channelOf_.erase(it);
}

// Changes only a voice that still owns its channel. The value is not remembered: the next Play
// sets its own volume.
void AudioOut::SetVolume(uint64_t sourceId, float volume) {
    if (!open_) return;
    auto it = channelOf_.find(sourceId);
    if (it == channelOf_.end() || owners_[static_cast<size_t>(it->second)] != sourceId) return;
    Mix_Volume(it->second, static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
}

} // namespace devices
