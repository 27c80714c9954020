#pragma once

#include <CoreGraphics/CGGeometry.h>
#include <Foundation/NSObject.h>

#include <atomic>
#include <memory>

class NSScreen : public NSObject {
public:
    static std::shared_ptr<NSScreen> mainScreen();

    // Pixels per point. A setting of the runtime: 2 unless the host or a test sets another.
    CGFloat backingScaleFactor() const;
    // Values that are not finite and positive are ignored.
    void setBackingScaleFactor(CGFloat scale);

private:
    std::atomic<CGFloat> backingScaleFactor_{2};
};
