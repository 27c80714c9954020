#include <QuartzCore/PropertyChange.h>

void PropertyChangeLog::record(PropertyChange change) {
    entries_.push_back(std::move(change));
    if (entries_.size() > kCapacity)
        entries_.pop_front();
}

const std::deque<PropertyChange>& PropertyChangeLog::entries() const {
    return entries_;
}

std::optional<PropertyChange> PropertyChangeLog::last(std::string_view property) const {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->property == property)
            return *it;
    return std::nullopt;
}

void PropertyChangeLog::clear() {
    entries_.clear();
}
