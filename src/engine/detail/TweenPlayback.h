#pragma once
// Tween playback: the pooled records and the tick that moves them, shared by the tween module's
// own files (TweenPlayback.cpp plays, TweenManager.cpp is the public API over it); not for the game.
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Object.h"
#include "engine/schedule/Task.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace detail::tweens {

inline constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

/// A serial never used before in this run (not per engine), so a handle kept past its engine can
/// never reach a tween of the next one. Main thread only.
uint32_t NextSerial();

// Shared so that a callback that replaces itself, or kills its own tween, is not destroyed
// while it runs; copying the pointer to run it allocates nothing.
using Callback = std::shared_ptr<const std::function<void()>>;

enum class RecordState : uint8_t { Free, Live, Dead };
enum class IdKind : uint8_t { None, Text, Number, Object };

// One element of a sequence's timeline: a tween (record) or a callback.
struct Child {
    uint32_t record = kNone; // kNone: a callback
    double start = 0;
    double span = 0;  // delay + all loops of the tween, fixed when it was added
    double local = 0; // the child's time at the last move of the playhead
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
    double lastStart = 0;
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

float EaseAt(const Record& r, float u);
bool TargetGone(const Record& r);

} // namespace detail::tweens

struct TweenManager::Impl {
    using Record = detail::tweens::Record;
    using Callback = detail::tweens::Callback;
    using RecordState = detail::tweens::RecordState;
    static constexpr uint32_t kNone = detail::tweens::kNone;

    std::deque<Record> records; // a deque: references stay valid while callbacks add records
    std::vector<uint32_t> freeSlots;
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
            if (--m.depth == 0) m.ReleasePending();
        }
        Scope(const Scope&) = delete;
    };

    Record* Find(detail::TweenId id) {
        if (!id.serial || id.index >= records.size()) return nullptr;
        Record& r = records[id.index];
        return (r.serial == id.serial && r.state == RecordState::Live) ? &r : nullptr;
    }
    bool Alive(uint32_t index, uint32_t serial) const {
        const Record& r = records[index];
        return r.serial == serial && r.state == RecordState::Live;
    }
    static bool IsRootLive(const Record& r, const Entry& e) {
        return r.serial == e.serial && r.state == RecordState::Live && r.parent == kNone;
    }

    // ---------------------------------------------------------------- records and the pool

    uint32_t Allocate(bool sequence);

    void ReleasePending();

    void Fire(const Callback& callback);

    void FinishAwait(Record& r);

    // ---------------------------------------------------------------- playing

    void Tick();

    // Moves a tween or sequence to `total` seconds (delay included) and runs the callbacks of
    // what that passes: start, update, one step complete per finished cycle, complete.
    void Goto(uint32_t index, double total);

    void RenderTweener(Record& r, int cycle, float u);

    // The sequence's ease warps its timeline: the playhead sits at ease(u) × duration.
    double Warp(const Record& r, int cycle, float u) const;

    void RenderSequence(uint32_t index, int cycle, float u, bool ended);

    void MovePlayhead(uint32_t index, double to);

    // Puts a record back to its start (its start value kept) without running callbacks.
    void Rewind(uint32_t index);

    // Later children first, so that where two touch the same value the earlier one's start wins.
    void RewindChildren(uint32_t index);

    // ---------------------------------------------------------------- kill and complete

    void Kill(uint32_t index, bool complete);

    void Complete(uint32_t index, bool withCallbacks);

    // Runs action on every live root tween that matches; returns how many matched.
    template <class Match, class Action> int ForEachRoot(Match match, Action action) {
        Scope scope(*this);
        int count = 0;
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

namespace detail {
/// The tween module's own files reach its state through here.
struct TweenManagerAccess {
    static TweenManager::Impl& Of(TweenManager& manager) { return *manager.impl_; }
};
} // namespace detail

} // namespace engine
