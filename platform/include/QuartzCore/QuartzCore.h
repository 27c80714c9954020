#pragma once

#include <CoreGraphics/CoreGraphics.h>
#include <QuartzCore/CAGradientLayer.h>
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CALayerPresentation.h>
#include <QuartzCore/CAMediaTimingFunction.h>
#include <QuartzCore/CATextLayer.h>
#include <QuartzCore/CATransaction.h>
#include <QuartzCore/CATransform3D.h>
#include <QuartzCore/PropertyChange.h>
#include <QuartzCore/QPropertyTransitions.h>
