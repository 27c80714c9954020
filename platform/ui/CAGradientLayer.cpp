/*
 * Creates gradient layers through alloc, which hands them out as shared pointers.
 */
#include <QuartzCore/CAGradientLayer.h>

std::shared_ptr<CAGradientLayer> CAGradientLayer::layer() {
    return alloc<CAGradientLayer>();
}
