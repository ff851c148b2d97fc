#pragma once
// A trail of collected objects behind a leader: each follows the one before it (the first follows
// initTransform) at `distance` along the growth direction, smoothed in the physics step. New
// objects are added one every 0.08 s (real time); the trail can wave, lose its last object or be
// cut at an index (the cut-off part stays where it is).
#include <vector>

#include <glm/vec3.hpp>

#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/feedback/StackObject.h"

enum class CollectWay { up = 0, back = 1, forward = 2, left = 3, right = 4 };

class CollectibleStackHandler : public engine::Component {
public:
    CollectibleStackHandler() = default;
    /// A copy takes the settings, not the trail.
    CollectibleStackHandler(const CollectibleStackHandler& other);

    std::vector<engine::Handle<StackObject>> stackList;
    bool isMexicanWaveOn = false;
    engine::Handle<engine::Transform> initTransform;
    float smoothSpeed = 10.f;
    engine::Handle<engine::GameObject> stackObject;
    CollectWay collectWay = CollectWay::up;
    float mexicanWaveDelayRate = 15.f;
    glm::vec3 wayVector{0.f};
    float distance = 1.2f;
    engine::Event<> OnStackListUpdated;

    /// The unit vector of a growth direction.
    static glm::vec3 WayVectorOf(CollectWay way);

    /// Stops a running add and starts adding `amount` objects.
    void AddCollectableAsync(int amount);
    bool isAdding() const { return static_cast<bool>(addSequence); }
    /// Removes the object at index from the trail and destroys it (its tweens stopped).
    void RemoveAtGivenIndexOfList(int index);
    /// Stops a running add; cuts the trail from index to the end: the last index is removed as by
    /// RemoveAtGivenIndexOfList; an earlier index leaves the cut objects where they stand, no
    /// longer following; an index past the end does nothing.
    void RemoveAtFromGivenIndexOfList(int index);
    /// The world position of the last object (the leader's when the trail is empty).
    glm::vec3 LastCollectablePos() const;
    /// The collect animation on every object, the last first, i / mexicanWaveDelayRate seconds apart.
    void DoMexicanWave();
    /// Gives each object its index and raises OnStackListUpdated.
    void SetCollectablesIndex();

protected:
    void Awake() override;
    void FixedUpdate() override;

private:
    engine::Routine AddSequence(int amount);
    engine::RoutineHandle addSequence;
};
