/*
 * Builds a tree of parameters and groups and tells registered observers about value changes. Nodes
 * are made bottom up: parameters, then groups around them, then the tree, whose factory writes the
 * tree link into each node below it. A notification copies its targets from the observer list
 * under observersMutex_, runs them without the lock and counts them as pending. A removal waits on
 * that count, so once it returns, other threads are done with the observer.
 */
#include <AudioToolbox/AUParameters.h>

#include <algorithm>

struct AUParameterTree::ObserverEntry {
    AUParameterObserverToken token = nullptr;
    // Set before the entry joins observers_ and left alone afterwards, so notifyObservers can read
    // it without the lock.
    AUParameterObserver block;
    // Calls counted by notifyObservers and not yet finished; guarded by observersMutex_.
    int pending = 0;
    // Tells a notification that has already copied this entry to skip the call, since erasing it
    // from observers_ does not reach such a copy.
    bool removed = false;
};

namespace {

// Entries that this thread has counted as pending, so that an observer removing itself (or
// another observer of the same notification) does not wait for its own thread.
thread_local std::vector<const void*> pendingOnThisThread;

} // namespace

AUParameterTree::~AUParameterTree() = default;

std::shared_ptr<AUParameter> AUParameterTree::createParameterWithIdentifier(
    std::string identifier, std::string name, AUParameterAddress address, AUValue min, AUValue max,
    AudioUnitParameterUnit unit, std::optional<std::string> unitName,
    AudioUnitParameterOptions flags, std::vector<std::string> valueStrings,
    std::vector<AUParameterAddress> dependentParameters) {
    auto parameter = alloc<AUParameter>();
    parameter->identifier_ = std::move(identifier);
    parameter->displayName_ = std::move(name);
    parameter->address_ = address;
    parameter->minValue_ = min;
    parameter->maxValue_ = max;
    parameter->unit_ = unit;
    parameter->unitName_ = std::move(unitName);
    parameter->flags_ = flags;
    parameter->valueStrings_ = std::move(valueStrings);
    parameter->dependentParameters_ = std::move(dependentParameters);
    return parameter;
}

std::shared_ptr<AUParameterGroup>
AUParameterTree::createGroupWithIdentifier(std::string identifier, std::string name,
                                           std::vector<std::shared_ptr<AUParameterNode>> children) {
    auto group = alloc<AUParameterGroup>();
    group->identifier_ = std::move(identifier);
    group->displayName_ = std::move(name);
    // Null children are dropped first because the loop below dereferences each one.
    std::erase(children, nullptr);
    group->children_ = std::move(children);
    for (const auto& child : group->children_)
        child->parent_ = group;
    return group;
}

std::shared_ptr<AUParameterTree>
AUParameterTree::createTreeWithChildren(std::vector<std::shared_ptr<AUParameterNode>> children) {
    auto tree = alloc<AUParameterTree>();
    std::erase(children, nullptr);
    tree->children_ = std::move(children);
    for (const auto& child : tree->children_)
        child->parent_ = tree;
    tree->tree_ = tree;
    // Goes down through nested groups, so a parameter two groups deep also gets its tree link.
    // Groups must have their children by now, as the walk happens once.
    struct Walker {
        const std::shared_ptr<AUParameterTree>& tree;
        void visit(const std::vector<std::shared_ptr<AUParameterNode>>& nodes) const {
            for (const auto& node : nodes) {
                node->tree_ = tree;
                if (auto group = std::dynamic_pointer_cast<AUParameterGroup>(node))
                    visit(group->children());
            }
        }
    };
    Walker{tree}.visit(tree->children_);
    return tree;
}

std::shared_ptr<AUParameter>
AUParameterTree::parameterWithAddress(AUParameterAddress address) const {
    for (auto& parameter : allParameters())
        if (parameter->address() == address)
            return parameter;
    return nullptr;
}

AUParameterObserverToken
AUParameterTree::tokenByAddingParameterObserver(AUParameterObserver observer) {
    auto entry = std::make_shared<ObserverEntry>();
    entry->block = std::move(observer);
    std::lock_guard lock(observersMutex_);
    // Numbers, not addresses, so a token is never reused while the tree lives.
    entry->token = reinterpret_cast<AUParameterObserverToken>(nextToken_++);
    observers_.push_back(entry);
    return entry->token;
}

void AUParameterTree::removeParameterObserver(AUParameterObserverToken token) {
    std::shared_ptr<ObserverEntry> entry;
    std::unique_lock lock(observersMutex_);
    auto found = std::find_if(observers_.begin(), observers_.end(),
                              [token](const auto& e) { return e->token == token; });
    if (found == observers_.end())
        return;
    entry = *found;
    observers_.erase(found);
    entry->removed = true;
    // An observer that removes itself is still counted by its own call, so waiting for zero would
    // never end. With two nested calls here and one on another thread, pending is 3 and the wait
    // ends at 2.
    const int ownPending = static_cast<int>(
        std::count(pendingOnThisThread.begin(), pendingOnThisThread.end(), entry.get()));
    callsFinished_.wait(lock, [&] { return entry->pending == ownPending; });
}

std::size_t AUParameterTree::observerCount() {
    std::lock_guard lock(observersMutex_);
    return observers_.size();
}

void AUParameterTree::notifyObservers(AUParameterAddress address, AUValue value,
                                      AUParameterObserverToken originator) {
    // The shared pointers keep an entry alive after a removal erases it from the list. Calling
    // from this copy without the lock lets a block add, remove or notify.
    std::vector<std::shared_ptr<ObserverEntry>> targets;
    {
        std::lock_guard lock(observersMutex_);
        for (const auto& entry : observers_) {
            if (originator && entry->token == originator)
                continue;
            // Counted in the same locked section as the copy, so no removal can slip in between
            // and return while this call is still due.
            ++entry->pending;
            targets.push_back(entry);
            pendingOnThisThread.push_back(entry.get());
        }
    }
    for (const auto& entry : targets) {
        bool call;
        {
            std::lock_guard lock(observersMutex_);
            call = !entry->removed;
        }
        if (call && entry->block)
            entry->block(address, value);
        {
            std::lock_guard lock(observersMutex_);
            --entry->pending;
            // Drops one occurrence, because nested notifications can list the same entry several
            // times.
            auto mine =
                std::find(pendingOnThisThread.begin(), pendingOnThisThread.end(), entry.get());
            if (mine != pendingOnThisThread.end())
                pendingOnThisThread.erase(mine);
        }
        // Removals of different entries share this condition variable, so all waiters have to
        // recheck their own count.
        callsFinished_.notify_all();
    }
}
