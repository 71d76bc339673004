/*
 * Before each paint the row works out how much of itself its ancestors leave visible, hides the
 * children that end past the right edge of that part, and draws dots where the first hidden one
 * begins. drawRect drives this: updateHiddenSubviews takes its limit from visibleRect and changes
 * the children, and only then does drawRect look for a hidden one. No result is cached, so a
 * repaint is enough to bring the row up to date.
 */
#include <ZVAppKit/FormatBar/ZVFormatBarPaletteView.h>

#include <ZVAppKit/Additions/NSView+ZVAdditions.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Text/AttributedString.h>
#include <Platform/Text/StringDrawing.h>
#include <Platform/Text/TextAttributes.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

std::vector<QWidget*> subviewsOf(const QWidget& view)
{
    std::vector<QWidget*> subviews;
    // A child that is a window of its own has no place in the row and is left out.
    for (QWidget* child : view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            subviews.push_back(child);
    return subviews;
}

}  // namespace

platform::Rect ZVFormatBarPaletteView::visibleRect() const
{
    // In widget coordinates (y down), clipped by every ancestor up to the window.
    QRect visible = rect();
    const QWidget* view = this;
    QPoint offset(0, 0);
    while (view->parentWidget() && !view->isWindow()) {
        offset += view->pos();
        view = view->parentWidget();
        // offset is this view's position inside the ancestor just reached, so shifting the
        // ancestor's rectangle by its negative puts it in this view's coordinates.
        visible &= view->rect().translated(-offset);
    }
    return convertRectFromWidget(QRectF(visible));
}

bool ZVFormatBarPaletteView::updateHiddenSubviews()
{
    const platform::Rect visible = visibleRect();
    // The 0.05 absorbs rounding: with 200 points visible, a control ending at 200 stays, while one
    // at x 150 with width 60 ends at 210 and is hidden.
    const double limit = visible.minX() + visible.width() + 0.05;
    bool overflows = false;
    for (QWidget* subview : subviewsOf(*this)) {
        const bool hide = subview->geometry().x() + subview->geometry().width() > limit;
        if (hide != subview->isHidden())
            subview->setHidden(hide);
        overflows = overflows || hide;
    }
    return overflows;
}

void ZVFormatBarPaletteView::drawRect(const platform::Rect&)
{
    if (!updateHiddenSubviews())
        return;
    std::vector<QWidget*> subviews = subviewsOf(*this);
    std::stable_sort(subviews.begin(), subviews.end(),
                     [](const QWidget* a, const QWidget* b) { return ZVAppKit::compareSubviewsByX(*a, *b) < 0; });
    const auto firstHidden = std::find_if(subviews.begin(), subviews.end(), [](const QWidget* v) { return v->isHidden(); });
    if (firstHidden == subviews.end())
        return;
    // The origin of its frame in this view's coordinates (y up), whole points.
    const platform::Rect frame = convertRectFromWidget(QRectF((*firstHidden)->geometry()));
    const platform::Point origin(std::floor(frame.minX()), std::floor(frame.minY()));
    const QString dots = QStringLiteral("...");
    // The dark copy goes over the light one, a point up and to the right: with the origin at (150,
    // 4) it lands on (151, 5).
    for (const auto& [white, shift] : {std::pair{0.8, 0.0}, std::pair{0.3, 1.0}}) {
        platform::ValueMap attributes;   // the default font
        attributes.insert(platform::NSForegroundColorAttributeName,
                          platform::Color::colorWithCalibratedWhite(white, 1.0).toValue());
        platform::drawAtPoint(platform::AttributedString(dots, attributes),
                              platform::Point(origin.x + shift, origin.y + shift));
    }
}
