/*
 * Finds a control's tint by walking up its parent widgets.
 */
#include <ZVAppKit/Cells/TintedArea.h>

#include <QWidget>

namespace ZVAppKit {

platform::Color tintOfAncestors(const QWidget* controlView)
{
    return tintOfAncestors(controlView, platform::Color::grayColor());
}

platform::Color tintOfAncestors(const QWidget* controlView, const platform::Color& fallback)
{
    // A control view that is itself a tinted area is passed over; a null view gives the fallback.
    for (const QWidget* w = controlView ? controlView->parentWidget() : nullptr; w; w = w->parentWidget())
        if (const auto* area = dynamic_cast<const TintedArea*>(w))
            return area->color();
    return fallback;
}

}  // namespace ZVAppKit
