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

class Page : public Element {
public:
    // init: numbering does not restart, the new number is 1, the master page shows.
    Page() = default;
    Page(platform::Size size, std::shared_ptr<StyleDef> style) : Element(size, std::move(style)) {}
    Page(const Page& other);
    ~Page() override;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<platform::Object> copy() const override { return copyElement(*this); }

    // "physicalSize", "size" (the comic's usable size, not read back), the numbering,
    // "useMasterPage", then the element's keys. A stored size sets the centre to half of it.
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;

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

    // --- Queries (lists in z-order, back to front)

    // The page's elements, other than the panel, whose panel is it; empty for none.
    ElementList elementsReferencingPanel(const std::shared_ptr<Panel>& panel) const;
    // Of those, the pictures the panel clips.
    ElementList imagesClippedByPanel(const std::shared_ptr<Panel>& panel) const;

    // --- Z-order

    // The platform's "not found" index.
    static constexpr std::uint64_t NotFound = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    // The element's index among the page's sub-elements; NotFound when it is not one.
    std::uint64_t zOrderIndexOfElement(const Element& element) const;

private:
    bool _restartPageNumber = false;
    std::int32_t _newPageNumber = 1;
    bool _useMasterPage = true;
};
