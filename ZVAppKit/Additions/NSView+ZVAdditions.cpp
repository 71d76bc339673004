#include <ZVAppKit/Additions/NSView+ZVAdditions.h>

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

}  // namespace ZVAppKit
