/*
 * Names integers based on long, 64-bit on LP64 targets, and a floating-point time.
 */
#pragma once

typedef long NSInteger;
typedef unsigned long NSUInteger;
// Seconds.
typedef double NSTimeInterval;
