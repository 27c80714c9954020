/*
 * Keeps a bounded history of property changes, dropping the oldest, and bumps one process-wide
 * counter shared by all the logs. Clearing a log leaves that counter alone.
 */
#include "ui/DisplayChangeCount.h"

#include <QuartzCore/PropertyChange.h>

#include <atomic>

namespace {

// Atomic, so that a tree built on another thread before it is shown counts without a race.
std::atomic<std::uint64_t> displayChanges{0};

} // namespace

std::uint64_t QDisplayChangeCount() {
    // Relaxed order is enough for a bare count, but it publishes no other data to the reading
    // thread.
    return displayChanges.load(std::memory_order_relaxed);
}

void QNoteDisplayChange() {
    displayChanges.fetch_add(1, std::memory_order_relaxed);
}

void PropertyChangeLog::record(PropertyChange change) {
    QNoteDisplayChange();
    entries_.push_back(std::move(change));
    if (entries_.size() > kCapacity)
        entries_.pop_front();
}

const std::deque<PropertyChange>& PropertyChangeLog::entries() const {
    return entries_;
}

std::optional<PropertyChange> PropertyChangeLog::last(std::string_view property) const {
    // Searched from the back, so the newest match wins.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->property == property)
            return *it;
    return std::nullopt;
}

void PropertyChangeLog::clear() {
    entries_.clear();
}
