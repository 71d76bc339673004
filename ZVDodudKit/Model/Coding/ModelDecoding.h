#pragma once

// How the model's classes read references from a document: a key may be absent or hold
// nothing (its object failed to decode, or a conditional reference was not written),
// which reads as none; a key holding an object of another class means the document is
// damaged, and the object being read is dropped (platform::DecodingError, which the coder
// turns into a warning). Members of a list that are of the wrong kind are left out with
// a warning of their own, so one bad member does not cost its container.

#include <Platform/Core/Coder.h>
#include <Platform/Core/Value.h>

#include <QString>
#include <QStringView>

#include <memory>
#include <string>

namespace ZVDodudModel {

// The object under the key as T; null when the key holds nothing; DecodingError when it
// holds something else. `what` names the key in the error.
template <class T>
std::shared_ptr<T> decodeOptionalObject(platform::Coder& coder, QStringView key, const char* what)
{
    const platform::Value value = coder.decodeObjectForKey(key);
    if (value.isNilOrNull())
        return nullptr;
    std::shared_ptr<T> object = value.objectAs<T>();
    if (!object)
        throw platform::DecodingError(std::string("an object's ") + what + " is of the wrong kind");
    return object;
}

// Logs the member of a list that is left out and, when the coder collects warnings (the
// XML reader), records the "Invalid object" warning with the member's class.
void reportInvalidMember(platform::Coder& coder, const platform::Value& member, const char* list);

// Records a warning of that type and description (both localized here) when the coder
// collects warnings (the XML reader).
void reportWarning(platform::Coder& coder, const QString& type, const QString& description);

}  // namespace ZVDodudModel
