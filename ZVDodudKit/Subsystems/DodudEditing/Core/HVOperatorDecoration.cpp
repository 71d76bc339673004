/*
 * Keeps the state of an operator's read-out and reports changes to it by key. The setters write
 * their field inside changeValueForKey, under the keys the class record lists, while
 * initWithOperator writes most fields directly. The location alone sits behind a mutex, so even
 * code in this class reads it through location().
 */
#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperatorDecoration.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Core/HVOperator.h>

#include <Platform/Core/GeometryText.h>
#include <Platform/Core/NumberText.h>

const platform::ClassInfo& HVOperatorDecoration::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVOperatorDecoration, platform::Object>("HVOperatorDecoration")
        .property("operator", &HVOperatorDecoration::operator_, &HVOperatorDecoration::setOperator)
        .property("enabled", &HVOperatorDecoration::enabled, &HVOperatorDecoration::setEnabled)
        .property("tag", &HVOperatorDecoration::tag, &HVOperatorDecoration::setTag)
        .property("type", &HVOperatorDecoration::type, &HVOperatorDecoration::setType)
        .property("location", &HVOperatorDecoration::location, &HVOperatorDecoration::setLocation)
        .build();
    return info;
}

void HVOperatorDecoration::initWithOperator(const std::shared_ptr<HVOperator>& anOperator)
{
    _operator = anOperator;
    _enabled = true;
    _type = 0;
    _tag = 0;
    // Unlike the fields above, this goes through the setter, so the write takes the lock and is
    // reported under "location".
    setLocation(platform::Point());
}

platform::Rect HVOperatorDecoration::extent() const
{
    return platform::RectZero;
}

void HVOperatorDecoration::setOperator(const std::shared_ptr<HVOperator>& anOperator)
{
    changeValueForKey(u"operator", [&] { _operator = anOperator; });
}

void HVOperatorDecoration::setTag(std::int64_t tag)
{
    changeValueForKey(u"tag", [&] { _tag = tag; });
}

void HVOperatorDecoration::setType(std::int64_t type)
{
    changeValueForKey(u"type", [&] { _type = type; });
}

void HVOperatorDecoration::setEnabled(bool enabled)
{
    changeValueForKey(u"enabled", [&] { _enabled = enabled; });
}

platform::Point HVOperatorDecoration::location() const
{
    std::lock_guard lock(_locationLock);
    return _location;
}

void HVOperatorDecoration::setLocation(platform::Point location)
{
    changeValueForKey(u"location", [&] {
        // The lock ends with this block. The mutex is not recursive, so code that runs after the
        // block can call location() without a deadlock.
        std::lock_guard lock(_locationLock);
        _location = location;
    });
}

QString HVOperatorDecoration::description() const
{
    // A single arg call with all five texts fills the markers in one pass, so a "%2" inside the
    // base description stays plain text. extent() is virtual, so a subclass reports its own area.
    return QStringLiteral("%1 tag: %2 type: %3 location: %4 extent: %5")
        .arg(platform::Object::description(), platform::numbertext::intString(_tag), platform::numbertext::intString(_type),
             platform::NSStringFromPoint(location()), platform::NSStringFromRect(extent()));
}
