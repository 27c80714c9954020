#pragma once

#include <AudioToolbox/AUComponent.h>
#include <AudioToolbox/AUParameters.h>
#include <Foundation/NSObject.h>
#include <Foundation/NSTimer.h>

#include <memory>

// Mirrors the seven parameters of one effect instance into a parameter tree for the editor's
// controls, and its bypass property into the footswitch's tree. A control's change is written
// to the unit at once; a change made elsewhere (automation, another editor, the host's own
// bypass, a restored state) is found by polling the unit every 0.05 s. Main thread only.
class AUv2ParameterBridge : public NSObject {
public:
    static constexpr NSTimeInterval kSyncInterval = 0.05;

    ~AUv2ParameterBridge() override;

    // Keeps the handle without owning it and builds the tree; polling starts with startSync.
    std::shared_ptr<AUv2ParameterBridge> initWithAudioUnit(AudioUnit audioUnit);

    // Builds the tree from the unit's current values and installs the tree's callbacks.
    void createParameterTree();
    // The same for the bypass tree, from the unit's bypass property; a failed read leaves the
    // effect running.
    void createBypassTree();
    // A repeating timer on the current thread's run loop.
    void startSync();
    void stopSync();

    AudioUnit audioUnit() const { return audioUnit_; }
    void setAudioUnit(AudioUnit audioUnit) { audioUnit_ = audioUnit; }
    std::shared_ptr<AUParameterTree> parameterTree() const { return parameterTree_; }
    void setParameterTree(std::shared_ptr<AUParameterTree> tree) {
        parameterTree_ = std::move(tree);
    }
    std::shared_ptr<AUParameterTree> bypassTree() const { return bypassTree_; }
    std::shared_ptr<NSTimer> syncTimer() const { return syncTimer_; }
    void setSyncTimer(std::shared_ptr<NSTimer> timer) { syncTimer_ = std::move(timer); }

private:
    // Copies every value that differs from its node into the tree; a failed read leaves its
    // node alone. False when the unit is gone (disposed of by the host while the editor was
    // still open), which ends the polling.
    bool pollParameters();
    // The same for the bypass property.
    bool pollBypass();

    AudioUnit audioUnit_ = nullptr;
    std::shared_ptr<AUParameterTree> parameterTree_;
    std::shared_ptr<AUParameterTree> bypassTree_;
    std::shared_ptr<NSTimer> syncTimer_;
};
