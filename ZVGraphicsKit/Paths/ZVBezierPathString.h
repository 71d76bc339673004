#pragma once

// The text form of a path's elements: command letters with their coordinates,
// "M x y", "L x y", "C x1 y1 x2 y2 x y", "Z", and the relative m, l, c. Only the elements
// travel; line attributes and dash stay behind. Numbers are written and read without
// regard to the process locale.

#include <QString>

#include <memory>

class ZVBezierPath;

// Upper-case commands, one per element, each ending with a space; "" for an empty path.
QString NSStringFromZVBezierPath(const ZVBezierPath& path);

// Never fails: what cannot be read is stepped over with a warning, and whatever was
// built is returned.
std::shared_ptr<ZVBezierPath> ZVBezierPathFromString(const QString& string);
