#include "editor/AUv2ParameterBridge.h"

#include "au/ParamInfo.h"

#include <AudioToolbox/AudioUnitProperties.h>

#include <iterator>
#include <vector>

namespace {

constexpr AudioUnitParameterOptions kReadWrite =
    kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable;
// Mix, Spread and Feedback leave the high-resolution bit out here, though the unit's own
// parameter information gives it to all seven.
constexpr AudioUnitParameterOptions kReadWriteHighResolution =
    kReadWrite | kAudioUnitParameterFlag_IsHighResolution;

struct TreeRow {
    const char* identifier = "";
    AudioUnitParameterOptions flags = 0;
};

// Indexed by parameter ID, like kParamInfos, which gives names, ranges, units and the values
// used when the unit cannot be read (its defaults).
constexpr TreeRow kTreeRows[] = {
    {"rate", kReadWriteHighResolution},
    {"depth", kReadWriteHighResolution},
    {"random", kReadWriteHighResolution},
    {"mix", kReadWrite},
    {"spread", kReadWrite},
    {"feedback", kReadWrite},
    {"advanced", kReadWriteHighResolution},
};
static_assert(std::size(kTreeRows) == Quavelle::kParamCount);

// Rate, Depth and Random form the "main" group; the rest the "advanced" group.
constexpr std::size_t kMainGroupSize = 3;

} // namespace

AUv2ParameterBridge::~AUv2ParameterBridge() {
    stopSync();
}

std::shared_ptr<AUv2ParameterBridge> AUv2ParameterBridge::initWithAudioUnit(AudioUnit audioUnit) {
    if (!NSObject::init())
        return nullptr;
    audioUnit_ = audioUnit;
    createParameterTree();
    return self<AUv2ParameterBridge>();
}

void AUv2ParameterBridge::createParameterTree() {
    std::vector<std::shared_ptr<AUParameterNode>> parameters;
    for (AudioUnitParameterID id = 0; id < Quavelle::kParamCount; ++id) {
        const Quavelle::ParamInfo& info = Quavelle::kParamInfos[id];
        auto parameter = AUParameterTree::createParameterWithIdentifier(
            kTreeRows[id].identifier, info.name, id, info.min, info.max, info.unit, std::nullopt,
            kTreeRows[id].flags, {}, {});
        AudioUnitParameterValue value = info.defaultValue;
        // A failed read leaves the fallback in place.
        AudioUnitGetParameter(audioUnit_, id, kAudioUnitScope_Global, 0, &value);
        parameter->setValue(value);
        parameters.push_back(std::move(parameter));
    }

    const auto groupStart = parameters.begin() + kMainGroupSize;
    auto mainGroup = AUParameterTree::createGroupWithIdentifier(
        "main", "Main",
        std::vector<std::shared_ptr<AUParameterNode>>(parameters.begin(), groupStart));
    auto advancedGroup = AUParameterTree::createGroupWithIdentifier(
        "advanced", "Advanced",
        std::vector<std::shared_ptr<AUParameterNode>>(groupStart, parameters.end()));
    setParameterTree(AUParameterTree::createTreeWithChildren({mainGroup, advancedGroup}));

    // Installed only now, so the initial values above are not written back to the unit.
    const std::weak_ptr<AUv2ParameterBridge> weakBridge = weakSelf<AUv2ParameterBridge>();
    parameterTree_->setImplementorValueObserver(
        [weakBridge](AUParameter* parameter, AUValue value) {
            const auto bridge = weakBridge.lock();
            if (!bridge || bridge->audioUnit() == nullptr)
                return;
            AudioUnitSetParameter(bridge->audioUnit(),
                                  static_cast<AudioUnitParameterID>(parameter->address()),
                                  kAudioUnitScope_Global, 0, value, 0);
        });
    parameterTree_->setImplementorValueProvider([weakBridge](AUParameter* parameter) -> AUValue {
        const auto bridge = weakBridge.lock();
        if (!bridge || bridge->audioUnit() == nullptr)
            return parameter->value();
        AudioUnitParameterValue value = 0;
        AudioUnitGetParameter(bridge->audioUnit(),
                              static_cast<AudioUnitParameterID>(parameter->address()),
                              kAudioUnitScope_Global, 0, &value);
        return value;
    });
}

void AUv2ParameterBridge::startSync() {
    // An earlier timer would otherwise keep polling, unreachable, for the bridge's lifetime.
    stopSync();
    const std::weak_ptr<AUv2ParameterBridge> weakBridge = weakSelf<AUv2ParameterBridge>();
    setSyncTimer(NSTimer::scheduledTimerWithTimeInterval(
        kSyncInterval, true, [weakBridge](const std::shared_ptr<NSTimer>& timer) {
            const auto bridge = weakBridge.lock();
            if (!bridge || bridge->audioUnit() == nullptr) {
                timer->invalidate();
                return;
            }
            bridge->pollParameters();
        }));
}

void AUv2ParameterBridge::stopSync() {
    if (syncTimer_)
        syncTimer_->invalidate();
    setSyncTimer(nullptr);
}

void AUv2ParameterBridge::pollParameters() {
    if (!parameterTree_)
        return;
    for (const auto& parameter : parameterTree_->allParameters()) {
        AudioUnitParameterValue value = 0;
        if (AudioUnitGetParameter(audioUnit_,
                                  static_cast<AudioUnitParameterID>(parameter->address()),
                                  kAudioUnitScope_Global, 0, &value) != noErr)
            continue;
        if (parameter->value() != value)
            parameter->setValue(value, nullptr);
    }
}
