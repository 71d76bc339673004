#pragma once

// The controller that views bind to when they show the selected objects of a document:
// it holds the selected objects ("selectedObjects") and offers them as one object,
// "selection" (a SelectionProxy), so that a view bound to "selection.fill_color" shows
// the common colour, a placeholder for several different ones, and writes its edits
// into every selected object. A new selection is a new proxy, announced under
// "selection".

#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <memory>

namespace platform {

class SelectionProxy;

class ObjectController : public Object {
public:
    ObjectController();
    ~ObjectController() override;

    static const ClassInfo& staticClassInfo();
    const ClassInfo& classInfo() const override { return staticClassInfo(); }

    const ValueList& selectedObjects() const { return m_selectedObjects; }
    void setSelectedObjects(const ValueList& objects);
    std::shared_ptr<SelectionProxy> selection() const { return m_selection; }

private:
    ValueList m_selectedObjects;
    std::shared_ptr<SelectionProxy> m_selection;
};

}  // namespace platform
