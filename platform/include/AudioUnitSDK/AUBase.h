#pragma once

#include <AudioToolbox/AudioUnitProperties.h>
#include <CoreFoundation/CFRef.h>
#include <CoreFoundation/CoreFoundation.h>

#include <AudioUnitSDK/AUInputElement.h>
#include <AudioUnitSDK/AUOutputElement.h>
#include <AudioUnitSDK/AUPlugInDispatch.h>
#include <AudioUnitSDK/AUScopeElement.h>
#include <AudioUnitSDK/AUUtility.h>
#include <AudioUnitSDK/ComponentBase.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace ausdk {

class RenderNotifications;

// The Audio Unit base: scopes and elements, parameters, properties, stream formats, saved
// state, scheduled parameters and the render entry. The host reaches it through the selector
// dispatch of AUBaseLookup; subclasses override the virtual operations under these names.
//
// Threads: Render, GetParameter, SetParameter and ScheduleParameter are real-time safe and
// take no lock. Everything else runs on the host's other threads; Initialize, Cleanup, Reset
// and the property setters rely on the host not overlapping them with a render call.
class AUBase : public ComponentBase {
public:
    using ParameterEventList = std::vector<AudioUnitParameterEvent>;

    static constexpr UInt32 kAUDefaultMaxFramesPerSlice = 1156;
    // The largest maximum frames per slice a host may set: far above any host's slice, and it
    // keeps what Initialize allocates for its buffers bounded (a maximum of 2^30 frames would
    // mean gigabytes per channel). Apple's SDK takes any count, 0 included.
    static constexpr UInt32 kAUMaxFramesPerSliceLimit = 65536;
    static constexpr Float64 kAUDefaultSampleRate = 44100.0;
    // Events held for the next render; ScheduleParameters refuses a call that would exceed it
    // with kAudioUnitErr_CannotDoInCurrentContext, queueing none of its events. (Apple's SDK
    // grows its queue on the render thread instead.)
    static constexpr UInt32 kMaxScheduledParameterEvents = 256;

    AUBase(AudioComponentInstance inInstance, UInt32 numInputElements, UInt32 numOutputElements,
           UInt32 numGroupElements = 0);
    ~AUBase() override;

    // ---- Entry points of the selector dispatch ----

    OSStatus DoInitialize();
    void DoCleanup();
    OSStatus DoReset(AudioUnitScope inScope, AudioUnitElement inElement);
    // Render thread.
    OSStatus DoRender(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                      UInt32 inBusNumber, UInt32 inNumberFrames, AudioBufferList& ioData);

    OSStatus DispatchGetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                     AudioUnitElement inElement, UInt32& outDataSize,
                                     bool& outWritable);
    OSStatus DispatchGetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                 AudioUnitElement inElement, void* outData);
    OSStatus DispatchSetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                 AudioUnitElement inElement, const void* inData, UInt32 inDataSize);
    OSStatus DispatchRemovePropertyValue(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                         AudioUnitElement inElement);

    OSStatus AddPropertyListener(AudioUnitPropertyID inID, AudioUnitPropertyListenerProc inProc,
                                 void* inProcRefCon);
    OSStatus RemovePropertyListener(AudioUnitPropertyID inID, AudioUnitPropertyListenerProc inProc,
                                    void* inProcRefCon);
    // Any number of notifications; adding one that is there already changes nothing.
    OSStatus SetRenderNotification(AURenderCallback inProc, void* inRefCon);
    OSStatus RemoveRenderNotification(AURenderCallback inProc, void* inRefCon);

    // Real-time safe. The value is left alone on failure.
    virtual OSStatus GetParameter(AudioUnitParameterID inID, AudioUnitScope inScope,
                                  AudioUnitElement inElement, AudioUnitParameterValue& outValue);
    // Real-time safe; applied at once whatever the buffer offset (schedule an event to change
    // a value within a slice). Non-finite values: kAudioUnitErr_InvalidParameterValue.
    virtual OSStatus SetParameter(AudioUnitParameterID inID, AudioUnitScope inScope,
                                  AudioUnitElement inElement, AudioUnitParameterValue inValue,
                                  UInt32 inBufferOffsetInFrames);
    // Render thread: queues the events for the next render, all or none.
    virtual OSStatus ScheduleParameter(const AudioUnitParameterEvent* inParameterEvent,
                                       UInt32 inNumEvents);

    // ---- Operations for subclasses ----

    virtual OSStatus Initialize();
    virtual void Cleanup();
    virtual OSStatus Reset(AudioUnitScope inScope, AudioUnitElement inElement);

    // Properties the base does not handle itself; the defaults answer
    // kAudioUnitErr_InvalidProperty (and RemovePropertyValue kAudioUnitErr_InvalidPropertyValue).
    virtual OSStatus GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                     AudioUnitElement inElement, UInt32& outDataSize,
                                     bool& outWritable);
    virtual OSStatus GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                 AudioUnitElement inElement, void* outData);
    virtual OSStatus SetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                 AudioUnitElement inElement, const void* inData, UInt32 inDataSize);
    virtual OSStatus RemovePropertyValue(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                         AudioUnitElement inElement);

    // Render thread: renders output bus 0 into Output(0)'s buffer list.
    virtual OSStatus Render(AudioUnitRenderActionFlags& ioActionFlags,
                            const AudioTimeStamp& inTimeStamp, UInt32 inNumberFrames) = 0;
    // Render thread: renders only when the time stamp's sample time differs from the last
    // render's; otherwise the output of that render stands (a host that feeds one output to
    // two inputs pulls it twice at the same time).
    virtual OSStatus RenderBus(AudioUnitRenderActionFlags& ioActionFlags,
                               const AudioTimeStamp& inTimeStamp, UInt32 inBusNumber,
                               UInt32 inNumberFrames);

    // Render thread: cuts the slice at every event start and ramp end, applies the events
    // to each piece and calls ProcessScheduledSlice for it; clears the list afterwards.
    // Immediate events take effect at their own offset; events at or beyond the slice end
    // are applied after the last piece.
    virtual OSStatus ProcessForScheduledParams(ParameterEventList& inParamList,
                                               UInt32 inFramesToProcess, void* inUserData);
    virtual OSStatus ProcessScheduledSlice(void* inUserData, UInt32 inStartFrameInBuffer,
                                           UInt32 inSliceFramesToProcess,
                                           UInt32 inTotalBufferFrames);

    // Default: kAudioUnitErr_InvalidParameter.
    virtual OSStatus GetParameterInfo(AudioUnitScope inScope, AudioUnitParameterID inParameterID,
                                      AudioUnitParameterInfo& outParameterInfo);
    // outParameterList may be null to ask for the count only.
    virtual OSStatus GetParameterList(AudioUnitScope inScope,
                                      AudioUnitParameterID* outParameterList,
                                      UInt32& outNumParameters);
    // Default: kAudioUnitErr_InvalidProperty. outStrings may be null to ask for support only.
    virtual OSStatus GetParameterValueStrings(AudioUnitScope inScope,
                                              AudioUnitParameterID inParameterID,
                                              CFArrayRef* outStrings);
    // Default: kAudioUnitErr_InvalidProperty.
    virtual OSStatus GetParameterHistoryInfo(AudioUnitScope inScope,
                                             AudioUnitParameterID inParameterID,
                                             Float32& outUpdatesPerSecond,
                                             Float32& outHistoryDurationInSeconds);

    // The ClassInfo dictionary (+1 for the caller).
    virtual OSStatus SaveState(CFPropertyListRef* outData);
    // Checks the whole dictionary before applying any of it: a malformed or foreign one is
    // refused with kAudioUnitErr_InvalidPropertyValue and changes nothing.
    virtual OSStatus RestoreState(CFPropertyListRef inData);

    // The factory presets, an array of pointers to AUPreset records that the unit keeps for
    // its lifetime (+1 array for the caller). Default: kAudioUnitErr_InvalidProperty. outData
    // may be null to ask for support only.
    virtual OSStatus GetPresets(CFArrayRef* outData) const;
    // A host chose factory preset number presetNumber (>= 0): a subclass with presets applies
    // it, calls SetAFactoryPresetAsCurrent and answers noErr, or refuses an unknown one.
    // Default: kAudioUnitErr_InvalidProperty.
    virtual OSStatus NewFactoryPresetSet(const AUPreset& inNewFactoryPreset);
    // A host named the current state as a preset of its own (presetNumber < 0): the name is
    // kept, retained.
    virtual OSStatus NewCustomPresetSet(const AUPreset& inNewCustomPreset);

    // Channel configurations the unit accepts; 0 means "as many in as out".
    virtual UInt32 SupportedNumChannels(const AUChannelInfo** outInfo);
    virtual bool ValidFormat(AudioUnitScope inScope, AudioUnitElement inElement,
                             const AudioStreamBasicDescription& inNewFormat);
    virtual bool IsStreamFormatWritable(AudioUnitScope inScope, AudioUnitElement inElement);
    virtual OSStatus ChangeStreamFormat(AudioUnitScope inScope, AudioUnitElement inElement,
                                        const AudioStreamBasicDescription& inPrevFormat,
                                        const AudioStreamBasicDescription& inNewFormat);

    virtual Float64 GetLatency() { return 0.0; }
    virtual Float64 GetTailTime() { return 0.0; }
    virtual bool SupportsTail() { return false; }

    // Allocates every input and output buffer for the current formats and maximum frames.
    virtual void ReallocateBuffers();

    // ---- Accessors ----

    // Throws AUException(kAudioUnitErr_InvalidScope).
    AUScope& GetScope(AudioUnitScope inScope);
    AUScope& GlobalScope() noexcept { return globalScope_; }
    AUScope& Inputs() noexcept { return inputs_; }
    AUScope& Outputs() noexcept { return outputs_; }
    AUScope& Groups() noexcept { return groups_; }
    AUElement* Globals() noexcept { return globalScope_.GetElement(0); }
    // Throw AUException(kAudioUnitErr_InvalidElement) when there is no such element.
    AUInputElement& Input(UInt32 inElement);
    AUOutputElement& Output(UInt32 inElement);
    // Throws for an invalid scope; null when the scope has no such element.
    AUElement* GetElement(AudioUnitScope inScope, AudioUnitElement inElement);
    // Throws for an invalid scope or element, or a scope without stream formats. The global
    // scope stands for output 0.
    AUIOElement& GetIOElement(AudioUnitScope inScope, AudioUnitElement inElement);
    bool HasInput(UInt32 inElement);

    UInt32 GetMaxFramesPerSlice() const noexcept { return maxFramesPerSlice_; }
    bool IsInitialized() const noexcept { return initialized_.load(std::memory_order_acquire); }
    bool HasBegunInitializing() const noexcept { return hasBegunInitializing_; }

    // Get rule for the name. presetNumber -1 for a user preset.
    // The name is borrowed from the unit.
    AUPreset GetCurrentPreset() const noexcept {
        return {currentPresetNumber_, currentPresetName_.get()};
    }
    // Makes a factory preset (number >= 0, with a name) the current one, retaining its name;
    // false, changing nothing, for anything else.
    bool SetAFactoryPresetAsCurrent(const AUPreset& inPreset);

    // Tells the property listeners; not for the render thread.
    void PropertyChanged(AudioUnitPropertyID inID, AudioUnitScope inScope,
                         AudioUnitElement inElement);

protected:
    // Closing an initialized unit uninitializes it first.
    void PreDestructorInternal() final;

    // Puts a name into a parameter info record: the C string and the CF string. With
    // inShouldRelease the record takes over the caller's reference, which the host releases
    // (kAudioUnitParameterFlag_CFNameRelease); pass a new reference then, not a borrowed one.
    static void FillInParameterName(AudioUnitParameterInfo& ioInfo, CFStringRef inName,
                                    bool inShouldRelease);
    static void HasClump(AudioUnitParameterInfo& ioInfo, UInt32 inClumpID);

    // kAudioUnitErr_Initialized while initialized: the maximum changes only before.
    virtual OSStatus CanSetMaxFrames() const;
    // Throws AUException(kAudioUnitErr_InvalidPropertyValue) for 0 or more than
    // kAUMaxFramesPerSliceLimit frames.
    virtual void SetMaxFramesPerSlice(UInt32 nFrames);

    // Render thread: whether a render at this time stamp renders, as RenderBus asks; true
    // makes it the last render's time.
    bool NeedsToRender(const AudioTimeStamp& inTimeStamp) noexcept;
    // The next render renders whatever its time stamp.
    void ResetRenderTime() noexcept;

    ParameterEventList& GetParamEventList() noexcept { return paramEventList_; }
    CFStringRef GetContextName() const noexcept { return contextName_.get(); }

private:
    struct PropertyListener {
        AudioUnitPropertyID propertyID = 0;
        AudioUnitPropertyListenerProc proc = nullptr;
        void* refCon = nullptr;
    };

    AUScope* FindScope(AudioUnitScope inScope) noexcept;
    AUElement* FindElement(AudioUnitScope inScope, AudioUnitElement inElement) noexcept;
    // The element holding parameter inID, or the error for the first of scope, element and
    // parameter that is missing.
    OSStatus FindParameter(AudioUnitParameterID inID, AudioUnitScope inScope,
                           AudioUnitElement inElement, AUElement*& outElement) noexcept;
    // Render thread: stable sort of the queue by start offset, without allocating.
    void SortParamEvents() noexcept;
    // Render thread: applies the queued events as they stand at frame `atFrame`, selected by
    // `pending`.
    template <class Pending> void ApplyParamEvents(UInt32 atFrame, Pending pending) noexcept;
    // Render thread: whether the sorted queue holds an event of the same parameter after it.
    bool HasLaterEvent(const AudioUnitParameterEvent& event) const noexcept;
    OSStatus SetStreamFormatProperty(AudioUnitScope inScope, AudioUnitElement inElement,
                                     const AudioStreamBasicDescription& inFormat);
    OSStatus MakeConnection(const AudioUnitConnection& inConnection);
    void NotifyRender(AudioUnitRenderActionFlags flags, const AudioTimeStamp& inTimeStamp,
                      UInt32 inBusNumber, UInt32 inNumberFrames, AudioBufferList& ioData) noexcept;
    OSStatus CheckRenderArguments(UInt32 inBusNumber, UInt32 inNumberFrames,
                                  AudioBufferList& ioData);

    AUScope globalScope_;
    AUScope inputs_;
    AUScope outputs_;
    AUScope groups_;

    std::atomic<bool> initialized_{false};
    bool hasBegunInitializing_ = false;
    UInt32 maxFramesPerSlice_ = kAUDefaultMaxFramesPerSlice;
    // The sample time of the last render, written on the render thread and read by the host
    // (kAudioUnitProperty_LastRenderSampleTime) from others.
    std::atomic<Float64> lastRenderSampleTime_;
    std::atomic<OSStatus> lastRenderError_{0};
    SInt32 currentPresetNumber_ = -1;
    CFRef<CFStringRef> currentPresetName_;
    CFRef<CFStringRef> contextName_;
    HostCallbackInfo hostCallbackInfo_{};

    ParameterEventList paramEventList_;

    std::mutex propertyListenerMutex_;
    std::vector<PropertyListener> propertyListeners_;
    std::unique_ptr<RenderNotifications> renderNotifications_;
};

} // namespace ausdk
