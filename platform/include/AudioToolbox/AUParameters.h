#pragma once

// The parameter tree (C++ only): groups and parameters under one tree, which owns them; nodes
// point back to their parent and tree weakly.
//
// Roles of the two implementor blocks and of the observers:
// * AUParameter::setValue(v), a control's change: stores v, calls the implementor value
//   observer, then every parameter observer of the tree, the caller's own included.
// * AUParameter::setValue(v, originator), a change reported from the implementor's side:
//   stores v and calls every parameter observer except the one registered under
//   `originator` (nullptr: all). It does not call the implementor value observer, so a value
//   copied from the unit is never written back over a newer one.
// * value() returns the stored value. Only a parameter whose value was never set asks the
//   implementor value provider (0 without one).
// The implementor blocks can be set on any node and hold for the nodes below it that have
// none of their own; a node without a tree uses its own only.
//
// Threads: values are atomic; observers are called synchronously on the thread that set the
// value. Adding, removing and calling observers is safe from any thread. Removing waits for
// calls of that observer in flight on other threads to finish, so a removed observer is
// never called again (an observer may remove itself).

#include <AudioToolbox/AudioUnitProperties.h>
#include <Foundation/NSObject.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

typedef float AUValue;
typedef std::uint64_t AUParameterAddress;
typedef void* AUParameterObserverToken;

class AUParameter;
class AUParameterGroup;
class AUParameterTree;

typedef std::function<void(AUParameter* parameter, AUValue value)> AUImplementorValueObserver;
typedef std::function<AUValue(AUParameter* parameter)> AUImplementorValueProvider;
typedef std::function<void(AUParameterAddress address, AUValue value)> AUParameterObserver;

class AUParameterNode : public NSObject {
public:
    const std::string& identifier() const;
    // Identifiers from below the tree down to this node, joined with ".", e.g. "main.rate".
    std::string keyPath() const;
    const std::string& displayName() const;

    std::shared_ptr<AUParameterGroup> parent() const;
    std::shared_ptr<AUParameterTree> tree() const;

    AUImplementorValueObserver implementorValueObserver() const;
    void setImplementorValueObserver(AUImplementorValueObserver observer);
    AUImplementorValueProvider implementorValueProvider() const;
    void setImplementorValueProvider(AUImplementorValueProvider provider);

protected:
    // The observer or provider in force here: this node's, else the nearest ancestor's.
    AUImplementorValueObserver effectiveValueObserver() const;
    AUImplementorValueProvider effectiveValueProvider() const;

private:
    friend class AUParameterTree;
    friend class AUParameterGroup;

    template <class Block> Block lockedCopy(const Block& block) const;
    template <class Block> void lockedReplace(Block& block, Block replacement);

    std::string identifier_;
    std::string displayName_;
    std::weak_ptr<AUParameterGroup> parent_;
    std::weak_ptr<AUParameterTree> tree_;
    mutable std::mutex blocksMutex_;
    AUImplementorValueObserver valueObserver_;
    AUImplementorValueProvider valueProvider_;
};

class AUParameter : public AUParameterNode {
public:
    AUParameterAddress address() const;
    AUValue minValue() const;
    AUValue maxValue() const;
    AudioUnitParameterUnit unit() const;
    const std::optional<std::string>& unitName() const;
    AudioUnitParameterOptions flags() const;
    const std::vector<std::string>& valueStrings() const;
    const std::vector<AUParameterAddress>& dependentParameters() const;

    AUValue value() const;
    void setValue(AUValue value);
    void setValue(AUValue value, AUParameterObserverToken originator);

private:
    friend class AUParameterTree;

    AUParameterAddress address_ = 0;
    AUValue minValue_ = 0;
    AUValue maxValue_ = 0;
    AudioUnitParameterUnit unit_ = 0;
    std::optional<std::string> unitName_;
    AudioUnitParameterOptions flags_ = 0;
    std::vector<std::string> valueStrings_;
    std::vector<AUParameterAddress> dependentParameters_;
    std::atomic<AUValue> value_{0};
    std::atomic<bool> hasValue_{false};
};

class AUParameterGroup : public AUParameterNode {
public:
    const std::vector<std::shared_ptr<AUParameterNode>>& children() const;
    // Every parameter below this group, depth first in child order.
    std::vector<std::shared_ptr<AUParameter>> allParameters() const;

private:
    friend class AUParameterTree;

    std::vector<std::shared_ptr<AUParameterNode>> children_;
};

class AUParameterTree : public AUParameterGroup {
public:
    ~AUParameterTree() override;

    // No unit name: std::nullopt; no value strings or dependent parameters: {}.
    static std::shared_ptr<AUParameter> createParameterWithIdentifier(
        std::string identifier, std::string name, AUParameterAddress address, AUValue min,
        AUValue max, AudioUnitParameterUnit unit, std::optional<std::string> unitName,
        AudioUnitParameterOptions flags, std::vector<std::string> valueStrings,
        std::vector<AUParameterAddress> dependentParameters);
    // The group keeps the children in order and becomes their parent.
    static std::shared_ptr<AUParameterGroup>
    createGroupWithIdentifier(std::string identifier, std::string name,
                              std::vector<std::shared_ptr<AUParameterNode>> children);
    static std::shared_ptr<AUParameterTree>
    createTreeWithChildren(std::vector<std::shared_ptr<AUParameterNode>> children);

    // The first parameter in tree order with that address, or nullptr.
    std::shared_ptr<AUParameter> parameterWithAddress(AUParameterAddress address) const;

    // The block is called after every value change of any parameter of the tree.
    AUParameterObserverToken tokenByAddingParameterObserver(AUParameterObserver observer);
    // Unknown or already removed tokens are ignored.
    void removeParameterObserver(AUParameterObserverToken token);
    // Observers added and not yet removed (not a platform call; for tests of their owners).
    std::size_t observerCount();

private:
    friend class AUParameter;

    struct ObserverEntry;

    void notifyObservers(AUParameterAddress address, AUValue value,
                         AUParameterObserverToken originator);

    std::mutex observersMutex_;
    std::condition_variable callsFinished_;
    std::vector<std::shared_ptr<ObserverEntry>> observers_;
    std::uintptr_t nextToken_ = 1;
};
