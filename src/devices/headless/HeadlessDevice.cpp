#include "devices/headless/HeadlessDevice.h"

#include "engine/AudioClip.h"

namespace devices {

HeadlessDevice::HeadlessDevice(double step, glm::ivec2 screen) : step_(step), screen_(screen) {}

void HeadlessDevice::PointerDown(glm::vec2 p) { pending_.push_back({engine::PointerEvent::Kind::Down, p}); }
void HeadlessDevice::PointerMove(glm::vec2 p) { pending_.push_back({engine::PointerEvent::Kind::Move, p}); }
void HeadlessDevice::PointerUp(glm::vec2 p) { pending_.push_back({engine::PointerEvent::Kind::Up, p}); }

void HeadlessDevice::CollectPointerEvents(std::vector<engine::PointerEvent>& out) {
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

void HeadlessDevice::AudioPlay(uint64_t sourceId, const engine::AudioClip& clip, float volume, float pitch, bool loop) {
    sounds.push_back({sourceId, clip.name(), volume, pitch, loop});
}

} // namespace devices
