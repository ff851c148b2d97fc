/*
 * Keeps a chain of objects trailing behind a leader. An add routine appends copies of stackObject
 * to stackList, and FixedUpdate then pulls each living entry towards the one before it. The add
 * routine and both removals call SetCollectablesIndex after changing the list, so indices match
 * list positions and listeners hear of each change. Entries are handles that can go dead while
 * still listed, so each loop that uses an object checks its handle first.
 */
#include "game/feedback/CollectibleStackHandler.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/schedule/Time.h"
#include "engine/tween/TweenManager.h"
#include "game/framework/BetterWaitForSeconds.h"

// A running add and the listeners of OnStackListUpdated stay with the original too, since members
// not named here start from their defaults.
CollectibleStackHandler::CollectibleStackHandler(const CollectibleStackHandler& other)
    : engine::Component(other), isMexicanWaveOn(other.isMexicanWaveOn), initTransform(other.initTransform),
      smoothSpeed(other.smoothSpeed), stackObject(other.stackObject), collectWay(other.collectWay),
      mexicanWaveDelayRate(other.mexicanWaveDelayRate), wayVector(other.wayVector), distance(other.distance) {}

glm::vec3 CollectibleStackHandler::WayVectorOf(CollectWay way) {
    switch (way) {
    case CollectWay::up: return {0, 1, 0};
    case CollectWay::back: return {0, 0, -1};
    case CollectWay::forward: return {0, 0, 1};
    case CollectWay::left: return {-1, 0, 0};
    case CollectWay::right: return {1, 0, 0};
    }
    // Reached only by a value outside the enumeration, which then grows upwards.
    return {0, 1, 0};
}

// The direction is derived once here; FixedUpdate reads wayVector, so changing collectWay later
// does not turn the trail by itself.
void CollectibleStackHandler::Awake() { wayVector = WayVectorOf(collectWay); }

void CollectibleStackHandler::FixedUpdate() {
    engine::Transform* leader = initTransform.get();
    // Share of the remaining gap closed per step: smoothSpeed 10 with a step of 0.02 s gives 0.2,
    // a fifth of the way.
    const float t = smoothSpeed * engine::Time::fixedDeltaTime();
    bool first = true;
    for (auto& h : stackList) {
        StackObject* item = h.get();
        if (!item) continue; // destroyed elsewhere: the next one follows the one before it
        engine::Transform& self = item->transform();
        if (leader) {
            glm::vec3 target = leader->position();
            // The first object aims at the leader's own position; the spacing starts with the
            // second.
            if (!first) target += wayVector * distance;
            self.SetPosition(engine::Mathf::Lerp(self.position(), target, t));
            self.SetRotation(engine::Mathf::Slerp(self.rotation(), leader->rotation(), t));
        }
        // Set after the move, so the next object follows the position reached in this step.
        // Without an initTransform the first living object stays put and leads the rest.
        leader = &self;
        first = false;
    }
}

void CollectibleStackHandler::AddCollectableAsync(int amount) {
    // Objects the stopped routine had already added stay in the trail; those still to come are
    // dropped.
    if (addSequence) StopRoutine(addSequence);
    addSequence = {};
    if (!stackObject) {
        engine::Log::Error("CollectibleStackHandler on '" + gameObject().name() + "' has no stackObject");
        return;
    }
    addSequence = StartRoutine(AddSequence(amount));
}

engine::Routine CollectibleStackHandler::AddSequence(int amount) {
    for (int i = 0; i < amount; ++i) {
        // Looked up again on each pass because the source may be destroyed during the wait; the
        // add then ends early with what it has.
        engine::GameObject* source = stackObject.get();
        if (!source) break;
        // The copy appears on top of the last object, and FixedUpdate then draws it out to its
        // place.
        glm::vec3 at = LastCollectablePos();
        engine::GameObject& copy = engine::GameObject::Instantiate(*source, at, engine::Mathf::Identity());
        StackObject* item = copy.GetComponent<StackObject>();
        if (!item) item = &copy.AddComponent<StackObject>();
        stackList.emplace_back(item);
        SetCollectablesIndex();
        auto wait = BetterWaitForSeconds::WaitRealtime(0.08f);
        // The wait also follows the last copy, so adding 5 objects takes about 0.4 s before the
        // wave starts.
        co_await wait;
    }
    addSequence = {};
    if (isMexicanWaveOn) DoMexicanWave();
}

void CollectibleStackHandler::RemoveAtGivenIndexOfList(int index) {
    if (index < 0 || index >= static_cast<int>(stackList.size())) return;
    // The handle is copied out before the erase, which shifts later entries into this slot.
    engine::Handle<StackObject> item = stackList[static_cast<size_t>(index)];
    stackList.erase(stackList.begin() + index);
    if (StackObject* s = item.get()) {
        engine::Tweens::Kill(s->transform());
        engine::Tweens::Kill(s->Model());
        engine::Destroy(&s->gameObject());
    }
    SetCollectablesIndex();
}

void CollectibleStackHandler::RemoveAtFromGivenIndexOfList(int index) {
    // Happens before the range check, so even an index out of range ends a running add.
    if (addSequence) StopRoutine(addSequence);
    addSequence = {};
    const int last = static_cast<int>(stackList.size()) - 1;
    if (index < 0 || index > last) return;
    if (index == last) {
        RemoveAtGivenIndexOfList(index);
        return;
    }
    // Going from the end keeps the remaining indices valid. With 5 objects and index 2, entries 4,
    // 3 and 2 go in turn, and OnStackListUpdated is raised three times.
    for (int i = last; i >= index; --i) {
        stackList.erase(stackList.begin() + i);
        SetCollectablesIndex();
    }
}

glm::vec3 CollectibleStackHandler::LastCollectablePos() const {
    for (auto it = stackList.rbegin(); it != stackList.rend(); ++it)
        if (StackObject* s = it->get()) return s->transform().position();
    if (engine::Transform* lead = initTransform.get()) return lead->position();
    return transform().position();
}

void CollectibleStackHandler::DoMexicanWave() {
    const int n = static_cast<int>(stackList.size());
    // A rate of zero or less would give infinite or negative delays, so 15 is used instead. At 15,
    // three objects start after 0, 0.067 and 0.133 s, counted from the end; a dead entry still
    // uses up its delay.
    const float rate = mexicanWaveDelayRate > 0.f ? mexicanWaveDelayRate : 15.f;
    for (int i = 0; i < n; ++i)
        if (StackObject* s = stackList[static_cast<size_t>(n - 1 - i)].get())
            s->CollectAnimation(static_cast<float>(i) / rate);
}

void CollectibleStackHandler::SetCollectablesIndex() {
    for (size_t i = 0; i < stackList.size(); ++i)
        if (StackObject* s = stackList[i].get()) s->SetStackIndex(static_cast<int>(i));
    OnStackListUpdated.Invoke();
}
