#pragma once

#include <AppKit/NSEvent.h>
#include <AppKit/NSView.h>
#include <AudioToolbox/AUParameters.h>

#include <functional>
#include <memory>

// A latching footswitch that draws nothing of its own: it lies over a picture of one and makes
// it work. A press and a release both within the round face inscribed in its bounds flip it.
// Bound to a Boolean parameter of a tree, it writes every flip to it (1 on, 0 off) and follows
// changes made elsewhere, one main-queue turn later. Each change of its state, from a click or
// from the parameter, reaches onStateChange, through which its owner shows the state.
// Main thread only, except for the tree's observer.
class SSFootswitch : public NSView {
public:
    using StateHandler = std::function<void(bool isOn)>;

    ~SSFootswitch() override;

    // nil when the base initialiser fails.
    std::shared_ptr<SSFootswitch> initWithFrame(NSRect frame);

    bool isOn() const { return isOn_; }
    const StateHandler& onStateChange() const { return onStateChange_; }
    void setOnStateChange(StateHandler handler) { onStateChange_ = std::move(handler); }

    // Held weakly; the switch never keeps them alive.
    std::shared_ptr<AUParameter> parameter() const { return parameter_.lock(); }
    // Drops the previous observer, then, when both are given, takes the state from the
    // parameter (on above 0.5) and observes it on the tree. Either one nil leaves the switch
    // unbound, in the state it shows.
    void bindToParameter(std::shared_ptr<AUParameter> parameter,
                         std::shared_ptr<AUParameterTree> tree);

    void mouseDown(const NSEvent& event) override;
    void mouseUp(const NSEvent& event) override;

private:
    bool onFace(const NSEvent& event) const;
    // Shows the state, telling onStateChange when it changes.
    void show(bool on);
    void removeObserver();

    bool isOn_ = false;
    bool pressedOnFace_ = false;
    StateHandler onStateChange_;
    std::weak_ptr<AUParameter> parameter_;
    AUParameterObserverToken observerToken_ = nullptr;
    // The tree that issued observerToken_.
    std::weak_ptr<AUParameterTree> observedTree_;
};
