#include <AudioUnitSDK/AUOutputElement.h>

namespace ausdk {

AUOutputElement::AUOutputElement(AUBase& audioUnit) : AUIOElement(audioUnit) {}

} // namespace ausdk
