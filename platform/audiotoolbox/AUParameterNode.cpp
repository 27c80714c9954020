#include <AudioToolbox/AUParameters.h>

const std::string& AUParameterNode::identifier() const {
    return identifier_;
}

std::string AUParameterNode::keyPath() const {
    std::string path = identifier_;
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

AUImplementorValueObserver AUParameterNode::implementorValueObserver() const {
    std::lock_guard lock(blocksMutex_);
    return valueObserver_;
}

void AUParameterNode::setImplementorValueObserver(AUImplementorValueObserver observer) {
    AUImplementorValueObserver replaced;
    std::lock_guard lock(blocksMutex_);
    replaced.swap(valueObserver_);
    valueObserver_ = std::move(observer);
}

AUImplementorValueProvider AUParameterNode::implementorValueProvider() const {
    std::lock_guard lock(blocksMutex_);
    return valueProvider_;
}

void AUParameterNode::setImplementorValueProvider(AUImplementorValueProvider provider) {
    AUImplementorValueProvider replaced;
    std::lock_guard lock(blocksMutex_);
    replaced.swap(valueProvider_);
    valueProvider_ = std::move(provider);
}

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
