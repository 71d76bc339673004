#pragma once

// The kit's grid of item pictures with labels. A data source gives the items; the
// browser lays them out in rows of equal cells (ImageBrowserLayout), draws each with an
// optional shadow card, frame, selection fill or outline, a label and a small pop-up
// affordance, and tells its delegate about selection, menus and drags. It lives as the
// document view of a scroll view and reflows when the clip view around it is resized.
//
// Selection holds at most one item. A click selects and sends the action on release
// over the same item; a double click or Return sends the double action; arrows move
// the selection through the grid. Items offer the view's menu (setMenu) when the
// delegate agrees; the pop-up affordance opens it. Dragging out is the delegate's
// (it writes the drag pasteboard); drops between items show an insertion marker. The
// view is a drop destination: a ZVDropForwarderScrollView around it delivers the drags.
//
// Hover follows the pointer over the item pictures and their affordances (what the
// platform's tracking areas report), while the view has a menu.
//
// Subclasses (the selector, the single-line browser, the application's browsers)
// replace the hooks; each hook is used by drawing and hit-testing alike. Main thread only.

#include <ZVAppKit/Additions/NSView+ZVAdditions.h>
#include <ZVAppKit/Browser/ImageBrowserLayout.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Text/Font.h>
#include <Platform/UI/DragAndDrop/DraggingInfo.h>
#include <Platform/Graphics/Shadow.h>
#include <Platform/UI/Views/View.h>

#include <QMenu>
#include <QPointer>

#include <memory>
#include <optional>
#include <set>

class QMenu;
class ZVImageBrowserDataSource;
class ZVImageBrowserDelegate;

namespace platform {
class Image;
class Pasteboard;
class ScrollView;
}  // namespace platform

// What a drag out of the browser carries, made apart from the drag itself.
struct ZVImageBrowserDragItem {
    std::size_t index = ZVAppKit::ImageBrowserNotFound;
    std::shared_ptr<platform::Pasteboard> pasteboard;
    std::shared_ptr<platform::Image> image;   // may be null when the item has none
    platform::Point imageLocation;           // top left of the drag image, browser coordinates
};

class ZVImageBrowser : public platform::View,
                       public platform::DraggingDestination,
                       public ZVAppKit::ControllerReferences {
public:
    static constexpr std::size_t NotFound = ZVAppKit::ImageBrowserNotFound;

    explicit ZVImageBrowser(QWidget* parent = nullptr);
    ~ZVImageBrowser() override;

    // ---- Configuration (the owner calls reloadData after configuring)
    ZVImageBrowserDelegate* delegate() const { return _delegate; }
    void setDelegate(ZVImageBrowserDelegate* delegate) { _delegate = delegate; }
    ZVImageBrowserDataSource* dataSource() const { return _dataSource; }
    void setDataSource(ZVImageBrowserDataSource* dataSource) { _dataSource = dataSource; }
    void clearControllerReferences() override;

    platform::Responder* target() const { return _target; }
    void setTarget(platform::Responder* target) { _target = target; }
    const QString& action() const { return _action; }
    void setAction(const QString& action) { _action = action; }
    const QString& doubleAction() const { return _doubleAction; }
    void setDoubleAction(const QString& action) { _doubleAction = action; }

    const platform::Color& backgroundColor() const { return _backgroundColor; }
    void setBackgroundColor(const platform::Color& color);
    const platform::Color& selectionColor() const { return _selectionColor; }
    void setSelectionColor(const platform::Color& color) { _selectionColor = color; }
    int numberOfColumns() const { return _numberOfColumns; }
    void setNumberOfColumns(int count);
    bool shouldDrawShadow() const { return _shouldDrawShadow; }
    void setShouldDrawShadow(bool flag);
    bool shouldDrawFrame() const { return _shouldDrawFrame; }
    void setShouldDrawFrame(bool flag) { _shouldDrawFrame = flag; }
    bool shouldDrawSelectionBackground() const { return _shouldDrawSelectionBackground; }
    void setShouldDrawSelectionBackground(bool flag) { _shouldDrawSelectionBackground = flag; }
    bool shouldShowTooltips() const { return _shouldShowTooltips; }
    void setShouldShowTooltips(bool flag);
    bool shouldFlipImages() const { return _shouldFlipImages; }
    void setShouldFlipImages(bool flag) { _shouldFlipImages = flag; }
    const std::optional<platform::Font>& labelFont() const { return _labelFont; }
    void setLabelFont(std::optional<platform::Font> font);
    const std::optional<platform::Color>& labelColor() const { return _labelColor; }
    void setLabelColor(std::optional<platform::Color> color);
    float dragImageAlpha() const { return _dragImageAlpha; }
    void setDragImageAlpha(float alpha) { _dragImageAlpha = alpha; }
    bool autosizeCells() const { return _autosizeCells; }
    void setAutosizeCells(bool flag) { _autosizeCells = flag; }
    platform::Size cellSize() const { return _cellSize; }
    void setCellSize(platform::Size size) { _cellSize = size; }
    float cellAspectRatio() const { return _cellAspectRatio; }
    void setCellAspectRatio(float ratio) { _cellAspectRatio = ratio; }
    float labelWidth() const { return _labelWidth; }
    void setLabelWidth(float width) { _labelWidth = width; }
    unsigned imagePosition() const { return _imagePosition; }
    void setImagePosition(unsigned position);
    bool showsSelection() const { return _shouldShowSelection; }
    void setShowsSelection(bool flag) { _shouldShowSelection = flag; }
    bool shouldSelectBeforeShowingPopUp() const { return _shouldSelectBeforeShowingPopUp; }
    void setShouldSelectBeforeShowingPopUp(bool flag) { _shouldSelectBeforeShowingPopUp = flag; }
    std::size_t clickedItem() const { return _clickedItem; }
    void setClickedItem(std::size_t index) { _clickedItem = index; }
    // The one menu of every item (the platform view's menu); not owned.
    QMenu* menu() const { return _menu; }
    void setMenu(QMenu* menu) { _menu = menu; }

    bool isFlipped() const override { return true; }
    bool isOpaque() const override { return _backgroundColor.alphaComponent() >= 1.0; }

    // ---- Layout
    void reloadData();
    virtual void recalcBounds();
    const ZVAppKit::ImageBrowserGrid& grid() const { return _grid; }
    float columnWidth() const { return _grid.columnWidth; }
    float rowHeight() const { return _grid.rowHeight; }
    std::size_t numberOfItems() const;
    platform::Rect _cellRectForRow(std::size_t row, std::size_t column) const;
    platform::Rect _rectForItemAtIndex(std::size_t index) const;
    float _labelHeight() const;
    platform::Size _sizeOfLabel(const QString& label, std::size_t index) const;
    std::size_t _indexAtPoint(platform::Point point) const;
    platform::ScrollView* enclosingScrollView() const;

    // ---- Hooks
    virtual platform::ValueMap cellLabelAttributes() const;
    virtual platform::ValueMap selectedCellLabelAttributes() const;
    virtual platform::Rect rectForImage(const std::shared_ptr<platform::Image>& image, const platform::Rect& cell,
                                        std::size_t index) const;
    virtual platform::Rect rectForLabel(const QString& label, const platform::Rect& cell, const platform::Rect& imageRect,
                                        std::size_t index) const;
    virtual platform::Rect rectForPopUpInRect(const platform::Rect& cell, std::size_t index) const;
    virtual QString _stringForLabel(const QString& label, const platform::Rect& rect, std::size_t index) const;
    virtual platform::ValueMap attributesForLabel(const QString& label, const platform::Rect& rect,
                                                  const platform::Rect& imageRect, std::size_t index) const;
    virtual void drawSelectionBackgroundInRect(const platform::Rect& cell);
    virtual void drawSelectionForegroundInRect(const platform::Rect& imageRect);
    virtual bool shouldShowPopUpAffordanceForItemAtIndex(std::size_t index) const;
    virtual void drawPopUpAffordanceForItemAtIndex(std::size_t index, const platform::Rect& cell);
    virtual void drawCellAtIndex(std::size_t index, std::size_t row, std::size_t column, const platform::Rect& cell);
    void drawRect(const platform::Rect& dirtyRect) override;

    // ---- Selection and scrolling
    void selectItemAtIndex(std::size_t index);
    std::size_t selectedItem() const;
    const std::set<std::size_t>& selectionIndexes() const { return _selectionIndexes; }
    void deselectAll();
    void _showSelectedItem();
    bool isItemAtIndexVisible(std::size_t index) const;
    void resetToTop();

    // ---- Menus
    bool hasMenuForItemAtIndex(std::size_t index) const;
    std::size_t hoveredItem() const { return _hoveredItem; }
    std::size_t hoveredPopUpItem() const { return _hoveredPopUpItem; }

    // ---- Events
    bool acceptsFirstResponder() const { return true; }
    void mouseDown(const platform::Event& event) override;
    bool handleMouseDown(const platform::Event& event);
    void mouseUp(const platform::Event& event) override;
    void rightMouseDown(const platform::Event& event) override;
    void rightMouseUp(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void mouseMoved(const platform::Event& event) override;
    void keyDown(const platform::Event& event) override;

    // Hover: what entering and leaving an item's picture or affordance does.
    void updateTrackingAreas();
    void hoverAtPoint(std::optional<platform::Point> point);
    // The cursor over the point: the arrow over an affordance, the open hand over an
    // item the delegate lets drag (the platform's cursor rectangles).
    void resetCursorAtPoint(platform::Point point);
    // The label of the item under the point when tool tips are on.
    QString stringForToolTip(platform::Point point) const;
    // The menu at the affordance, or as a context menu at the event (what a press does).
    virtual void popUpMenuAtPoint(platform::Point point);
    virtual void popUpContextMenu(const platform::Event& event);

    // ---- Dragging out: what the drag carries (null when the delegate refuses), then the
    // drag itself, which runs Qt's drag loop.
    std::optional<ZVImageBrowserDragItem> dragItemForEvent(const platform::Event& event);
    virtual void startDrag(const ZVImageBrowserDragItem& item);

    // ---- Drops
    ZVAppKit::ImageBrowserInsertion _getRowIndexColumnIndexForPoint(platform::Point point) const;
    ZVAppKit::ImageBrowserInsertion insertionPosition() const { return {_insertionRowIndex, _insertionColumnIndex}; }
    std::optional<std::uint64_t> draggingEntered(const platform::DraggingInfo& info) override;
    std::optional<std::uint64_t> draggingUpdated(const platform::DraggingInfo& info) override;
    bool draggingExited(const platform::DraggingInfo* info) override;
    std::optional<bool> prepareForDragOperation(const platform::DraggingInfo&) override { return true; }
    std::optional<bool> performDragOperation(const platform::DraggingInfo& info) override;
    bool concludeDragOperation(const platform::DraggingInfo& info) override;

    // The shared item and selection shadows.
    static const platform::Shadow& itemShadow();
    const platform::Shadow& selectionShadow() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setGrid(const ZVAppKit::ImageBrowserGrid& grid) { _grid = grid; }
    ZVAppKit::ImageBrowserCellSettings cellSettings() const;
    void sendAction(const QString& action);
    void _attributesChanged();
    void redisplayItem(std::size_t index);

    ZVImageBrowserDelegate* _delegate = nullptr;
    ZVImageBrowserDataSource* _dataSource = nullptr;
    std::size_t _clickedItem = NotFound;
    std::size_t _hoveredItem = NotFound;
    std::size_t _hoveredPopUpItem = NotFound;
    bool _shouldSendAction = false;
    platform::Responder* _target = nullptr;
    QString _action;
    QString _doubleAction;
    std::size_t _insertionColumnIndex = NotFound;
    std::size_t _insertionRowIndex = NotFound;
    std::set<std::size_t> _selectionIndexes;
    bool _autosizeCells = true;
    platform::Size _cellSize;
    int _numberOfColumns = 1;
    bool _shouldFlipImages = false;
    bool _shouldDrawShadow = true;
    bool _shouldDrawFrame = false;
    bool _shouldDrawSelectionBackground = false;
    bool _shouldShowTooltips = false;
    bool _shouldShowSelection = true;
    bool _shouldSelectBeforeShowingPopUp = true;
    platform::Color _backgroundColor = platform::Color::whiteColor();
    platform::Color _selectionColor = platform::Color::colorWithCalibratedRed(0.90625, 0.51171875, 0.09765625, 1.0);
    float _dragImageAlpha = 1.0f;
    float _cellAspectRatio = 0;
    float _labelWidth = 0;
    unsigned _imagePosition = 0;
    std::optional<platform::Font> _labelFont;
    std::optional<platform::Color> _labelColor;
    mutable std::optional<platform::ValueMap> _selectedCellLabelAttributes;
    mutable std::optional<platform::ValueMap> _cellLabelAttributes;

private:
    void updateDropPosition(const ZVAppKit::ImageBrowserInsertion& at, std::uint64_t answer);
    void clearInsertion();

    ZVAppKit::ImageBrowserGrid _grid;
    QPointer<QMenu> _menu;
    QPointer<QWidget> _watchedParent;
    bool _dragStarted = false;
};
