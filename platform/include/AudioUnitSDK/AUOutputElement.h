#pragma once

#include <AudioUnitSDK/AUScopeElement.h>

namespace ausdk {

// An output element: the bus a host renders from.
class AUOutputElement : public AUIOElement {
public:
    explicit AUOutputElement(AUBase& audioUnit);
};

} // namespace ausdk
