#pragma once
// The tip pictures of a holder: a cap at each closed end, made when the holder gets its tips.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "game/board/RingHolderTipsType.h"

namespace Main::Scripts::RingHolders {

class RingHolder;

class RingHolderVisual : public engine::Component {
public:
    RingHolderVisual() = default;
    explicit RingHolderVisual(engine::Handle<engine::GameObject> tip) : tipTemplate(std::move(tip)) {}
    RingHolderVisual(const RingHolderVisual& other) : engine::Component(other), tipTemplate(other.tipTemplate) {}

    /// The cap template.
    engine::Handle<engine::GameObject> tipTemplate;
    /// The holder on the same object.
    engine::Handle<RingHolders::RingHolder> RingHolder;

    /// Creates the caps for a tips value; an invalid value throws std::out_of_range naming "tipsType".
    void OnTipsChanged(Utilities::RingHolderTipsType tipsType);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void CreateTip(float t);
    uint64_t _listener = 0;
};

} // namespace Main::Scripts::RingHolders
