/*
 * Draws the cell's own title as its whole interior and renews that title whenever an item is
 * selected.
 */
#include <ZVAppKit/Cells/ZVSimpleTextPopUpButtonCell.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Text/StringDrawing.h>
#include <Platform/Text/TextAttributes.h>

void ZVSimpleTextPopUpButtonCell::selectItem(int index)
{
    // The title comes from the index passed in, not from the current selection, so it can be set
    // before the base class moves the selection.
    setTitle(itemTitleAtIndex(index));
    setNeedsDisplay();
    platform::PopUpButtonCell::selectItem(index);
}

void ZVSimpleTextPopUpButtonCell::drawInteriorWithFrame(const platform::Rect& frame, QWidget*)
{
    platform::Rect t = titleRectForBounds(frame);
    // A frame 100 wide and 20 high at x 5 gives (16, 0, 70, 18).
    if (t.isEmpty())
        t = platform::Rect(frame.origin.x + 11, 0, frame.size.width - 30, frame.size.height - 2);
    platform::ValueMap attributes;
    attributes.insert(platform::NSFontAttributeName,
                      platform::Font::systemFontOfSize(platform::Font::systemFontSizeForControlSize(2)).toValue());
    attributes.insert(platform::NSForegroundColorAttributeName,
                      platform::Color::colorWithCalibratedWhite(isEnabled() ? 0.0 : 0.5).toValue());
    const platform::AttributedString text(title(), attributes);
    // Text 12 high in a rectangle 18 high starts 3 points down. Text taller than the rectangle
    // gets a negative offset and spills over equally above and below.
    const double textHeight = platform::drawingSize(text).height;
    platform::drawInRect(text, platform::Rect(t.origin.x, t.origin.y + (t.size.height - textHeight) * 0.5,
                                              t.size.width, t.size.height));
}
