#pragma once

// The drawing context's path value of a vector path, element by element, with the
// path's winding rule as the fill rule.

#include "ZVBezierPath.h"

#include <Platform/Graphics/Path.h>

#include <memory>

class QPainterPath;

platform::Path ZVPlatformPathOfBezierPath(const ZVBezierPath& path);
platform::FillRule ZVFillRuleOfBezierPath(const ZVBezierPath& path);
// A vector path of the widgets' Qt path, with its fill rule as the winding rule.
std::shared_ptr<ZVBezierPath> ZVBezierPathOfNSBezierPath(const QPainterPath& path);
