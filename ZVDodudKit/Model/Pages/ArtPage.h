#pragma once

// A page with an artwork picture painted as part of its background and a list of art
// guides (rectangles and perspective guides, each found by its tag). The application
// makes no art pages: they come from documents that hold them and are read, written,
// copied, drawn and counted in the picture store's accounting like any page.
//
// The artwork handle is counted as used while the page holds it. The background always
// shows the master page's elements when the page uses the master page, whatever the
// drawing context says.

#include <ZVDodudKit/Model/Pages/Page.h>

#include <cstddef>
#include <memory>
#include <vector>

class ArtGuide;
class ImageHandle;

class ArtPage : public Page {
public:
    using GuideList = std::vector<std::shared_ptr<ArtGuide>>;

    // A page with no artwork and no guides.
    ArtPage() = default;
    ArtPage(platform::Size size, std::shared_ptr<StyleDef> style) : Page(size, std::move(style)) {}
    // Page's fields only: copy() adds copies of the guides and of the artwork handle.
    ArtPage(const ArtPage& other) : Page(other) {}
    // The artwork is counted as no longer used.
    ~ArtPage() override;
    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // "artGuides" and "artWork" first, then Page's keys; absent keys read as no guides
    // and no artwork. A member of the guide list that is no guide is left out (WARN).
    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;
    // Page's copy with a copy of every guide, in order, and a copy of the artwork handle.
    std::shared_ptr<platform::Object> copy() const override;

    // Page's, then "artWork", "artGuides".
    static QStringList otherUndoableProperties();

    // --- Artwork

    const std::shared_ptr<ImageHandle>& artWork() const { return _artWork; }
    // The new handle is counted as used before the old one is counted as no longer used,
    // so setting the current artwork again keeps it used.
    void setArtWork(std::shared_ptr<ImageHandle> artWork);

    // The artwork, else Page's answer.
    bool isUsingImage(const ImageHandle& handle) const override;
    // The artwork (when there is one), then Page's handles.
    std::vector<std::shared_ptr<ImageHandle>> imageHandles() const override;
    // The artwork becomes the comic's store's handle of the same picture; then Page's.
    void reconnectImagesFromDodud(Dodud& dodud) override;

    // --- Guides ("artGuides", in insertion order)

    const GuideList& artGuides() const { return _artGuides; }
    // The whole list replaced, announced as a change of "artGuides" (what undo sets back).
    void setArtGuides(GuideList guides);
    // Inserts the guide unless this very guide is in the list already. An index beyond
    // the list is a programming error.
    void insertObjectInArtGuidesAtIndex(std::shared_ptr<ArtGuide> guide, std::size_t index);
    void addArtGuide(std::shared_ptr<ArtGuide> guide);
    void removeObjectFromArtGuidesAtIndex(std::size_t index);
    // Nothing for a guide that is not in the list.
    void removeArtGuide(const std::shared_ptr<ArtGuide>& guide);
    std::size_t countOfArtGuides() const { return _artGuides.size(); }
    const std::shared_ptr<ArtGuide>& artGuideAtIndex(std::size_t index) const { return _artGuides.at(index); }
    // The first guide of the tag; null when none has it.
    std::shared_ptr<ArtGuide> artGuideWithTag(std::int32_t tag) const;

    // --- Drawing

    // Element's fill, then the artwork drawn into the page's frame.
    void fillPath(ZVBezierPath& path, const DodudDrawingContext& context) override;
    // The frame filled (with the artwork), then the master page's elements when the page
    // uses it and is not the master page itself; the context is not asked.
    void drawBackgroundInRect(const platform::Rect& rect, const DodudDrawingContext& context) override;
    // A picture of the page's size holding the page's elements; null without elements.
    std::shared_ptr<ZVImage> letteringContentWithContext(const DodudDrawingContext& context);

protected:
    // An art page with copies of this page's guides and artwork handle (a deep copy
    // draws the artwork too).
    std::shared_ptr<Page> newPageOfSameClass(platform::Size size, std::shared_ptr<StyleDef> style) const override;

private:
    void _addCopiesOfGuidesAndArtWorkTo(ArtPage& page) const;

    std::shared_ptr<ImageHandle> _artWork;
    GuideList _artGuides;
};
