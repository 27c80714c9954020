// The bundle's entry point: hosts resolve QuavelleAUv2Factory by the name Info.plist gives.
#include "au/QuavelleAUv2.h"

#include <AudioUnitSDK/AUPlugInDispatch.h>

using Quavelle::QuavelleAUv2;

AUSDK_COMPONENT_ENTRY(ausdk::AUBaseFactory, QuavelleAUv2)
