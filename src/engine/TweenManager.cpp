/*
 * Plays tweens and sequences from pooled records that handles reach by slot index and serial. Each
 * frame Tick advances the root records, and Goto turns a time into a cycle and a position, renders
 * it through the plugin or the sequence's children, then fires the callbacks. Children are moved
 * by their sequence's playhead, not by Tick. Since a callback may kill, complete or create tweens,
 * killed records stay in place until the outermost Scope ends, and code that has run a callback
 * checks that its record is still alive. Sequences must be built before they start.
 */
#include "engine/TweenManager.h"

// Sections: records and the pool · playing (ticks, cycles, sequences) · kill and complete ·
// the manager · handles · sequences · global control.

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"

namespace engine {
namespace {

// Stands for "no record": as a parent it marks a root, as a child's record it marks a callback.
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

// Serials are unique over the whole run (not per engine), so a handle kept past its engine can
// never reach a tween of the next one. Main thread only.
uint32_t g_lastSerial = 0;
uint32_t NextSerial() {
    // After a wrap-around 0 is skipped, because Find takes serial 0 for an empty handle.
    if (++g_lastSerial == 0) ++g_lastSerial;
    return g_lastSerial;
}

// Shared so that a callback that replaces itself, or kills its own tween, is not destroyed
// while it runs; copying the pointer to run it allocates nothing.
using Callback = std::shared_ptr<const std::function<void()>>;

// Live becomes Dead in Kill, and Dead becomes Free in ReleasePending. A Dead record keeps its
// contents so that code further up the call stack can still read it.
enum class RecordState : uint8_t { Free, Live, Dead };
enum class IdKind : uint8_t { None, Text, Number, Object };

// One element of a sequence's timeline: a tween (record) or a callback.
struct Child {
    uint32_t record = kNone; // kNone: a callback
    double start = 0;
    double span = 0;  // delay + all loops of the tween, fixed when it was added
    double local = 0; // the child's time at the last move of the playhead
    // Set once the playhead has come to the child's start, cleared when it goes back before it or
    // the children are rewound. It keeps a callback from firing again while the playhead stays
    // past it.
    bool reached = false;
    Callback callback;
};

struct Record {
    // What every tick reads comes first, so a tick touches as few cache lines as it can.
    uint32_t serial = 0;
    RecordState state = RecordState::Free;
    bool isSequence = false;
    bool realtime = false;
    bool autoKill = true;
    // Set when the delay is over and the start value has been read. Rewind leaves it set, so a
    // replay neither reads the start value nor fires onStart again.
    bool begun = false;
    bool completeFired = false;
    bool faulted = false;    // its plugin threw: it stops
    bool completing = false; // inside Complete (whose callbacks may ask for it again)
    bool relative = false;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Unset;
    uint32_t parent = kNone;
    int loops = 1;
    int completedLoops = 0;
    float timeScale = 1;
    float overshoot = kDefaultOvershoot;
    float period = 0;
    double total = 0; // time played, delay included
    double duration = 0;
    double delay = 0;
    uint64_t createdFrame = 0;
    ObjectId target;
    std::unique_ptr<detail::TweenPlugin> plugin;
    Callback onUpdate, onStepComplete, onComplete;

    // sequence
    std::vector<Child> children; // sorted by start, insertion order among equal starts
    // Start of the element added last, which is where Join places the next tween.
    double lastStart = 0;
    // The cycle the children are currently in; RenderSequence brings it up to the wanted cycle
    // step by step.
    int seqCycle = 0;
    double playhead = 0; // in warped (eased) timeline seconds

    Callback onStart, onKill;
    AnimationCurve curve;
    IdKind idKind = IdKind::None;
    int idNumber = 0;
    ObjectId idObject;
    std::string idText;
    std::optional<TaskCompletionSource<>> completion;

    bool Endless() const { return loops < 0; }
    // The total at which the last loop ends: delay 0.5, duration 2 and 3 loops give 6.5.
    // Meaningful for finite loops alone, so callers check Endless first.
    double EndTotal() const { return delay + duration * loops; }

    // Back to a free slot; the children vector keeps its capacity for the next user.
    void Reset() {
        serial = 0;
        state = RecordState::Free;
        isSequence = false;
        duration = delay = 0;
        timeScale = 1;
        overshoot = kDefaultOvershoot;
        period = 0;
        loops = 1;
        loopType = LoopType::Restart;
        ease = Ease::Unset;
        if (!curve.Keys().empty()) curve = AnimationCurve();
        realtime = relative = false;
        autoKill = true;
        idKind = IdKind::None;
        idText.clear();
        idNumber = 0;
        idObject = {};
        target = {};
        onStart.reset();
        onUpdate.reset();
        onStepComplete.reset();
        onComplete.reset();
        onKill.reset();
        total = 0;
        begun = completeFired = faulted = completing = false;
        completedLoops = 0;
        createdFrame = 0;
        parent = kNone;
        plugin.reset();
        children.clear();
        lastStart = 0;
        seqCycle = 0;
        playhead = 0;
        completion.reset();
    }
};

float EaseAt(const Record& r, float u) {
    if (r.ease == Ease::INTERNAL_Custom) return EvaluateCurveEase(r.curve, u);
    return Evaluate(r.ease, u, r.overshoot, r.period);
}

// A record without a target is never gone; one with a target is gone once its id no longer
// resolves.
bool TargetGone(const Record& r) {
    return r.target && !detail::Resolve(r.target);
}

} // namespace

struct TweenManager::Impl {
    std::deque<Record> records; // a deque: references stay valid while callbacks add records
    std::vector<uint32_t> freeSlots;
    // Kill adds to this list and ReleasePending empties it. Recycling a slot earlier would change
    // the record under a Goto that is still running.
    std::vector<uint32_t> pendingFree; // killed, given back once no callback can still see them
    struct Entry {
        uint32_t index;
        uint32_t serial;
    };
    std::vector<Entry> roots;  // tweens not inside a sequence, in creation order
    bool rootsChanged = false; // a root was killed or went into a sequence: compact roots
    float timeScale = 1;
    int depth = 0; // nesting of operations that may run callbacks
    int muted = 0; // completing without callbacks

    // RAII for depth: killed records are recycled when the outermost operation ends.
    struct Scope {
        Impl& m;
        explicit Scope(Impl& manager) : m(manager) { ++m.depth; }
        ~Scope() {
            // Nested operations leave the list alone; the one that brings depth back to 0 releases
            // it.
            if (--m.depth == 0) m.ReleasePending();
        }
        Scope(const Scope&) = delete;
    };

    Record* Find(detail::TweenId id) {
        if (!id.serial || id.index >= records.size()) return nullptr;
        // The slot may have been reused since the handle was made, and then the serials differ. A
        // killed record waiting for release still has its serial, hence the test of the state as
        // well.
        Record& r = records[id.index];
        return (r.serial == id.serial && r.state == RecordState::Live) ? &r : nullptr;
    }
    bool Alive(uint32_t index, uint32_t serial) const {
        const Record& r = records[index];
        return r.serial == serial && r.state == RecordState::Live;
    }
    // Entries in roots go stale when a tween dies or joins a sequence, and they stay there until
    // Tick compacts the list, so walks over roots test them with this.
    static bool IsRootLive(const Record& r, const Entry& e) {
        return r.serial == e.serial && r.state == RecordState::Live && r.parent == kNone;
    }

    // ---------------------------------------------------------------- records and the pool

    uint32_t Allocate(bool sequence) {
        if (depth == 0) ReleasePending();
        uint32_t index;
        if (!freeSlots.empty()) {
            index = freeSlots.back();
            freeSlots.pop_back();
        } else {
            index = static_cast<uint32_t>(records.size());
            records.emplace_back();
        }
        Record& r = records[index];
        r.serial = NextSerial();
        r.state = RecordState::Live;
        r.isSequence = sequence;
        // With a linear ease a sequence's playhead runs evenly through its timeline unless the
        // caller sets another ease.
        r.ease = sequence ? Ease::Linear : Ease::Unset;
        r.createdFrame = Time::frameCount();
        // Every record starts out as a root, sequences included; AddTween later gives it a parent,
        // which ends that.
        roots.push_back({index, r.serial});
        return index;
    }

    void ReleasePending() {
        for (uint32_t index : pendingFree) {
            records[index].Reset();
            freeSlots.push_back(index);
        }
        pendingFree.clear();
    }

    void Fire(const Callback& callback) {
        // While muted is above 0 callbacks are dropped, not postponed.
        if (muted > 0 || !callback) return;
        // This copy keeps the function alive if the callback replaces or clears itself on the
        // record.
        Callback keep = callback;
        try {
            (*keep)();
        } catch (const std::exception& e) {
            Log::Exception(fmt::format("{} (in a tween callback)", e.what()));
        } catch (...) {
            Log::Exception("unknown exception in a tween callback");
        }
    }

    void FinishAwait(Record& r) {
        if (!r.completion) return;
        // Moved out and cleared before the result is set, so a later call for the same record
        // finds nothing left to finish.
        TaskCompletionSource<> source = std::move(*r.completion);
        r.completion.reset();
        source.SetResult();
    }

    // ---------------------------------------------------------------- playing

    void Tick() {
        Scope scope(*this);
        const uint64_t frame = Time::frameCount();
        // The manager's time scale multiplies both clocks, so it slows realtime tweens too.
        const double scaled = static_cast<double>(Time::deltaTime()) * timeScale;
        const double unscaled = static_cast<double>(Time::unscaledDeltaTime()) * timeScale;
        // Tweens created by callbacks during this pass land beyond n and wait for the next frame.
        const size_t n = roots.size();
        for (size_t i = 0; i < n; ++i) {
            // Copied, since a callback that creates a tween can make roots reallocate.
            const Entry e = roots[i];
            Record& r = records[e.index];
            // A tween created in frame 10 first moves in frame 11. Children fail the root test
            // here, so their own realtime, timeScale and autoKill settings have no effect while
            // they are inside a sequence.
            if (!IsRootLive(r, e) || r.createdFrame >= frame) continue;
            // Before the completed check: a tween kept after completing (auto-kill off) still goes
            // with its object, running its kill callback.
            if (TargetGone(r)) {
                Kill(e.index, false);
                continue;
            }
            if (r.completeFired) continue;
            double dt = (r.realtime ? unscaled : scaled) * r.timeScale;
            // A time scale of 0 pauses the tween here; written this way the test skips NaN as
            // well.
            if (!(dt > 0)) continue;
            double t = r.total + dt;
            // The last step lands exactly on the end: at 1.9 of 2 seconds, a step of 0.2 gives
            // 2.0, not 2.1.
            if (!r.Endless()) t = std::min(t, r.EndTotal());
            Goto(e.index, t);
            if (Alive(e.index, e.serial) && (r.faulted || (r.completeFired && r.autoKill)))
                Kill(e.index, false);
        }
        // Compacted after the loop, because erasing entries earlier would shift the indices it
        // walks by.
        if (rootsChanged) {
            rootsChanged = false;
            std::erase_if(roots, [this](const Entry& e) { return !IsRootLive(records[e.index], e); });
        }
    }

    // Moves a tween or sequence to `total` seconds (delay included) and runs the callbacks of
    // what that passes: start, update, one step complete per finished cycle, complete.
    void Goto(uint32_t index, double total) {
        Record& r = records[index];
        const uint32_t serial = r.serial;
        const double previous = r.total;
        r.total = total;
        // A callback may kill the tween or move it elsewhere (complete it): then this move is over.
        auto overtaken = [&] { return !Alive(index, serial) || r.total != total; };
        if (total < r.delay) {
            // Back before its start inside a sequence that plays backwards or restarts.
            if (r.begun && total < previous) {
                // Rewind puts the start value back and sets total to 0, so the wanted total is
                // written again afterwards.
                Rewind(index);
                r.total = total;
            }
            return;
        }
        if (!r.begun) {
            // The start value is read now, at the first tick after the delay, not at creation.
            r.begun = true;
            if (r.plugin) {
                try {
                    r.plugin->Begin({r.relative, r.ease});
                } catch (const std::exception& e) {
                    Log::Exception(fmt::format("{} (reading a tween's start value)", e.what()));
                    r.faulted = true;
                }
            }
            Fire(r.onStart);
            if (overtaken()) return;
        }

        const double played = total - r.delay;
        bool ended = false;
        int cycle = 0;
        float u = 0;
        // A duration of 0 ends at once, even with endless loops. With delay 0.5, duration 2 and 3
        // loops, a total of 3.5 gives played 3, so cycle 1 at u 0.5 with one loop completed.
        if (!(r.duration > 0) || (!r.Endless() && played >= r.duration * r.loops)) {
            ended = true;
        } else {
            double whole = std::floor(played / r.duration);
            // Keeps the cast to int in range for an endless tween that has run through a huge
            // number of short cycles.
            whole = std::min(whole, static_cast<double>(std::numeric_limits<int>::max() - 1));
            cycle = static_cast<int>(whole);
            u = static_cast<float>((played - whole * r.duration) / r.duration);
        }
        int completed = cycle;
        if (ended) {
            int cycles = std::max(r.loops, 1);
            // The end belongs to the last cycle at u 1, not to the start of a further one: 3 loops
            // finish as cycle 2 with 3 completed. An endless tween of no length counts as one
            // cycle.
            cycle = cycles - 1;
            u = 1;
            completed = cycles;
        }

        if (r.isSequence) {
            RenderSequence(index, cycle, u, ended);
        } else {
            RenderTweener(r, cycle, u);
        }
        if (overtaken()) return;
        Fire(r.onUpdate);
        if (overtaken()) return;
        const int before = r.completedLoops;
        r.completedLoops = completed;
        // A step that passes two cycle ends fires twice. When time goes backwards, completed is
        // lower than before, so the count drops and nothing fires.
        for (int i = before; i < completed; ++i) {
            Fire(r.onStepComplete);
            if (overtaken()) return;
        }
        if (!ended) {
            // Moving back from the end arms completion again, so a child replayed by its sequence
            // can fire onComplete once more.
            r.completeFired = false;
        } else if (!r.completeFired) {
            r.completeFired = true;
            Fire(r.onComplete);
            if (overtaken()) return;
            // Comes after onComplete. If that callback kills the tween, Kill finishes the await
            // instead.
            FinishAwait(r);
        }
    }

    void RenderTweener(Record& r, int cycle, float u) {
        if (!r.plugin || r.faulted || TargetGone(r)) return;
        // Yoyo: the odd cycles are the even ones mirrored in time (the ease is mirrored too).
        const bool mirrored = r.loopType == LoopType::Yoyo && cycle % 2 == 1;
        // In cycle 1 of a yoyo, u 0.25 is applied as 0.75. Two yoyo loops therefore end at
        // position 0, back on the start value.
        const float at = mirrored ? 1.0f - u : u;
        // Tells the plugin how many whole cycles lie behind: the third incremental cycle passes 2.
        const int increments = r.loopType == LoopType::Incremental ? cycle : 0;
        try {
            r.plugin->Apply(at, EaseAt(r, at), increments);
        } catch (const std::exception& e) {
            Log::Exception(fmt::format("{} (applying a tween)", e.what()));
            // The fault is just noted here; Tick or Complete kills a root that has it, and a child
            // is no longer rendered.
            r.faulted = true;
        }
    }

    // The sequence's ease warps its timeline: the playhead sits at ease(u) × duration.
    double Warp(const Record& r, int cycle, float u) const {
        const bool mirrored = r.loopType == LoopType::Yoyo && cycle % 2 == 1;
        return static_cast<double>(EaseAt(r, mirrored ? 1.0f - u : u)) * r.duration;
    }

    void RenderSequence(uint32_t index, int cycle, float u, bool ended) {
        Record& r = records[index];
        const uint32_t serial = r.serial;
        // Going back to an earlier cycle starts over from cycle 0 and plays forward up to the
        // wanted one.
        if (cycle < r.seqCycle) {
            RewindChildren(index);
            r.seqCycle = 0;
        }
        // Play out every cycle passed on the way, so the callbacks inside them run.
        while (r.seqCycle < cycle) {
            const double end = Warp(r, r.seqCycle, 1.0f);
            MovePlayhead(index, end);
            // A callback may have killed the sequence or moved its playhead elsewhere, and then
            // this move is over.
            if (!Alive(index, serial) || r.playhead != end) return;
            ++r.seqCycle;
            // A yoyo keeps its children where they are, since the next cycle runs the playhead
            // back from there. Restart and Incremental both start the next cycle from rewound
            // children.
            if (r.loopType != LoopType::Yoyo) RewindChildren(index);
        }
        MovePlayhead(index, Warp(r, cycle, ended ? 1.0f : u));
    }

    void MovePlayhead(uint32_t index, double to) {
        Record& r = records[index];
        const uint32_t serial = r.serial;
        const double from = r.playhead;
        // Stored before any child runs, so that a nested move by a callback shows up as a
        // different playhead in the checks below.
        r.playhead = to;
        // Children cannot change once the sequence plays, and the record is not recycled while
        // this runs, so the reference stays valid.
        std::vector<Child>& kids = r.children;
        if (to >= from) {
            for (size_t i = 0; i < kids.size(); ++i) {
                Child& c = kids[i];
                // The children are sorted by start, so no later one can have been reached either.
                if (to < c.start) break;
                if (c.record == kNone) {
                    if (!c.reached) {
                        c.reached = true;
                        Fire(c.callback);
                    }
                } else {
                    // For a child starting at 1 with span 2, the playhead at 2.5 gives local 1.5
                    // and at 4 gives 2. At 5 it is still 2, so the finished child is not moved
                    // again.
                    const double local = std::min(to - c.start, c.span);
                    if (!c.reached || local != c.local) {
                        c.reached = true;
                        c.local = local;
                        Goto(c.record, local);
                    }
                }
                if (!Alive(index, serial) || r.playhead != to) return;
            }
        } else {
            // Backwards the last child goes first, undoing the children in the opposite order to
            // the one they were played in.
            for (size_t i = kids.size(); i-- > 0;) {
                Child& c = kids[i];
                if (!c.reached) continue;
                if (c.record == kNone) {
                    if (to < c.start) {
                        c.reached = false;
                        // A callback also fires when the playhead passes it on the way back.
                        Fire(c.callback);
                    }
                } else if (to < c.start) {
                    c.reached = false;
                    c.local = 0;
                    Goto(c.record, 0);
                } else {
                    const double local = std::min(to - c.start, c.span);
                    if (local != c.local) {
                        c.local = local;
                        Goto(c.record, local);
                    }
                }
                if (!Alive(index, serial) || r.playhead != to) return;
            }
        }
    }

    // Puts a record back to its start (its start value kept) without running callbacks.
    void Rewind(uint32_t index) {
        Record& r = records[index];
        if (r.begun) {
            if (r.isSequence) {
                RewindChildren(index);
                // RewindChildren resets the playhead but not the cycle, so its callers reset that
                // themselves.
                r.seqCycle = 0;
            } else {
                RenderTweener(r, 0, 0.0f);
            }
        }
        r.total = 0;
        r.completedLoops = 0;
        r.completeFired = false;
    }

    // Later children first, so that where two touch the same value the earlier one's start wins.
    void RewindChildren(uint32_t index) {
        Record& r = records[index];
        for (size_t i = r.children.size(); i-- > 0;) {
            Child& c = r.children[i];
            if (!c.reached) continue;
            c.reached = false;
            c.local = 0;
            if (c.record != kNone) Rewind(c.record);
        }
        r.playhead = 0;
    }

    // ---------------------------------------------------------------- kill and complete

    void Kill(uint32_t index, bool complete) {
        // Callers hold a Scope, so the record is not recycled while this runs and its state can be
        // read again after Complete.
        Record& r = records[index];
        if (r.state != RecordState::Live) return;
        if (complete && !r.Endless() && !r.completeFired) {
            Complete(index, true);
            // Complete has already killed it if auto-kill is on. Otherwise the tween is still live
            // and is killed below.
            if (r.state != RecordState::Live) return;
        }
        // Marked dead before any callback runs, so an onKill that kills the same tween again
        // returns at once.
        r.state = RecordState::Dead;
        rootsChanged = true;
        // Children die with their sequence, and their onKill callbacks run before the sequence's
        // own.
        for (const Child& c : r.children)
            if (c.record != kNone) Kill(c.record, false);
        Fire(r.onKill);
        // An await also ends when the tween is killed; it does not tell a kill from a completion.
        FinishAwait(r);
        pendingFree.push_back(index);
    }

    void Complete(uint32_t index, bool withCallbacks) {
        Record& r = records[index];
        // An endless tween has no end to jump to. The completing flag stops a callback fired by
        // this very jump from starting it again.
        if (r.state != RecordState::Live || r.Endless() || r.completeFired || r.completing) return;
        const uint32_t serial = r.serial;
        if (TargetGone(r)) {
            Kill(index, false);
            return;
        }
        // Covers the callbacks of nested children too, since Fire tests the same counter. It is
        // lowered before the Kill below, so onKill still runs.
        if (!withCallbacks) ++muted;
        r.completing = true;
        Goto(index, r.EndTotal());
        if (Alive(index, serial)) r.completing = false;
        if (!withCallbacks) --muted;
        if (Alive(index, serial) && r.parent == kNone && (r.autoKill || r.faulted)) Kill(index, false);
    }

    // Runs action on every live root tween that matches; returns how many matched.
    template <class Match, class Action> int ForEachRoot(Match match, Action action) {
        Scope scope(*this);
        int count = 0;
        // Tweens created by the callbacks of this pass lie beyond n and are neither matched nor
        // counted.
        const size_t n = roots.size();
        for (size_t i = 0; i < n; ++i) {
            const Entry e = roots[i];
            Record& r = records[e.index];
            if (!IsRootLive(r, e) || !match(r)) continue;
            ++count;
            action(e.index);
        }
        return count;
    }
};

namespace {

// Null without a current engine or without the module. The handle methods then act as if their
// tween had ended.
TweenManager::Impl* CurrentTweens() {
    if (!Engine::HasCurrent()) return nullptr;
    TweenManager* m = Engine::Current().FindModule<TweenManager>();
    return m ? &m->impl() : nullptr;
}

Record* Lookup(detail::TweenId id) {
    TweenManager::Impl* m = CurrentTweens();
    return m ? m->Find(id) : nullptr;
}

// Negative values and NaN both become 0, as neither compares greater than 0.
double Sanitized(float seconds) {
    return seconds > 0 ? static_cast<double>(seconds) : 0.0;
}

} // namespace

// ---------------------------------------------------------------- the manager

TweenManager::TweenManager() : impl_(std::make_unique<Impl>()) {}
// Records go without running callbacks: the scenes are already gone when the engine drops us.
TweenManager::~TweenManager() = default;

void TweenManager::OnPhase(FramePhase phase) {
    // Tick runs in this one phase, so values change at one fixed point of the frame.
    if (phase == FramePhase::Tweens) impl_->Tick();
}

Tween TweenManager::Create(std::unique_ptr<detail::TweenPlugin> plugin, float duration,
                           const Object* target) {
    if (!(duration >= 0)) Log::Error(fmt::format("Tween: duration {} is not valid; using 0", duration));
    uint32_t index = impl_->Allocate(false);
    Record& r = impl_->records[index];
    r.plugin = std::move(plugin);
    r.duration = Sanitized(duration);
    if (target) r.target = target->Id();
    return Tween(detail::TweenId{index, r.serial});
}

Sequence TweenManager::CreateSequence() {
    uint32_t index = impl_->Allocate(true);
    return Sequence(detail::TweenId{index, impl_->records[index].serial});
}

// Counts the tweens inside sequences as well, unlike TotalPlaying, which counts roots.
int TweenManager::LiveRecords() const {
    return static_cast<int>(std::count_if(impl_->records.begin(), impl_->records.end(),
                                          [](const Record& r) { return r.state == RecordState::Live; }));
}

int TweenManager::PooledRecords() const {
    return static_cast<int>(impl_->records.size());
}

// ---------------------------------------------------------------- handles

bool TweenCompletionWait::KeepWaiting() const {
    Record* r = Lookup(id_);
    // A killed tween is no longer found, so the wait ends on a kill as well as on completion.
    return r && !r->completeFired;
}

namespace detail {

bool TweenHandleBase::IsActive() const {
    return Lookup(id_) != nullptr;
}

bool TweenHandleBase::IsPlaying() const {
    Record* r = Lookup(id_);
    return r && !r->completeFired;
}

bool TweenHandleBase::IsComplete() const {
    Record* r = Lookup(id_);
    // True just for a tween kept after its end, with auto-kill off or inside a sequence; one that
    // was killed reports false.
    return r && r->completeFired;
}

float TweenHandleBase::Elapsed(bool includeLoops) const {
    Record* r = Lookup(id_);
    if (!r) return 0;
    const double played = std::max(0.0, r->total - r->delay);
    if (includeLoops) return static_cast<float>(played);
    if (!(r->duration > 0)) return 0;
    // At the end this gives the full duration, where the remainder below would give 0. For
    // duration 2 and 3 loops, a played time of 3 gives 1 and a played time of 6 gives 2.
    if (!r->Endless() && played >= r->duration * r->loops) return static_cast<float>(r->duration);
    return static_cast<float>(played - std::floor(played / r->duration) * r->duration);
}

float TweenHandleBase::Duration(bool includeLoops) const {
    Record* r = Lookup(id_);
    if (!r) return 0;
    if (!includeLoops) return static_cast<float>(r->duration);
    if (r->Endless()) return std::numeric_limits<float>::infinity();
    // The delay is not part of the duration, with or without loops.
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
    // The sequence's timeline still refers to its children, so a single child cannot be taken out
    // this way.
    if (r->parent != kNone) {
        Log::Warning("Tween.Kill: this tween is inside a sequence; kill the sequence");
        return;
    }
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
    if (!r || r->completeFired) return Task<>::CompletedTask();
    // Made on first demand, so tweens nobody awaits carry no source; later awaits share it.
    if (!r->completion) r->completion.emplace();
    return r->completion->GetTask();
}

void TweenHandleBase::DoSetEase(Ease ease, float overshoot, float period) {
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
    if (curve.Keys().empty()) {
        Log::Error("Tween.SetEase: the animation curve has no keys; the ease is unchanged");
        return;
    }
    r->curve = curve;
    // This value makes EaseAt use the curve. A later DoSetEase replaces it, and the curve then
    // stays on the record unused.
    r->ease = Ease::INTERNAL_Custom;
}

void TweenHandleBase::DoSetDelay(float seconds) {
    Record* r = Lookup(id_);
    if (!r) return;
    // A sequence fixes the child's span, delay included, when the child is added, so a later
    // change would not fit its timeline.
    if (r->parent != kNone || r->begun) {
        Log::Warning("Tween.SetDelay: the tween has started or is inside a sequence; the delay is unchanged");
        return;
    }
    r->delay = Sanitized(seconds);
}

void TweenHandleBase::DoSetLoops(int loops, LoopType type) {
    Record* r = Lookup(id_);
    if (!r) return;
    if (r->parent != kNone) {
        Log::Warning("Tween.SetLoops: the tween is inside a sequence; its loops are unchanged");
        return;
    }
    if (type != LoopType::Restart && type != LoopType::Yoyo && type != LoopType::Incremental)
        throw std::invalid_argument("loop type out of range: type");
    // Any negative count means endless and is stored as -1; 0 is raised to 1.
    r->loops = loops < 0 ? -1 : std::max(loops, 1);
    r->loopType = type;
}

void TweenHandleBase::DoSetId(std::string_view id) {
    if (Record* r = Lookup(id_)) {
        // A tween has one id at a time. Setting another kind leaves the old field filled, but
        // matching looks at idKind first.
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

void TweenHandleBase::DoSetTarget(const Object& target) {
    if (Record* r = Lookup(id_)) r->target = target.Id();
}

void TweenHandleBase::DoSetUpdate(bool realtime) {
    if (Record* r = Lookup(id_)) r->realtime = realtime;
}

void TweenHandleBase::DoSetTimeScale(float scale) {
    Record* r = Lookup(id_);
    if (!r) return;
    // The negated comparison also catches NaN. A scale of 0 is allowed and pauses the tween.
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
    // An empty function becomes a null pointer, which clears the callback. Setting one replaces
    // the previous one; they do not add up.
    Callback c = callback ? std::make_shared<const std::function<void()>>(std::move(callback)) : nullptr;
    switch (kind) {
    case CallbackKind::Start:
        r->onStart = std::move(c);
        break;
    case CallbackKind::Update:
        r->onUpdate = std::move(c);
        break;
    case CallbackKind::StepComplete:
        r->onStepComplete = std::move(c);
        break;
    case CallbackKind::Complete:
        r->onComplete = std::move(c);
        break;
    case CallbackKind::Kill:
        r->onKill = std::move(c);
        break;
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
    // The total covers a sequence still in its delay, which has not begun but is already being
    // played.
    if (s->begun || s->total > 0) {
        Log::Error(fmt::format("Sequence.{}: the sequence has already started", operation));
        return nullptr;
    }
    // Its span in the outer sequence is already fixed. Refusing here also keeps two sequences from
    // containing each other.
    if (s->parent != kNone) {
        Log::Error(fmt::format("Sequence.{}: the sequence is inside another sequence", operation));
        return nullptr;
    }
    return s;
}

void InsertChild(Record& s, Child child) {
    // upper_bound goes past equal starts: with starts 0, 1, 1, 2 a new child at 1 goes in just
    // before the 2, so equal starts keep their insertion order.
    auto at = std::upper_bound(s.children.begin(), s.children.end(), child.start,
                               [](double start, const Child& c) { return start < c.start; });
    s.children.insert(at, std::move(child));
}

void AddTween(detail::TweenId seq, detail::TweenId tween, Placement placement, float atSeconds,
              const char* operation) {
    Record* s = EditableSequence(seq, operation);
    if (!s) return;
    Record* c = Lookup(tween);
    if (!c) {
        Log::Error(fmt::format("Sequence.{}: the tween is not active", operation));
        return;
    }
    // Both handles were found live just above, so equal indices mean the same record.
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
    if (c->Endless()) {
        Log::Error(
            fmt::format("Sequence.{}: endless loops cannot be sequenced; the tween plays once", operation));
        c->loops = 1;
    }
    // Appending a tween of 2 seconds and joining one of 3 starts both at 0 and makes the duration
    // 3, so the next append starts at 3.
    double at = s->duration;
    if (placement == Placement::Join) at = s->lastStart;
    if (placement == Placement::Insert) at = Sanitized(atSeconds);
    const double span = c->delay + c->duration * c->loops;
    c->parent = seq.index;
    // The child's entry in roots is stale now; this makes the next Tick drop it.
    if (TweenManager::Impl* m = CurrentTweens()) m->rootsChanged = true;
    Child child;
    child.record = tween.index;
    child.start = at;
    child.span = span;
    InsertChild(*s, std::move(child));
    s->lastStart = at;
    // A child that ends inside the timeline leaves the duration alone; one that reaches past it
    // stretches it.
    s->duration = std::max(s->duration, at + span);
}

void AddCallback(detail::TweenId seq, std::optional<float> atSeconds, std::function<void()> callback,
                 const char* operation) {
    Record* s = EditableSequence(seq, operation);
    if (!s) return;
    Child child;
    child.start = atSeconds ? Sanitized(*atSeconds) : s->duration;
    if (callback) child.callback = std::make_shared<const std::function<void()>>(std::move(callback));
    // A callback counts as the last element too, so a Join after it starts at the callback's time.
    s->lastStart = child.start;
    s->duration = std::max(s->duration, child.start);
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
        // A Join after an interval starts together with the interval, not after it.
        s->lastStart = s->duration;
        s->duration += Sanitized(seconds);
    }
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (Record* s = EditableSequence(id_, "PrependInterval")) {
        const double shift = Sanitized(seconds);
        // All starts move by the same amount, so the children stay sorted.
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
        return {};
    }
    return Engine::Current().Module<TweenManager>().CreateSequence();
}

namespace {

bool MatchesObject(const Record& r, ObjectId id) {
    return (r.target == id) || (r.idKind == IdKind::Object && r.idObject == id);
}

template <class Match> int KillMatching(Match match, bool complete) {
    TweenManager::Impl* m = CurrentTweens();
    if (!m) return 0;
    return m->ForEachRoot(match, [m, complete](uint32_t index) { m->Kill(index, complete); });
}

template <class Match> int CompleteMatching(Match match, bool withCallbacks) {
    TweenManager::Impl* m = CurrentTweens();
    if (!m) return 0;
    // Leaves out endless and already completed tweens, so the returned count holds just those
    // Complete was called on.
    auto finite = [match](const Record& r) { return !r.Endless() && !r.completeFired && match(r); };
    return m->ForEachRoot(finite, [m, withCallbacks](uint32_t index) { m->Complete(index, withCallbacks); });
}

} // namespace

int Tweens::Kill(std::string_view id, bool complete) {
    return KillMatching([id](const Record& r) { return r.idKind == IdKind::Text && r.idText == id; },
                        complete);
}

int Tweens::Kill(int id, bool complete) {
    return KillMatching([id](const Record& r) { return r.idKind == IdKind::Number && r.idNumber == id; },
                        complete);
}

int Tweens::Kill(const Object& idOrTarget, bool complete) {
    const ObjectId id = idOrTarget.Id();
    return KillMatching([id](const Record& r) { return MatchesObject(r, id); }, complete);
}

int Tweens::Complete(std::string_view id, bool withCallbacks) {
    return CompleteMatching([id](const Record& r) { return r.idKind == IdKind::Text && r.idText == id; },
                            withCallbacks);
}

int Tweens::Complete(int id, bool withCallbacks) {
    return CompleteMatching([id](const Record& r) { return r.idKind == IdKind::Number && r.idNumber == id; },
                            withCallbacks);
}

int Tweens::Complete(const Object& idOrTarget, bool withCallbacks) {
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
    // Inside a callback the records killed here are still in use further up the stack, so nothing
    // is freed then and the function ends at the depth check.
    KillAll(false);
    // Kill callbacks may have started new tweens; the pool only shrinks when nothing is left.
    if (m->depth != 0) return;
    m->ReleasePending();
    bool anyLive = std::any_of(m->records.begin(), m->records.end(),
                               [](const Record& r) { return r.state != RecordState::Free; });
    if (anyLive) return;
    // Old handles stay harmless: their index is out of range, or the slot's new user has another
    // serial. The free list and roots hold indices into this pool, so they must go with it.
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
    // A sequence counts as one, whatever it holds. Tweens waiting in their delay or paused by a
    // time scale of 0 count as playing.
    for (const auto& e : m->roots)
        if (TweenManager::Impl::IsRootLive(m->records[e.index], e) && !m->records[e.index].completeFired)
            ++count;
    return count;
}

float Tweens::TimeScale() {
    TweenManager::Impl* m = CurrentTweens();
    return m ? m->timeScale : 1.0f;
}

void Tweens::SetTimeScale(float scale) {
    // The same rule as for a single tween: negative, infinite and NaN scales are refused, and 0
    // pauses all playback.
    if (!(scale >= 0) || std::isinf(scale)) {
        Log::Error(fmt::format("Tweens.SetTimeScale: {} is not a valid time scale", scale));
        return;
    }
    if (!Engine::HasCurrent()) {
        Log::Error("Tweens.SetTimeScale: no engine is running");
        return;
    }
    Engine::Current().Module<TweenManager>().impl().timeScale = scale;
}

} // namespace engine
