/*
 * Overloads that GoogleTest finds through argument-dependent lookup when it prints the values of a
 * failed assertion. That lookup is why the QString overload is global while the others stand in
 * namespace platform, beside the types they print.
 */
#pragma once

// Qt and platform values in GoogleTest's failure messages.

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Value.h>
#include <Platform/Graphics/Color.h>
#include <Platform/Graphics/RGBAColor.h>

#include <QString>

#include <ostream>

// The quotes show where the text begins and ends: an empty string prints as "" and trailing spaces
// stay visible.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace platform {

inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const Size& s, std::ostream* os) { *os << "(" << s.width << " x " << s.height << ")"; }
inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ")";
}
inline void PrintTo(const RGBAColor& c, std::ostream* os)
{
    *os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
inline void PrintTo(const Color& c, std::ostream* os) { *os << c.description().toStdString(); }
// Values and kit values print their descriptions.
inline void PrintTo(const Value& v, std::ostream* os) { *os << v.description().toStdString(); }
inline void PrintTo(const CustomValue& v, std::ostream* os) { *os << v.description().toStdString(); }

}  // namespace platform
