// Tween playback: the record pool, the per-frame tick, cycles and loops, sequences' timelines,
// kill and complete.
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/base/Log.h"
#include "engine/detail/TweenPlayback.h"
#include "engine/schedule/Time.h"

namespace engine {
namespace detail::tweens {
namespace {
// Per thread, not per engine: a handle kept from an engine that has gone must not name a tween of
// the next engine on the thread.
thread_local uint32_t t_lastSerial = 0;
} // namespace

uint32_t NextSerial() {
    if (++t_lastSerial == 0) ++t_lastSerial;
    return t_lastSerial;
}

float EaseAt(const Record& r, float u) {
    if (r.ease == Ease::INTERNAL_Custom) return EvaluateCurveEase(r.curve, u);
    return Evaluate(r.ease, u, r.overshoot, r.period);
}

bool TargetGone(const Record& r) { return r.target && !detail::Resolve(r.target); }

} // namespace detail::tweens

using namespace detail::tweens;

uint32_t TweenManager::Impl::Allocate(bool sequence) {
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
    r.ease = sequence ? Ease::Linear : Ease::Unset;
    r.createdFrame = Time::frameCount();
    roots.push_back({index, r.serial});
    return index;
}

void TweenManager::Impl::ReleasePending() {
    for (uint32_t index : pendingFree) {
        records[index].Reset();
        freeSlots.push_back(index);
    }
    pendingFree.clear();
}

void TweenManager::Impl::Fire(const Callback& callback) {
    if (muted > 0 || !callback) return;
    Callback keep = callback;
    try {
        (*keep)();
    } catch (const std::exception& e) {
        Log::Exception(fmt::format("{} (in a tween callback)", e.what()));
    } catch (...) {
        Log::Exception("unknown exception in a tween callback");
    }
}

void TweenManager::Impl::FinishAwait(Record& r) {
    if (!r.completion) return;
    TaskCompletionSource<> source = std::move(*r.completion);
    r.completion.reset();
    source.SetResult();
}

void TweenManager::Impl::Tick() {
    Scope scope(*this);
    const uint64_t frame = Time::frameCount();
    const double scaled = static_cast<double>(Time::deltaTime()) * timeScale;
    const double unscaled = static_cast<double>(Time::unscaledDeltaTime()) * timeScale;
    // Tweens created by callbacks during this pass land beyond n and wait for the next frame.
    const size_t n = roots.size();
    for (size_t i = 0; i < n; ++i) {
        const Entry e = roots[i];
        Record& r = records[e.index];
        if (!IsRootLive(r, e) || r.createdFrame >= frame) continue;
        // Before the completed check: a tween kept after completing (auto-kill off) still goes
        // with its object, running its kill callback.
        if (TargetGone(r)) {
            Kill(e.index, false);
            continue;
        }
        if (r.completeFired) continue;
        double dt = (r.realtime ? unscaled : scaled) * r.timeScale;
        if (!(dt > 0)) continue;
        double t = r.total + dt;
        if (!r.Endless()) t = std::min(t, r.EndTotal());
        Goto(e.index, t);
        if (Alive(e.index, e.serial) && (r.faulted || (r.completeFired && r.autoKill))) Kill(e.index, false);
    }
    if (rootsChanged) {
        rootsChanged = false;
        std::erase_if(roots, [this](const Entry& e) { return !IsRootLive(records[e.index], e); });
    }
}

// Moves a tween or sequence to `total` seconds (delay included) and runs the callbacks of
// what that passes: start, update, one step complete per finished cycle, complete.
void TweenManager::Impl::Goto(uint32_t index, double total) {
    Record& r = records[index];
    const uint32_t serial = r.serial;
    const double previous = r.total;
    r.total = total;
    // A callback may kill the tween or move it elsewhere (complete it): then this move is over.
    auto overtaken = [&] { return !Alive(index, serial) || r.total != total; };
    if (total < r.delay) {
        // Back before its start inside a sequence that plays backwards or restarts.
        if (r.begun && total < previous) {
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
    if (!(r.duration > 0) || (!r.Endless() && played >= r.duration * r.loops)) {
        ended = true;
    } else {
        double whole = std::floor(played / r.duration);
        whole = std::min(whole, static_cast<double>(std::numeric_limits<int>::max() - 1));
        cycle = static_cast<int>(whole);
        u = static_cast<float>((played - whole * r.duration) / r.duration);
    }
    int completed = cycle;
    if (ended) {
        int cycles = std::max(r.loops, 1);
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
    for (int i = before; i < completed; ++i) {
        Fire(r.onStepComplete);
        if (overtaken()) return;
    }
    if (!ended) {
        r.completeFired = false;
    } else if (!r.completeFired) {
        r.completeFired = true;
        Fire(r.onComplete);
        if (overtaken()) return;
        FinishAwait(r);
    }
}

void TweenManager::Impl::RenderTweener(Record& r, int cycle, float u) {
    if (!r.plugin || r.faulted || TargetGone(r)) return;
    // Yoyo: the odd cycles are the even ones mirrored in time (the ease is mirrored too).
    const bool mirrored = r.loopType == LoopType::Yoyo && cycle % 2 == 1;
    const float at = mirrored ? 1.0f - u : u;
    const int increments = r.loopType == LoopType::Incremental ? cycle : 0;
    try {
        r.plugin->Apply(at, EaseAt(r, at), increments);
    } catch (const std::exception& e) {
        Log::Exception(fmt::format("{} (applying a tween)", e.what()));
        r.faulted = true;
    }
}

// The sequence's ease warps its timeline: the playhead sits at ease(u) × duration.
double TweenManager::Impl::Warp(const Record& r, int cycle, float u) const {
    const bool mirrored = r.loopType == LoopType::Yoyo && cycle % 2 == 1;
    return static_cast<double>(EaseAt(r, mirrored ? 1.0f - u : u)) * r.duration;
}

void TweenManager::Impl::RenderSequence(uint32_t index, int cycle, float u, bool ended) {
    Record& r = records[index];
    const uint32_t serial = r.serial;
    if (cycle < r.seqCycle) {
        RewindChildren(index);
        r.seqCycle = 0;
    }
    // Play out every cycle passed on the way, so the callbacks inside them run.
    while (r.seqCycle < cycle) {
        const double end = Warp(r, r.seqCycle, 1.0f);
        MovePlayhead(index, end);
        if (!Alive(index, serial) || r.playhead != end) return;
        ++r.seqCycle;
        if (r.loopType != LoopType::Yoyo) RewindChildren(index);
    }
    MovePlayhead(index, Warp(r, cycle, ended ? 1.0f : u));
}

void TweenManager::Impl::MovePlayhead(uint32_t index, double to) {
    Record& r = records[index];
    const uint32_t serial = r.serial;
    const double from = r.playhead;
    r.playhead = to;
    // Children cannot change once the sequence plays, and the record is not recycled while
    // this runs, so the reference stays valid.
    std::vector<Child>& kids = r.children;
    if (to >= from) {
        for (size_t i = 0; i < kids.size(); ++i) {
            Child& c = kids[i];
            if (to < c.start) break;
            if (c.record == kNone) {
                if (!c.reached) {
                    c.reached = true;
                    Fire(c.callback);
                }
            } else {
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
        for (size_t i = kids.size(); i-- > 0;) {
            Child& c = kids[i];
            if (!c.reached) continue;
            if (c.record == kNone) {
                if (to < c.start) {
                    c.reached = false;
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
void TweenManager::Impl::Rewind(uint32_t index) {
    Record& r = records[index];
    if (r.begun) {
        if (r.isSequence) {
            RewindChildren(index);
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
void TweenManager::Impl::RewindChildren(uint32_t index) {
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

void TweenManager::Impl::Kill(uint32_t index, bool complete) {
    Record& r = records[index];
    if (r.state != RecordState::Live) return;
    if (complete && !r.Endless() && !r.completeFired) {
        Complete(index, true);
        if (r.state != RecordState::Live) return;
    }
    r.state = RecordState::Dead;
    rootsChanged = true;
    for (const Child& c : r.children)
        if (c.record != kNone) Kill(c.record, false);
    Fire(r.onKill);
    FinishAwait(r);
    pendingFree.push_back(index);
}

void TweenManager::Impl::Complete(uint32_t index, bool withCallbacks) {
    Record& r = records[index];
    if (r.state != RecordState::Live || r.Endless() || r.completeFired || r.completing) return;
    const uint32_t serial = r.serial;
    if (TargetGone(r)) {
        Kill(index, false);
        return;
    }
    if (!withCallbacks) ++muted;
    r.completing = true;
    Goto(index, r.EndTotal());
    if (Alive(index, serial)) r.completing = false;
    if (!withCallbacks) --muted;
    if (Alive(index, serial) && r.parent == kNone && (r.autoKill || r.faulted)) Kill(index, false);
}

} // namespace engine
