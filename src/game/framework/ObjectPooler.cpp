/*
 * Holds the single instantiation of the rotating pooler and its base for whole scene objects; the
 * header's extern template lines make other source files rely on it.
 */
#include "game/framework/ObjectPooler.h"

template class framework::detail::PoolerFamily<engine::Singleton<ObjectPooler>, engine::GameObject,
                                               engine::GameObject, framework::detail::PoolRecord<engine::GameObject>>;
template class framework::detail::RotatingPooler<engine::Singleton<ObjectPooler>, engine::GameObject, engine::GameObject,
                                                 framework::detail::PoolRecord<engine::GameObject>>;
