#pragma once
// Sound out through SDL2_mixer: each clip becomes a mixer chunk in the device's format (resampled
// for the pitch, reversed for a negative one), kept while it is used; each source id plays on a
// mixer channel of its own, so stopping or re-volume-ing one voice leaves the others alone.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class AudioClip;
}
struct Mix_Chunk;

namespace devices {

class AudioOut {
public:
    AudioOut() = default;
    AudioOut(const AudioOut&) = delete;
    ~AudioOut();

    /// Opens the audio device; false (and the reason) when there is none.
    bool Init(std::string* error);
    bool ok() const { return open_; }

    void Play(uint64_t sourceId, const engine::AudioClip& clip, float volume, float pitch, bool loop);
    void Stop(uint64_t sourceId);
    void SetVolume(uint64_t sourceId, float volume);

    /// Chunks held and mixer channels allocated (tests and diagnostics).
    size_t chunkCount() const { return chunks_.size(); }
    int channelCount() const { return static_cast<int>(owners_.size()); }

private:
    struct Chunk {
        std::vector<uint8_t> data;
        Mix_Chunk* chunk = nullptr;
        uint64_t lastUsed = 0;
    };
    Mix_Chunk* ChunkFor(const engine::AudioClip& clip, float pitch);
    int ChannelFor(uint64_t sourceId);
    void Evict();

    bool open_ = false;
    bool subsystem_ = false;
    int frequency_ = 44100;
    uint16_t format_ = 0;
    int channels_ = 2;
    uint64_t uses_ = 0;
    std::unordered_map<uint64_t, std::unique_ptr<Chunk>> chunks_; // by clip content and pitch
    std::unordered_map<uint64_t, int> channelOf_;                 // source id → channel
    std::vector<uint64_t> owners_;                                // channel → source id (0: none)
    int steal_ = 0;
};

} // namespace devices
