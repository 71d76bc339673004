/*
 * Supplies the line class's type record and a description made of the base text and both points,
 * each written as "{x, y}".
 */
#include "ZVLine.h"

#include <Platform/Core/NumberText.h>

namespace {

QString pointText(platform::Point p)
{
    return QStringLiteral("{%1, %2}").arg(platform::numbertext::generalString(p.x),
                                          platform::numbertext::generalString(p.y));
}

}  // namespace

const platform::ClassInfo& ZVLine::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<ZVLine, platform::Object>("ZVLine").build();
    return info;
}

QString ZVLine::description() const
{
    // One three-argument arg() substitutes in a single pass, so percent signs in the base text
    // stay untouched.
    return QStringLiteral("%1:%2 %3").arg(Object::description(), pointText(_from), pointText(_to));
}
