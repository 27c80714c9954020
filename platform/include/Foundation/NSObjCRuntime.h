#ifndef QUAVELLE_NSOBJCRUNTIME_H
#define QUAVELLE_NSOBJCRUNTIME_H

typedef long NSInteger;
typedef unsigned long NSUInteger;
// Seconds.
typedef double NSTimeInterval;

#endif
