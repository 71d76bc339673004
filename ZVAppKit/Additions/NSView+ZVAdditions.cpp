#include <ZVAppKit/Additions/NSView+ZVAdditions.h>

#include <Platform/UI/Bindings/BindingNames.h>
#include <Platform/UI/Bindings/KeyValueHost.h>
#include <Platform/UI/Controls/Control.h>
#include <Platform/UI/Windows/Application.h>
#include <Platform/UI/Windows/Window.h>

#include <QPointer>
#include <QSplitter>
#include <QWidget>

namespace ZVAppKit {

int compareSubviewsByX(const QWidget& view, const QWidget& other)
{
    const int a = view.geometry().x(), b = other.geometry().x();
    return a < b ? -1 : a > b ? 1 : 0;
}

QSplitter* enclosingSplitView(const QWidget& view)
{
    for (QWidget* ancestor = view.parentWidget(); ancestor; ancestor = ancestor->parentWidget())
        if (auto* split = qobject_cast<QSplitter*>(ancestor))
            return split;
    return nullptr;
}

void removeSubviewBindings(QWidget& view)
{
    if (auto* host = dynamic_cast<platform::KeyValueHost*>(&view)) {
        for (const QString& name : {platform::NSSelectedObjectBinding, platform::NSContentValuesBinding,
                                    platform::NSContentObjectsBinding, platform::NSContentBinding,
                                    platform::NSValueBinding})
            host->unbind(name);
        for (const QString& name : host->exposedBindings())
            host->unbind(name);
        // Also what is bound under a name the class does not expose (the offset
        // control's "isEnabled"): a binding left behind keeps the model alive and
        // writes into a view whose window is gone.
        for (const QString& name : host->keyValueObject().boundBindings())
            host->unbind(name);
    }
    if (auto* control = dynamic_cast<platform::Control*>(&view))
        control->setTarget(nullptr);
    if (auto* references = dynamic_cast<ControllerReferences*>(&view))
        references->clearControllerReferences();

    // Over a copy: unbinding may make a view remove another. Every page of a tab
    // widget is a child of its stack, so the pages not shown are reached here too.
    QList<QPointer<QWidget>> children;
    for (QWidget* child : view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        children << child;
    for (const QPointer<QWidget>& child : children)
        if (child)
            removeSubviewBindings(*child);
}

platform::UndoManager* undoManagerForView(const QWidget& view)
{
    for (const QWidget* w = &view; w; w = w->parentWidget())
        if (const auto* responder = dynamic_cast<const platform::Responder*>(w))
            if (platform::UndoManager* manager = responder->undoManager())
                return manager;
    const auto* window = dynamic_cast<const platform::Window*>(view.window());
    platform::Window* main = platform::Application::sharedApplication().mainWindow();
    if (main && main != window && (!window || !window->canBecomeMainWindow()))
        return main->undoManager();
    return nullptr;
}

}  // namespace ZVAppKit
