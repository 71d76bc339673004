/*
 * Keeps the item list and the selected index in step, and lays out and draws the button from them.
 * Inserting or removing items moves m_selected along with its item, and -1 means no selection.
 * Layout and drawing ask displayedItemIndex for the item to show, so pop-ups and pull-downs share
 * that code and differ only in the arrow. An index of -1 needs no special care there, since
 * itemAtIndex answers it with null.
 */
#include <Platform/UI/Controls/PopUpButtonCell.h>

#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>
#include <Platform/UI/Images/Image.h>

#include <algorithm>

namespace platform {

PopUpButtonCell::PopUpButtonCell()
{
    setButtonType(ButtonType::MomentaryPushIn);
}

void PopUpButtonCell::addItemWithTitle(const QString& title)
{
    Item item;
    item.title = title;
    addItem(item);
}

void PopUpButtonCell::addItem(const Item& item)
{
    m_items.push_back(item);
    // The first item of a pop-up is selected at once. A pull-down shows item 0 whatever the
    // selection, so it stays without one.
    if (m_selected < 0 && !m_pullsDown)
        m_selected = 0;
    setNeedsDisplay();
}

void PopUpButtonCell::insertItem(const Item& item, int index)
{
    // Index -3 becomes 0, and index 10 in a list of four becomes 4, the end.
    const int at = std::clamp(index, 0, numberOfItems());
    m_items.insert(m_items.begin() + at, item);
    // An insertion at or before the selected item pushes it back by one: with 2 selected,
    // inserting at 2 makes it 3, still the same item.
    if (m_selected >= at)
        ++m_selected;
    else if (m_selected < 0 && !m_pullsDown)
        m_selected = 0;
    setNeedsDisplay();
}

void PopUpButtonCell::removeItemAtIndex(int index)
{
    if (!itemAtIndex(index))
        return;
    m_items.erase(m_items.begin() + index);
    // The list is already shorter here. Removing the selected last item of four gives min(3, 2) =
    // 2, the new last; removing a selected item 1 keeps 1, which is now the item that followed it.
    if (m_selected == index)
        m_selected = m_items.empty() || m_pullsDown ? -1 : std::min(index, numberOfItems() - 1);
    else if (m_selected > index)
        --m_selected;
    setNeedsDisplay();
}

void PopUpButtonCell::removeAllItems()
{
    m_items.clear();
    m_selected = -1;
    setNeedsDisplay();
}

// The pointer leads into the vector, so it must not be kept across adding, inserting or removing
// items.
const PopUpButtonCell::Item* PopUpButtonCell::itemAtIndex(int index) const
{
    return index >= 0 && index < numberOfItems() ? &m_items[std::size_t(index)] : nullptr;
}

PopUpButtonCell::Item* PopUpButtonCell::itemAtIndex(int index)
{
    return index >= 0 && index < numberOfItems() ? &m_items[std::size_t(index)] : nullptr;
}

QString PopUpButtonCell::itemTitleAtIndex(int index) const
{
    const Item* item = itemAtIndex(index);
    return item ? item->title : QString();
}

int PopUpButtonCell::indexOfItemWithTitle(const QString& title) const
{
    // Compares the plain titles, not the attributed ones; of duplicates the first wins.
    for (int i = 0; i < numberOfItems(); ++i)
        if (m_items[std::size_t(i)].title == title)
            return i;
    return -1;
}

void PopUpButtonCell::selectItem(int index)
{
    m_selected = index >= 0 && index < numberOfItems() ? index : -1;
    setNeedsDisplay();
}

void PopUpButtonCell::setPullsDown(bool flag)
{
    m_pullsDown = flag;
    setNeedsDisplay();
}

void PopUpButtonCell::setArrowPosition(int position)
{
    m_arrowPosition = position;
    setNeedsDisplay();
}

Rect PopUpButtonCell::titleRectForBounds(const Rect& bounds) const
{
    const Item* item = itemAtIndex(displayedItemIndex());
    double left = bounds.minX() + 6;
    if (item && item->image)
        left += std::min(bounds.height(), item->image->size().width) + 2;
    // In bounds 120 wide and 22 high with a 16 wide picture and an arrow, the title starts at 6 +
    // 16 + 2 = 24 and ends at 120 - 14 - 2 = 104. A button too narrow for that gets a width of 0,
    // not a negative one.
    return Rect(left, bounds.minY(), std::max(0.0, bounds.maxX() - arrowWidth() - 2 - left), bounds.height());
}

Rect PopUpButtonCell::imageRectForBounds(const Rect& bounds) const
{
    const Item* item = itemAtIndex(displayedItemIndex());
    if (!item || !item->image)
        return Rect();
    const Size s = item->image->size();
    // A picture without size gets scale 0, which avoids dividing by zero. Only the height limits
    // the scale.
    const double scale = s.width > 0 && s.height > 0 ? std::min({1.0, bounds.height() / s.height}) : 0;
    const double w = s.width * scale, h = s.height * scale;
    // Alone in the button the picture is centred; beside a title it stands at the left.
    const double x = item->title.isEmpty() ? bounds.minX() + (bounds.width() - arrowWidth() - w) / 2 : bounds.minX() + 6;
    return Rect(x, bounds.minY() + (bounds.height() - h) / 2, w, h);
}

void PopUpButtonCell::drawImageWithFrame(const Rect& frame, QWidget*)
{
    const Item* item = itemAtIndex(displayedItemIndex());
    if (!item || !item->image)
        return;
    item->image->drawInRect(imageRectForBounds(frame), Rect(), BlendMode::Normal, isEnabled() ? 1.0 : 0.5, true);
}

void PopUpButtonCell::drawInteriorWithFrame(const Rect& frame, QWidget* view)
{
    drawImageWithFrame(frame, view);
    const QString shown = itemTitleAtIndex(displayedItemIndex());
    if (!shown.isEmpty()) {
        ValueMap attributes;
        attributes.insert(QStringLiteral("NSFont"), font().toValue());
        drawTitle(AttributedString(shown, attributes), titleRectForBounds(frame), view);
    }
    // Without an arrow arrowWidth is 0 as well, so the title has already been given that room.
    if (m_arrowPosition == NoArrow)
        return;
    // A pull-down's single triangle, or a pop-up's pair (flipped coordinates: y down).
    const double x = frame.maxX() - 11, y = frame.midY();
    setFillColor(Color::colorWithCalibratedWhite(0.15, isEnabled() ? 1.0 : 0.5));
    // The triangles are 7 wide and start 11 from the right edge, so they end 4 short of it, inside
    // the 14 that arrowWidth keeps.
    BezierPath arrows;
    if (m_pullsDown) {
        arrows.moveToPoint(Point(x, y - 2));
        arrows.lineToPoint(Point(x + 7, y - 2));
        arrows.lineToPoint(Point(x + 3.5, y + 2));
        arrows.closePath();
    } else {
        arrows.moveToPoint(Point(x, y - 1.5));
        arrows.lineToPoint(Point(x + 7, y - 1.5));
        arrows.lineToPoint(Point(x + 3.5, y - 5.5));
        arrows.closePath();
        arrows.moveToPoint(Point(x, y + 1.5));
        arrows.lineToPoint(Point(x + 7, y + 1.5));
        arrows.lineToPoint(Point(x + 3.5, y + 5.5));
        arrows.closePath();
    }
    arrows.fill();
}

}  // namespace platform
