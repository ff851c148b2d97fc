/*
 * Holds the single instantiation of the pooler templates that the header declares extern, and the
 * before-return hook that kills an item's tweens.
 */
#include "game/framework/UIPooler.h"

template class framework::detail::PoolerFamily<engine::Component, engine::Transform, engine::Transform,
                                               framework::detail::PoolRecord<engine::Transform>>;
template class framework::detail::GrowingPooler<engine::Component, engine::Transform,
                                                framework::detail::PoolRecord<engine::Transform>>;

void UIPooler::BeforeReturn(engine::Transform& item) { framework::detail::KillTweensOf(item); }
