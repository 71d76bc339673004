#pragma once

// The drawing context's path value of a vector path, element by element, with the
// path's winding rule as the fill rule.

#include "ZVBezierPath.h"

#include <Platform/Graphics/Path.h>

platform::Path ZVPlatformPathOfBezierPath(const ZVBezierPath& path);
platform::FillRule ZVFillRuleOfBezierPath(const ZVBezierPath& path);
