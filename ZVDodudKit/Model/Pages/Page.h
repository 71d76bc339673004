#pragma once

// A page of the comic: the element whose sub-elements are everything drawn on one page,
// in z-order (index 0 the backmost). Every element in the list is its own main element
// (bubbles, tails and the members of groups stand in their balloon or group), and an
// element's panel is a panel of the same page that clips it. A page carries its
// numbering (whether numbering restarts here and at which number), whether the master
// page shows through it, and its own style (a background fill and a texture). The
// comic keeps pages in its page list, its template pages and as its master page.

#include <ZVDodudKit/Model/Elements/Element.h>

#include <cstdint>
#include <limits>

class Caption;
class DodudDrawingContext;
class GroupElement;
class Stylesheet;
class ZVImage;

class Page : public Element {
public:
    // init: numbering does not restart, the new number is 1, the master page shows.
    Page() = default;
    Page(platform::Size size, std::shared_ptr<StyleDef> style) : Element(size, std::move(style)) {}
    Page(const Page& other);
    // A page freed with a picture it has not saved logs it (WARN).
    ~Page() override;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // --- Coding and copying

    // "physicalSize", "size" (the comic's usable size, not read back), the numbering,
    // "useMasterPage", then the element's keys. A stored size sets the centre to half of
    // it. Elements that are not their own main element are dropped from the list (WARN).
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;
    // Copies of the elements (sharing their styles), their panel links pointing at the
    // copies of the panels, the same master-page setting and thumbnail.
    std::shared_ptr<platform::Object> copy() const override;
    // A page that shares no element and no style with this one (styles shared inside the
    // page stay shared inside the copy) and belongs to no comic: what a worker thread may
    // draw while the page is edited. Made on the main thread.
    std::shared_ptr<Page> deepCopy() const;
    // The copy's elements on the copy, and each element's panel the copy of its panel
    // (none when the panel is not on the source page).
    void _updateElementsCopiedFromPage(const Page& source);
    QString description() const override;

    // --- Class operations

    static QStringList requiredStyleFragments();
    // A white background fill.
    static void adjustDefaultValuesInStyle(StyleDef& style);
    // Element's, then "useMasterPage", "restartPageNumber", "newPageNumber".
    static QStringList otherUndoableProperties();

    // --- Element answers

    // The page is its own page.
    std::shared_ptr<Page> page() const override;
    bool canBeResized() const override { return false; }
    bool canBeRotated() const override { return false; }
    bool canBeTransparent() const override { return true; }
    bool canAcceptElement(const Element&) const override { return true; }
    bool supportBoundsPropertiesChanges() const override { return false; }
    bool fillOptional() const override { return false; }
    // The frame: a page paints exactly its page.
    platform::Rect styledExtent() const override;

    // --- Numbering

    // The new number when numbering restarts here, else the comic's number of the page.
    std::int32_t currentPageNumber() const;
    bool restartPageNumber() const { return _restartPageNumber; }
    void setRestartPageNumber(bool restart);
    std::int32_t newPageNumber() const { return _newPageNumber; }
    void setNewPageNumber(std::int32_t number);
    // Told by the comic when the page's number changed; nothing here.
    virtual void pageNumberChanged() {}
    bool hasPageNumber() const { return hasPageNumberToken(); }
    bool hasNumberOfPages() const { return hasNumberOfPagesToken(); }

    // --- State

    bool useMasterPage() const { return _useMasterPage; }
    void setUseMasterPage(bool use);
    // The frame less the comic's margins.
    platform::Rect marginRect() const;
    // The rect when it lies wholly on the page; otherwise, when its centre lies beyond an
    // edge, moved so that it ends on that edge (a rect whose centre is on the page stays).
    platform::Rect ensureRectFitsOnPage(const platform::Rect& rect) const;
    // A caption of the text, in the stylesheet's default caption style, sized against the
    // target (three quarters of its width when wider than 100, up to a quarter of its
    // height) and put on its top-left (corner 0) or bottom-right (corner 1) corner, clipped
    // to the target when that is a panel; added to the page through the comic.
    std::shared_ptr<Caption> addCaption(const QString& text, const std::shared_ptr<Element>& target,
                                        const Stylesheet& stylesheet, unsigned corner, bool shouldClip);
    const std::shared_ptr<ZVImage>& unsavedPageImage() const { return _unsavedPageImage; }
    void setUnsavedPageImage(std::shared_ptr<ZVImage> image) { _unsavedPageImage = std::move(image); }

    // --- Queries (lists in z-order, back to front)

    // The page's elements, other than the panel, whose panel is it; empty for none.
    ElementList elementsReferencingPanel(const std::shared_ptr<Panel>& panel) const;
    // The elements the panel clips (its clippedElements).
    ElementList elementsClippedByPanel(const std::shared_ptr<Panel>& panel) const;
    // The main elements of what the panels among the elements clip, each once.
    ElementList elementsClippedByElements(const ElementList& elements) const;
    // Of the elements referring to the panel, the pictures it clips.
    ElementList imagesClippedByPanel(const std::shared_ptr<Panel>& panel) const;
    // A picture of the page's own list is filtered (is below the resolution at its size).
    bool hasFilteredImage() const;
    bool pageContainsLowDPIImages(double dpi) const;
    // The elements with every group replaced by its members, recursively.
    ElementList elementsToDraw() const;
    // Text elements and the bubbles of balloons after (before) the element in reading
    // order: a bubble's later (earlier) bubbles first, then the elements in front of
    // (behind) its main element. Nil starts at the back (the front).
    ElementList textElementsAfterElement(const std::shared_ptr<Element>& element) const;
    ElementList textElementsBeforeElement(const std::shared_ptr<Element>& element) const;
    ElementList textElements() const { return textElementsAfterElement(nullptr); }
    // The panels, then the elements that are neither panels nor linked to one.
    ElementList topLevelElements() const;
    ElementList _unpanelizedElements() const;

    // The top-level elements (the panels) in reading order: rows top to bottom, each left
    // to right (PanelSorter).
    ElementList topLevelElementsInReadOrder() const;
    std::vector<std::shared_ptr<Panel>> panelsInReadOrder() const;

    // --- Layouts (PageLayoutAdditions.cpp)
    //
    // A layout is a property-list dictionary: "Cells" (one panel template per panel, in
    // the order of panels(), coordinates relative to the usable area of the page and
    // scaled to 1000 x 1000), "Normalized To" ("{1000, 1000}"), "Normalized From" (the
    // comic's usable size) and "Style" (the name of the page's style, when it has one).

    // A new page of the comic's page class, of the size and the stylesheet's "default"
    // page style, holding rows x columns panels of the "default" panel style inside the
    // rect, separated by the gutter, row by row from the top, each row left to right. No
    // panels when rows or columns are not positive.
    static std::shared_ptr<Page> pageWithPanelsInRect(const platform::Rect& rect, platform::Size pageSize,
                                                      const Stylesheet& stylesheet, int rows, int columns, float gutter);
    // The page's layout; the page is not changed. Without a comic, or with a comic whose
    // usable area is empty, the layout has no cells.
    platform::ValueMap asLayout() const;
    // One panel per cell, laid out on the usable area of the comic's page format and added
    // through the comic (its index and undo see them). Only "Cells" is read, always taken
    // as 1000 x 1000. A page in no comic gets nothing (WARN).
    void addPanelsFromLayout(const platform::ValueMap& layout, const Stylesheet& stylesheet);

    // --- Hit tests (null when nothing is hit)

    std::shared_ptr<Panel> panelAtPoint(platform::Point point) const;
    std::shared_ptr<Element> elementAtPoint(platform::Point point) const;
    // The first bubble hit, balloons from front to back, bubbles in their balloon's order.
    std::shared_ptr<Element> bubbleAtPoint(platform::Point point) const;

    // --- Z-order

    // The platform's "not found" index.
    static constexpr std::uint64_t NotFound = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    // The element's index among the page's sub-elements; NotFound when it is not one.
    std::uint64_t zOrderIndexOfElement(const Element& element) const;
    std::uint64_t frontmostZOrderIndex() const { return elements().empty() ? 0 : elements().size() - 1; }
    std::uint64_t backmostZOrderIndex() const { return 0; }
    // Moves the element to the index (appended when the index is beyond the list after
    // taking it out), undoably; moved to or below its panel, it loses the panel.
    void moveElement(const std::shared_ptr<Element>& element, std::uint64_t index);
    // The move itself, announced as a change of "elements"; an element that is not on the
    // page is left alone.
    void setElement(const std::shared_ptr<Element>& element, std::uint64_t index);
    void registerUndoOfElement(const std::shared_ptr<Element>& element, std::uint64_t movedFromIndex);

    // --- Panels, the master page, groups

    // The panel at the point clips the element when the element lies above it; a panel
    // is left alone.
    void updatePanelMembershipOfElement(const std::shared_ptr<Element>& element, platform::Point point);
    // Onto the comic's master page, a panel with the elements it clips (clipped there again).
    void moveElementToMasterPage(const std::shared_ptr<Element>& element);
    // A group of the elements and of what their panels clip, at the place of the backmost.
    std::shared_ptr<GroupElement> groupElements(const ElementList& elements);
    // The members where the group stood, in the group's order.
    ElementList ungroup(const std::shared_ptr<GroupElement>& group);

    // --- Drawing (background, then elements, then foreground)

    // The page's fill, then the master page's elements unless the context declines, the
    // page does not use it or is the master page itself.
    virtual void drawBackgroundInRect(const platform::Rect& rect, const DodudDrawingContext& context);
    void drawElementsInRect(const platform::Rect& rect, const DodudDrawingContext& context);
    void drawElements(const ElementList& elements, const platform::Rect& rect, const DodudDrawingContext& context);
    // The texture overlay, unless the context draws the sibling product's mask.
    void drawForegroundInRect(const platform::Rect& rect, const DodudDrawingContext& context);
    void drawCachableAspectsWithContext(const DodudDrawingContext& context) override;

protected:
    // A new page of this page's class.
    virtual std::shared_ptr<Page> newPageOfSameClass(platform::Size size, std::shared_ptr<StyleDef> style) const;

private:
    // Every element that intersects the rect, in order; the border of a panel that clips
    // right after its frontmost clipped element.
    void _drawElements(const ElementList& elements, const platform::Rect& rect, const DodudDrawingContext& context);
    static void _gatherElementsToDraw(ElementList& into, const ElementList& elements);

    bool _restartPageNumber = false;
    std::int32_t _newPageNumber = 1;
    std::shared_ptr<ZVImage> _unsavedPageImage;
    bool _useMasterPage = true;
};
