/*
 * Keeps an object's integer tag in a dynamic Qt property, so a null or untagged object reads as 0.
 */
#include <Platform/UI/Actions/UserInterfaceItem.h>

#include <QObject>
#include <QVariant>

namespace platform {

namespace {
constexpr const char* kTagProperty = "platformTag";
}

int tagOf(const QObject* object)
{
    return object ? object->property(kTagProperty).toInt() : 0;
}

void setTag(QObject* object, int tag)
{
    if (object)
        object->setProperty(kTagProperty, tag);
}

}  // namespace platform
