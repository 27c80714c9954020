#include <AppKit/AUCocoaUIBase.h>

// Out of line so the interface's type information lives once, in the runtime library, and a
// host can cast to it across bundle boundaries.
AUCocoaUIBase::~AUCocoaUIBase() = default;
