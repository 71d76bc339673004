/*
 * Loads an inspector's interface file, keeps the file's top-level objects until they are replaced
 * or the inspector goes, and publishes the document under one key that can be read but not set
 * through key-value coding.
 */
#include <ZVAppKit/Inspectors/ZVInspector.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/KeyValueCoding.h>
#include <Platform/UI/Interface/InterfaceRegistry.h>

ZVInspector::~ZVInspector()
{
    platform::InterfaceRegistry::releaseTopLevelObjects(_topLevelObjects);
}

void ZVInspector::loadInterfaceFile()
{
    std::vector<QPointer<QObject>> objects;
    // A failed load is logged and not passed on; whatever the list holds by then is still stored,
    // so that it is released like the rest.
    if (nibName().isEmpty() || !platform::InterfaceRegistry::shared().loadInterface(nibName(), this, objects))
        ZV_ERROR(QStringLiteral("can't load %1 nib!").arg(nibName()));
    setTopLevelObjects(std::move(objects));
}

void ZVInspector::setDocument(platform::Responder* document)
{
    if (document == _document)
        return;
    // The store happens inside the announcement, so that controls bound to paths beginning with
    // "document" learn of the new value.
    changeValueForKey(DocumentKey, [&] { _document = document; });
}

std::vector<QObject*> ZVInspector::topLevelObjects() const
{
    std::vector<QObject*> objects;
    // The pointers are weak: an object deleted elsewhere reads as null and is left out.
    for (const QPointer<QObject>& object : _topLevelObjects)
        if (object)
            objects.push_back(object.data());
    return objects;
}

void ZVInspector::setTopLevelObjects(std::vector<QPointer<QObject>> objects)
{
    platform::InterfaceRegistry::releaseTopLevelObjects(_topLevelObjects);
    _topLevelObjects = std::move(objects);
}

platform::Value ZVInspector::valueForKey(QStringView key) const
{
    if (key == DocumentKey)
        return _document ? platform::Value(_document->runtimeObject()) : platform::Value();
    throw platform::UndefinedKeyError(QStringLiteral("ZVInspector"), key);
}

void ZVInspector::setValueForKey(const platform::Value&, QStringView key)
{
    // The document is the panel's to set.
    throw platform::UndefinedKeyError(QStringLiteral("ZVInspector"), key);
}
