/*
 * Draws a grid of pictures with labels and turns mouse, keyboard and drag input into selection,
 * actions, menus and drops. Item count, images and labels are asked of the data source when
 * needed; the browser itself keeps indexes for the selected, hovered and clicked items and the
 * drop position. recalcBounds turns the settings into _grid, which drawing, hit-testing and drops
 * all read, so it must run again when the item count or the width changes. A press goes through
 * handleMouseDown, whose answer sets _shouldSendAction; mouseUp then sends the action unless a
 * menu or a drag has used the press up.
 */
#include <ZVAppKit/Browser/ZVImageBrowser.h>

#include <ZVAppKit/Additions/NSEvent+ZVAdditions.h>
#include <ZVAppKit/Additions/NSImage+ZVAdditions.h>
#include <ZVAppKit/Browser/ZVImageBrowserDataSource.h>
#include <ZVAppKit/Browser/ZVImageBrowserDelegate.h>
#include <ZVAppKit/Browser/detail/KeyCharacters.h>
#include <ZVAppKit/Paths/NSBezierPath+ZVAdditions.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/StringDrawing.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/UI/Actions/ActionRouter.h>
#include <Platform/UI/Drawing/BezierPath.h>
#include <Platform/UI/Drawing/ColorDrawing.h>
#include <Platform/UI/Images/Image.h>
#include <Platform/UI/Pasteboard/Pasteboard.h>
#include <Platform/UI/Scrolling/ScrollView.h>

#include <QDrag>
#include <QEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QToolTip>

#include <cmath>

using platform::Color;
using platform::Event;
using platform::EventType;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// One flag for every browser: a layout that resizes the browser must not start again.
bool g_recalcBoundsRunning = false;

// Reached whenever an image or label rectangle is computed, so one repaint can come here several
// times for a single cell.
void warnUnsupportedPosition(unsigned position)
{
    ZV_WARN(QStringLiteral("imagePosition %1 is not yet supported").arg(position));
}

}  // namespace

ZVImageBrowser::ZVImageBrowser(QWidget* parent) : platform::View(parent)
{
    // Without tracking, Qt reports moves only while a button is down, and hover and cursor updates
    // need them with none pressed.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

ZVImageBrowser::~ZVImageBrowser() = default;

// Afterwards the item count is 0 and cells are not drawn, because both ask _dataSource first.
void ZVImageBrowser::clearControllerReferences()
{
    _delegate = nullptr;
    _dataSource = nullptr;
    _target = nullptr;
}

// ---- Configuration

void ZVImageBrowser::setBackgroundColor(const Color& color)
{
    _backgroundColor = color;
    // The attribute promises Qt that painting covers the whole widget, so it has to follow
    // isOpaque when the colour changes; a false promise would leave old pixels showing through.
    setAttribute(Qt::WA_OpaquePaintEvent, isOpaque());
    _attributesChanged();
}

void ZVImageBrowser::setNumberOfColumns(int count)
{
    // Counts below 1 are refused because the column width is a division by the count.
    if (count == _numberOfColumns || count < 1)
        return;
    _numberOfColumns = count;
    // Provisional square cells: a width of 600 with 3 columns gives 200 by 200. recalcBounds
    // replaces the whole grid, so these values last only when it returns early because a layout is
    // already running.
    _grid.numberOfColumns = count;
    _grid.columnWidth = float(bounds().size.width / count);
    _grid.rowHeight = _grid.columnWidth;
    recalcBounds();
}

void ZVImageBrowser::setShouldDrawShadow(bool flag)
{
    if (flag == _shouldDrawShadow)
        return;
    _shouldDrawShadow = flag;
    setNeedsDisplay();
}

void ZVImageBrowser::setShouldShowTooltips(bool flag)
{
    _shouldShowTooltips = flag;
    setNeedsDisplay();
}

void ZVImageBrowser::setLabelFont(std::optional<platform::Font> font)
{
    _labelFont = std::move(font);
    _attributesChanged();
}

void ZVImageBrowser::setLabelColor(std::optional<Color> color)
{
    // Taken at once: the attributes are built again at the next draw.
    _labelColor = std::move(color);
    _attributesChanged();
}

void ZVImageBrowser::setImagePosition(unsigned position)
{
    _imagePosition = position;
    _attributesChanged();
}

// Drops both cached attribute sets so that the getters rebuild them at the next use. Any setter
// whose value feeds them must call this, including the image position, which decides the text
// alignment.
void ZVImageBrowser::_attributesChanged()
{
    _cellLabelAttributes.reset();
    _selectedCellLabelAttributes.reset();
}

// ---- Layout

std::size_t ZVImageBrowser::numberOfItems() const
{
    // Asked anew at every call, hit-testing included, so the data source should answer quickly.
    // The cast is there because its method takes a browser that is not const.
    return _dataSource ? _dataSource->numberOfItemsInImageBrowser(const_cast<ZVImageBrowser&>(*this)) : 0;
}

// Stops at the nearest scroll view and accepts it only if this browser is its document view. A
// browser nested deeper in another document gets null and is laid out by its own width.
platform::ScrollView* ZVImageBrowser::enclosingScrollView() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* scroll = dynamic_cast<platform::ScrollView*>(w))
            return scroll->documentView() == this ? scroll : nullptr;
    return nullptr;
}

// The hover indexes refer to the old data, so they are dropped before the new layout. The
// selection indexes are left as they are.
void ZVImageBrowser::reloadData()
{
    updateTrackingAreas();
    recalcBounds();
}

void ZVImageBrowser::recalcBounds()
{
    // The resize below can change the clip view and bring a call back here through eventFilter.
    // That inner call returns at once, which prevents endless recursion.
    if (g_recalcBoundsRunning)
        return;
    g_recalcBoundsRunning = true;
    platform::ScrollView* scroll = enclosingScrollView();
    ZVAppKit::ImageBrowserGridSettings settings;
    settings.count = numberOfItems();
    // In a scroll view the width comes from the viewport, because the browser's own width is
    // merely the result of the previous layout.
    settings.width = scroll ? scroll->viewport()->width() : bounds().size.width;
    settings.autosizeCells = _autosizeCells;
    settings.cellSize = _cellSize;
    settings.numberOfColumns = _numberOfColumns;
    settings.cellAspectRatio = _cellAspectRatio;
    _grid = ZVAppKit::gridLayout(settings);
    // Written back because fixed-size cells let the layout choose the column count; the setting
    // then agrees with what is shown.
    _numberOfColumns = _grid.numberOfColumns;
    // The height is rounded up so that the last row is not cut: 450.2 becomes 451. The width goes
    // to the nearest whole number, so 600.4 becomes 600.
    resize(int(std::lround(_grid.frameSize.width)), int(std::ceil(_grid.frameSize.height)));
    if (scroll) {
        scroll->setVerticalLineScroll(5.0);
        scroll->setVerticalPageScroll(_grid.rowHeight);
    }
    // The flag is shared, so an early return added between setting and clearing it would stop
    // layout in every browser.
    g_recalcBoundsRunning = false;
    setNeedsDisplay();
}

Rect ZVImageBrowser::_cellRectForRow(std::size_t row, std::size_t column) const
{
    return ZVAppKit::cellRect(_grid, row, column);
}

Rect ZVImageBrowser::_rectForItemAtIndex(std::size_t index) const
{
    return ZVAppKit::cellRectForIndex(_grid, index);
}

// Two points more than the font size, so a 12-point font gives 14. Without a font the height is
// 15, which goes with the 10-point default in cellLabelAttributes.
float ZVImageBrowser::_labelHeight() const
{
    return _labelFont ? float(_labelFont->pointSize() + 2) : 15.0f;
}

Size ZVImageBrowser::_sizeOfLabel(const QString& label, std::size_t index) const
{
    const platform::ValueMap attributes =
        _selectionIndexes.count(index) ? selectedCellLabelAttributes() : cellLabelAttributes();
    return platform::drawingSize(platform::AttributedString(label, attributes));
}

// The present item count is passed along with the grid, so a slot beyond the last item gives
// NotFound rather than an index the data source does not have.
std::size_t ZVImageBrowser::_indexAtPoint(Point point) const
{
    return ZVAppKit::indexAtPoint(_grid, numberOfItems(), bounds(), point);
}

ZVAppKit::ImageBrowserCellSettings ZVImageBrowser::cellSettings() const
{
    ZVAppKit::ImageBrowserCellSettings s;
    s.imagePosition = _imagePosition;
    s.labelHeight = _labelHeight();
    s.labelWidth = _labelWidth;
    s.drawsSelectionBackground = _shouldDrawSelectionBackground;
    return s;
}

// ---- Hooks

platform::ValueMap ZVImageBrowser::cellLabelAttributes() const
{
    // Built on first use and kept until _attributesChanged drops it. Callers get a copy, so
    // changing the result does not touch the cache.
    if (!_cellLabelAttributes) {
        platform::ValueMap attributes;
        attributes.insert(platform::NSFontAttributeName,
                          (_labelFont ? *_labelFont : platform::Font::labelFontOfSize(10)).toValue());
        if (_labelColor)
            attributes.insert(platform::NSForegroundColorAttributeName, _labelColor->toValue());
        platform::ParagraphStyle style;
        style.lineBreakMode = platform::NSLineBreakByTruncatingTail;
        // Text is aligned towards the picture: right when the label stands to the left of it, left
        // when it stands to the right, centred otherwise.
        style.alignment = _imagePosition == ZVAppKit::ImageBrowserImageRight  ? platform::NSRightTextAlignment
                          : _imagePosition == ZVAppKit::ImageBrowserImageLeft ? platform::NSLeftTextAlignment
                                                                              : platform::NSCenterTextAlignment;
        attributes.insert(platform::NSParagraphStyleAttributeName, style.toValue());
        _cellLabelAttributes = attributes;
    }
    return *_cellLabelAttributes;
}

platform::ValueMap ZVImageBrowser::selectedCellLabelAttributes() const
{
    // The qualified call takes this class's own attributes even where a subclass replaces
    // cellLabelAttributes.
    if (!_selectedCellLabelAttributes)
        _selectedCellLabelAttributes = ZVImageBrowser::cellLabelAttributes();
    return *_selectedCellLabelAttributes;
}

// With no image no size is passed on, and the result is the whole area an image could take. Hover,
// label and selection frame thus have a rectangle to work with even then.
Rect ZVImageBrowser::rectForImage(const std::shared_ptr<platform::Image>& image, const Rect& cell, std::size_t) const
{
    bool supported = true;
    std::optional<Size> size;
    if (image)
        size = image->size();
    const Rect r = ZVAppKit::imageRect(cellSettings(), cell, size, &supported);
    if (!supported)
        warnUnsupportedPosition(_imagePosition);
    return r;
}

Rect ZVImageBrowser::rectForLabel(const QString& label, const Rect& cell, const Rect& imageRect, std::size_t index) const
{
    bool supported = true;
    const Rect r = ZVAppKit::labelRect(cellSettings(), cell, imageRect, _sizeOfLabel(label, index), &supported);
    if (!supported)
        warnUnsupportedPosition(_imagePosition);
    return r;
}

// The mark sits in the corner of the picture, or of the cell when no image is shown or there is no
// data source. Each call fetches the image again, and mouse moves can call this repeatedly.
Rect ZVImageBrowser::rectForPopUpInRect(const Rect& cell, std::size_t index) const
{
    Rect base = cell;
    if (_imagePosition != ZVAppKit::ImageBrowserNoImage && _dataSource)
        base = rectForImage(_dataSource->imageBrowserImageForItemAtIndex(const_cast<ZVImageBrowser&>(*this), index),
                            cell, index);
    return ZVAppKit::popUpRect(base);
}

// Called after the rectangle has been measured from the original label, so a longer string
// returned here gets no extra room. An empty result leaves the label undrawn.
QString ZVImageBrowser::_stringForLabel(const QString& label, const Rect&, std::size_t) const
{
    return label;
}

platform::ValueMap ZVImageBrowser::attributesForLabel(const QString&, const Rect&, const Rect&, std::size_t index) const
{
    return _selectionIndexes.count(index) && _shouldShowSelection ? selectedCellLabelAttributes() : cellLabelAttributes();
}

void ZVImageBrowser::drawSelectionBackgroundInRect(const Rect& cell)
{
    platform::setFillColor(_selectionColor);
    platform::BezierPath::fillRect(cell);
}

const platform::Shadow& ZVImageBrowser::itemShadow()
{
    static const platform::Shadow shadow(Size(0, -1), 3, platform::RGBAColor{0, 0, 0, 1});
    return shadow;
}

const platform::Shadow& ZVImageBrowser::selectionShadow() const
{
    // Coloured with the selection colour of the browser that asks first, as the shared
    // shadow always was.
    static const platform::Shadow shadow = [this] {
        // A selection colour without an RGB form gives an opaque black shadow.
        const platform::RGBAColor c = _selectionColor.rgbaColor().value_or(platform::RGBAColor{0, 0, 0, 1});
        return platform::Shadow(Size(0, -1), 2, c);
    }();
    return shadow;
}

void ZVImageBrowser::drawSelectionForegroundInRect(const Rect& imageRect)
{
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (!context)
        return;
    // Saved and restored so that the shadow does not spread to whatever is drawn next, such as the
    // label.
    context->saveGState();
    context->setShadow(selectionShadow());
    // The negative inset grows the rectangle by 2 points, and the 2-point line is centred on that
    // path. For a picture starting at x 10 the path runs at 8 and the line covers 7 to 9, leaving
    // a 1-point gap.
    platform::BezierPath path = ZVAppKit::bezierPathWithRoundedRect(imageRect.insetBy(-2, -2), 2);
    path.setLineWidth(2);
    platform::setStrokeColor(_selectionColor);
    path.stroke();
    context->restoreGState();
}

void ZVImageBrowser::drawPopUpAffordanceForItemAtIndex(std::size_t index, const Rect& cell)
{
    const Rect p = rectForPopUpInRect(cell, index);
    if (index == _hoveredPopUpItem) {
        platform::setFillColor(Color::colorWithCalibratedWhite(0.7, 1.0));
        platform::BezierPath::bezierPathWithOvalInRect(p).fill();
    }
    // The 16-point mark shrinks to 8, so r is 4 and s about 3.46. The tip lies 4 below the centre
    // and the other corners 2 above it and 3.46 to either side: an equilateral triangle pointing
    // down, as y grows downwards.
    const Rect t = p.insetBy(4, 4);
    const double cx = t.origin.x + t.size.width / 2, cy = t.origin.y + t.size.height / 2;
    const float r = float(std::min(t.size.width, t.size.height) / 2);
    const float s = r * 0.8660254f;
    platform::BezierPath triangle;
    triangle.moveToPoint(Point(cx, cy + r));
    triangle.lineToPoint(Point(cx + s, cy - r / 2));
    triangle.lineToPoint(Point(cx - s, cy - r / 2));
    triangle.closePath();
    platform::setFillColor(Color::blackColor());
    triangle.fill();
}

// Paints from back to front: selection background, white card, picture, selection frame, label,
// pop-up mark. One image rectangle serves card, picture, frame and label, so they stay aligned.
void ZVImageBrowser::drawCellAtIndex(std::size_t index, std::size_t, std::size_t, const Rect& cell)
{
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (!context || !_dataSource)
        return;
    const bool selected = _selectionIndexes.count(index) && _shouldShowSelection;
    const std::shared_ptr<platform::Image> image = _dataSource->imageBrowserImageForItemAtIndex(*this, index);
    // The bare area returned for a missing image need not lie on whole points, so the rectangle is
    // rounded here before anything is filled.
    const Rect imageRect = rectForImage(image, cell, index).integral();
    if (selected && _shouldDrawSelectionBackground)
        drawSelectionBackgroundInRect(cell);

    if (_imagePosition != ZVAppKit::ImageBrowserNoImage) {
        // A selected item is drawn without the drop shadow, yet it still gets the plain white card
        // when _shouldDrawFrame is set.
        if (_shouldDrawShadow && !selected) {
            // A white card with a drop shadow under the picture.
            context->saveGState();
            context->setShadow(itemShadow());
            context->setInterpolationQuality(platform::InterpolationQuality::High);
            platform::setFillColor(Color::whiteColor());
            platform::BezierPath::fillRect(imageRect);
            context->restoreGState();
        } else if (_shouldDrawFrame) {
            platform::setFillColor(Color::whiteColor());
            platform::BezierPath::fillRect(imageRect);
        }
        context->saveGState();
        context->setInterpolationQuality(platform::InterpolationQuality::High);
        Rect r = imageRect;
        if (_shouldFlipImages) {
            // Upright in the flipped view: a vertical flip about the rectangle.
            context->translateCTM(r.origin.x, r.origin.y + r.size.height);
            context->scaleCTM(1, -1);
            // The translation now carries the position, so the rectangle starts at zero. With y 20
            // and height 100, local y 0 lands on 120 and local y 100 on 20.
            r.origin = Point();
        }
        // The card was filled at full size, so shrinking the picture by 3 points on each side
        // leaves a white border around it.
        if (_shouldDrawFrame)
            r = r.insetBy(3, 3);
        if (image) {
            r = ZVAppKit::naturalImageRect(r, image->size());
            image->drawInRect(r, Rect(), platform::BlendMode::Normal, 1.0);
        }
        // The flip has to end here, because the selection frame and the label are placed in the
        // view's own coordinates.
        context->restoreGState();
        if (selected && !_shouldDrawSelectionBackground)
            drawSelectionForegroundInRect(imageRect);
    }

    if (_imagePosition != ZVAppKit::ImageBrowserImageOnly) {
        const QString label = _dataSource->imageBrowserLabelForItemAtIndex(*this, index);
        const Rect labelRect = rectForLabel(label, cell, imageRect, index);
        const QString text = _stringForLabel(label, labelRect, index);
        if (!labelRect.isEmpty() && !text.isEmpty())
            platform::drawInRect(platform::AttributedString(text, attributesForLabel(label, labelRect, imageRect, index)),
                                 labelRect);
    }
    if (shouldShowPopUpAffordanceForItemAtIndex(index))
        drawPopUpAffordanceForItemAtIndex(index, cell);
}

void ZVImageBrowser::drawRect(const Rect& dirtyRect)
{
    platform::setFillColor(_backgroundColor);
    platform::BezierPath::fillRect(dirtyRect);
    const std::size_t count = numberOfItems();
    // At least one column, so that the division below cannot be by zero. With 3 columns, item 7
    // falls in row 2, column 1, both counted from zero.
    const auto columns = std::size_t(std::max(1, _grid.numberOfColumns));
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t row = i / columns, column = i % columns;
        const Rect cell = _cellRectForRow(row, column);
        // Every item is visited, but only cells touching the dirty area ask the data source for an
        // image and a label.
        if (cell.intersects(dirtyRect))
            drawCellAtIndex(i, row, column, cell);
    }
    // Drawn after the cells so that the marker lies on top of them; both indexes must be set.
    if (_insertionRowIndex != NotFound && _insertionColumnIndex != NotFound) {
        // The slot is used, not the cell: a fixed-size cell is centred in its slot, so the slot's
        // edge is the boundary between neighbours.
        const Rect c = ZVAppKit::slotRect(_grid, _insertionRowIndex, _insertionColumnIndex);
        const ZVAppKit::ImageBrowserInsertionMarker m = ZVAppKit::insertionMarker(_grid, c);
        platform::BezierPath path;
        // Circles and line go into one path and share one stroke, so the circles appear as rings.
        for (const Point& centre : m.circleCentres)
            path.appendBezierPathWithOvalInRect(Rect(centre.x - 2, centre.y - 2, 4, 4));
        path.moveToPoint(m.lineStart);
        path.lineToPoint(m.lineEnd);
        path.setLineWidth(2);
        platform::setStrokeColor(
            Color::colorWithCalibratedRed(double(0.2617f), double(0.3085f), double(0.7656f), 1.0));
        path.stroke();
    }
}

// ---- Selection and scrolling

void ZVImageBrowser::redisplayItem(std::size_t index)
{
    // NotFound is accepted and ignored, so callers can pass the selected or hovered index
    // unchecked.
    if (index != NotFound)
        setNeedsDisplayInRect(_rectForItemAtIndex(index));
}

// Makes the index the only selected one; NotFound clears the selection. The index is not checked
// against the item count, so that is up to the caller.
void ZVImageBrowser::selectItemAtIndex(std::size_t index)
{
    // Selecting a selected item again does nothing: no scrolling, no redraw and no second call to
    // the delegate.
    if (index != NotFound && _selectionIndexes.count(index))
        return;
    if (index == NotFound && _selectionIndexes.empty())
        return;
    // Must come before the set is cleared, since selectedItem reads the old index from it.
    redisplayItem(selectedItem());
    _selectionIndexes.clear();
    if (index == NotFound)
        return;
    _selectionIndexes.insert(index);
    _showSelectedItem();
    redisplayItem(index);
    // Told last, when selection and scroll position are already up to date. Clearing the selection
    // returns earlier and is not reported.
    if (_delegate)
        _delegate->imageBrowserDidSelectItemAtIndex(*this, index);
}

std::size_t ZVImageBrowser::selectedItem() const
{
    return _selectionIndexes.empty() ? NotFound : *_selectionIndexes.begin();
}

void ZVImageBrowser::deselectAll()
{
    _selectionIndexes.clear();
    setNeedsDisplay();
}

void ZVImageBrowser::_showSelectedItem()
{
    const std::size_t index = selectedItem();
    if (index == NotFound)
        return;
    if (platform::ScrollView* scroll = enclosingScrollView())
        scroll->scrollRectToVisible(convertRectToWidget(_rectForItemAtIndex(index)));
}

// A cell that is partly in view counts as visible. Without a scroll view the test is against the
// browser's own rectangle.
bool ZVImageBrowser::isItemAtIndexVisible(std::size_t index) const
{
    const QRectF cell = convertRectToWidget(_rectForItemAtIndex(index));
    if (platform::ScrollView* scroll = enclosingScrollView())
        return cell.intersects(scroll->documentVisibleRect());
    return cell.intersects(QRectF(rect()));
}

void ZVImageBrowser::resetToTop()
{
    if (platform::ScrollView* scroll = enclosingScrollView())
        scroll->scrollRectToVisible(QRectF(0, 0, 1, 1));
}

// ---- Menus

bool ZVImageBrowser::hasMenuForItemAtIndex(std::size_t index) const
{
    if (!_menu)
        return false;
    if (!_delegate)
        return true;
    return _delegate->imageBrowserShowMenuForItemAtIndex(const_cast<ZVImageBrowser&>(*this), index).value_or(true);
}

// The mark appears on selected items and on the one under the pointer, provided the item has a
// menu.
bool ZVImageBrowser::shouldShowPopUpAffordanceForItemAtIndex(std::size_t index) const
{
    return hasMenuForItemAtIndex(index) && (_selectionIndexes.count(index) || index == _hoveredItem);
}

void ZVImageBrowser::popUpMenuAtPoint(Point point)
{
    // popup returns at once instead of waiting for a choice, so the press handler finishes while
    // the menu is open.
    if (_menu)
        _menu->popup(mapToGlobal(convertPointToWidget(point).toPoint()));
}

void ZVImageBrowser::popUpContextMenu(const Event& event)
{
    popUpMenuAtPoint(ZVAppKit::locationInView(event, *this));
}

// ---- Events

void ZVImageBrowser::sendAction(const QString& action)
{
    if (!action.isEmpty())
        platform::ActionRouter::shared().sendAction(action, _target, this);
}

// Returns true when the press is used up by a menu or a double-click action, and the release then
// sends nothing. False leaves the ordinary action to mouseUp.
bool ZVImageBrowser::handleMouseDown(const Event& event)
{
    setFocus(Qt::MouseFocusReason);
    const Point p = ZVAppKit::locationInView(event, *this);
    const std::size_t i = _indexAtPoint(p);
    if (i == NotFound) {
        selectItemAtIndex(NotFound);
        return false;
    }
    const bool offersMenu = hasMenuForItemAtIndex(i);
    const bool control = event.modifierFlags() & platform::ControlKeyMask;
    const bool menuClick = event.type() == EventType::RightMouseDown || (event.type() == EventType::LeftMouseDown && control);
    // Lets a menu open without moving the selection. With item 2 selected, a right click on the
    // mark of item 5 keeps 2 unless _shouldSelectBeforeShowingPopUp is set; a plain left click on
    // that mark selects 5 first.
    const bool keepSelection = offersMenu && !_shouldSelectBeforeShowingPopUp && event.clickCount() != 2 && menuClick &&
                               i == _hoveredPopUpItem;
    if (!keepSelection)
        selectItemAtIndex(i);
    _clickedItem = i;
    if (event.clickCount() == 2) {
        // Without a double-click action the second press counts as an ordinary one, and its
        // release sends the single-click action.
        if (_doubleAction.isEmpty())
            return false;
        return platform::ActionRouter::shared().sendAction(_doubleAction, _target, this);
    }
    if (offersMenu) {
        // Relies on hoverAtPoint having run for the latest move; the press position is not tested
        // against the mark again.
        if (i == _hoveredPopUpItem) {
            const Rect popUp = rectForPopUpInRect(_rectForItemAtIndex(i), i);
            // Opens at the mark's left edge, halfway down: a 16-point mark at y 100 puts the menu
            // at 108.
            popUpMenuAtPoint(Point(popUp.origin.x, popUp.origin.y + popUp.size.height / 2));
            return true;
        }
        // Only a Control press opens the context menu here; a plain right press is left to
        // rightMouseDown.
        if (control) {
            popUpContextMenu(event);
            return true;
        }
    }
    return false;
}

void ZVImageBrowser::mouseDown(const Event& event)
{
    // Each press may start one drag, so the flag of the previous press is cleared here.
    _dragStarted = false;
    _shouldSendAction = !handleMouseDown(event);
}

void ZVImageBrowser::mouseUp(const Event& event)
{
    // The index under the release must equal the pressed one, so moving from one item to another
    // before letting go sends no action.
    if (_shouldSendAction && _indexAtPoint(ZVAppKit::locationInView(event, *this)) == _clickedItem)
        sendAction(_action);
    _clickedItem = NotFound;
    _shouldSendAction = false;
}

void ZVImageBrowser::rightMouseDown(const Event& event)
{
    _shouldSendAction = !handleMouseDown(event);
    // Covers a right press on an item away from its mark, which handleMouseDown leaves open. The
    // flag is cleared afterwards so that the release does not also send the action.
    if (_clickedItem != NotFound && hasMenuForItemAtIndex(_clickedItem) && _shouldSendAction) {
        popUpContextMenu(event);
        _shouldSendAction = false;
    }
}

void ZVImageBrowser::rightMouseUp(const Event& event)
{
    mouseUp(event);
}

// Gives nothing when there is no delegate or selection, or when the delegate refuses either
// question; an empty answer counts as a refusal. What is dragged is the selected item, which the
// press has normally just set.
std::optional<ZVImageBrowserDragItem> ZVImageBrowser::dragItemForEvent(const Event& event)
{
    if (!_delegate || _selectionIndexes.empty())
        return std::nullopt;
    const std::size_t index = selectedItem();
    if (!_delegate->imageBrowserItemAtIndexIsDraggable(*this, index).value_or(false))
        return std::nullopt;
    ZVImageBrowserDragItem item;
    item.index = index;
    item.pasteboard = platform::Pasteboard::pasteboardWithUniqueName();
    if (!_delegate->imageBrowserWriteItems(*this, {index}, *item.pasteboard).value_or(false))
        return std::nullopt;
    const std::shared_ptr<platform::Image> image =
        _dataSource ? _dataSource->imageBrowserImageForItemAtIndex(*this, index) : nullptr;
    const Point pointer = ZVAppKit::locationInView(event, *this);
    Size size;
    if (image) {
        // The drag picture takes the size the image has on screen. Without an image the size stays
        // zero, and the location is the pointer itself.
        size = rectForImage(image, _rectForItemAtIndex(index), index).size;
        item.image = ZVAppKit::scaledImageWithSize(*image, size, _dragImageAlpha);
    }
    // Centred under the pointer.
    item.imageLocation = Point(pointer.x - size.width / 2, pointer.y - size.height / 2);
    return item;
}

void ZVImageBrowser::startDrag(const ZVImageBrowserDragItem& item)
{
    // Not deleted here: Qt disposes of a QDrag itself once the drag is over.
    auto* drag = new QDrag(this);
    drag->setMimeData(item.pasteboard->mimeData());
    if (item.image && item.image->isValid()) {
        const double ratio = devicePixelRatioF();
        // Rendered in device pixels and then tagged with the ratio. At ratio 2, a 100-point image
        // becomes 200 pixels but still shows 100 points wide, and the hot spot stays at 50.
        QImage picture = item.image->CGImageForScale(ratio);
        picture.setDevicePixelRatio(ratio);
        drag->setPixmap(QPixmap::fromImage(picture));
        drag->setHotSpot(QPoint(int(item.image->size().width / 2), int(item.image->size().height / 2)));
    }
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
}

void ZVImageBrowser::mouseDragged(const Event& event)
{
    if (_dragStarted)
        return;
    std::optional<ZVImageBrowserDragItem> item = dragItemForEvent(event);
    if (!item)
        return;
    _dragStarted = true;   // one drag per press
    // The press has become a drag, so its release must not send the action. Both flags are set
    // before startDrag, because exec handles further events until the drop.
    _shouldSendAction = false;
    startDrag(*item);
}

void ZVImageBrowser::keyDown(const Event& event)
{
    namespace keys = ZVAppKit::detail;
    const char16_t c = keys::firstKeyCharacter(event);
    if (c == 0) {
        View::keyDown(event);
        return;
    }
    // Both characters run the double-click action on the selected item. They are consumed even
    // when nothing is selected.
    if (c == 13 || c == 3) {
        if (!_selectionIndexes.empty())
            sendAction(_doubleAction);
        return;
    }
    // Signed arithmetic lets a step up or left from the start become negative and be refused; an
    // unsigned index would wrap to a huge value.
    const long long columns = std::max(1, _grid.numberOfColumns);
    const std::size_t selected = selectedItem();
    long long column = selected == NotFound ? 0 : (long long)(selected) % columns;
    long long row = selected == NotFound ? 0 : (long long)(selected) / columns;
    switch (c) {
    case keys::UpArrowFunctionKey: --row; break;
    case keys::DownArrowFunctionKey: ++row; break;
    case keys::LeftArrowFunctionKey: --column; break;
    case keys::RightArrowFunctionKey: ++column; break;
    default: View::keyDown(event); return;
    }
    // Left and right run on across rows: with 3 columns, left from item 3 gives column -1 in row
    // 1, which is item 2. With nothing selected, an arrow key picks item 0.
    const long long index = selected == NotFound ? 0 : column + row * columns;
    // Also refuses index 0 in an empty browser, and a step down past the last item: from 7 of 9
    // items in 3 columns it would be 10.
    if (index < 0 || index >= (long long)(numberOfItems()))
        return;
    selectItemAtIndex(std::size_t(index));
}

// ---- Hover and help

void ZVImageBrowser::updateTrackingAreas()
{
    _hoveredItem = NotFound;
    _hoveredPopUpItem = NotFound;
}

// An empty point means that the pointer has left. Mark and picture are tracked separately: the
// mark's index controls its highlight, the picture's index whether the mark is shown at all.
void ZVImageBrowser::hoverAtPoint(std::optional<Point> point)
{
    std::size_t item = NotFound, popUp = NotFound;
    if (point && _menu) {
        const std::size_t i = _indexAtPoint(*point);
        if (i != NotFound && hasMenuForItemAtIndex(i)) {
            const Rect cell = _rectForItemAtIndex(i);
            std::shared_ptr<platform::Image> image =
                _dataSource ? _dataSource->imageBrowserImageForItemAtIndex(*this, i) : nullptr;
            if (rectForPopUpInRect(cell, i).contains(*point))
                popUp = i;
            if (rectForImage(image, cell, i).contains(*point))
                item = i;
        }
    }
    // Old and new marks are both repainted, and only when the index changes, so moving within one
    // mark causes no redraw.
    if (popUp != _hoveredPopUpItem) {
        if (_hoveredPopUpItem != NotFound)
            setNeedsDisplayInRect(rectForPopUpInRect(_rectForItemAtIndex(_hoveredPopUpItem), _hoveredPopUpItem));
        _hoveredPopUpItem = popUp;
        if (popUp != NotFound)
            setNeedsDisplayInRect(rectForPopUpInRect(_rectForItemAtIndex(popUp), popUp));
    }
    if (item != _hoveredItem) {
        redisplayItem(_hoveredItem);
        _hoveredItem = item;
        redisplayItem(item);
    }
}

void ZVImageBrowser::mouseMoved(const Event& event)
{
    const Point p = ZVAppKit::locationInView(event, *this);
    hoverAtPoint(p);
    resetCursorAtPoint(p);
}

void ZVImageBrowser::resetCursorAtPoint(Point point)
{
    // The mark is tested first, so the arrow wins over the open hand where a draggable item also
    // has a menu.
    const std::size_t i = _indexAtPoint(point);
    if (i != NotFound && hasMenuForItemAtIndex(i) && rectForPopUpInRect(_rectForItemAtIndex(i), i).contains(point))
        setCursor(Qt::ArrowCursor);
    else if (i != NotFound && _delegate && _delegate->imageBrowserItemAtIndexIsDraggable(*this, i).value_or(false))
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

// Gives the full label, which helps where the drawn one is cut off at the end.
QString ZVImageBrowser::stringForToolTip(Point point) const
{
    if (!_shouldShowTooltips || !_dataSource)
        return QString();
    const std::size_t i = _indexAtPoint(point);
    return i == NotFound ? QString() : _dataSource->imageBrowserLabelForItemAtIndex(const_cast<ZVImageBrowser&>(*this), i);
}

bool ZVImageBrowser::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        // Reflow whenever the clip view around the browser is resized.
        if (_watchedParent)
            _watchedParent->removeEventFilter(this);
        // The filter is already off the former parent, so its resizes no longer cause a layout
        // here.
        _watchedParent = parentWidget();
        if (_watchedParent)
            _watchedParent->installEventFilter(this);
        break;
    case QEvent::Leave: hoverAtPoint(std::nullopt); break;
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = stringForToolTip(convertPointFromWidget(help->pos()));
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        // Handled completely here. An empty tip hides one still showing for the previous item.
        return true;
    }
    default: break;
    }
    return View::event(event);
}

// The resize is only observed; the base class decides whether the event goes on to its receiver.
bool ZVImageBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _watchedParent && event->type() == QEvent::Resize)
        recalcBounds();
    return View::eventFilter(watched, event);
}

// ---- Drops

ZVAppKit::ImageBrowserInsertion ZVImageBrowser::_getRowIndexColumnIndexForPoint(Point point) const
{
    return ZVAppKit::insertionPosition(_grid, point);
}

void ZVImageBrowser::clearInsertion()
{
    _insertionRowIndex = NotFound;
    _insertionColumnIndex = NotFound;
    setNeedsDisplay();
}

void ZVImageBrowser::updateDropPosition(const ZVAppKit::ImageBrowserInsertion& at, std::uint64_t answer)
{
    if (answer != platform::DragOperationNone) {
        // Repaints only when the position differs, because a drag reports many moves within the
        // same slot.
        if (at != insertionPosition()) {
            _insertionRowIndex = at.row;
            _insertionColumnIndex = at.column;
            setNeedsDisplay();
        }
    } else if (_insertionRowIndex != NotFound || _insertionColumnIndex != NotFound) {
        clearInsertion();
    }
}

std::optional<std::uint64_t> ZVImageBrowser::draggingEntered(const platform::DraggingInfo& info)
{
    const ZVAppKit::ImageBrowserInsertion at =
        _getRowIndexColumnIndexForPoint(convertPointFromView(info.draggingLocation(), nullptr));
    // Without a delegate every drop is refused, and no marker appears.
    const std::uint64_t answer = _delegate ? _delegate->imageBrowserValidateDrop(*this, info, at.row, at.column, 0)
                                           : platform::DragOperationNone;
    updateDropPosition(at, answer);
    return answer;
}

std::optional<std::uint64_t> ZVImageBrowser::draggingUpdated(const platform::DraggingInfo& info)
{
    if (platform::ScrollView* scroll = enclosingScrollView()) {
        // Autoscroll: bring the point under the pointer into view.
        const QPointF p = convertPointToWidget(convertPointFromView(info.draggingLocation(), nullptr));
        // The rectangle reaches 4 points past the pointer on each side. If the view ends at y 300,
        // a pointer at 298 asks for 302 and so scrolls before it reaches the edge.
        scroll->scrollRectToVisible(QRectF(p.x() - 4, p.y() - 4, 8, 8));
    }
    // Runs after the scroll and converts the location again, so the marker matches what now lies
    // under the pointer.
    return draggingEntered(info);
}

bool ZVImageBrowser::draggingExited(const platform::DraggingInfo*)
{
    clearInsertion();
    return true;
}

std::optional<bool> ZVImageBrowser::performDragOperation(const platform::DraggingInfo& info)
{
    // Worked out from the drop itself, not taken from the stored marker position.
    const ZVAppKit::ImageBrowserInsertion at =
        _getRowIndexColumnIndexForPoint(convertPointFromView(info.draggingLocation(), nullptr));
    const bool accepted = _delegate && _delegate->imageBrowserAcceptDrop(*this, info, at.row, at.column, 0);
    // The marker goes whether or not the delegate accepted the drop.
    clearInsertion();
    return accepted;
}

bool ZVImageBrowser::concludeDragOperation(const platform::DraggingInfo&)
{
    clearInsertion();
    return true;
}
