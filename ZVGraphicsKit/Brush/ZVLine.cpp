/*
 * Supplies the edge line's run-time class record and its text form, which joins the object's own
 * description with both end points.
 */
#include <ZVGraphicsKit/Brush/ZVLine.h>

#include <Platform/Core/GeometryText.h>

const platform::ClassInfo& ZVLine::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<ZVLine, platform::Object>("ZVLine").build();
    return info;
}

QString ZVLine::description() const
{
    return QStringLiteral("%1:%2 %3")
        .arg(Object::description(), platform::NSStringFromPoint(_from), platform::NSStringFromPoint(_to));
}
