/*
 * Runs a pop-up picker by standing between two sides: it is the data source, delegate and action
 * target of the selector grid, and passes that grid's requests on to its own data source with the
 * shown collection's index added. Opening places the window and then reloads, which fills the
 * pull-down, settles the remembered indexes and makes the grid ask for its items. Choices come
 * back as actions that update those indexes. Closing runs through windowDidResignKey, and
 * _keepRunningEventLoop both reports the open state and decides whether a hide of the window
 * counts as closing.
 */
#include <ZVAppKit/Browser/ZVImageCollectionPalette.h>

#include <ZVAppKit/Browser/ZVImageCollectionPaletteDataSource.h>
#include <ZVAppKit/Browser/ZVImageCollectionPaletteDelegate.h>
#include <ZVAppKit/Browser/ZVImageSelector.h>
#include <ZVAppKit/Colors/detail/WindowHideWatcher.h>

#include <ZVGraphicsKit/Geometry/ZVScreenAdditions.h>

#include <Platform/UI/Controls/PopUpButton.h>
#include <Platform/UI/Scrolling/ScrollView.h>
#include <Platform/UI/Views/View.h>
#include <Platform/UI/Windows/ScreenGeometry.h>
#include <Platform/UI/Windows/Window.h>

#include <QPalette>
#include <QScreen>

namespace {

// The pop-up menu level: above every floating window.
constexpr int PopUpMenuWindowLevel = 101;

}  // namespace

ZVImageCollectionPalette::ZVImageCollectionPalette()
{
    // The sender is ignored: both handlers read the current choice from the control itself, so
    // they can also be called directly.
    registerAction(ZVImageCollectionPaletteSelectionChangedAction, [this](QObject*) { selectionChanged(); });
    registerAction(ZVImageCollectionPaletteCollectionChangedAction, [this](QObject*) { collectionChanged(); });
}

ZVImageCollectionPalette::~ZVImageCollectionPalette()
{
    _keepRunningEventLoop = false;
    // The window goes with the base class, after this part: hiding it then must not
    // call back into a palette that is no longer there.
    if (_hideWatcher)
        _hideWatcher->disarm();
    // The selector got plain pointers to this palette as target, delegate and data source in
    // windowDidLoad, and it lives on with the window after this destructor.
    if (_imagesSelector)
        _imagesSelector->clearControllerReferences();
}

ZVImageSelector* ZVImageCollectionPalette::imagesSelector()
{
    // Called for its effect: the first call loads the interface, which fills the outlet. Before
    // that the member is null.
    window();
    return _imagesSelector;
}

platform::PopUpButton* ZVImageCollectionPalette::collectionsPopUp()
{
    window();
    return _collectionsPopUp;
}

void ZVImageCollectionPalette::windowDidLoad()
{
    platform::Window* w = window();
    if (!w)
        return;
    w->setLevel(PopUpMenuWindowLevel);
    // The window's delegate: it closes when it loses the keyboard (Qt hides a pop-up at
    // a click outside it).
    _hideWatcher = new ZVAppKit::detail::WindowHideWatcher(w, [this] {
        // With the flag down a hide is ignored. That covers the hide while popUpAtLocation places
        // the window, and the orderOut in windowDidResignKey, which would otherwise come back
        // here.
        if (_keepRunningEventLoop)
            windowDidResignKey();
    });
    if (ZVImageSelector* selector = _imagesSelector) {
        if (platform::ScrollView* scroll = selector->enclosingScrollView()) {
            // The scroll view's background: what its viewport shows around the grid.
            const QColor base = scroll->viewport()->palette().color(QPalette::Base);
            // The alpha of 1.0 makes the selector report itself opaque, since isOpaque tests
            // exactly that.
            selector->setBackgroundColor(
                platform::Color::colorWithCalibratedRed(base.redF(), base.greenF(), base.blueF(), 1.0));
        }
        selector->setShouldDrawShadow(false);
        selector->setAutosizeCells(true);
        selector->setCellAspectRatio(1.0f);
        selector->setImagePosition(ZVAppKit::ImageBrowserImageOnly);
        selector->setShouldFlipImages(true);
        selector->setNumberOfColumns(3);
        selector->setTarget(this);
        // The string must be one registered in the constructor, as the action finds its handler by
        // name.
        selector->setAction(ZVImageCollectionPaletteSelectionChangedAction);
        selector->setDelegate(this);
        selector->setDataSource(this);
        // Without tracking, Qt delivers mouse moves only while a button is down.
        selector->setMouseTracking(true);   // the hover highlight
    }
}

bool ZVImageCollectionPalette::popUpAtLocation(platform::Point point, QWidget* view)
{
    platform::Window* w = window();
    // The result is true here as well, so isShowing and not the result tells whether the palette
    // is open.
    if (!w || !view)
        return true;
    // The view's point on the screen (y up), as the palette's top-left corner.
    QPointF local(point.x, point.y);
    if (auto* v = dynamic_cast<platform::View*>(view))
        local = v->convertPointToWidget(point);
    const platform::Point top = platform::screenPointFromGlobal(QPointF(view->mapToGlobal(local.toPoint())));
    const QSize size = w->size();
    // With y up the frame's origin is its bottom left, so the height is taken off: a top at 700
    // and a height of 300 give y = 400.
    platform::Rect frame(top.x, top.y - size.height(), size.width(), size.height());
    QScreen* screen = view->screen();
    frame = ZVGraphicsKit::rectInsideScreenForRect(screen, frame);

    _keepRunningEventLoop = false;   // placing it may hide and show it
    if (auto* parent = dynamic_cast<platform::Window*>(view->window()))
        parent->addChildWindow(w, platform::WindowOrderingMode::Above);
    w->setFrame(frame);
    reload();
    w->makeKeyAndOrderFront();
    if (_imagesSelector)
        _imagesSelector->setFocus(Qt::PopupFocusReason);
    // Raised only once the window is up: from here on a hide means the palette closes.
    _keepRunningEventLoop = true;
    return true;
}

void ZVImageCollectionPalette::reload()
{
    platform::PopUpButton* popUp = collectionsPopUp();
    const std::size_t count = _dataSource ? _dataSource->countOfCollections() : 0;
    if (popUp) {
        platform::PopUpButtonCell* menu = popUp->popUpCell();
        menu->removeAllItems();
        // This item shifts the others by one: collection 2 is menu item 3. collectionChanged and
        // validateMenuItem rely on the same shift.
        menu->addItemWithTitle(QString());   // the pull-down's title item
        for (std::size_t i = 0; i < count; ++i) {
            platform::PopUpButtonCell::Item item;
            item.title = _dataSource->labelForCollectionAtIndex((long long)(i));
            item.image = _dataSource->imageForCollectionAtIndex((long long)(i));
            menu->addItem(item);
        }
        if (_delegate)
            _delegate->customizeMenu(*menu, *this);
    }
    // A remembered index may come from a longer list: 4 with three collections left falls back to
    // 0. The item index goes with it, as it belonged to the other collection.
    if (_selectedCollectionIndex >= count) {
        _selectedCollectionIndex = 0;
        _selectedItemIndex = 0;
    }
    if (popUp) {
        platform::PopUpButtonCell* menu = popUp->popUpCell();
        platform::ScrollView* scroll = _imagesSelector ? _imagesSelector->enclosingScrollView() : nullptr;
        // The title counts too, so one collection gives 2 items and hides the pull-down, unless
        // the delegate added more.
        if (menu->numberOfItems() > 2) {
            popUp->show();
            const int shown = int(_selectedCollectionIndex) + 1;
            menu->selectItem(shown);
            if (auto* title = menu->itemAtIndex(0))
                title->title = menu->itemTitleAtIndex(shown);
            // QRect's bottom() is y + height - 1. A pull-down at y 8, 22 high, has bottom 29; in a
            // content view 400 high the scroll view starts at 34 and is 366 high, ending at the
            // lower edge.
            if (scroll && window())
                scroll->setGeometry(0, popUp->geometry().bottom() + 5, window()->contentView()->width(),
                                    window()->contentView()->height() - popUp->geometry().bottom() - 5);
        } else {
            // One collection: the selector takes the whole window.
            popUp->hide();
            if (scroll && window())
                scroll->setGeometry(window()->contentView()->rect());
        }
        popUp->setNeedsDisplay();
    }
    reloadCollection();
}

void ZVImageCollectionPalette::reloadCollection()
{
    ZVImageSelector* selector = imagesSelector();
    if (!selector)
        return;
    selector->reloadData();
    resizeToFit();
    const long long count = _dataSource ? _dataSource->countOfItemsForCollectionAtIndex((long long)(_selectedCollectionIndex)) : 0;
    // Item 7 in a collection of 5 clears the selection and is remembered as 0. An empty collection
    // always takes this branch.
    if ((long long)(_selectedItemIndex) >= count) {
        _selectedItemIndex = 0;
        selector->selectItemAtIndex(ZVImageBrowser::NotFound);
    } else {
        selector->selectItemAtIndex(_selectedItemIndex);
    }
}

void ZVImageCollectionPalette::resizeToFit()
{
    if (ZVImageSelector* selector = _imagesSelector)
        selector->recalcBounds();   // the width of the clip view, the height of the rows
}

void ZVImageCollectionPalette::collectionChanged()
{
    platform::PopUpButton* popUp = collectionsPopUp();
    if (!popUp)
        return;
    const int chosen = popUp->indexOfSelectedItem();
    // Item 0 is the title and a negative index is no choice; neither stands for a collection.
    if (chosen < 1)
        return;
    _selectedCollectionIndex = std::size_t(chosen - 1);
    _selectedItemIndex = 0;
    if (auto* title = popUp->popUpCell()->itemAtIndex(0))
        title->title = popUp->popUpCell()->itemTitleAtIndex(chosen);
    popUp->setNeedsDisplay();
    reloadCollection();
}

void ZVImageCollectionPalette::selectionChanged()
{
    if (!_imagesSelector)
        return;
    const std::size_t item = _imagesSelector->selectedItem();
    if (item == ZVImageBrowser::NotFound)
        return;
    // Stored before the delegate is told, so that it can read the new selectedItemIndex from the
    // palette.
    _selectedItemIndex = item;
    if (_delegate)
        _delegate->selectionChangedForImageCollectionPalette(*this);
}

bool ZVImageCollectionPalette::validateMenuItem(int itemIndex) const
{
    const std::size_t count = _dataSource ? _dataSource->countOfCollections() : 0;
    // The sign is tested before the cast, which would turn a negative index into a huge one. With
    // collection 2 shown only item 3 passes.
    return itemIndex >= 0 && std::size_t(itemIndex) <= count && std::size_t(itemIndex) == _selectedCollectionIndex + 1;
}

void ZVImageCollectionPalette::windowDidResignKey()
{
    // Asking window() alone would load the interface just to close it.
    platform::Window* w = isWindowLoaded() ? window() : nullptr;
    windowWillClose();
    if (!w)
        return;
    if (platform::Window* parent = w->parentWindow())
        parent->removeChildWindow(w);
    w->orderOut();
}

void ZVImageCollectionPalette::windowWillClose()
{
    _keepRunningEventLoop = false;
}

void ZVImageCollectionPalette::didEndSelectionForImageBrowser(ZVImageBrowser&)
{
    windowDidResignKey();
}

std::size_t ZVImageCollectionPalette::numberOfItemsInImageBrowser(ZVImageBrowser&)
{
    if (!_dataSource)
        return 0;
    const long long count = _dataSource->countOfItemsForCollectionAtIndex((long long)(_selectedCollectionIndex));
    // A negative count becomes 0; cast directly it would be an enormous number of items.
    return count > 0 ? std::size_t(count) : 0;
}

std::shared_ptr<platform::Image> ZVImageCollectionPalette::imageBrowserImageForItemAtIndex(ZVImageBrowser&, std::size_t index)
{
    // The data source takes the item first and the collection second.
    return _dataSource ? _dataSource->imageForItemAtIndex((long long)(index), (long long)(_selectedCollectionIndex)) : nullptr;
}

QString ZVImageCollectionPalette::imageBrowserLabelForItemAtIndex(ZVImageBrowser&, std::size_t index)
{
    return _dataSource ? _dataSource->labelForItemAtIndex((long long)(index), (long long)(_selectedCollectionIndex)) : QString();
}
