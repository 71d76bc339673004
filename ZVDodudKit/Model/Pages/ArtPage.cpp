/*
 * Adds a background picture and a list of tagged guides to a page, and carries both through
 * key-value access, coding, copying and undo. Every change of the artwork after construction goes
 * through setArtWork, which keeps the handle's use and unuse calls paired; the destructor gives
 * back the last use. When drawing, the background fill puts the artwork over the page's own fill,
 * and the master page's elements follow on top. The page's elements can also be drawn into a
 * separate picture, through a context that redirects them there.
 */
#include <ZVDodudKit/Model/Pages/ArtPage.h>

#include <ZVDodudKit/Model/Coding/ModelDecoding.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Drawing/DodudDrawingContext.h>
#include <ZVDodudKit/Model/Pages/ArtGuide.h>
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Core/Coder.h>
#include <Platform/Graphics/GraphicsContext.h>

#include <algorithm>
#include <stdexcept>

using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

constexpr char16_t ArtGuidesKey[] = u"artGuides";
constexpr char16_t ArtWorkKey[] = u"artWork";

// The given context's answers, drawing into the thread's current graphics context (the
// picture that has the focus).
class FocusedDrawingContext : public DodudDrawingContext {
public:
    explicit FocusedDrawingContext(const DodudDrawingContext& context) : _context(context) {}

    // Asked anew at each call and not remembered, so this object gives the picture's context only
    // between its lockFocus and unlockFocus.
    platform::GraphicsContext* currentContext() const override { return platform::GraphicsContext::current(); }
    bool highQuality() const override { return _context.highQuality(); }
    bool isPrinting() const override { return _context.isPrinting(); }
    bool isInteractive() const override { return _context.isInteractive(); }
    bool isRespondingToUserInput() const override { return _context.isRespondingToUserInput(); }
    float scale() const override { return _context.scale(); }
    bool isULO() const override { return _context.isULO(); }
    bool useFastDrawPathForElement(const Element& element) const override
    {
        return _context.useFastDrawPathForElement(element);
    }
    std::shared_ptr<ZVImage> cachedImageToUseWhenDrawingElement(const Element& element) const override
    {
        return _context.cachedImageToUseWhenDrawingElement(element);
    }
    bool shouldClipToPanel() const override { return _context.shouldClipToPanel(); }
    bool shouldEmitPanelpop2Mask() const override { return _context.shouldEmitPanelpop2Mask(); }
    std::shared_ptr<Page> currentPage() const override { return _context.currentPage(); }
    bool useCustomImageDPI() const override { return _context.useCustomImageDPI(); }
    std::int32_t customImageDPI() const override { return _context.customImageDPI(); }
    bool shouldDrawMasterPage() const override { return _context.shouldDrawMasterPage(); }

private:
    // Only a reference is kept: the wrapped context must outlive this one, which suits a temporary
    // made for a single drawing call.
    const DodudDrawingContext& _context;
};

}  // namespace

ArtPage::~ArtPage()
{
    // Gives back the use that setArtWork took for the handle still held.
    if (_artWork)
        _artWork->unuse();
}

const platform::ClassInfo& ArtPage::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<ArtPage, Page>("ArtPage")
        .property(
            "artWork", [](const ArtPage& p) { return Value(p.artWork()); },
            [](ArtPage& p, const Value& v) {
                std::shared_ptr<ImageHandle> handle = v.objectAs<ImageHandle>();
                // Nil or null removes the artwork; any other value that is not an ImageHandle is
                // refused before the page is touched.
                if (!handle && !v.isNilOrNull())
                    throw platform::KeyValueCodingError("an art page's artwork must be a picture reference");
                p.setArtWork(std::move(handle));
            })
        .property(
            "artGuides",
            [](const ArtPage& p) {
                platform::ValueList list;
                for (const auto& guide : p.artGuides())
                    list.append(Value(guide));
                return Value(std::move(list));
            },
            [](ArtPage& p, const Value& v) {
                // The new list is completed before setArtGuides is called, so a wrong member
                // throws while the page still has its old guides.
                GuideList guides;
                if (!v.isNilOrNull()) {
                    if (!v.isList())
                        throw platform::KeyValueCodingError("an art page's guides must be a list");
                    for (const Value& member : v.toList()) {
                        std::shared_ptr<ArtGuide> guide = member.objectAs<ArtGuide>();
                        if (!guide)
                            throw platform::KeyValueCodingError("an art page's guide list holds no guide");
                        guides.push_back(std::move(guide));
                    }
                }
                p.setArtGuides(std::move(guides));
            })
        .build();
    return info;
}

// --- Coding and copying

void ArtPage::encodeWithCoder(platform::Coder& coder) const
{
    platform::ValueList guides;
    for (const auto& guide : _artGuides)
        guides.append(Value(guide));
    coder.encodeObject(Value(std::move(guides)), ArtGuidesKey);
    coder.encodeObject(Value(_artWork), ArtWorkKey);
    Page::encodeWithCoder(coder);
}

bool ArtPage::initWithCoder(platform::Coder& coder)
{
    // A value that is neither nil nor a list fails the decoding, but a wrong member inside a list
    // is only reported and left out. Nil gives an empty guide list.
    const Value guides = coder.decodeObjectForKey(ArtGuidesKey);
    if (!guides.isNilOrNull() && !guides.isList())
        throw platform::DecodingError("an art page's guides are no list");
    GuideList decoded;
    if (guides.isList()) {
        for (const Value& member : guides.toList()) {
            std::shared_ptr<ArtGuide> guide = member.objectAs<ArtGuide>();
            if (!guide) {
                ZVDodudModel::reportInvalidMember(coder, member, "artGuides");
                continue;
            }
            // Guides are compared by pointer: a list decoded as A, B, A becomes A, B, while two
            // separate guides with equal values both stay.
            if (std::find(decoded.begin(), decoded.end(), guide) == decoded.end())
                decoded.push_back(std::move(guide));
        }
    }
    _artGuides = std::move(decoded);
    // Goes through the setter, not the field, so that the decoded handle is marked as used and the
    // destructor's unuse has its counterpart.
    setArtWork(ZVDodudModel::decodeOptionalObject<ImageHandle>(coder, ArtWorkKey, "artwork"));
    return Page::initWithCoder(coder);
}

std::shared_ptr<platform::Object> ArtPage::copy() const
{
    // The guides and the artwork are added last, as objects of the copy's own, by the same helper
    // that newPageOfSameClass uses.
    std::shared_ptr<ArtPage> copy = copyElement(*this);
    copy->_updateElementsCopiedFromPage(*this);
    copy->setThumbnail(thumbnail());
    _addCopiesOfGuidesAndArtWorkTo(*copy);
    return copy;
}

std::shared_ptr<Page> ArtPage::newPageOfSameClass(Size size, std::shared_ptr<StyleDef> style) const
{
    // Unlike copy(), this hands over neither elements nor thumbnail: the new page gets the given
    // size and style, and copies of the guides and the artwork.
    auto page = std::make_shared<ArtPage>(size, std::move(style));
    _addCopiesOfGuidesAndArtWorkTo(*page);
    return page;
}

void ArtPage::_addCopiesOfGuidesAndArtWorkTo(ArtPage& page) const
{
    // The guides are appended to whatever the other page holds, so it should come here with none.
    // Copying each one keeps a later change of a guide on one page from showing on the other.
    for (const auto& guide : _artGuides)
        page.addArtGuide(platform::copyOf(*guide));
    page.setArtWork(_artWork ? platform::copyOf(*_artWork) : nullptr);
}

QStringList ArtPage::otherUndoableProperties()
{
    QStringList keys = Page::otherUndoableProperties();
    // These must stay the names registered in staticClassInfo.
    keys << QStringLiteral("artWork") << QStringLiteral("artGuides");
    return keys;
}

// --- Artwork

void ArtPage::setArtWork(std::shared_ptr<ImageHandle> artWork)
{
    changeValueForKey(ArtWorkKey, [&] {
        // The new handle is used before the old one is let go. When the same handle is set again,
        // it therefore never passes through a moment without this page's use. Both steps must come
        // before the move, which empties artWork.
        if (artWork)
            artWork->use();
        if (_artWork)
            _artWork->unuse();
        _artWork = std::move(artWork);
    });
}

bool ArtPage::isUsingImage(const ImageHandle& handle) const
{
    // Compared with isEqual and not by pointer, so a different handle object can match too.
    if (_artWork && _artWork->isEqual(handle))
        return true;
    return Page::isUsingImage(handle);
}

std::vector<std::shared_ptr<ImageHandle>> ArtPage::imageHandles() const
{
    // The artwork comes first, then the handles Page reports; a handle found in both places is
    // listed twice.
    std::vector<std::shared_ptr<ImageHandle>> handles;
    if (_artWork)
        handles.push_back(_artWork);
    const auto below = Page::imageHandles();
    handles.insert(handles.end(), below.begin(), below.end());
    return handles;
}

void ArtPage::reconnectImagesFromDodud(Dodud& dodud)
{
    if (_artWork) {
        // The handle is looked up again by its ID in the given comic's manager, and setArtWork
        // moves the use over to the result. Without a manager the present handle stays.
        if (const std::shared_ptr<ImageManager> manager = dodud.imageManager())
            setArtWork(manager->handleForID(_artWork->imageID()));
    }
    Page::reconnectImagesFromDodud(dodud);
}

// --- Guides

void ArtPage::setArtGuides(GuideList guides)
{
    // Stores the list as it comes. It must hold no null, since artGuideWithTag and the copying
    // dereference every member.
    changeValueForKey(ArtGuidesKey, [&] { _artGuides = std::move(guides); });
}

void ArtPage::insertObjectInArtGuidesAtIndex(std::shared_ptr<ArtGuide> guide, std::size_t index)
{
    // The checks come before the announcement, so a refused insertion announces nothing. With
    // three guides, index 3 appends and index 4 throws. A guide already in the list keeps its
    // place, whatever valid index is given.
    if (!guide)
        throw std::invalid_argument("no guide to insert into an art page");
    if (index > _artGuides.size())
        throw std::out_of_range("guide index beyond the art page's guides");
    if (std::find(_artGuides.begin(), _artGuides.end(), guide) != _artGuides.end())
        return;
    changeValueForKey(ArtGuidesKey, [&] { _artGuides.insert(_artGuides.begin() + std::ptrdiff_t(index), std::move(guide)); });
}

void ArtPage::addArtGuide(std::shared_ptr<ArtGuide> guide)
{
    insertObjectInArtGuidesAtIndex(std::move(guide), _artGuides.size());
}

void ArtPage::removeObjectFromArtGuidesAtIndex(std::size_t index)
{
    // Here an index equal to the size is already out of range, unlike for insertion.
    if (index >= _artGuides.size())
        throw std::out_of_range("guide index beyond the art page's guides");
    changeValueForKey(ArtGuidesKey, [&] { _artGuides.erase(_artGuides.begin() + std::ptrdiff_t(index)); });
}

void ArtPage::removeArtGuide(const std::shared_ptr<ArtGuide>& guide)
{
    // Found by pointer; a guide that is not on this page is ignored without an announcement.
    const auto it = std::find(_artGuides.begin(), _artGuides.end(), guide);
    if (it != _artGuides.end())
        removeObjectFromArtGuidesAtIndex(std::size_t(it - _artGuides.begin()));
}

std::shared_ptr<ArtGuide> ArtPage::artGuideWithTag(std::int32_t tag) const
{
    // Tags are not kept unique, so the first match in list order wins. A guide's tag starts as 0,
    // so asking for 0 finds the first guide that was never given another.
    for (const auto& guide : _artGuides)
        if (guide->tag() == tag)
            return guide;
    return nullptr;
}

// --- Drawing

void ArtPage::fillPath(ZVBezierPath& path, const DodudDrawingContext& context)
{
    // The page's own fill goes first so that the artwork lies over it. The path shapes only that
    // fill: the artwork is drawn into the whole frame, whatever path is given.
    Page::fillPath(path, context);
    platform::GraphicsContext* g = context.currentContext();
    const std::shared_ptr<ZVImage> image = _artWork ? _artWork->image() : nullptr;
    if (!g || !image)
        return;
    // drawInRect is given no context, so g is made the current one until this function ends.
    platform::GraphicsContext::CurrentScope scope(g);
    const Rect r = frame();
    // Page coordinates grow downward: drawn as it comes, the artwork stood on its head.
    g->saveGState();
    _flipContextAroundRect(*g, r);
    image->drawInRect(r, {});
    // Takes the flip back, so that whatever is drawn next into this context stands the right way
    // up.
    g->restoreGState();
}

void ArtPage::drawBackgroundInRect(const Rect& rect, const DodudDrawingContext& context)
{
    // The whole frame is filled, not just the asked-for rect, which serves only the master page's
    // elements below.
    if (const std::shared_ptr<ZVBezierPath> background = ZVBezierPath::bezierPathWithRect(frame()))
        fillPath(*background, context);
    if (!useMasterPage())
        return;
    const std::shared_ptr<Dodud> comic = dodud();
    const std::shared_ptr<Page> master = comic ? comic->masterPage() : nullptr;
    // Only the master's elements are drawn, not its background, which would cover the artwork just
    // painted. The comparison with this keeps a master page from drawing its own elements as its
    // background.
    if (master && master.get() != this)
        master->drawElements(master->elements(), rect, context);
}

std::shared_ptr<ZVImage> ArtPage::letteringContentWithContext(const DodudDrawingContext& context)
{
    // A page without elements gives null and not an empty picture, so callers must be ready for
    // that.
    if (elements().empty())
        return nullptr;
    // The picture is as large as the page and is mirrored about its middle: at a height of 600, a
    // point at y = 100 lands at 500.
    const Size s = size();
    std::shared_ptr<ZVImage> picture = ZVImage::initWithCGSize(s);
    picture->lockFocus();
    if (platform::GraphicsContext::current()) {
        // Page coordinates grow downward; the picture's grow upward.
        ZVAffineTransform::transformToScaleXBy(1, -1, ZVCenterOfRect(Rect(0, 0, s.width, s.height))).concat();
        // The given context would name its own graphics context as the target; the wrapper names
        // the focused picture and passes every other question on.
        drawElementsInRect(frame(), FocusedDrawingContext(context));
    }
    // Stands outside the condition so that the focus is given back even when no graphics context
    // was current; the picture is then returned with nothing drawn.
    picture->unlockFocus();
    return picture;
}
