/*
 * Keeps a list of selected objects together with a proxy built from that same list, and publishes
 * both as key-value properties. Setting the list replaces the proxy; a proxy still held elsewhere
 * goes on standing for the earlier objects.
 */
#include <Platform/UI/Bindings/ObjectController.h>

#include <Platform/UI/Bindings/SelectionProxy.h>

#include <Platform/Core/KeyValueCoding.h>

namespace platform {

// Starting with a proxy over an empty list means selection() is not null before the first
// setSelectedObjects.
ObjectController::ObjectController() : m_selection(std::make_shared<SelectionProxy>(ValueList())) {}

ObjectController::~ObjectController() = default;

const ClassInfo& ObjectController::staticClassInfo()
{
    static const ClassInfo info = ClassBuilder<ObjectController, Object>("NSObjectController")
        .property("selectedObjects", &ObjectController::selectedObjects, &ObjectController::setSelectedObjects)
        .property("selection", &ObjectController::selection)
        .dependentKeys("selection", {"selectedObjects"})
        .build();
    return info;
}

void ObjectController::setSelectedObjects(const ValueList& objects)
{
    // Both members change inside one announced change, so an observer told afterwards finds the
    // list and its proxy in step.
    changeValueForKey(u"selectedObjects", [&] {
        m_selectedObjects = objects;
        m_selection = std::make_shared<SelectionProxy>(objects);
    });
}

}  // namespace platform
