#pragma once

// Additions to views: ordering by position, the enclosing split view, and the
// disconnecting of a view tree before its window goes away.

class QSplitter;
class QWidget;

namespace platform {
class UndoManager;
}

namespace ZVAppKit {

// What a view answers that refers to controllers other than through bindings (a
// target, a delegate, a data source): it lets go of all of them.
class ControllerReferences {
public:
    virtual ~ControllerReferences() = default;
    virtual void clearControllerReferences() = 0;
};

// By the x of the frame origins: -1 when the first view's is smaller, 1 when larger,
// 0 when equal (sorts views left to right).
int compareSubviewsByX(const QWidget& view, const QWidget& other);

// The nearest ancestor that is a split view; null when there is none.
QSplitter* enclosingSplitView(const QWidget& view);

// Disconnects the view and everything inside it before its window closes: the common
// bindings ("selectedObject", "contentValues", "contentObjects", "content", "value")
// and every exposed binding of each bindable view go (and any other binding it has),
// controls lose their target and
// views their delegates and data sources (ControllerReferences). Pages of tab widgets
// are reached whether shown or not.
void removeSubviewBindings(QWidget& view);

// The undo manager a gesture in the view groups: the first that the view or an
// ancestor names (Responder::undoManager); for a view in a panel or palette, which
// never becomes main, else the main window's, whose document the edit goes to.
platform::UndoManager* undoManagerForView(const QWidget& view);

}  // namespace ZVAppKit
