#pragma once
// One object of a collected trail (CollectibleStackHandler): its place in the trail and the bounce
// it plays when collected.
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

class StackObject : public engine::Component {
public:
    StackObject() = default;
    StackObject(const StackObject& other) = default;

    /// The part that the collect animation scales (the object itself when unset).
    engine::Handle<engine::Transform> modelHolder;

    int stackIndex() const { return _stackIndex; }
    void SetStackIndex(int index) { _stackIndex = index; }

    /// After delay seconds, the model swells to 1.5 over 0.15 s (in-quartic) and back to 1 over
    /// 0.15 s (out-quartic).
    void CollectAnimation(float delay);
    /// Destroys its object.
    void Pop();

    /// The transform the animation scales.
    engine::Transform& Model() const;

protected:
    /// A copy scales its own model, not the template's.
    void OnCloned(const engine::CloneMap& map) override { modelHolder = map.Remap(modelHolder); }

private:
    int _stackIndex = 0;
};
