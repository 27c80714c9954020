/*
 * Gives a parameter or group its place in the tree and its value callbacks. Parent and tree are
 * held weakly, so both lookups return null once the owner is gone. Callbacks are read and replaced
 * under one mutex, and a node without its own takes the one of its nearest ancestor that has it.
 */
#include <AudioToolbox/AUParameters.h>

const std::string& AUParameterNode::identifier() const {
    return identifier_;
}

std::string AUParameterNode::keyPath() const {
    std::string path = identifier_;
    // The root, which has no parent, is left out: a parameter rate in a group main under the root
    // gives main.rate.
    for (auto group = parent(); group && group->parent(); group = group->parent())
        path = group->identifier() + "." + path;
    return path;
}

const std::string& AUParameterNode::displayName() const {
    return displayName_;
}

std::shared_ptr<AUParameterGroup> AUParameterNode::parent() const {
    return parent_.lock();
}

std::shared_ptr<AUParameterTree> AUParameterNode::tree() const {
    return tree_.lock();
}

template <class Block> Block AUParameterNode::lockedCopy(const Block& block) const {
    // The caller runs the copy after the lock is gone, so a callback may replace the node's blocks
    // without deadlock.
    std::lock_guard lock(blocksMutex_);
    return block;
}

template <class Block> void AUParameterNode::lockedReplace(Block& block, Block replacement) {
    // The old block dies after the lock is released: it may own things that call back in.
    std::lock_guard lock(blocksMutex_);
    block.swap(replacement);
}

AUImplementorValueObserver AUParameterNode::implementorValueObserver() const {
    return lockedCopy(valueObserver_);
}

void AUParameterNode::setImplementorValueObserver(AUImplementorValueObserver observer) {
    lockedReplace(valueObserver_, std::move(observer));
}

AUImplementorValueProvider AUParameterNode::implementorValueProvider() const {
    return lockedCopy(valueProvider_);
}

void AUParameterNode::setImplementorValueProvider(AUImplementorValueProvider provider) {
    lockedReplace(valueProvider_, std::move(provider));
}

// The search climbs one parent at a time; the result is empty when no ancestor has an observer.
AUImplementorValueObserver AUParameterNode::effectiveValueObserver() const {
    if (auto own = implementorValueObserver())
        return own;
    auto group = parent();
    return group ? group->effectiveValueObserver() : AUImplementorValueObserver();
}

AUImplementorValueProvider AUParameterNode::effectiveValueProvider() const {
    if (auto own = implementorValueProvider())
        return own;
    auto group = parent();
    return group ? group->effectiveValueProvider() : AUImplementorValueProvider();
}
