#pragma once

// Included first by Apple's AudioUnitSDK when it is on the include path. The SDK's headers
// test clang's __has_feature in #if lines; GCC before 14 has no such operator, so it is given
// one that knows no feature.
#ifndef __has_feature
#define __has_feature(feature) 0
#endif
