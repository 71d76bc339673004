/*
 * Loads an interface file for its owner, tracks the file's top-level objects and releases them
 * once. The optional list is also the open or closed state: an empty list means open, no list
 * means closed, after which loading and closing do nothing.
 */
#include <ZVAppKit/Controllers/ZVNibController.h>

#include <Platform/UI/Interface/InterfaceRegistry.h>
#include <Platform/UI/Windows/Window.h>

#include <QWidget>

ZVNibController::ZVNibController() : _topLevelObjects(std::vector<QPointer<QObject>>()) {}

ZVNibController::~ZVNibController()
{
    if (_topLevelObjects)
        platform::InterfaceRegistry::releaseTopLevelObjects(*_topLevelObjects);
}

void ZVNibController::loadNib()
{
    const QString name = nibName();
    // nibName is virtual, so a subclass has to call this from its own constructor or later; during
    // the base constructor the override is not yet in effect.
    if (name.isEmpty() || !_topLevelObjects)
        return;
    platform::InterfaceRegistry::shared().loadInterface(name, this, *_topLevelObjects);
}

void ZVNibController::disconnectObjects(const std::vector<QObject*>& objects)
{
    for (QObject* object : objects) {
        if (!object)
            continue;
        if (auto* preparing = dynamic_cast<ZVAppKit::ClosePreparing*>(object))
            preparing->prepareToClose();
        // Only views answer subviews: the program's windows are platform windows.
        auto* view = qobject_cast<QWidget*>(object);
        if (!view || dynamic_cast<platform::Window*>(view))
            continue;
        std::vector<QObject*> subviews;
        // Children that are windows of their own are left out of the walk.
        for (QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow())
                subviews.push_back(child);
        disconnectObjects(subviews);
    }
}

void ZVNibController::close()
{
    if (!_topLevelObjects)
        return;
    // Has to come before the release, while the objects are still alive to prepare.
    disconnectObjects(topLevelObjects());
    platform::InterfaceRegistry::releaseTopLevelObjects(*_topLevelObjects);
    _topLevelObjects.reset();
}

std::vector<QObject*> ZVNibController::topLevelObjects() const
{
    std::vector<QObject*> objects;
    // An object destroyed elsewhere has left a null pointer here and is skipped.
    if (_topLevelObjects)
        for (const QPointer<QObject>& object : *_topLevelObjects)
            if (object)
                objects.push_back(object.data());
    return objects;
}
