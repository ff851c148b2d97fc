#pragma once
// Timed sequences kept in priority order: a later feature adds sequence factories under a priority
// and starts them one after another in ascending order.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/schedule/Routine.h"

class SortedEnumerator {
public:
    /// Makes the timed sequence when it is to run (a sequence starts when it is made).
    using SequenceFactory = std::function<engine::Routine()>;

    /// Stores the sequence under `order`, or under the next free whole number above it when taken.
    /// Returns the priority used.
    int AddListener(SequenceFactory sequence, int order);
    /// Every stored sequence in ascending order of priority (empty when nothing is stored).
    std::vector<SequenceFactory> GetInvocationList() const;
    /// Nothing stored yet (or after SetNull).
    bool IsNull() const { return !_sequencesWithPriority; }
    /// Drops everything.
    void SetNull() { _sequencesWithPriority.reset(); }

private:
    std::unique_ptr<std::map<int, SequenceFactory>> _sequencesWithPriority;
};
