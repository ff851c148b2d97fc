/*
 * Resolves tween handles to pooled records and carries out what callers ask of them. A handle
 * holds a slot index and a serial; each call looks the record up again through the current engine,
 * and a failed lookup turns the call into a no-op or a neutral result. Sequences are records too:
 * adding to one stores a child with its start time and makes the sequence the child's parent,
 * after which kill, complete, delay and loop changes on the child are refused. The global calls go
 * over root records by id, target or no filter, and so reach children through their sequence.
 */
#include "engine/tween/TweenManager.h"

// The tween module's public side: the manager, handles, sequences and global control, over the
// playback in TweenPlayback.cpp.
//
// Index:
//   pooled callbacks ...................... PooledCallback, CurrentTweens, Lookup
//   the manager ........................... TweenManager, OnPhase, Create, CreateSequence
//   handles ............................... IsActive, Elapsed, Kill, Complete, AwaitCompletion, DoSetEase
//   sequences ............................. EditableSequence, Append, Join, Insert, AppendInterval
//   global control ........................ KillMatching, CompleteAll, KillAll, Clear, SetTimeScale

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Object.h"
#include "engine/detail/TweenPlayback.h"
#include "engine/schedule/Time.h"

namespace engine {

namespace {
// A callback kept shared in pooled storage (a tween's callbacks come and go many times a frame).
detail::tweens::Callback PooledCallback(std::function<void()> callback) {
    return MakePooledShared<std::function<void()>>(std::move(callback));
}
} // namespace

using namespace detail::tweens;

namespace {

// Null when no engine runs or the engine has no tween manager. Callers treat both cases as having
// no tweens at all, so queries and kills need no running engine.
TweenManager::Impl* CurrentTweens() {
    if (!Engine::HasCurrent()) return nullptr;
    TweenManager* m = Engine::Current().FindModule<TweenManager>();
    return m ? &detail::TweenManagerAccess::Of(*m) : nullptr;
}

// Null stands for no engine, no manager and an ended tween alike. The pointer is meant for use
// within one call; handles keep the id instead, because a slot can be reused.
Record* Lookup(detail::TweenId id) {
    TweenManager::Impl* m = CurrentTweens();
    return m ? m->Find(id) : nullptr;
}

// Written so that NaN fails the test and becomes 0 along with negative values. Positive infinity
// passes through.
double Sanitized(float seconds) { return seconds > 0 ? static_cast<double>(seconds) : 0.0; }

} // namespace

// ---------------------------------------------------------------- the manager

TweenManager::TweenManager() : impl_(std::make_unique<Impl>()) {}
// Records go without running callbacks: the scenes are already gone when the engine drops us.
TweenManager::~TweenManager() = default;

// The manager may be called for other frame phases as well; ticking in one of them would advance
// the tweens more than once a frame.
void TweenManager::OnPhase(FramePhase phase) {
    if (phase == FramePhase::Tweens) impl_->Tick();
}

Tween TweenManager::Create(std::unique_ptr<detail::TweenPlugin> plugin, float duration, const Object* target) {
    // The negated test also catches NaN, which a plain duration < 0 would miss. The tween is still
    // created, with length 0.
    if (!(duration >= 0)) Log::Error(fmt::format("Tween: duration {} is not valid; using 0", duration));
    uint32_t index = impl_->Allocate(false);
    Record& r = impl_->records[index];
    r.plugin = std::move(plugin);
    r.duration = Sanitized(duration);
    // The id is stored and not the pointer, so the record may outlive the object.
    if (target) r.target = target->Id();
    return Tween(detail::TweenId{index, r.serial});
}

// The sequence starts without a plugin or a length; its duration grows as children and intervals
// are added.
Sequence TweenManager::CreateSequence() {
    uint32_t index = impl_->Allocate(true);
    return Sequence(detail::TweenId{index, impl_->records[index].serial});
}

int TweenManager::LiveRecords() const {
    // Scans the whole pool on each call, so the cost follows the number of pooled records and not
    // the number of live ones.
    return static_cast<int>(std::count_if(impl_->records.begin(), impl_->records.end(),
                                          [](const Record& r) { return r.state == RecordState::Live; }));
}

int TweenManager::PooledRecords() const { return static_cast<int>(impl_->records.size()); }

// ---------------------------------------------------------------- handles

bool TweenCompletionWait::KeepWaiting() const {
    Record* r = Lookup(id_);
    // completeFired is needed besides the lookup: with auto-kill off the record survives its
    // completion, and a waiter would otherwise stay suspended until someone kills it.
    return r && !r->completeFired;
}

namespace detail {

bool TweenHandleBase::IsActive() const { return Lookup(id_) != nullptr; }

bool TweenHandleBase::IsPlaying() const {
    Record* r = Lookup(id_);
    return r && !r->completeFired;
}

// Once a completed tween has been killed its record is no longer found and this reads false, so
// the answer is mainly of use with auto-kill off.
bool TweenHandleBase::IsComplete() const {
    Record* r = Lookup(id_);
    return r && r->completeFired;
}

float TweenHandleBase::Elapsed(bool includeLoops) const {
    Record* r = Lookup(id_);
    if (!r) return 0;
    // total includes the delay. During the wait the difference is negative and is reported as 0.
    const double played = std::max(0.0, r->total - r->delay);
    if (includeLoops) return static_cast<float>(played);
    // A zero-length cycle has no position within it, and the divisions below would be by zero.
    if (!(r->duration > 0)) return 0;
    // Without this case a finished tween would read 0: with duration 2 and 3 loops, 6 played
    // seconds leave no remainder, although the last cycle stands at its end, 2.
    if (!r->Endless() && played >= r->duration * r->loops) return static_cast<float>(r->duration);
    // The remainder within the cycle: 5 seconds played at duration 2 give 5 - 2 * 2 = 1.
    return static_cast<float>(played - std::floor(played / r->duration) * r->duration);
}

float TweenHandleBase::Duration(bool includeLoops) const {
    Record* r = Lookup(id_);
    if (!r) return 0;
    if (!includeLoops) return static_cast<float>(r->duration);
    // Endless loops are stored as -1, so the product below would give a negative length.
    if (r->Endless()) return std::numeric_limits<float>::infinity();
    return static_cast<float>(r->duration * r->loops);
}

int TweenHandleBase::CompletedLoops() const {
    Record* r = Lookup(id_);
    return r ? r->completedLoops : 0;
}

void TweenHandleBase::Kill(bool complete) {
    TweenManager::Impl* m = CurrentTweens();
    Record* r = m ? m->Find(id_) : nullptr;
    if (!r) return;
    // A child is driven by its sequence, which holds its slot and span; ending it alone would
    // leave the timeline pointing at a finished record.
    if (r->parent != kNone) {
        Log::Warning("Tween.Kill: this tween is inside a sequence; kill the sequence");
        return;
    }
    // A named object, so that it lives until the method returns and spans the whole kill,
    // including callbacks run from it.
    TweenManager::Impl::Scope scope(*m);
    m->Kill(id_.index, complete);
}

void TweenHandleBase::Complete(bool withCallbacks) {
    TweenManager::Impl* m = CurrentTweens();
    Record* r = m ? m->Find(id_) : nullptr;
    if (!r) return;
    if (r->parent != kNone) {
        Log::Warning("Tween.Complete: this tween is inside a sequence; complete the sequence");
        return;
    }
    TweenManager::Impl::Scope scope(*m);
    m->Complete(id_.index, withCallbacks);
}

Task<> TweenHandleBase::AwaitCompletion() const {
    Record* r = Lookup(id_);
    // Waiting on a tween that is already over yields a finished task, so the awaiting code goes
    // straight on.
    if (!r || r->completeFired) return Task<>::CompletedTask();
    // The completion source is created at the first wait, so tweens nobody awaits do not pay for
    // it. Later waiters get their task from the same source.
    if (!r->completion) r->completion.emplace();
    return r->completion->GetTask();
}

void TweenHandleBase::DoSetEase(Ease ease, float overshoot, float period) {
    // Evaluate accepts this value and treats it as Linear, so the check below would not catch it.
    // It is refused here to keep a record from being marked as custom without a curve.
    if (ease == Ease::INTERNAL_Custom) {
        Log::Error("Tween.SetEase: INTERNAL_Custom comes with a curve; pass the AnimationCurve instead");
        return;
    }
    (void)Evaluate(ease, 0.0f); // an impossible value throws, naming "ease"
    if (Record* r = Lookup(id_)) {
        r->ease = ease;
        r->overshoot = overshoot;
        r->period = period;
    }
}

void TweenHandleBase::DoSetEaseCurve(const AnimationCurve& curve) {
    Record* r = Lookup(id_);
    if (!r) return;
    // A curve without keys evaluates to 0 throughout, which would pin the tween to its start
    // value.
    if (curve.Keys().empty()) {
        Log::Error("Tween.SetEase: the animation curve has no keys; the ease is unchanged");
        return;
    }
    r->curve = curve;
    r->ease = Ease::INTERNAL_Custom;
}

void TweenHandleBase::DoSetDelay(float seconds) {
    Record* r = Lookup(id_);
    if (!r) return;
    // Once the tween is in a sequence its delay is part of the span computed in AddTween, and a
    // change here would no longer match the timeline. After the start the delay has already been
    // used.
    if (r->parent != kNone || r->begun) {
        Log::Warning("Tween.SetDelay: the tween has started or is inside a sequence; the delay is unchanged");
        return;
    }
    r->delay = Sanitized(seconds);
}

void TweenHandleBase::DoSetLoops(int loops, LoopType type) {
    Record* r = Lookup(id_);
    if (!r) return;
    // The loop count went into the child's span as well, so it is frozen for the same reason as
    // the delay.
    if (r->parent != kNone) {
        Log::Warning("Tween.SetLoops: the tween is inside a sequence; its loops are unchanged");
        return;
    }
    if (type != LoopType::Restart && type != LoopType::Yoyo && type != LoopType::Incremental)
        throw std::invalid_argument("loop type out of range: type");
    // Brings the count to -1 or to at least 1: -3 becomes -1, 0 becomes 1 and 4 stays 4.
    r->loops = loops < 0 ? -1 : std::max(loops, 1);
    r->loopType = type;
}

// A record has one id at a time. idKind says which of the three fields counts, so setting another
// kind replaces the earlier id even though its field is not cleared.
void TweenHandleBase::DoSetId(std::string_view id) {
    if (Record* r = Lookup(id_)) {
        r->idKind = IdKind::Text;
        r->idText.assign(id);
    }
}

void TweenHandleBase::DoSetId(int id) {
    if (Record* r = Lookup(id_)) {
        r->idKind = IdKind::Number;
        r->idNumber = id;
    }
}

void TweenHandleBase::DoSetId(const Object& id) {
    if (Record* r = Lookup(id_)) {
        r->idKind = IdKind::Object;
        r->idObject = id.Id();
    }
}

// Kept apart from an object id: a tween can carry a text id and still be found through its target.
void TweenHandleBase::DoSetTarget(const Object& target) {
    if (Record* r = Lookup(id_)) r->target = target.Id();
}

void TweenHandleBase::DoSetUpdate(bool realtime) {
    if (Record* r = Lookup(id_)) r->realtime = realtime;
}

void TweenHandleBase::DoSetTimeScale(float scale) {
    Record* r = Lookup(id_);
    if (!r) return;
    // Rejects NaN, negative and infinite factors and keeps the old one; 0 is accepted.
    if (!(scale >= 0) || std::isinf(scale)) {
        Log::Error(fmt::format("Tween.SetTimeScale: {} is not a valid time scale", scale));
        return;
    }
    r->timeScale = scale;
}

void TweenHandleBase::DoSetRelative(bool relative) {
    if (Record* r = Lookup(id_)) r->relative = relative;
}

void TweenHandleBase::DoSetAutoKill(bool autoKill) {
    if (Record* r = Lookup(id_)) r->autoKill = autoKill;
}

void TweenHandleBase::DoSetCallback(CallbackKind kind, std::function<void()> callback) {
    Record* r = Lookup(id_);
    if (!r) return;
    // An empty function becomes null, which removes the callback. There is one slot per kind, so
    // setting a callback again replaces the earlier one.
    Callback c = callback ? PooledCallback(std::move(callback)) : nullptr;
    switch (kind) {
    case CallbackKind::Start: r->onStart = std::move(c); break;
    case CallbackKind::Update: r->onUpdate = std::move(c); break;
    case CallbackKind::StepComplete: r->onStepComplete = std::move(c); break;
    case CallbackKind::Complete: r->onComplete = std::move(c); break;
    case CallbackKind::Kill: r->onKill = std::move(c); break;
    }
}

} // namespace detail

// ---------------------------------------------------------------- sequences

namespace {

enum class Placement { Append, Join, Insert };

// The sequence if it can still be changed, else null (logged unless it has simply ended).
Record* EditableSequence(detail::TweenId id, const char* operation) {
    Record* s = Lookup(id);
    if (!s) return nullptr;
    if (!s->isSequence) {
        Log::Error(fmt::format("Sequence.{}: the handle is not a sequence", operation));
        return nullptr;
    }
    // total also counts the delay, so a sequence that is still waiting out its delay is already
    // closed to changes.
    if (s->begun || s->total > 0) {
        Log::Error(fmt::format("Sequence.{}: the sequence has already started", operation));
        return nullptr;
    }
    // The outer sequence took this one's span when it was added; growing it now would not reach
    // that timeline.
    if (s->parent != kNone) {
        Log::Error(fmt::format("Sequence.{}: the sequence is inside another sequence", operation));
        return nullptr;
    }
    return s;
}

// Keeps children sorted by start time. Among equal starts the new child goes last, so elements at
// one time stay in the order they were added.
void InsertChild(Record& s, Child child) {
    auto at = std::upper_bound(s.children.begin(), s.children.end(), child.start,
                               [](double start, const Child& c) { return start < c.start; });
    s.children.insert(at, std::move(child));
}

// Places one tween on the timeline. The refusals come before any change, so a rejected call leaves
// both records as they were.
void AddTween(detail::TweenId seq, detail::TweenId tween, Placement placement, float atSeconds, const char* operation) {
    Record* s = EditableSequence(seq, operation);
    if (!s) return;
    Record* c = Lookup(tween);
    if (!c) {
        Log::Error(fmt::format("Sequence.{}: the tween is not active", operation));
        return;
    }
    // Both ids have just been found live, so an equal slot means the same record. Longer cycles
    // cannot form either: the receiving sequence must have no parent, so it cannot sit anywhere
    // inside the tween being added.
    if (tween.index == seq.index) {
        Log::Error(fmt::format("Sequence.{}: a sequence cannot contain itself", operation));
        return;
    }
    if (c->parent != kNone) {
        Log::Error(fmt::format("Sequence.{}: the tween is already inside a sequence", operation));
        return;
    }
    if (c->begun || c->total > 0) {
        Log::Error(fmt::format("Sequence.{}: the tween has already started playing", operation));
        return;
    }
    // Unlike the errors above, this one repairs the tween and goes on. A loop count of -1 would
    // make the span wrong and leave later elements without a place.
    if (c->Endless()) {
        Log::Error(fmt::format("Sequence.{}: endless loops cannot be sequenced; the tween plays once", operation));
        c->loops = 1;
    }
    // Append is the default position. Appending 1 s, joining 2 s and appending again gives starts
    // 0, 0 and 2, because the end is that of the longest element so far.
    double at = s->duration;
    if (placement == Placement::Join) at = s->lastStart;
    if (placement == Placement::Insert) at = Sanitized(atSeconds);
    // The child's whole playing time: delay 0.5 and 3 loops of 1 s take up 3.5 s.
    const double span = c->delay + c->duration * c->loops;
    c->parent = seq.index;
    // With a parent the child is no longer a root, so the manager is told that its set of roots
    // has changed.
    if (TweenManager::Impl* m = CurrentTweens()) m->rootsChanged = true;
    Child child;
    child.record = tween.index;
    child.start = at;
    child.span = span;
    InsertChild(*s, std::move(child));
    s->lastStart = at;
    // A joined or inserted tween may end before the current end; at 1 with span 2 in a sequence of
    // 5 s, the length stays 5.
    s->duration = std::max(s->duration, at + span);
}

void AddCallback(detail::TweenId seq, std::optional<float> atSeconds, std::function<void()> callback,
                 const char* operation) {
    Record* s = EditableSequence(seq, operation);
    if (!s) return;
    Child child;
    // No time given means the current end. A callback placed beyond the end lengthens the sequence
    // up to that point.
    child.start = atSeconds ? Sanitized(*atSeconds) : s->duration;
    // An empty function still adds its child, so the following Join and Append calls land where
    // they would have with a callback.
    if (callback) child.callback = PooledCallback(std::move(callback));
    s->lastStart = child.start;
    s->duration = std::max(s->duration, child.start);
    // Last, since the child is moved from here and its start is read above.
    InsertChild(*s, std::move(child));
}

} // namespace

Sequence& Sequence::Append(const detail::TweenHandleBase& tween) {
    AddTween(id_, tween.id(), Placement::Append, 0, "Append");
    return *this;
}

Sequence& Sequence::Join(const detail::TweenHandleBase& tween) {
    AddTween(id_, tween.id(), Placement::Join, 0, "Join");
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const detail::TweenHandleBase& tween) {
    AddTween(id_, tween.id(), Placement::Insert, atSeconds, "Insert");
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (Record* s = EditableSequence(id_, "AppendInterval")) {
        // The gap counts as the last element although it adds no child. At length 2, an interval
        // of 1 makes a following Join start at 2 and a following Append at 3.
        s->lastStart = s->duration;
        s->duration += Sanitized(seconds);
    }
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (Record* s = EditableSequence(id_, "PrependInterval")) {
        const double shift = Sanitized(seconds);
        // Shifting all children by the same amount keeps them sorted, so none has to be inserted
        // again. lastStart moves along so that a later Join still lines up with the same element.
        for (Child& c : s->children)
            c.start += shift;
        s->duration += shift;
        s->lastStart += shift;
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    AddCallback(id_, std::nullopt, std::move(callback), "AppendCallback");
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
    AddCallback(id_, atSeconds, std::move(callback), "InsertCallback");
    return *this;
}

// ---------------------------------------------------------------- global control

engine::Sequence Tweens::Sequence() {
    if (!Engine::HasCurrent()) {
        Log::Error("Tweens.Sequence: no engine is running");
        // An empty handle: the building calls chained onto it find no record and return quietly.
        return {};
    }
    return Engine::Current().Module<TweenManager>().CreateSequence();
}

namespace {

// One test covers both roles, so a tween that has the object as id and as target is matched and
// counted once.
bool MatchesObject(const Record& r, ObjectId id) {
    return (r.target == id) || (r.idKind == IdKind::Object && r.idObject == id);
}

// Shared by the Kill overloads and KillAll. The count comes from ForEachRoot, so a sequence counts
// as one whatever it contains.
template <class Match> int KillMatching(Match match, bool complete) {
    TweenManager::Impl* m = CurrentTweens();
    if (!m) return 0;
    return m->ForEachRoot(match, [m, complete](uint32_t index) { m->Kill(index, complete); });
}

template <class Match> int CompleteMatching(Match match, bool withCallbacks) {
    TweenManager::Impl* m = CurrentTweens();
    if (!m) return 0;
    // Endless tweens have no end to jump to. Those already completed but kept by auto-kill off are
    // skipped too, so a repeated call neither completes nor counts them again.
    auto finite = [match](const Record& r) { return !r.Endless() && !r.completeFired && match(r); };
    return m->ForEachRoot(finite, [m, withCallbacks](uint32_t index) { m->Complete(index, withCallbacks); });
}

} // namespace

int Tweens::Kill(std::string_view id, bool complete) {
    // The kind is tested first because idText may still hold an earlier id. The lambda captures a
    // view, so the caller's text has to stay valid until the call returns.
    return KillMatching([id](const Record& r) { return r.idKind == IdKind::Text && r.idText == id; }, complete);
}

int Tweens::Kill(int id, bool complete) {
    return KillMatching([id](const Record& r) { return r.idKind == IdKind::Number && r.idNumber == id; }, complete);
}

int Tweens::Kill(const Object& idOrTarget, bool complete) {
    // Taken out before matching, so the object itself is not read again while kill callbacks run.
    const ObjectId id = idOrTarget.Id();
    return KillMatching([id](const Record& r) { return MatchesObject(r, id); }, complete);
}

int Tweens::Complete(std::string_view id, bool withCallbacks) {
    return CompleteMatching([id](const Record& r) { return r.idKind == IdKind::Text && r.idText == id; }, withCallbacks);
}

int Tweens::Complete(int id, bool withCallbacks) {
    return CompleteMatching([id](const Record& r) { return r.idKind == IdKind::Number && r.idNumber == id; },
                            withCallbacks);
}

int Tweens::Complete(const Object& idOrTarget, bool withCallbacks) {
    // The id is copied for the same reason as in Kill: completion callbacks may destroy the
    // object.
    const ObjectId id = idOrTarget.Id();
    return CompleteMatching([id](const Record& r) { return MatchesObject(r, id); }, withCallbacks);
}

int Tweens::CompleteAll(bool withCallbacks) {
    return CompleteMatching([](const Record&) { return true; }, withCallbacks);
}

int Tweens::KillAll(bool complete) {
    return KillMatching([](const Record&) { return true; }, complete);
}

void Tweens::Clear() {
    TweenManager::Impl* m = CurrentTweens();
    if (!m) return;
    KillAll(false);
    // Kill callbacks may have started new tweens; the pool only shrinks when nothing is left.
    if (m->depth != 0) return;
    // Has to precede the check below, which counts any record that is not free; records killed but
    // not yet released would otherwise block the shrinking.
    m->ReleasePending();
    bool anyLive = std::any_of(m->records.begin(), m->records.end(),
                               [](const Record& r) { return r.state != RecordState::Free; });
    if (anyLive) return;
    // The root entries hold indices into records, so the lists are emptied together; a leftover
    // entry would point past the end of the pool.
    m->records.clear();
    m->records.shrink_to_fit();
    m->freeSlots.clear();
    m->freeSlots.shrink_to_fit();
    m->roots.clear();
    m->roots.shrink_to_fit();
}

int Tweens::TotalPlaying() {
    TweenManager::Impl* m = CurrentTweens();
    if (!m) return 0;
    int count = 0;
    // The root list can hold entries whose record has since ended, so each is checked against its
    // record before it counts. Children are not in the count, as only roots are visited.
    for (const auto& e : m->roots)
        if (TweenManager::Impl::IsRootLive(m->records[e.index], e) && !m->records[e.index].completeFired) ++count;
    return count;
}

float Tweens::TimeScale() {
    TweenManager::Impl* m = CurrentTweens();
    // Without a manager the neutral factor is reported.
    return m ? m->timeScale : 1.0f;
}

void Tweens::SetTimeScale(float scale) {
    if (!(scale >= 0) || std::isinf(scale)) {
        Log::Error(fmt::format("Tweens.SetTimeScale: {} is not a valid time scale", scale));
        return;
    }
    // Reading can fall back to 1, but a new factor needs an engine to be stored in, so this case
    // is logged and the value is dropped.
    if (!Engine::HasCurrent()) {
        Log::Error("Tweens.SetTimeScale: no engine is running");
        return;
    }
    detail::TweenManagerAccess::Of(Engine::Current().Module<TweenManager>()).timeScale = scale;
}

} // namespace engine
