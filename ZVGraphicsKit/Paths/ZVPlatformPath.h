#pragma once

// The drawing context's view of a vector path: its platform path (the path's own
// cached one) and its winding rule as the fill rule; and a vector path of a Qt path.

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Graphics/Path.h>

#include <memory>

class QPainterPath;

// The path's cached platform path, or an empty one; valid while the path is unchanged.
const platform::Path& ZVPlatformPathOfBezierPath(const ZVBezierPath& path);
platform::FillRule ZVFillRuleOfBezierPath(const ZVBezierPath& path);

// A vector path of the widgets' Qt path, with its fill rule as the winding rule.
std::shared_ptr<ZVBezierPath> ZVBezierPathOfNSBezierPath(const QPainterPath& path);
