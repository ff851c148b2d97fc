#pragma once
// A sound: mono 32-bit float samples at a sample rate, with a name. A clip may be made from a
// recipe instead of samples: its length is known at once, its samples are made the first time
// someone asks for them (a device that plays nothing never makes them).
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    AudioClip() = default;
    AudioClip(std::string name, int sampleRate, std::vector<float> samples)
        : name_(std::move(name)), sampleRate_(sampleRate), samples_(std::move(samples)) {}

    /// A clip of sampleCount samples that `make` produces on first use (it must produce exactly
    /// that many).
    AudioClip(std::string name, int sampleRate, size_t sampleCount, std::function<std::vector<float>()> make)
        : name_(std::move(name)), sampleRate_(sampleRate), sampleCount_(sampleCount),
          recipe_(std::make_shared<Recipe>(std::move(make))) {}

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    const std::vector<float>& samples() const {
        if (!recipe_) return samples_;
        std::call_once(recipe_->once, [this] {
            recipe_->samples = recipe_->make();
            recipe_->samples.resize(sampleCount_);
        });
        return recipe_->samples;
    }
    /// Whether the samples exist yet (a clip made from samples always has them).
    bool synthesised() const { return !recipe_ || recipe_->samples.size() == sampleCount_; }
    /// Length in seconds.
    float length() const {
        const size_t n = recipe_ ? sampleCount_ : samples_.size();
        return sampleRate_ > 0 ? static_cast<float>(n) / static_cast<float>(sampleRate_) : 0.f;
    }

private:
    struct Recipe {
        explicit Recipe(std::function<std::vector<float>()> m) : make(std::move(m)) {}
        std::function<std::vector<float>()> make;
        std::once_flag once;
        std::vector<float> samples;
    };
    std::string name_;
    int sampleRate_ = 44100;
    std::vector<float> samples_;
    size_t sampleCount_ = 0;
    std::shared_ptr<Recipe> recipe_;
};

} // namespace engine
