/*
 * Runs the generic part of an audio unit: its four scopes of elements, its initialize and reset
 * cycle, parameter scheduling, listeners and rendering. A render enters at DoRender, which checks
 * the arguments, gives the output its memory and calls RenderBus, which either reuses a saved
 * slice or calls Render. Scheduled events wait in paramEventList_ until ProcessForScheduledParams
 * or the end of DoRender applies and clears them. The last render time and the outputs' saved
 * results belong together, so ResetRenderTime drops both. DoInitialize must have succeeded before
 * a render is accepted.
 */
#include "ausdk/RenderNotifications.h"

#include <AudioUnitSDK/AUBase.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace ausdk {
namespace {

// Frame at which the event begins. Widening to SInt64 lets an immediate event's unsigned offset be
// compared with a ramp's signed one, which is below zero when the ramp began before this slice.
SInt64 eventStart(const AudioUnitParameterEvent& event) noexcept {
    if (event.eventType == kParameterEvent_Immediate) {
        return event.eventValues.immediate.bufferOffset;
    }
    return event.eventValues.ramp.startBufferOffset;
}

// First frame after the ramp. The start is widened before the addition because it is signed and
// the duration unsigned: in 32 bits, a start of -300 and a duration of 100 would wrap to a huge
// offset, while here they give -200. A zero duration puts the end on the start.
SInt64 rampEnd(const AudioUnitParameterEvent& event) noexcept {
    return static_cast<SInt64>(event.eventValues.ramp.startBufferOffset) +
           event.eventValues.ramp.durationInFrames;
}

bool isRamp(const AudioUnitParameterEvent& event) noexcept {
    return event.eventType == kParameterEvent_Ramped;
}

// No render has happened since the unit was made, reset or uninitialized.
constexpr Float64 kNoLastRenderSampleTime = std::numeric_limits<Float64>::lowest();

} // namespace

// The elements receive a reference to a unit whose derived part does not exist yet, so their
// constructors must not count on overridden methods. The element types added here are what the
// casts in Input, Output and ResetRenderTime depend on.
AUBase::AUBase(AudioComponentInstance inInstance, UInt32 numInputElements, UInt32 numOutputElements,
               UInt32 numGroupElements)
    : ComponentBase(inInstance), lastRenderSampleTime_(kNoLastRenderSampleTime),
      renderNotifications_(std::make_unique<RenderNotifications>()) {
    globalScope_.Initialize(kAudioUnitScope_Global);
    inputs_.Initialize(kAudioUnitScope_Input);
    outputs_.Initialize(kAudioUnitScope_Output);
    groups_.Initialize(kAudioUnitScope_Group);
    // The global scope gets a single element, number 0. The other scopes may start empty, when
    // their count is 0.
    globalScope_.AddElement(std::make_unique<AUElement>(*this));
    for (UInt32 i = 0; i < numInputElements; ++i) {
        inputs_.AddElement(std::make_unique<AUInputElement>(*this));
    }
    for (UInt32 i = 0; i < numOutputElements; ++i) {
        outputs_.AddElement(std::make_unique<AUOutputElement>(*this));
    }
    for (UInt32 i = 0; i < numGroupElements; ++i) {
        groups_.AddElement(std::make_unique<AUElement>(*this));
    }
    // Reserved up front so that ScheduleParameter, which refuses to go past this count, can append
    // without allocating.
    paramEventList_.reserve(kMaxScheduledParameterEvents);
    // The Create call returns a reference that is already owned, so it is adopted. Retaining it,
    // as the preset setters do with borrowed names, would leak one.
    currentPresetName_ = CFRef<CFStringRef>(
        CFStringCreateWithCString(kCFAllocatorDefault, "Untitled", kCFStringEncodingUTF8),
        kCFAdopt);
}

// Runs no Cleanup, since a virtual call from here would no longer reach the derived class.
// PreDestructorInternal does that work and has to be called earlier.
AUBase::~AUBase() = default;

// ---- Lifecycle ----

OSStatus AUBase::DoInitialize() {
    // A repeated call succeeds without running Initialize again, so one Cleanup is enough to match
    // it.
    if (IsInitialized()) {
        return noErr;
    }
    const OSStatus status = Initialize();
    // A failed Initialize is not followed by Cleanup, so an override has to give back what it
    // acquired before it returns an error.
    if (status != noErr) {
        return status;
    }
    hasBegunInitializing_ = true;
    try {
        ReallocateBuffers();
    } catch (...) {
        // Initialize did succeed, so its work is undone here. DoCleanup would skip this step
        // because initialized_ is still false.
        Cleanup();
        hasBegunInitializing_ = false;
        throw;
    }
    // Stored last and with release order, so a thread that reads the flag with acquire order also
    // sees the finished buffers.
    initialized_.store(true, std::memory_order_release);
    return noErr;
}

// Cleanup runs only if DoInitialize succeeded, and while IsInitialized still answers true. The
// render time and the flags are cleared either way, and a second call runs no second Cleanup.
void AUBase::DoCleanup() {
    if (IsInitialized()) {
        Cleanup();
    }
    ResetRenderTime();
    initialized_.store(false, std::memory_order_release);
    hasBegunInitializing_ = false;
}

// Must run while the derived object still exists, so that DoCleanup reaches the subclass's
// Cleanup.
void AUBase::PreDestructorInternal() {
    DoCleanup();
}

// The saved outputs are dropped whatever scope and element are named. Otherwise a render repeated
// at the same sample time could be answered with sound from before the reset.
OSStatus AUBase::DoReset(AudioUnitScope inScope, AudioUnitElement inElement) {
    ResetRenderTime();
    return Reset(inScope, inElement);
}

OSStatus AUBase::Initialize() {
    return noErr;
}

void AUBase::Cleanup() {}

OSStatus AUBase::Reset(AudioUnitScope, AudioUnitElement) {
    return noErr;
}

// Sizes the input and output buffers for the longest slice. CheckRenderArguments refuses anything
// longer, so both sides depend on the same maxFramesPerSlice_.
void AUBase::ReallocateBuffers() {
    for (UInt32 i = 0; i < inputs_.GetNumberOfElements(); ++i) {
        inputs_.GetIOElement(i).AllocateBuffer(maxFramesPerSlice_);
    }
    for (UInt32 i = 0; i < outputs_.GetNumberOfElements(); ++i) {
        outputs_.GetIOElement(i).AllocateBuffer(maxFramesPerSlice_);
    }
}

// Buffers are sized during DoInitialize, so raising the limit on an initialized unit would admit
// slices longer than its buffers.
OSStatus AUBase::CanSetMaxFrames() const {
    return IsInitialized() ? OSStatus{kAudioUnitErr_Initialized} : OSStatus{noErr};
}

// Accepts 1 to kAUMaxFramesPerSliceLimit and throws otherwise, keeping the old value. It neither
// looks at IsInitialized nor resizes buffers: DispatchSetProperty asks CanSetMaxFrames first, and
// the next DoInitialize allocates.
void AUBase::SetMaxFramesPerSlice(UInt32 nFrames) {
    ThrowQuietIf(nFrames == 0 || nFrames > kAUMaxFramesPerSliceLimit,
                 kAudioUnitErr_InvalidPropertyValue);
    maxFramesPerSlice_ = nFrames;
}

// ---- Scopes and elements ----

AUScope* AUBase::FindScope(AudioUnitScope inScope) noexcept {
    // An unknown scope gives null here. GetScope turns that into an exception, while
    // FindParameter, which is noexcept, returns it as a status.
    switch (inScope) {
    case kAudioUnitScope_Global:
        return &globalScope_;
    case kAudioUnitScope_Input:
        return &inputs_;
    case kAudioUnitScope_Output:
        return &outputs_;
    case kAudioUnitScope_Group:
        return &groups_;
    default:
        return nullptr;
    }
}

AUElement* AUBase::FindElement(AudioUnitScope inScope, AudioUnitElement inElement) noexcept {
    AUScope* scope = FindScope(inScope);
    return scope != nullptr ? scope->GetElement(inElement) : nullptr;
}

AUScope& AUBase::GetScope(AudioUnitScope inScope) {
    AUScope* scope = FindScope(inScope);
    ThrowQuietIf(scope == nullptr, kAudioUnitErr_InvalidScope);
    return *scope;
}

// The two failures differ: an unknown scope throws, while an element missing from a known scope
// comes back as null and is the caller's to check.
AUElement* AUBase::GetElement(AudioUnitScope inScope, AudioUnitElement inElement) {
    return GetScope(inScope).GetElement(inElement);
}

AUIOElement& AUBase::GetIOElement(AudioUnitScope inScope, AudioUnitElement inElement) {
    // The global scope's stream format is output 0's.
    if (inScope == kAudioUnitScope_Global) {
        // The element number is ignored on this path, so a caller that must refuse a bad one
        // checks it with GetElement first.
        return Output(0);
    }
    ThrowQuietIf(inScope != kAudioUnitScope_Input && inScope != kAudioUnitScope_Output,
                 kAudioUnitErr_InvalidScope);
    return GetScope(inScope).GetIOElement(inElement);
}

// The cast holds because the constructor fills inputs_ with AUInputElement objects. Adding another
// kind of element there would make it undefined behaviour.
AUInputElement& AUBase::Input(UInt32 inElement) {
    return static_cast<AUInputElement&>(inputs_.GetIOElement(inElement));
}

AUOutputElement& AUBase::Output(UInt32 inElement) {
    return static_cast<AUOutputElement&>(outputs_.GetIOElement(inElement));
}

bool AUBase::HasInput(UInt32 inElement) {
    // Looked up with GetElement rather than Input, so that a missing element can be answered with
    // false.
    auto* input = static_cast<AUInputElement*>(inputs_.GetElement(inElement));
    return input != nullptr && input->IsActive();
}

// ---- Parameters ----

OSStatus AUBase::GetParameter(AudioUnitParameterID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, AudioUnitParameterValue& outValue) {
    AUElement* element = nullptr;
    const OSStatus status = FindParameter(inID, inScope, inElement, element);
    // outValue is written only on success, so the caller's value survives an error.
    if (status == noErr) {
        outValue = element->GetParameter(inID);
    }
    return status;
}

OSStatus AUBase::SetParameter(AudioUnitParameterID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, AudioUnitParameterValue inValue,
                              UInt32 /*inBufferOffsetInFrames*/) {
    // NaN and infinities are refused before the lookup. The buffer offset is ignored and the value
    // is set at once; a change at a particular frame has to go through ScheduleParameter.
    if (!std::isfinite(inValue)) {
        return kAudioUnitErr_InvalidParameterValue;
    }
    AUElement* element = nullptr;
    const OSStatus status = FindParameter(inID, inScope, inElement, element);
    if (status == noErr) {
        element->SetParameter(inID, inValue);
    }
    return status;
}

// Checks scope, element and parameter in that order, so the status names the first thing that is
// wrong. outElement is set only on success.
OSStatus AUBase::FindParameter(AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AUElement*& outElement) noexcept {
    AUScope* scope = FindScope(inScope);
    if (scope == nullptr) {
        return kAudioUnitErr_InvalidScope;
    }
    AUElement* element = scope->GetElement(inElement);
    if (element == nullptr) {
        return kAudioUnitErr_InvalidElement;
    }
    if (!element->HasParameterID(inID)) {
        return kAudioUnitErr_InvalidParameter;
    }
    outElement = element;
    return noErr;
}

OSStatus AUBase::ScheduleParameter(const AudioUnitParameterEvent* inParameterEvent,
                                   UInt32 inNumEvents) {
    // An empty batch succeeds even with a null pointer.
    if (inNumEvents == 0) {
        return noErr;
    }
    if (inParameterEvent == nullptr) {
        return kAudio_ParamError;
    }
    // The whole batch is checked before anything is queued, so it is taken completely or not at
    // all. If the third of three events names an unknown parameter, the first two are not queued
    // either.
    for (UInt32 i = 0; i < inNumEvents; ++i) {
        const AudioUnitParameterEvent& event = inParameterEvent[i];
        AUScope* scope = FindScope(event.scope);
        if (scope == nullptr) {
            return kAudioUnitErr_InvalidScope;
        }
        AUElement* element = scope->GetElement(event.element);
        if (element == nullptr) {
            return kAudioUnitErr_InvalidElement;
        }
        if (!element->HasParameterID(event.parameter)) {
            return kAudioUnitErr_InvalidParameter;
        }
        if (event.eventType == kParameterEvent_Immediate) {
            if (!std::isfinite(event.eventValues.immediate.value)) {
                return kAudioUnitErr_InvalidParameterValue;
            }
        } else if (event.eventType == kParameterEvent_Ramped) {
            // Both ends of a ramp must be finite. Its duration is not checked, and zero is handled
            // later as a jump to the end value.
            if (!std::isfinite(event.eventValues.ramp.startValue) ||
                !std::isfinite(event.eventValues.ramp.endValue)) {
                return kAudioUnitErr_InvalidParameterValue;
            }
        } else {
            return kAudio_ParamError;
        }
    }
    // Compared by subtraction, so that a huge inNumEvents cannot overflow a sum. With 10 places
    // left, a batch of 11 is refused and the queue stays as it was.
    if (inNumEvents > kMaxScheduledParameterEvents - paramEventList_.size()) {
        return kAudioUnitErr_CannotDoInCurrentContext;
    }
    paramEventList_.insert(paramEventList_.end(), inParameterEvent, inParameterEvent + inNumEvents);
    return noErr;
}

OSStatus AUBase::GetParameterInfo(AudioUnitScope, AudioUnitParameterID, AudioUnitParameterInfo&) {
    return kAudioUnitErr_InvalidParameter;
}

// One list has to serve the scope although its elements may differ, so the element with the most
// parameters supplies it. With elements holding 2, 5 and 5 parameters, the second is used, since a
// tie keeps the earlier one. A null list asks for the count alone, and a scope without elements
// reports 0.
OSStatus AUBase::GetParameterList(AudioUnitScope inScope, AudioUnitParameterID* outParameterList,
                                  UInt32& outNumParameters) {
    const AUScope& scope = GetScope(inScope);
    const AUElement* richest = nullptr;
    for (UInt32 i = 0; i < scope.GetNumberOfElements(); ++i) {
        const AUElement* element = scope.GetElement(i);
        if (richest == nullptr ||
            element->GetNumberOfParameters() > richest->GetNumberOfParameters()) {
            richest = element;
        }
    }
    outNumParameters = richest != nullptr ? richest->GetNumberOfParameters() : 0;
    if (outParameterList != nullptr && richest != nullptr) {
        richest->GetParameterList(outParameterList);
    }
    return noErr;
}

OSStatus AUBase::GetParameterValueStrings(AudioUnitScope, AudioUnitParameterID, CFArrayRef*) {
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::GetParameterHistoryInfo(AudioUnitScope, AudioUnitParameterID, Float32&, Float32&) {
    return kAudioUnitErr_InvalidProperty;
}

// The name is stored without a retain. inShouldRelease tells the reader of the record, through a
// flag, to release it, so pass true only when a reference is being given away.
void AUBase::FillInParameterName(AudioUnitParameterInfo& ioInfo, CFStringRef inName,
                                 bool inShouldRelease) {
    ioInfo.cfNameString = inName;
    ioInfo.flags |= kAudioUnitParameterFlag_HasCFNameString;
    if (inShouldRelease) {
        ioInfo.flags |= kAudioUnitParameterFlag_CFNameRelease;
    }
    // The conversion fails when the UTF-8 form and its terminator do not fit the field. The field
    // is then made an empty string, so that a reader does not meet partial text.
    if (!CFStringGetCString(inName, ioInfo.name, sizeof ioInfo.name, kCFStringEncodingUTF8)) {
        ioInfo.name[0] = '\0';
    }
}

void AUBase::HasClump(AudioUnitParameterInfo& ioInfo, UInt32 inClumpID) {
    ioInfo.clumpID = inClumpID;
    ioInfo.flags |= kAudioUnitParameterFlag_HasClump;
}

// ---- Presets ----

OSStatus AUBase::GetPresets(CFArrayRef*) const {
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::NewFactoryPresetSet(const AUPreset&) {
    return kAudioUnitErr_InvalidProperty;
}

// The record only lends its name, so it is retained. The number is not checked here:
// DispatchSetProperty sends negative ones to this method and the rest to NewFactoryPresetSet.
OSStatus AUBase::NewCustomPresetSet(const AUPreset& inNewCustomPreset) {
    currentPresetNumber_ = inNewCustomPreset.presetNumber;
    currentPresetName_ = CFRef<CFStringRef>(inNewCustomPreset.presetName, kCFRetain);
    return noErr;
}

// A negative number or a missing name is refused with the current preset unchanged, because
// factory presets are numbered from 0.
bool AUBase::SetAFactoryPresetAsCurrent(const AUPreset& inPreset) {
    if (inPreset.presetNumber < 0 || inPreset.presetName == nullptr) {
        return false;
    }
    currentPresetNumber_ = inPreset.presetNumber;
    currentPresetName_ = CFRef<CFStringRef>(inPreset.presetName, kCFRetain);
    return true;
}

// ---- Listeners and notifications ----

OSStatus AUBase::AddPropertyListener(AudioUnitPropertyID inID, AudioUnitPropertyListenerProc inProc,
                                     void* inProcRefCon) {
    if (inProc == nullptr) {
        return kAudio_ParamError;
    }
    const std::lock_guard lock(propertyListenerMutex_);
    // Duplicates are kept: a listener added twice is called twice, and one RemovePropertyListener
    // call takes both away.
    propertyListeners_.push_back({inID, inProc, inProcRefCon});
    return noErr;
}

// The property, function and refCon must all match, so the same function registered with another
// refCon stays. Removing something that was not added still returns noErr.
OSStatus AUBase::RemovePropertyListener(AudioUnitPropertyID inID,
                                        AudioUnitPropertyListenerProc inProc, void* inProcRefCon) {
    const std::lock_guard lock(propertyListenerMutex_);
    std::erase_if(propertyListeners_, [&](const PropertyListener& listener) {
        return listener.propertyID == inID && listener.proc == inProc &&
               listener.refCon == inProcRefCon;
    });
    return noErr;
}

void AUBase::PropertyChanged(AudioUnitPropertyID inID, AudioUnitScope inScope,
                             AudioUnitElement inElement) {
    // Called outside the lock, so that a listener may add or remove listeners.
    std::vector<PropertyListener> listeners;
    {
        const std::lock_guard lock(propertyListenerMutex_);
        for (const PropertyListener& listener : propertyListeners_) {
            if (listener.propertyID == inID) {
                listeners.push_back(listener);
            }
        }
    }
    // The copy is fixed for this round. A listener that an earlier one removes is still called
    // once more, so its refCon has to outlive the round.
    for (const PropertyListener& listener : listeners) {
        listener.proc(listener.refCon, GetComponentInstance(), inID, inScope, inElement);
    }
}

OSStatus AUBase::SetRenderNotification(AURenderCallback inProc, void* inRefCon) {
    if (inProc == nullptr) {
        return kAudio_ParamError;
    }
    renderNotifications_->add(inProc, inRefCon);
    return noErr;
}

OSStatus AUBase::RemoveRenderNotification(AURenderCallback inProc, void* inRefCon) {
    renderNotifications_->remove(inProc, inRefCon);
    return noErr;
}

// The flags are taken by value, so the pre-render and post-render bits do not end up in the
// caller's ioActionFlags.
void AUBase::NotifyRender(AudioUnitRenderActionFlags flags, const AudioTimeStamp& inTimeStamp,
                          UInt32 inBusNumber, UInt32 inNumberFrames,
                          AudioBufferList& ioData) noexcept {
    renderNotifications_->notify(flags, inTimeStamp, inBusNumber, inNumberFrames, ioData);
}

// ---- Render ----

OSStatus AUBase::CheckRenderArguments(UInt32 inBusNumber, UInt32 inNumberFrames,
                                      AudioBufferList& ioData) {
    if (!IsInitialized()) {
        return kAudioUnitErr_Uninitialized;
    }
    if (inNumberFrames > maxFramesPerSlice_) {
        return kAudioUnitErr_TooManyFramesToProcess;
    }
    auto* output = static_cast<AUIOElement*>(outputs_.GetElement(inBusNumber));
    if (output == nullptr) {
        return kAudioUnitErr_InvalidElement;
    }
    // Settled before mBuffers is read, because the first buffer then decides who supplies the
    // memory and the loop runs over this count.
    if (ioData.mNumberBuffers != output->NumberBuffers()) {
        return kAudio_ParamError;
    }
    const bool ownBuffers = ioData.mBuffers[0].mData == nullptr;
    const UInt32 bytes = inNumberFrames * output->GetStreamFormat().mBytesPerFrame;
    for (UInt32 i = 0; i < ioData.mNumberBuffers; ++i) {
        AudioBuffer& buffer = ioData.mBuffers[i];
        // All buffers come from the caller or none do.
        if ((buffer.mData == nullptr) != ownBuffers) {
            return kAudio_ParamError;
        }
        if (buffer.mData != nullptr) {
            // A larger buffer is accepted and its size trimmed. For 512 frames of 4 bytes, a
            // 4096-byte buffer is reported as 2048 bytes, and a 1024-byte one is refused.
            if (buffer.mDataByteSize < bytes) {
                return kAudio_ParamError;
            }
            buffer.mDataByteSize = bytes;
        }
    }
    return noErr;
}

// When the arguments are refused, no pre-render notification is sent, but queued events are still
// applied and the post-render notification still goes out with the error flag.
OSStatus AUBase::DoRender(AudioUnitRenderActionFlags& ioActionFlags,
                          const AudioTimeStamp& inTimeStamp, UInt32 inBusNumber,
                          UInt32 inNumberFrames, AudioBufferList& ioData) {
    OSStatus status = CheckRenderArguments(inBusNumber, inNumberFrames, ioData);
    if (status == noErr) {
        NotifyRender(ioActionFlags | kAudioUnitRenderAction_PreRender, inTimeStamp, inBusNumber,
                     inNumberFrames, ioData);
        AUOutputElement& output = Output(inBusNumber);
        const bool callerBuffers = ioData.mBuffers[0].mData != nullptr;
        // A caller that brings memory has the output set to it and the result copied into it. A
        // caller with null data gets the list of the unit's own buffer instead.
        if (callerBuffers) {
            output.SetBufferList(ioData);
        } else {
            output.PrepareBuffer(inNumberFrames);
        }
        status = RenderBus(ioActionFlags, inTimeStamp, inBusNumber, inNumberFrames);
        if (status == noErr) {
            if (callerBuffers) {
                output.CopyBufferContentsTo(ioData);
            } else {
                output.CopyBufferListTo(ioData);
            }
        }
    }
    // Events the render did not consume still take effect, as of the slice end.
    if (!paramEventList_.empty()) {
        // The queue still holds events when a saved slice was reused, when a piece failed part
        // way, or when Render did not process them. Sorting first lets the latest event of each
        // parameter win.
        SortParamEvents();
        ApplyParamEvents(inNumberFrames, [](const AudioUnitParameterEvent&) { return true; });
        paramEventList_.clear();
    }
    AudioUnitRenderActionFlags postFlags = ioActionFlags | kAudioUnitRenderAction_PostRender;
    if (status != noErr) {
        postFlags |= kAudioUnitRenderAction_PostRenderError;
        OSStatus none = noErr;
        // Stored only when no error is pending, so the host reads the first of several failures.
        // Reading kAudioUnitProperty_LastRenderError clears it for the next one.
        lastRenderError_.compare_exchange_strong(none, status, std::memory_order_relaxed);
    }
    NotifyRender(postFlags, inTimeStamp, inBusNumber, inNumberFrames, ioData);
    return status;
}

// Equal sample times alone do not skip the render: the output must also manage to restore a saved
// result for this frame count. Otherwise Render runs again for the same time.
OSStatus AUBase::RenderBus(AudioUnitRenderActionFlags& ioActionFlags,
                           const AudioTimeStamp& inTimeStamp, UInt32 inBusNumber,
                           UInt32 inNumberFrames) {
    AUOutputElement& output = Output(inBusNumber);
    // A slice already rendered is answered with what that render produced (Apple's SDK skips
    // the render too, but an effect that processes in place then hands out its untouched
    // output buffer).
    if (!NeedsToRender(inTimeStamp) && output.RestoreRenderedOutput(inNumberFrames)) {
        return noErr;
    }
    const OSStatus status = Render(ioActionFlags, inTimeStamp, inNumberFrames);
    if (status == noErr) {
        output.SaveRenderedOutput(inNumberFrames);
    } else {
        // NeedsToRender has already recorded this time. Without the reset, a retry at the same
        // time could be answered with output saved from an earlier slice.
        ResetRenderTime();
    }
    return status;
}

// Compares for exact equality and records a new time as a side effect, so one request should ask
// only once. The starting value is the lowest Float64, so a first render at sample time 0 counts
// as new.
bool AUBase::NeedsToRender(const AudioTimeStamp& inTimeStamp) noexcept {
    if (inTimeStamp.mSampleTime == lastRenderSampleTime_.load(std::memory_order_relaxed)) {
        return false;
    }
    lastRenderSampleTime_.store(inTimeStamp.mSampleTime, std::memory_order_relaxed);
    return true;
}

// One sample time is shared by the outputs, so forgetting it means forgetting what each of them
// saved.
void AUBase::ResetRenderTime() noexcept {
    lastRenderSampleTime_.store(kNoLastRenderSampleTime, std::memory_order_relaxed);
    for (UInt32 i = 0; i < outputs_.GetNumberOfElements(); ++i) {
        static_cast<AUOutputElement*>(outputs_.GetElement(i))->ForgetRenderedOutput();
    }
}

// Orders the queue by start frame. Starts of 64, 0 and 64 become 0, 64 and 64 with the two equal
// ones in scheduling order, so the later call wins when both set one parameter.
void AUBase::SortParamEvents() noexcept {
    // Insertion sort: stable and allocation-free; the queue is short.
    auto& events = paramEventList_;
    for (std::size_t i = 1; i < events.size(); ++i) {
        // A copy, because the shifting below overwrites this position.
        const AudioUnitParameterEvent event = events[i];
        std::size_t j = i;
        while (j > 0 && eventStart(events[j - 1]) > eventStart(event)) {
            events[j] = events[j - 1];
            --j;
        }
        events[j] = event;
    }
}

// Walks the queue in order, so when several pending events name one parameter, the last one has
// the final say. atFrame goes to the element along with the event, which lets one ramp be applied
// again at successive frames. The queue itself is left unchanged.
template <class Pending> void AUBase::ApplyParamEvents(UInt32 atFrame, Pending pending) noexcept {
    for (const AudioUnitParameterEvent& event : paramEventList_) {
        if (!pending(event)) {
            continue;
        }
        // Elements and parameters were checked when the event was scheduled.
        if (AUElement* element = FindElement(event.scope, event.element)) {
            element->SetScheduledEvent(event.parameter, event, atFrame, 0);
        }
    }
}

// Cuts the slice at event starts and ramp ends, applies what is due at a piece's first frame, then
// processes that piece. For 512 frames with an immediate event at 100 and a 100-frame ramp from
// 200, the pieces start at 0, 100, 200 and 300.
OSStatus AUBase::ProcessForScheduledParams(ParameterEventList& inParamList,
                                           UInt32 inFramesToProcess, void* inUserData) {
    // The helpers work on paramEventList_ itself, so the events of another list would be ignored
    // without notice.
    if (&inParamList != &paramEventList_) {
        return kAudio_ParamError;
    }
    SortParamEvents();
    const SInt64 total = inFramesToProcess;
    OSStatus status = noErr;
    SInt64 pieceStart = 0;
    while (pieceStart < total) {
        // Looks for the nearest boundary strictly after pieceStart. A boundary equal to it would
        // give an empty piece, and the loop would not advance.
        SInt64 pieceEnd = total;
        for (const AudioUnitParameterEvent& event : paramEventList_) {
            const SInt64 start = eventStart(event);
            if (start > pieceStart && start < pieceEnd) {
                pieceEnd = start;
            }
            if (isRamp(event)) {
                const SInt64 end = rampEnd(event);
                if (end > pieceStart && end < pieceEnd) {
                    pieceEnd = end;
                }
            }
        }
        // Each event start and ramp end inside the slice is a piece start, so every event
        // is applied exactly where it falls.
        ApplyParamEvents(
            static_cast<UInt32>(pieceStart), [pieceStart](const AudioUnitParameterEvent& e) {
                if (!isRamp(e)) {
                    return eventStart(e) == pieceStart;
                }
                const SInt64 start = eventStart(e);
                const SInt64 end = rampEnd(e);
                const bool running = start <= pieceStart && pieceStart < end;
                // A ramp is no longer running at its end frame, yet it must be applied there once
                // to leave the parameter on its end value. One that ended before the slice, such
                // as a start of -100 with 50 frames, is caught up at frame 0.
                const bool endsHere = end == pieceStart || (pieceStart == 0 && end <= 0);
                return running || endsHere;
            });
        status =
            ProcessScheduledSlice(inUserData, static_cast<UInt32>(pieceStart),
                                  static_cast<UInt32>(pieceEnd - pieceStart), inFramesToProcess);
        // The queue is kept on failure, and DoRender then applies it as of the slice end.
        if (status != noErr) {
            break;
        }
        pieceStart = pieceEnd;
    }
    if (status == noErr) {
        // What is still running or still to come sets the value the slice ends with, unless a
        // later event of the same parameter has taken over.
        ApplyParamEvents(inFramesToProcess, [total, this](const AudioUnitParameterEvent& e) {
            // With 512 frames, an immediate event at 600 or a ramp from 400 to 700 is applied
            // here, at frame 512. An empty slice never entered the loop, so its ramps count
            // wherever they end.
            const bool pending =
                isRamp(e) ? total == 0 || rampEnd(e) >= total : eventStart(e) >= total;
            return pending && !HasLaterEvent(e);
        });
        // Cleared even if a ramp reaches past the slice, so the ramp does not carry on in the next
        // render unless it is scheduled again.
        paramEventList_.clear();
    }
    return status;
}

// The event must be a reference into paramEventList_, because its position is worked out from its
// address; a copy would give a meaningless index. Later means further along the sorted queue,
// which for equal starts is the one scheduled last.
bool AUBase::HasLaterEvent(const AudioUnitParameterEvent& event) const noexcept {
    const auto later = paramEventList_.begin() + (&event - paramEventList_.data()) + 1;
    return std::any_of(later, paramEventList_.end(), [&](const AudioUnitParameterEvent& other) {
        return other.scope == event.scope && other.element == event.element &&
               other.parameter == event.parameter;
    });
}

// A unit that uses ProcessForScheduledParams has to override this, since the default status ends
// the loop at its first piece.
OSStatus AUBase::ProcessScheduledSlice(void*, UInt32, UInt32, UInt32) {
    return kAudio_UnimplementedError;
}

} // namespace ausdk
