/*
 * Turns an image browser into a picker that follows the pointer. A pointer move only changes the
 * selection; a press changes it and then sends the action through performClick. The drag session
 * begun by that press does the same for each new item it reaches, and its release or cancellation
 * is reported to the delegate. Label attributes start from the base browser's and are kept after
 * the first request.
 */
#include <ZVAppKit/Browser/ZVImageSelector.h>

#include <ZVAppKit/Additions/NSEvent+ZVAdditions.h>
#include <ZVAppKit/Browser/ZVImageBrowserDelegate.h>

#include <Platform/Text/FontDatabase.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/UI/Scrolling/ScrollView.h>

using platform::Event;
using platform::Point;
using platform::Rect;

ZVImageSelector::ZVImageSelector(QWidget* parent) : ZVImageBrowser(parent) {}

platform::ValueMap ZVImageSelector::_commonSetCellAttribs(platform::ValueMap attributes) const
{
    static const QString boldLabelFont = QStringLiteral("Lucida Grande Bold");
    // The base font stays in the map when the bold face is not installed.
    if (platform::FontDatabase::shared().faceWithName(boldLabelFont))
        attributes.insert(platform::NSFontAttributeName, platform::Font::fontWithName(boldLabelFont, 9).toValue());
    platform::ParagraphStyle style;
    style.alignment = platform::NSCenterTextAlignment;
    style.lineBreakMode = platform::NSLineBreakByWordWrapping;
    attributes.insert(platform::NSParagraphStyleAttributeName, style.toValue());
    return attributes;
}

platform::ValueMap ZVImageSelector::cellLabelAttributes() const
{
    // While the cache is filled, later changes to the base class's attributes are not picked up.
    if (!_cellLabelAttributes)
        _cellLabelAttributes = _commonSetCellAttribs(ZVImageBrowser::cellLabelAttributes());
    return *_cellLabelAttributes;
}

platform::ValueMap ZVImageSelector::selectedCellLabelAttributes() const
{
    if (!_selectedCellLabelAttributes)
        _selectedCellLabelAttributes = _commonSetCellAttribs(ZVImageBrowser::selectedCellLabelAttributes());
    return *_selectedCellLabelAttributes;
}

Rect ZVImageSelector::rectForLabel(const QString&, const Rect& cell, const Rect& imageRect, std::size_t) const
{
    // A cell at x 100 and 80 wide gets a strip from 102 that is 76 wide, so 2 points stay free on
    // each side.
    return Rect(cell.origin.x + 2, imageRect.maxY(), cell.size.width - 4, 25);
}

void ZVImageSelector::mouseMoved(const Event& event)
{
    const Point p = ZVAppKit::locationInView(event, *this);
    Rect visible = bounds();
    if (platform::ScrollView* scroll = enclosingScrollView())
        visible = convertRectFromWidget(scroll->documentVisibleRect());
    // Moves outside the visible part are ignored until the pointer has been inside it once; after
    // that they are hit-tested too, so leaving can change the selection.
    if (visible.contains(p))
        _mouseOver = true;
    else if (!_mouseOver)
        return;
    const std::size_t index = _indexAtPoint(p);
    if (index != selectedItem())
        selectItemAtIndex(index);
}

void ZVImageSelector::performClick()
{
    if (_target && !_action.isEmpty() && _target->respondsToAction(_action))
        _target->tryToPerform(_action, this);
}

void ZVImageSelector::mouseDown(const Event& event)
{
    // The selection changes before the action goes out, so the target can read the new item while
    // handling it.
    selectItemAtIndex(_indexAtPoint(ZVAppKit::locationInView(event, *this)));
    performClick();
    // The second press of a double click has already sent the single action above. It starts no
    // drag session, so this press brings no end-of-selection message.
    if (event.clickCount() == 2) {
        if (_target && !_doubleAction.isEmpty() && _target->respondsToAction(_doubleAction))
            _target->tryToPerform(_doubleAction, this);
        return;
    }
    beginDragSession(std::make_shared<platform::DragSession>(*this, ZVAppKit::undoManagerForView(*this)), event);
}

void ZVImageSelector::dragSessionMoved(const Event& event)
{
    if (event.type() == platform::EventType::Periodic)
        return;
    const std::size_t index = _indexAtPoint(ZVAppKit::locationInView(event, *this));
    // Dragging about inside one item does not repeat the action.
    if (index != selectedItem()) {
        selectItemAtIndex(index);
        performClick();
    }
}

void ZVImageSelector::dragSessionEnded(const Event&)
{
    if (_delegate)
        _delegate->didEndSelectionForImageBrowser(*this);
}

void ZVImageSelector::dragSessionCancelled()
{
    // Escape ends the pick where it stands, as a release would.
    if (_delegate)
        _delegate->didEndSelectionForImageBrowser(*this);
}
