/*
 * Binds the shared rotating pooler to plain scene objects without overriding a hook, so a spawn
 * activates the head object before placing it, and a tag without a pool gives null with no log
 * message.
 */
#pragma once
// Pools of whole scene objects with the rotating policy (the money icons are one such pool).
#include "engine/scene/GameObject.h"
#include "engine/scene/Singleton.h"
#include "game/framework/PoolerFamily.h"

// Declared ahead because the extern template lines name it as the Singleton argument before its
// definition.
class ObjectPooler;

extern template class framework::detail::PoolerFamily<engine::Singleton<ObjectPooler>, engine::GameObject, engine::GameObject,
                                                      framework::detail::PoolRecord<engine::GameObject>>;
extern template class framework::detail::RotatingPooler<engine::Singleton<ObjectPooler>, engine::GameObject, engine::GameObject,
                                                        framework::detail::PoolRecord<engine::GameObject>>;

class ObjectPooler final
    : public framework::detail::RotatingPooler<engine::Singleton<ObjectPooler>, engine::GameObject,
                                               engine::GameObject, framework::detail::PoolRecord<engine::GameObject>> {
public:
    using RotatingPooler::RotatingPooler;
};
