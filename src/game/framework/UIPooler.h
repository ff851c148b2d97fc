#pragma once
// Pools of interface items, addressed by their transforms, with the borrow-and-return policy. Not a
// scene singleton: callers reference the pooler they use.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "game/framework/PoolerFamily.h"

class UIPooler;

extern template class framework::detail::PoolerFamily<engine::Component, engine::Transform, engine::Transform,
                                                      framework::detail::PoolRecord<engine::Transform>>;
extern template class framework::detail::GrowingPooler<engine::Component, engine::Transform,
                                                       framework::detail::PoolRecord<engine::Transform>>;

class UIPooler final : public framework::detail::GrowingPooler<engine::Component, engine::Transform,
                                                               framework::detail::PoolRecord<engine::Transform>> {
public:
    using GrowingPooler::GrowingPooler;

    /// Gives an item back under the tag it was taken from: its running tweens stop where they are and
    /// it rests inactive under the pooler.
    void EnqueueFromPool(const std::string& poolTag, engine::Transform* obj) { Return(poolTag, obj); }

protected:
    void BeforeReturn(engine::Transform& item) override;
};
