#ifndef QUAVELLE_COREGRAPHICS_H
#define QUAVELLE_COREGRAPHICS_H

#include <CoreGraphics/CGColor.h>
#include <CoreGraphics/CGGeometry.h>

#endif
