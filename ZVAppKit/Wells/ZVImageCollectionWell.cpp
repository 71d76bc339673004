/*
 * Draws an image well with a small triangle and, when pressed, hangs a palette of image
 * collections below it. The well is the palette's delegate and data source, and forwards the
 * palette's questions to its own delegate. A choice comes back through
 * selectionChangedForImageCollectionPalette, which asks the delegate for the matching object and
 * stores it with updateRepresentedObject, so picture and bindings follow.
 */
#include <ZVAppKit/Wells/ZVImageCollectionWell.h>

#include <ZVAppKit/Browser/ZVImageSelector.h>
#include <ZVAppKit/Paths/NSBezierPath+ZVAdditions.h>
#include <ZVAppKit/Wells/ZVImageCollectionWellDelegate.h>

#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>
#include <Platform/UI/Images/Image.h>

#include <algorithm>

using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

bool isRegularSize(int controlSize)
{
    // Size 0 gets the rounded border and the larger triangle; every other value gets the small
    // layout.
    return controlSize == 0;
}

}  // namespace

ZVImageCollectionWell::ZVImageCollectionWell(QWidget* parent) : ZVDroppableImageView(parent) {}

ZVImageCollectionWell::~ZVImageCollectionWell() = default;

ZVImageCollectionWellDelegate* ZVImageCollectionWell::wellDelegate() const
{
    // The inherited delegate pointer may be null or point to an object that handles only drops.
    // Both give null here, so callers must test the result. The cast is repeated on each call, so
    // a replaced delegate is picked up at once.
    return dynamic_cast<ZVImageCollectionWellDelegate*>(_delegate);
}

Rect ZVImageCollectionWell::rectForPopUp() const
{
    // For bounds of 100 by 60 at the origin, the regular size gives a 10 by 10 square at (85, 45),
    // and the small size a 6 by 6 square at (90, 51).
    const Rect b = bounds();
    // The lower right corner; the view is flipped, so "above the bottom" is maxY minus.
    if (isRegularSize(cell()->controlSize()))
        return Rect(b.maxX() - 15, b.maxY() - 5 - 10, 10, 10);
    return Rect(b.maxX() - 10, b.maxY() - 3 - 6, 6, 6);
}

void ZVImageCollectionWell::drawPopUpAffordance()
{
    const Rect a = rectForPopUp();
    const double cx = a.origin.x + a.size.width / 2, cy = a.origin.y + a.size.height / 2;
    const float r = float(std::min(a.size.width, a.size.height) / 2);
    // The factor is half the square root of 3, which makes the triangle equilateral. In a 10 by 10
    // square centred at (90, 50), r is 5 and s about 4.33: the tip is at (90, 55) and the upper
    // corners are at y 47.5.
    const float s = r * 0.8660254f;
    platform::BezierPath triangle;   // pointing down on screen
    triangle.moveToPoint(Point(cx, cy + r));
    triangle.lineToPoint(Point(cx + s, cy - r / 2));
    triangle.lineToPoint(Point(cx - s, cy - r / 2));
    triangle.closePath();
    triangle.setLineWidth(2);
    platform::setStrokeColor(Color::whiteColor());
    // Stroked before the fill, which covers the inner half of the line and leaves a white rim one
    // unit wide. The rim keeps the triangle visible on a dark picture.
    triangle.stroke();
    platform::setFillColor(isEnabled() ? Color::blackColor() : Color::grayColor());
    triangle.fill();
}

void ZVImageCollectionWell::drawRect(const Rect&)
{
    const bool regular = isRegularSize(cell()->controlSize());
    const Rect b = bounds();
    if (const std::shared_ptr<platform::Image>& picture = image()) {
        // The regular size keeps the picture 5 units clear of the edge, inside the rounded border;
        // the small size uses the whole bounds.
        const Rect area = regular ? b.insetBy(5, 5) : b;
        const Rect r = cell()->imageRectForBounds(area);
        picture->drawInRect(r, Rect(), platform::BlendMode::Normal, isEnabled() ? 1.0 : 0.5, true);
    }
    // The half-unit shift puts one-unit lines on pixel centres, so they are not smeared over two
    // pixels. Bounds of 100 by 60 give an outline from (1.5, 1.5) to (98.5, 58.5), once the width
    // and height are reduced by 1 below.
    Rect frame = b.insetBy(1, 1).offsetBy(0.5, 0.5);
    if (!regular) {
        platform::setStrokeColor(Color::darkGrayColor());
        platform::BezierPath::strokeRect(Rect(frame.origin.x, frame.origin.y, frame.size.width - 1, frame.size.height - 1));
    } else {
        platform::BezierPath outline = ZVAppKit::bezierPathWithRoundedRect(
            Rect(frame.origin.x, frame.origin.y, frame.size.width - 1, frame.size.height - 1), 4);
        outline.setLineWidth(2);
        platform::setStrokeColor(Color::whiteColor());
        // The wide white line goes first; the gray one drawn over its middle leaves half a unit of
        // white on either side.
        outline.stroke();
        outline.setLineWidth(1);
        platform::setStrokeColor(isEnabled() ? Color::darkGrayColor() : Color::lightGrayColor());
        outline.stroke();
    }
    // Drawn last, so it lies over both the picture and the border.
    drawPopUpAffordance();
}

std::unique_ptr<ZVImageCollectionPalette> ZVImageCollectionWell::imageCollectionPalette()
{
    auto palette = std::make_unique<ZVImageCollectionPalette>();
    // The palette calls back into this well for its contents and its selection.
    palette->setDelegate(this);
    palette->setDataSource(this);
    return palette;
}

void ZVImageCollectionWell::mouseDown(const platform::Event&)
{
    if (!isEnabled())
        return;
    // The palette of the last pop-up goes first; its window goes with it.
    _palette.reset();
    // Kept in a member so that the palette outlives this call.
    _palette = imageCollectionPalette();
    if (_showLabelsInPopUp)
        if (ZVImageSelector* selector = _palette->imagesSelector())
            selector->setImagePosition(ZVAppKit::ImageBrowserImageAbove);
    // The palette's top left at the well's lower left: it hangs below the well.
    _palette->popUpAtLocation(Point(0, bounds().size.height), this);
}

void ZVImageCollectionWell::selectionChangedForImageCollectionPalette(ZVImageCollectionPalette& palette)
{
    ZVImageCollectionWellDelegate* d = wellDelegate();
    if (!d)
        return;
    // The new object is stored before the delegate is told, so the delegate finds the well already
    // showing the choice.
    updateRepresentedObject(d->imageCollectionWellRepresentedObjectForItemAtIndex(
        *this, (long long)(palette.selectedItemIndex()), (long long)(palette.selectedCollectionIndex())));
    d->selectionChangedForImageCollectionWell(*this);
}

void ZVImageCollectionWell::customizeMenu(platform::PopUpButtonCell& menu, ZVImageCollectionPalette&)
{
    // Without a suitable delegate the menu stays as the palette made it.
    if (ZVImageCollectionWellDelegate* d = wellDelegate())
        d->imageCollectionWellCustomizeCollectionMenu(*this, menu);
}

std::size_t ZVImageCollectionWell::countOfCollections()
{
    ZVImageCollectionWellDelegate* d = wellDelegate();
    // Without a suitable delegate the palette is told there are no collections; the methods below
    // fall back in the same way, to an empty label, a null image or zero items.
    return d ? d->countOfCollectionsForImageCollectionWell(*this) : 0;
}

QString ZVImageCollectionWell::labelForCollectionAtIndex(long long collection)
{
    ZVImageCollectionWellDelegate* d = wellDelegate();
    return d ? d->imageCollectionWellLabelForCollectionAtIndex(*this, collection) : QString();
}

std::shared_ptr<platform::Image> ZVImageCollectionWell::imageForCollectionAtIndex(long long collection)
{
    ZVImageCollectionWellDelegate* d = wellDelegate();
    return d ? d->imageCollectionWellImageForCollectionAtIndex(*this, collection) : nullptr;
}

long long ZVImageCollectionWell::countOfItemsForCollectionAtIndex(long long collection)
{
    ZVImageCollectionWellDelegate* d = wellDelegate();
    return d ? d->imageCollectionWellCountOfItemsForCollectionAtIndex(*this, collection) : 0;
}

QString ZVImageCollectionWell::labelForItemAtIndex(long long item, long long collection)
{
    ZVImageCollectionWellDelegate* d = wellDelegate();
    // The item comes before the collection, here and in the delegate's method. Both are long long,
    // so swapped arguments would still compile. Neither is range-checked here.
    return d ? d->imageCollectionWellLabelForItemAtIndex(*this, item, collection) : QString();
}

std::shared_ptr<platform::Image> ZVImageCollectionWell::imageForItemAtIndex(long long item, long long collection)
{
    ZVImageCollectionWellDelegate* d = wellDelegate();
    return d ? d->imageCollectionWellImageForItemAtIndex(*this, item, collection) : nullptr;
}
