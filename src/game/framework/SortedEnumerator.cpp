/*
 * Keeps sequence factories in a map sorted by priority, created on the first add, and hands out
 * copies of them in ascending order without starting any.
 */
#include "game/framework/SortedEnumerator.h"

#include <climits>

int SortedEnumerator::AddListener(SequenceFactory sequence, int order) {
    if (!_sequencesWithPriority) _sequencesWithPriority = std::make_unique<std::map<int, SequenceFactory>>();
    // With 5 and 6 taken, a request for 5 is stored under 6 + 1 = 7. The INT_MAX bound keeps
    // ++order from overflowing.
    while (_sequencesWithPriority->count(order) && order < INT_MAX)
        ++order;
    (*_sequencesWithPriority)[order] = std::move(sequence);
    return order;
}

std::vector<SortedEnumerator::SequenceFactory> SortedEnumerator::GetInvocationList() const {
    std::vector<SequenceFactory> out;
    if (!_sequencesWithPriority) return out;
    for (const auto& [order, sequence] : *_sequencesWithPriority)
        out.push_back(sequence);
    return out;
}
