/*
 * Creates text layers through alloc, which hands them out as shared pointers.
 */
#include <QuartzCore/CATextLayer.h>

std::shared_ptr<CATextLayer> CATextLayer::layer() {
    return alloc<CATextLayer>();
}
