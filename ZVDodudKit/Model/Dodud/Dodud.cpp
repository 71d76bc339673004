/*
 * Holds the model of one comic: its pages, template pages, master page, styles, pictures and page
 * format, plus a flat index of the elements standing on the pages. A comic starts either through
 * the creation functions or through initWithCoder, and both need a shared owner first, because
 * stylesheet, picture store and pages are handed a pointer back to it. The page trees and the
 * index are two views of the same elements, so adding or removing an element has to touch both.
 * Page and element lists change through insert and remove pairs that register each other as their
 * undo. A change of page format runs through pageFormatChanged, which renews the derived geometry,
 * resizes the pages and posts the change notification.
 */
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Dodud/DodudClock.h>

#include <ZVDodudKit/Model/Coding/ModelDecoding.h>
#include <ZVDodudKit/Model/Dodud/DodudNotifications.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Elements/ElementClass.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Formats/ViewSettings.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/Additions/NSString+ZVAdditions.h>
#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>
#include <ZVFoundation/Services/ZVNotificationCenter.h>
#include <ZVGraphicsKit/Geometry/ZVGeometryKeyedCoding.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/Coder.h>
#include <Platform/Graphics/Color.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <unordered_set>

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;
using platform::ValueList;

const char DodudUndoTrackingContext[] = "DodudUndoTrackingContext";

namespace {

// The names under which encodeWithCoder writes and initWithCoder reads. They are part of the
// stored form: with a changed string, the value in comics already saved would no longer be found.
constexpr char16_t ModelVersionKey[] = u"modelVersion";
constexpr char16_t RevisionHistoryKey[] = u"revisionHistory";
constexpr char16_t ImageManagerKey[] = u"imageManager";
constexpr char16_t StylesheetKey[] = u"stylesheet";
constexpr const char16_t* PagesKey = Dodud::PagesCodingKey;
constexpr char16_t TemplatePagesKey[] = u"templatePages";
constexpr char16_t ViewSettingsKey[] = u"viewSettings";
constexpr char16_t MasterPageKey[] = u"masterPage";
constexpr char16_t FilterDPIKey[] = u"filterDPI";
constexpr char16_t ImportImagesKey[] = u"importImages";
constexpr char16_t PageNameKey[] = u"pageName";
constexpr char16_t PageSizeKey[] = u"pageSize";
constexpr char16_t PortraitModeKey[] = u"portraitMode";
constexpr char16_t LeftMarginKey[] = u"leftMargin";
constexpr char16_t RightMarginKey[] = u"rightMargin";
constexpr char16_t TopMarginKey[] = u"topMargin";
constexpr char16_t BottomMarginKey[] = u"bottomMargin";
constexpr char16_t FacingPagesKey[] = u"facingPages";
constexpr char16_t BackgroundColorKey[] = u"backgroundColor";

// Fields of one entry in the revision history. The model field is also read back: it supplies the
// model version of a comic that was stored without a version key.
const QString RevisionVersionKey = QStringLiteral("Version");
const QString RevisionModelKey = QStringLiteral("Model");
const QString RevisionDateKey = QStringLiteral("Date");

// The first number goes into each stored comic and its new history entry. The second is the lowest
// version assumed when a stored comic names none itself. The resolution serves new comics and
// stored ones whose value is not positive.
constexpr std::uint64_t CurrentModelVersion = 300;
constexpr std::uint64_t OldestModelVersion = 50;
constexpr std::int32_t DefaultFilterDPI = 150;

// The page and panel classes, chosen once for the process.
struct ClassChoice {
    // Class info and maker belong together: the info decides the style type that pages or panels
    // are filed under, the maker builds the objects. Replace them as a pair, as setPageClass and
    // setPanelClass do.
    const platform::ClassInfo* pageClass = &Page::staticClassInfo();
    Dodud::PageMaker makePage = [](Size size, std::shared_ptr<StyleDef> style) -> std::shared_ptr<Page> {
        return std::make_shared<Page>(size, std::move(style));
    };
    const platform::ClassInfo* panelClass = &Panel::staticClassInfo();
    Dodud::PanelMaker makePanel = [](Size size, std::shared_ptr<StyleDef> style) -> std::shared_ptr<Panel> {
        return std::make_shared<Panel>(size, std::move(style));
    };
};

// A local static is built on first use, so the choice is ready even when code running during the
// start of the program asks for it.
ClassChoice& classChoice()
{
    static ClassChoice choice;
    return choice;
}

// The lookup may answer with the entry of another class, so the entry counts only when its info is
// this very class. In the other cases the plain class name serves as the style type.
QString styleTypeOfClassInfo(const platform::ClassInfo& cls)
{
    const ZVDodudModel::ElementClass* registered = ZVDodudModel::elementClassOf(cls);
    return registered && registered->info == &cls ? registered->styleType() : cls.name();
}

ValueList listOf(const std::vector<std::shared_ptr<Page>>& pages)
{
    ValueList list;
    list.reserve(qsizetype(pages.size()));
    for (const auto& page : pages)
        list.append(Value(page));
    return list;
}

// The pages of a stored list; members that are no page are left out with a warning.
std::vector<std::shared_ptr<Page>> decodePages(platform::Coder& coder, QStringView key)
{
    const Value stored = coder.decodeObjectForKey(key);
    // A nil value passes and gives no pages; a value of some other kind is an error and ends the
    // reading of the comic.
    if (!stored.isNil() && !stored.isList())
        throw platform::DecodingError("a comic's page list is not a list");
    std::vector<std::shared_ptr<Page>> pages;
    // Order is kept, and the list closes up over a member left out: of page, text, page the two
    // pages remain, at 0 and 1.
    for (const Value& member : stored.toList()) {
        if (std::shared_ptr<Page> page = member.objectAs<Page>())
            pages.push_back(std::move(page));
        else
            ZVDodudModel::reportInvalidMember(coder, member, "pages");
    }
    return pages;
}

// False as soon as one side is NaN or infinite.
bool finite(Size s)
{
    return std::isfinite(s.width) && std::isfinite(s.height);
}

// A tree walk in the order the element index is built: an element before its
// sub-elements.
template <class F>
void forEachBelow(const Element& element, F&& visit)
{
    // Runs over a copy of the member list, so the visitor may change the owner's own list. The
    // starting element is not visited itself. The recursion ends only on a tree without cycles.
    for (const auto& sub : Element::ElementList(element.elements())) {
        visit(sub);
        forEachBelow(*sub, visit);
    }
}

// A balloon's bubbles and tails are its sub-elements of those classes.
const QString BubbleClassName = QStringLiteral("Bubble");
const QString TailClassName = QStringLiteral("Tail");

}  // namespace

// --- Creation

Dodud::Dodud() : _openingDate(ZVDodudModel::DodudClock::now()), _viewSettings(std::make_shared<ViewSettings>())
{
    // Looked up by its localized name. When no format bears that name, a plain one stands in, so
    // that _pageFormat is not null: the margin getters use it unchecked.
    const QString letter = platform::Bundle::mainBundle().localizedString(QStringLiteral("US Letter"));
    if (const std::shared_ptr<PageFormat> format = PageFormat::pageFormatWithName(letter))
        _pageFormat = platform::copyOf(*format);
    else
        _pageFormat = std::make_shared<PageFormat>();
    // These three lines repeat what pageFormatChanged does, because that method also posts a
    // notification with shared_from_this, which throws while the object is still being constructed
    // and has no shared owner.
    _marginOffset = Point(leftMargin(), topMargin());
    _usableSize = _pageFormat->usableSize();
    _pageRect = Rect(Point(), _pageFormat->size());
}

Dodud::~Dodud() = default;

const platform::ClassInfo& Dodud::staticClassInfo()
{
    // The table for access by name. Pages, template pages and elements have no setter here, so
    // they can be read by name but not assigned. Built once, on the first call.
    static const platform::ClassInfo info =
        platform::ClassBuilder<Dodud, platform::Object>("Dodud")
            .property("masterPage", &Dodud::masterPage, &Dodud::setMasterPage)
            .property("pageFormat", &Dodud::pageFormat, &Dodud::setPageFormat)
            .property("facingPages", &Dodud::facingPages, &Dodud::setFacingPages)
            .property("leftMargin", &Dodud::leftMargin, &Dodud::setLeftMargin)
            .property("rightMargin", &Dodud::rightMargin, &Dodud::setRightMargin)
            .property("topMargin", &Dodud::topMargin, &Dodud::setTopMargin)
            .property("bottomMargin", &Dodud::bottomMargin, &Dodud::setBottomMargin)
            .property("pages", [](const Dodud& d) { return Value(listOf(d.pages())); }, nullptr)
            .property("templatePages", [](const Dodud& d) { return Value(listOf(d.templatePages())); }, nullptr)
            .property("elements",
                      [](const Dodud& d) {
                          ValueList list;
                          list.reserve(qsizetype(d.countOfElements()));
                          for (const auto& element : d.elements())
                              list.append(Value(element));
                          return Value(std::move(list));
                      },
                      nullptr)
            .build();
    return info;
}

// Works in two stages, since completeNewDodud passes on a shared pointer to the comic, and that
// exists only after make_shared has returned. The format stays the constructor's; no page and no
// master page are made.
std::shared_ptr<Dodud> Dodud::newDodud()
{
    auto comic = std::make_shared<Dodud>();
    comic->completeNewDodud();
    comic->pageFormatChanged();
    return comic;
}

// Unlike newDodud, this gives the comic a master page and one template page. The list of ordinary
// pages is still left empty.
std::shared_ptr<Dodud> Dodud::newDodudWithPageFormat(const PageFormat& format)
{
    auto comic = std::make_shared<Dodud>();
    comic->initWithPageFormat(format);
    return comic;
}

// Must run on a comic that is already held by a shared pointer, because both the stylesheet and
// the picture store are linked back to it.
void Dodud::completeNewDodud()
{
    _stylesheet = Stylesheet::defaultStylesheetForTypes(newDocumentStyleTypes());
    _stylesheet->setDodud(selfDodud());
    _imageManager = std::make_shared<ImageManager>(selfDodud());
}

void Dodud::initWithPageFormat(const PageFormat& format)
{
    completeNewDodud();
    // The copy comes before the pages, as the master page and the default template page both take
    // their size from _pageFormat. The closing pageFormatChanged then derives margins and
    // rectangles from the same copy.
    _pageFormat = platform::copyOf(format);
    _masterPage = makePage(_pageFormat->size(), nullptr);
    _masterPage->setDodud(selfDodud());
    _filterDPI = DefaultFilterDPI;
    addDefaultTemplatePage();
    pageFormatChanged();
}

// The page and panel entries follow the classes chosen at the time of the call, so setPageClass
// and setPanelClass have to come before a comic is created for its stylesheet to know their types.
QStringList Dodud::newDocumentStyleTypes()
{
    // There is no stamp style until a document is read back (its stylesheet then adds
    // every missing type).
    return {QStringLiteral("Caption"),   styleTypeOfClassInfo(panelClass()), QStringLiteral("Image"),
            QStringLiteral("Balloon"),   styleTypeOfClassInfo(pageClass()),  QStringLiteral("Lettering"),
            QStringLiteral("Shape")};
}

// The page list is copied for the loop, so a page may leave the comic while it is being told.
void Dodud::close()
{
    if (_imageManager)
        _imageManager->dodudWillClose();
    for (const auto& page : PageList(_pages))
        page->dodudWillClose();
}

// The count is read through a weak pointer, which adds no owner of its own to the number shown.
QString Dodud::description() const
{
    return QStringLiteral("class: %1 address: <0x%2> rc: %3 elements: %4 pages: %5")
        .arg(className(), QString::number(identity(), 16), QString::number(weak_from_this().use_count()),
             QString::number(countOfElements()), QString::number(_pages.size()));
}

// --- Class-wide settings

const platform::ClassInfo& Dodud::pageClass()
{
    return *classChoice().pageClass;
}

const platform::ClassInfo& Dodud::panelClass()
{
    return *classChoice().panelClass;
}

// Stores the address of the class info, which must therefore live as long as the process uses it.
// Pages that exist already keep their class; later calls of makePage use the new maker.
void Dodud::setPageClass(const platform::ClassInfo& cls, PageMaker make)
{
    classChoice().pageClass = &cls;
    classChoice().makePage = make;
}

void Dodud::setPanelClass(const platform::ClassInfo& cls, PanelMaker make)
{
    classChoice().panelClass = &cls;
    classChoice().makePanel = make;
}

std::shared_ptr<Page> Dodud::makePage(Size size, std::shared_ptr<StyleDef> style)
{
    return classChoice().makePage(size, std::move(style));
}

std::shared_ptr<Panel> Dodud::makePanel(Size size, std::shared_ptr<StyleDef> style)
{
    return classChoice().makePanel(size, std::move(style));
}

// Keys whose setters announce the change under that key. A margin needs none, since setting one
// replaces the whole pageFormat. Pages and elements are absent because their insert and remove
// methods register undo themselves.
const QStringList& Dodud::undoableProperties()
{
    static const QStringList keys{QStringLiteral("masterPage"), QStringLiteral("pageFormat"), QStringLiteral("facingPages")};
    return keys;
}

// --- Coding

platform::Value Dodud::newRevisionEntry()
{
    const Value version = platform::Bundle::mainBundle().objectForInfoDictionaryKey(platform::CFBundleVersionKey);
    // The platform's text form of a date, in UTC.
    const QString date = ZVDodudModel::DodudClock::now().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    return Value(platform::ValueMap{{RevisionVersionKey, Value(version.toString())},
                                    {RevisionModelKey, Value(int(CurrentModelVersion))},
                                    {RevisionDateKey, Value(date)}});
}

// Writes one of two shapes. A full comic has history, pages, template pages and view settings. A
// template leaves out history, pages and view settings and puts the comic's pages in the place of
// the template pages. The missing pages key is how initWithCoder tells a template.
void Dodud::encodeWithCoder(platform::Coder& coder) const
{
    const bool asTemplate = _savingAsTemplate;
    coder.encodeInteger(std::int64_t(CurrentModelVersion), ModelVersionKey);
    if (!asTemplate) {
        // The newest entry comes first, which initWithCoder relies on when it looks for a version.
        // The member list is not changed: a comic read with three entries is written with four,
        // however often it is saved while open.
        ValueList history{newRevisionEntry()};
        history.append(_revisionHistory);
        coder.encodeObject(Value(std::move(history)), RevisionHistoryKey);
    }
    coder.encodeObject(Value(imageManager()), ImageManagerKey);
    coder.encodeObject(Value(_stylesheet), StylesheetKey);
    if (!asTemplate)
        coder.encodeObject(Value(listOf(_pages)), PagesKey);
    // With five pages and one template page, a full comic stores five under pages and one here. A
    // template stores the five here, and the comic's own template page is not written.
    coder.encodeObject(Value(listOf(asTemplate ? _pages : _templatePages)), TemplatePagesKey);
    if (!asTemplate)
        coder.encodeObject(Value(_viewSettings), ViewSettingsKey);
    coder.encodeObject(Value(_masterPage), MasterPageKey);
    coder.encodeInt32(_filterDPI, FilterDPIKey);
    coder.encodeBool(_importImages, ImportImagesKey);
    // The format is stored as separate values, not as one object: name, size, orientation and the
    // four margins. initWithCoder builds a new format from them, so a further attribute needs a
    // line in both methods.
    coder.encodeObject(Value(_pageFormat->name()), PageNameKey);
    ZVGraphicsKit::encodeZVSize(coder, _pageFormat->size(), PageSizeKey);
    coder.encodeBool(_pageFormat->portrait(), PortraitModeKey);
    coder.encodeFloat(leftMargin(), LeftMarginKey);
    coder.encodeFloat(rightMargin(), RightMarginKey);
    coder.encodeFloat(topMargin(), TopMarginKey);
    coder.encodeFloat(bottomMargin(), BottomMarginKey);
    coder.encodeBool(_facingPages, FacingPagesKey);
    coder.encodeObject(platform::Color::whiteColor().toValue(), BackgroundColorKey);
    // The template request holds for one encoding; the next save writes a full comic again unless
    // the flag is set anew.
    _savingAsTemplate = false;
}

// Needs a comic already held by a shared pointer. Missing or odd values are mostly replaced by
// defaults; a page list of the wrong kind or numbers that are not finite leave by DecodingError. A
// normal return gives true.
bool Dodud::initWithCoder(platform::Coder& coder)
{
    using ZVDodudModel::decodeOptionalObject;
    const std::shared_ptr<Dodud> self = selfDodud();

    // Keys are read in the order they are written: the styles come in full inside the
    // stylesheet, before the pages that refer to them.
    const bool hasHistory = coder.containsValueForKey(RevisionHistoryKey);
    const Value history = coder.decodeObjectForKey(RevisionHistoryKey);
    // A history of another kind counts as empty. Whether the key was there at all is kept apart in
    // hasHistory, because the choice of the model version for a template depends on it.
    _revisionHistory = history.isList() ? history.toList() : ValueList();
    _imageManager = decodeOptionalObject<ImageManager>(coder, ImageManagerKey, "picture store");
    if (_imageManager)
        _imageManager->setDodud(self);
    // Filters divide by the resolution: one that is not positive is the default.
    _filterDPI = coder.decodeInt32ForKey(FilterDPIKey);
    if (_filterDPI <= 0)
        _filterDPI = DefaultFilterDPI;
    _importImages = coder.decodeBoolForKey(ImportImagesKey);

    // Filled as a local and moved into _pageFormat after the numbers have been checked, so a
    // refused size or margin does not leave a half-filled format in the comic.
    auto format = std::make_shared<PageFormat>();
    format->setName(coder.decodeObjectForKey(PageNameKey).toString());
    const Size pageSize = ZVGraphicsKit::decodeZVSizeForKey(coder, PageSizeKey);
    const float margins[] = {coder.decodeFloatForKey(LeftMarginKey), coder.decodeFloatForKey(RightMarginKey),
                             coder.decodeFloatForKey(TopMarginKey), coder.decodeFloatForKey(BottomMarginKey)};
    // A NaN or an infinity would spread from here into the size and centre of the pages through
    // fixUp.
    if (!finite(pageSize) || !std::all_of(std::begin(margins), std::end(margins), [](float m) { return std::isfinite(m); }))
        throw platform::DecodingError("a comic's page size or margins are not finite numbers");
    format->setSize(pageSize);
    format->setFloat(coder.decodeBoolForKey(PortraitModeKey) ? 1.0f : 0.0f, ZVDodudModel::PageFormatPortraitKey);
    format->setFloat(margins[0], ZVDodudModel::PageFormatLeftMarginKey);
    format->setFloat(margins[1], ZVDodudModel::PageFormatRightMarginKey);
    format->setFloat(margins[2], ZVDodudModel::PageFormatTopMarginKey);
    format->setFloat(margins[3], ZVDodudModel::PageFormatBottomMarginKey);
    _pageFormat = std::move(format);
    _facingPages = coder.decodeBoolForKey(FacingPagesKey);
    // Only the margin offset is renewed at this point; usable size and page rectangle follow in
    // pageFormatChanged at the end.
    _marginOffset = Point(leftMargin(), topMargin());

    _stylesheet = decodeOptionalObject<Stylesheet>(coder, StylesheetKey, "stylesheet");

    // The stored size of a page gives way to the size of the format, and the centre is set to half
    // of it: a format of 612 by 792 puts the centre at (306, 396).
    const auto fixUp = [&](const std::shared_ptr<Page>& page) {
        page->setDodud(self);
        page->setSize(_pageFormat->size());
        page->setCenter(Point(page->size().width / 2, page->size().height / 2));
    };
    // The presence of the key decides, not the length of the list: a comic saved with no pages
    // still has the key and is read as a comic. The answer is used again below for the model
    // version.
    const bool hasPages = coder.containsValueForKey(PagesKey);
    if (hasPages) {
        _pages = decodePages(coder, PagesKey);
        _templatePages = decodePages(coder, TemplatePagesKey);
        for (const auto& page : _pages)
            fixUp(page);
        for (const auto& page : _templatePages)
            fixUp(page);
    } else {
        // A template: its first template page is the comic's page.
        _pages.clear();
        _templatePages = decodePages(coder, TemplatePagesKey);
        for (const auto& page : _templatePages)
            fixUp(page);
        // A copy, so that editing the page leaves the template page as it was. The link of the
        // copy and its elements to the comic is set later by reattachComicLinks.
        if (!_templatePages.empty())
            _pages.push_back(platform::copyOf(*_templatePages.front()));
    }
    // Editing and drawing take the first page for granted: a comic without pages gets a
    // page of its format.
    if (_pages.empty())
        _pages.push_back(newPage());

    // Not passed through fixUp: a master page that was read gets its link from reattachComicLinks
    // and its size from pageFormatChanged.
    _masterPage = decodeOptionalObject<Page>(coder, MasterPageKey, "master page");
    if (!_masterPage) {
        // Of the page format's size: the first page may be missing.
        _masterPage = makePage(_pageFormat->size(), nullptr);
        _masterPage->setDodud(self);
    }

    // Templates are stored without view settings, so for them this ends in the default ones. The
    // member is not left null.
    _viewSettings = decodeOptionalObject<ViewSettings>(coder, ViewSettingsKey, "view settings");
    if (!_viewSettings)
        _viewSettings = std::make_shared<ViewSettings>();

    // The comic's own version key wins. Without it, a full comic takes the model number of its
    // newest history entry, but at least 50: an entry of 120 gives 120, one of 20 gives 50. A
    // template without the key counts as 50 if it has a history key and as 300 if not.
    if (coder.containsValueForKey(ModelVersionKey)) {
        _modelVersion = std::uint64_t(coder.decodeInt64ForKey(ModelVersionKey));
    } else if (hasPages) {
        const Value model =
            _revisionHistory.isEmpty() ? Value() : _revisionHistory.front().toMap().value(RevisionModelKey);
        _modelVersion = std::max<std::uint64_t>(OldestModelVersion, model.toUInt64());
    } else {
        _modelVersion = hasHistory ? OldestModelVersion : CurrentModelVersion;
    }

    // The order matters. The index is built first because it also cuts cycles, and the linking
    // after it recurses through the trees. The upgrade then finds the version, index and links in
    // place. The page format step comes last, since it announces the comic to listeners.
    rebuildElementIndex(&coder);
    reattachComicLinks();
    _upgradeModel();
    if (_stylesheet)
        _stylesheet->setDodud(self);
    refreshTokensAtOpening();
    pageFormatChanged();
    return true;
}

// Index order is master page, then pages in sequence, with an element before its sub-elements: a
// page holding a group of a and b and then a panel gives group, a, b, panel. The pages themselves
// are not entries. Template pages are walked for cycles alone. Without a coder, a cut is logged
// but not reported.
void Dodud::rebuildElementIndex(platform::Coder* coder)
{
    _elements.clear();
    // Shared by all the walks, so an element found under two pages is entered once. The set of
    // elements on the path is new for each root.
    std::unordered_set<const Element*> indexed;
    // Walked without recursion, with the elements on the way down from the page: a
    // member that is one of them closes a cycle, and its entry in that list is cut.
    struct Step {
        std::shared_ptr<Element> owner;
        // A position and not an iterator, because cutting a cycle takes a member out of the list
        // being walked.
        std::size_t next = 0;
    };
    const auto walk = [&](const std::shared_ptr<Element>& root, bool index) {
        std::vector<Step> path{{root, 0}};
        std::unordered_set<const Element*> onPath{root.get()};
        while (!path.empty()) {
            // This reference holds until the path grows or shrinks. That is why the step is
            // advanced before the push at the end of the loop and not touched after it.
            Step& step = path.back();
            const Element::ElementList& members = step.owner->elements();
            if (step.next >= members.size()) {
                onPath.erase(step.owner.get());
                path.pop_back();
                continue;
            }
            // A shared copy, because the cut below removes the list's entry while the element is
            // still needed.
            const std::shared_ptr<Element> element = members[step.next];
            if (onPath.contains(element.get())) {
                const std::shared_ptr<Element> owner = step.owner;
                ZV_WARN(QStringLiteral("element %1 stands inside itself: left out of %2")
                            .arg(element->description(), owner->description()));
                owner->deleteElementSilently(element);
                // A link up that named the element it was cut from names the element
                // it really stands in.
                if (element->group() == owner) {
                    // Finds the element's real place on the path and takes the entry before it.
                    // With page, K, G, H on the path and G found again inside H, G stands at 2, so
                    // K at 1 becomes its group. A parent that is no GroupElement gives null. The
                    // search starts at 1 because the root has no parent here.
                    std::shared_ptr<GroupElement> enclosing;
                    for (std::size_t i = 1; i < path.size(); ++i)
                        if (path[i].owner == element)
                            enclosing = std::dynamic_pointer_cast<GroupElement>(path[i - 1].owner);
                    element->setGroup(enclosing);
                }
                if (coder)
                    ZVDodudModel::reportWarning(*coder, QStringLiteral("Invalid object"),
                                                QStringLiteral("A group that contains itself was cut open."));
                // The position is not advanced: after the cut the following member has moved into
                // this place and would otherwise be skipped.
                continue;
            }
            ++step.next;
            if (index) {
                // A panel is never clipped by a panel.
                if (element->isKindOfClass(Panel::staticClassInfo()) && element->panel())
                    element->setPanel(nullptr);
                // The second meeting is not descended into either, since the sub-elements were
                // reached from the first.
                if (!indexed.insert(element.get()).second) {
                    ZV_WARN(QStringLiteral("element %1 stands twice in the comic").arg(element->description()));
                    continue;
                }
                _elements.append(element);
            }
            path.push_back({element, 0});
            onPath.insert(element.get());
        }
    };
    if (_masterPage)
        walk(_masterPage, true);
    for (const auto& page : _pages)
        walk(page, true);
    for (const auto& page : _templatePages)
        walk(page, false);
}

// Run this after rebuildElementIndex: forEachBelow recurses and would not come back from a group
// that contains itself.
void Dodud::reattachComicLinks()
{
    const std::shared_ptr<Dodud> self = selfDodud();
    const auto attach = [&](const std::shared_ptr<Element>& element) { element->setDodud(self); };
    if (_masterPage) {
        _masterPage->setDodud(self);
        forEachBelow(*_masterPage, attach);
    }
    for (const auto& page : _pages) {
        page->setDodud(self);
        forEachBelow(*page, attach);
    }
}

void Dodud::refreshTokensAtOpening()
{
    // The new date is in place before tokens are updated, and the flag is raised just for the
    // duration of the updates, so code called from them can tell opening from ordinary editing.
    _openingDate = ZVDodudModel::DodudClock::now();
    _isOpening = true;
    for (const auto& page : PageList(_pages))
        page->updateAllTokensForPage(nullptr);
    if (_masterPage)
        _masterPage->updateAllTokensForPage(_masterPage);
    _isOpening = false;
}

// --- Styles

void Dodud::setStylesheet(std::shared_ptr<Stylesheet> stylesheet)
{
    // Stores the pointer and nothing more. replaceStylesheet is the one that unlinks the old sheet
    // and links the new one to the comic.
    _stylesheet = std::move(stylesheet);
}

// The old sheet is cleaned and loses its link before it is let go, as others may still hold it.
// Null is accepted and leaves the comic without styles.
void Dodud::replaceStylesheet(std::shared_ptr<Stylesheet> stylesheet)
{
    if (_stylesheet) {
        _stylesheet->clean();
        _stylesheet->setDodud(nullptr);
    }
    _stylesheet = std::move(stylesheet);
    if (_stylesheet)
        _stylesheet->setDodud(selfDodud());
}

bool Dodud::importStylesFromDodud(const Dodud& other, platform::Error* error)
{
    if (!_stylesheet)
        return true;
    // Goes by the types this comic knows; a type found just in the other comic is not brought
    // over. The first failure ends the import, and styles added before it stay.
    for (const QString& type : _stylesheet->styles().keys())
        if (!importStylesOfType(type, other, error))
            return false;
    return true;
}

// Expects this comic to have a stylesheet, which importStylesFromDodud checks beforehand. A type
// the other comic lacks counts as done.
bool Dodud::importStylesOfType(const QString& type, const Dodud& other, platform::Error* error)
{
    const Stylesheet::StyleList* theirs = other.stylesheet() ? other.stylesheet()->stylesForType(type) : nullptr;
    if (!theirs)
        return true;
    // Copied, because importStyle adds to a stylesheet during the loop, and the two comics could
    // be the same one.
    for (const std::shared_ptr<StyleDef>& style : Stylesheet::StyleList(*theirs)) {
        // Looked up afresh in each round, so that a style added in the round before is also
        // compared.
        const Stylesheet::StyleList* ours = _stylesheet->stylesForType(type);
        const bool known = ours && std::any_of(ours->begin(), ours->end(),
                                               [&](const auto& mine) { return mine->isEqualToStyleDef(*style); });
        if (!known && !importStyle(style, type, other, error))
            return false;
    }
    return true;
}

// True means the style is now available, whether added or found already there under a tried name.
// False means one of its pictures could not be taken over; the copy is then dropped and the
// stylesheet has not been touched.
bool Dodud::importStyle(const std::shared_ptr<StyleDef>& style, const QString& type, const Dodud&, platform::Error* error)
{
    // The copy takes the new picture references; the other comic's style stays as it is.
    std::shared_ptr<StyleDef> copy = platform::copyOf(*style);
    for (const QString* key : {&StyleFillImageID, &StyleTextureImageID}) {
        const std::shared_ptr<ImageHandle> picture = style->valueForKey(*key).objectAs<ImageHandle>();
        if (!picture)
            continue;
        // Stays null when the comic has no picture store, and the import fails with a file error.
        // A style without pictures does not get this far and can be imported without a store.
        std::shared_ptr<ImageHandle> tracked;
        if (const std::shared_ptr<ImageManager> manager = imageManager())
            tracked = manager->trackImageAtLocation(picture->path(), error);
        else if (error)
            *error = ZVFileIOError::fileIOError(ZVFileIOErrorCopyFile, picture->path());
        if (!tracked)
            return false;
        copy->setValueForKey(Value(tracked), *key);
    }

    // A name another style of the type bears is not taken twice.
    QString name = copy->name();
    // The other comic's default style does not replace the one here; it arrives as an ordinary
    // style under a new name.
    if (name == StyleNameDefault && _stylesheet->styleWithName(name, type))
        name = platform::Bundle::mainBundle().localizedString(QStringLiteral("New Style"));
    // The copy takes the tried name before it is compared, so a difference in name alone cannot
    // make two styles unequal. If A is taken by a different style, the string after A is tried; if
    // that one is taken by an equal style, nothing is added. The loop ends at the first free name.
    while (const std::shared_ptr<StyleDef> existing = _stylesheet->styleWithName(name, type)) {
        copy->setName(name);
        if (existing->isEqualToStyleDef(*copy))
            return true;
        name = ZVAdditions::nextString(name);
    }
    copy->setName(name);
    _stylesheet->addStyle(copy, type);
    return true;
}

void Dodud::deleteStyle(const std::shared_ptr<StyleDef>& style, const QString& type)
{
    if (!style || !_stylesheet)
        return;
    // The default style has to stay, because it is what users of a deleted style are moved to.
    if (style->name() == StyleNameDefault) {
        ZV_DEBUG(QStringLiteral("attempted to delete the default style!"));
        return;
    }
    const std::shared_ptr<StyleDef> fallback = _stylesheet->styleWithName(StyleNameDefault, type);
    // Pages are not in the element index, so their style type is handled through the page list. In
    // both branches the users are moved first and the style removed last, so that none found here
    // keeps a style the sheet no longer has.
    if (type == styleTypeOfClassInfo(pageClass())) {
        for (const auto& page : PageList(_pages))
            if (page->styleDef() == style)
                page->applyNewStyle(fallback);
    } else {
        for (const auto& element : ElementList(elements()))
            if (element->styleDef() == style && element->styleType() == type)
                element->applyNewStyle(fallback);
    }
    _stylesheet->removeStyle(style, type);
}

namespace {

// The merge of one main element's style and then of its sub-elements'.
void mergeStyles(Stylesheet& stylesheet, const std::shared_ptr<Element>& element)
{
    // Also ends the descent: below an element that is no main element nothing is merged.
    if (!element->isMainElement())
        return;
    if (const std::shared_ptr<StyleDef> style = element->styleDef()) {
        const QString type = element->styleType();
        // Four cases follow. A free name adds the style as it is. The same object needs nothing.
        // An equal style of that name replaces the element's own. A different style of that name
        // makes the element's style look for another name. The flag tells that no style has to be
        // added.
        const std::shared_ptr<StyleDef> same = stylesheet.styleWithName(style->name(), type);
        bool switched = false;
        if (same == style) {
            switched = true;   // the stylesheet's own already
        } else if (same && style->isEqualToStyleDef(*same)) {
            element->switchToStyle(same);
            switched = true;
        } else if (same) {
            QString name = style->name() == StyleNameDefault
                               ? platform::Bundle::mainBundle().localizedString(QStringLiteral("New Style"))
                               : style->name();
            // Renames the element's own style and not a copy, because this object itself goes into
            // the stylesheet. For an ordinary name the first round meets the differing style again
            // and moves on to the next string.
            style->setName(name);
            while (const std::shared_ptr<StyleDef> taken = stylesheet.styleWithName(name, type)) {
                if (style->isEqualToStyleDef(*taken)) {
                    element->switchToStyle(taken);
                    switched = true;
                    break;
                }
                name = ZVAdditions::nextString(name);
                style->setName(name);
            }
        }
        if (!switched)
            stylesheet.addStyle(style, type);
    }
    // The owner's style is settled before those below it, so a sub-element with the same style
    // object finds it already in the stylesheet.
    for (const auto& sub : Element::ElementList(element->elements()))
        mergeStyles(stylesheet, sub);
}

}  // namespace

void Dodud::updateStylesForElements(const ElementList& elements)
{
    if (!_stylesheet)
        return;
    for (const auto& element : elements)
        mergeStyles(*_stylesheet, element);
}

bool Dodud::hasStyleOverrides() const
{
    // Pages are asked on their own because the element index holds what stands on them, not the
    // pages themselves.
    return std::any_of(_pages.begin(), _pages.end(), [](const auto& p) { return p->hasStyleOverrides(); })
           || std::any_of(elements().begin(), elements().end(), [](const auto& e) { return e->hasStyleOverrides(); });
}

void Dodud::updateAllStyles()
{
    for (const auto& element : ElementList(elements()))
        element->updateStyleFromOverrides();
    for (const auto& page : PageList(_pages))
        page->updateStyleFromOverrides();
    if (_masterPage)
        _masterPage->updateStyleFromOverrides();
}

// --- Pages

void Dodud::setMasterPage(std::shared_ptr<Page> page)
{
    changeValueForKey(u"masterPage", [&] { _masterPage = std::move(page); });
}

// An index equal to the number of pages appends. The range is checked before the undo is
// registered, so a refused call leaves no step behind.
void Dodud::insertObjectInPagesAtIndex(std::shared_ptr<Page> page, std::size_t index)
{
    if (index > _pages.size())
        throw std::out_of_range("page index beyond the list");
    registerUndoOfPageAddedAtIndex(page, index);
    changeValuesForKey(platform::KeyValueChangeKind::Insertion, {index}, u"pages",
                       [&] { _pages.insert(_pages.begin() + std::ptrdiff_t(index), std::move(page)); });
}

// Reading with at() throws for a bad index before anything is registered or announced. The undo
// step receives the page itself, not just its place.
void Dodud::removeObjectFromPagesAtIndex(std::size_t index)
{
    registerUndoOfPageRemovedAtIndex(_pages.at(index), index);
    changeValuesForKey(platform::KeyValueChangeKind::Removal, {index}, u"pages",
                       [&] { _pages.erase(_pages.begin() + std::ptrdiff_t(index)); });
}

// Lists the page and also enters what stands on it. The index given is the place among the pages;
// the elements go to the end of the element index, even for a page put in front. Links come before
// pictures, styles and tokens, which are brought into line with this comic last.
void Dodud::addPage(std::shared_ptr<Page> page, std::size_t index)
{
    const std::shared_ptr<Dodud> self = selfDodud();
    insertObjectInPagesAtIndex(page, index);
    forEachBelow(*page, [&](const std::shared_ptr<Element>& element) { addElement(element); });
    page->setDodud(self);
    page->reconnectImagesFromDodud(*this);
    updateStylesForElements({page});
    _isOpening = true;
    page->updateAllTokensForPage(page);
    _isOpening = false;
}

void Dodud::deletePage(const std::shared_ptr<Page>& page)
{
    const auto it = std::find(_pages.begin(), _pages.end(), page);
    if (!page || it == _pages.end()) {
        ZV_ERROR(QStringLiteral("***** asked to delete page %1 which is not in the comic")
                     .arg(page ? page->description() : QStringLiteral("(null)")));
        return;
    }
    // Still right after the loop below, because deleting elements changes the element index and
    // not the page list.
    const std::size_t index = std::size_t(it - _pages.begin());
    ElementList below;
    collectBelow(*page, below);
    // Elements missing from the index are passed over, as deleteElement would log an error for
    // them. Their place in the page's own tree is kept, so the removed page still has its contents
    // when an undo puts it back.
    for (const auto& element : below)
        if (containsElement(*element))
            deleteElement(element);
    page->setDodud(nullptr);
    removeObjectFromPagesAtIndex(index);
}

// The target is the place the page has afterwards. From A, B, C, D, moving 0 to 2 first leaves B,
// C, D and then gives B, C, A, D. Both positions must be below the page count, which makes the
// last place reachable and keeps the insertion in range.
void Dodud::movePageFrom(std::size_t from, std::size_t to)
{
    if (from >= _pages.size() || to >= _pages.size())
        throw std::out_of_range("page index beyond the list");
    changeValueForKey(u"pages", [&] {
        // Keeps the page alive between its removal from the list and its return.
        const std::shared_ptr<Page> page = _pages[from];
        removeObjectFromPagesAtIndex(from);
        insertObjectInPagesAtIndex(page, to);
    });
}

// Gives a page that is linked to the comic but not yet in its list; addPage does that. Without a
// stylesheet or a default style the page is made with no style.
std::shared_ptr<Page> Dodud::newPage()
{
    const std::shared_ptr<StyleDef> style =
        _stylesheet ? _stylesheet->styleWithName(StyleNameDefault, styleTypeOfClassInfo(Page::staticClassInfo())) : nullptr;
    std::shared_ptr<Page> page = makePage(_pageFormat->size(), style);
    page->setDodud(selfDodud());
    return page;
}

void Dodud::addDefaultTemplatePage()
{
    if (!_templatePages.empty())
        return;
    // Linked to this comic as a read comic's template pages are, so that it is stored the
    // same way (with the comic's usable size) before and after the comic is reopened.
    std::shared_ptr<Page> page = makePage(_pageFormat->size(), nullptr);
    page->setDodud(selfDodud());
    _templatePages.push_back(std::move(page));
}

// Searches backwards, from the page itself, for the nearest page that restarts the numbering, and
// counts on from there. If page index 2 restarts at 10, index 4 is 12 while index 1 is 2. A page
// outside the list, such as the master page, gets 1.
std::int32_t Dodud::pageNumberForPage(const Page& page) const
{
    const auto it = std::find_if(_pages.begin(), _pages.end(), [&](const auto& p) { return p.get() == &page; });
    if (it == _pages.end())
        return 1;
    const std::size_t index = std::size_t(it - _pages.begin());
    for (std::size_t d = 0; d <= index; ++d) {
        const Page& earlier = *_pages[index - d];
        if (earlier.restartPageNumber())
            return earlier.newPageNumber() + std::int32_t(d);
    }
    return std::int32_t(index) + 1;
}

// The page itself is told in any case; the pages after it up to the next restart, whose number
// does not depend on this one. With a restart at index 3, a change at 1 reaches 1 and 2.
void Dodud::pageNumberingChangedFromPage(const Page& page)
{
    const auto it = std::find_if(_pages.begin(), _pages.end(), [&](const auto& p) { return p.get() == &page; });
    if (it == _pages.end())
        return;
    for (auto next = it; next != _pages.end(); ++next) {
        if (next != it && (*next)->restartPageNumber())
            break;
        (*next)->pageNumberChanged();
    }
}

// --- The element index

void Dodud::addElement(std::shared_ptr<Element> element)
{
    addElement(std::move(element), _elements.size());
}

void Dodud::addElement(std::shared_ptr<Element> element, std::size_t index)
{
    // Linked before the insertion, so whoever is told of the new entry finds the element already
    // belonging to the comic.
    element->setDodud(selfDodud());
    insertObjectInElementsAtIndex(std::move(element), index);
}

// Takes the element out of the index and unlinks it, but leaves it in its owner's list;
// removeElement deals with both. Null or an element without an entry is logged and changes
// nothing.
void Dodud::deleteElement(const std::shared_ptr<Element>& element)
{
    const std::size_t index = element ? _elements.indexOf(element.get()) : ZVDodudModel::ElementIndex::npos;
    if (index == ZVDodudModel::ElementIndex::npos) {
        ZV_ERROR(QStringLiteral("***** asked to delete %1 which has no index")
                     .arg(element ? element->description() : QStringLiteral("(null)")));
        return;
    }
    removeObjectFromElementsAtIndex(index);
    element->setDodud(nullptr);
}

platform::Value Dodud::valuesForKeyAtIndexes(QStringView key, const platform::IndexList& indexes) const
{
    if (key != u"elements")
        return platform::Object::valuesForKeyAtIndexes(key, indexes);
    // Boxes just the members asked for, where the ordinary way would turn the whole index into a
    // list first. Positions past the end are passed over, so the answer can be shorter than the
    // request.
    const ElementList& list = _elements.list();
    ValueList values;
    values.reserve(qsizetype(indexes.size()));
    for (const std::size_t index : indexes) {
        if (index < list.size())
            values.append(Value(list[index]));
    }
    return Value(std::move(values));
}

void Dodud::insertObjectInElementsAtIndex(std::shared_ptr<Element> element, std::size_t index)
{
    // Announced only where someone listens (a long comic enters and leaves the index
    // element by element), and refused before the announcement.
    if (observationInfo()) {
        if (index > _elements.size())
            throw std::out_of_range("element index beyond the list");
        if (!element || _elements.contains(element.get()))
            throw std::logic_error("the element index holds every element once");
        changeValuesForKey(platform::KeyValueChangeKind::Insertion, {index}, u"elements",
                           [&] { _elements.insert(element, index); });
    } else {
        _elements.insert(element, index);
    }
    if (_shouldNotRegisterUndo())
        return;
    // The undo calls the counterpart, which registers this insertion in its turn; that is what
    // makes a redo possible.
    if (const std::shared_ptr<ZVCoalescingUndoManager> manager = undoManager())
        manager->registerUndo(selfDodud(), [index](Dodud& d) { d.removeObjectFromElementsAtIndex(index); });
    updateUndoStatus();
}

void Dodud::removeObjectFromElementsAtIndex(std::size_t index)
{
    if (!_shouldNotRegisterUndo()) {
        // Fetched before the removal, while the position still names it. The undo step holds the
        // element, which may have no other owner by then.
        const std::shared_ptr<Element> element = _elements.at(index);
        if (const std::shared_ptr<ZVCoalescingUndoManager> manager = undoManager())
            manager->registerUndo(selfDodud(), [element, index](Dodud& d) { d.insertObjectInElementsAtIndex(element, index); });
        updateUndoStatus();
    }
    if (observationInfo())
        changeValuesForKey(platform::KeyValueChangeKind::Removal, {index}, u"elements", [&] { _elements.removeAt(index); });
    else
        _elements.removeAt(index);
}

// Puts an element with everything below it into the comic. The position counts in the owner's
// list; the index entries go to the end, the element before its sub-elements. They get page and
// comic before the owner takes the element in, and the owner's geometry is computed last, when it
// has its new member.
void Dodud::addElement(std::shared_ptr<Element> element, const std::shared_ptr<Element>& owner, std::size_t index)
{
    startUndoTrackingElement(element);
    const std::shared_ptr<Page> page = owner->page();
    element->setPage(page);
    addElement(element);
    forEachBelow(*element, [&](const std::shared_ptr<Element>& sub) {
        sub->setPage(page);
        addElement(sub);
    });
    owner->addElement(element, index);
    owner->updateGeometryFromSubcomponents();
}

void Dodud::addElementToElement(std::shared_ptr<Element> element, const std::shared_ptr<Element>& owner)
{
    const std::size_t end = owner->elements().size();
    addElement(std::move(element), owner, end);
}

// The reverse of forEachBelow: sub-elements come before the element that holds them. A group of a
// and b gives a, b, group, so deletion takes the contents out of the index before the container.
void Dodud::collectBelow(const Element& element, ElementList& into)
{
    for (const auto& sub : Element::ElementList(element.elements())) {
        collectBelow(*sub, into);
        into.push_back(sub);
    }
}

// A main element leaves the index together with all that stands below it. Another element leaves
// it only if its main element belongs to this comic. The owner's list comes afterwards; with a
// null owner only the index is changed.
void Dodud::removeElement(const std::shared_ptr<Element>& element, const std::shared_ptr<Element>& owner)
{
    if (element->isMainElement()) {
        ElementList below;
        collectBelow(*element, below);
        // Guards against an element that was collected twice, so it is not deleted a second time.
        std::unordered_set<const Element*> done;
        for (const auto& sub : below)
            if (done.insert(sub.get()).second && containsElement(*sub))
                deleteElement(sub);
        deleteElement(element);
    } else if (const std::shared_ptr<Element> main = element->mainElement(); main && main->dodud().get() == this) {
        deleteElement(element);
    }
    if (owner) {
        owner->deleteElement(element);
        owner->updateGeometryFromSubcomponents();
    }
}

// Works in three passes: find out what really has to go, clear references to the panels among it,
// then remove. The list keeps the order and the set beside it keeps out repeats, so a selection
// naming the same thing twice is harmless.
void Dodud::removeElementsFromOwners(const ElementList& selection)
{
    ElementList removal;
    std::unordered_set<const Element*> inRemoval;
    const auto take = [&](const std::shared_ptr<Element>& element) {
        if (element && inRemoval.insert(element.get()).second)
            removal.push_back(element);
    };
    std::unordered_set<const Element*> selected;
    for (const auto& element : selection)
        selected.insert(element.get());

    for (const auto& element : selection) {
        std::shared_ptr<Element> standsFor = element;
        const std::shared_ptr<Element> main = element->mainElement();
        if (main && main != element) {
            // A balloon's primary bubble or only tail stands for the balloon.
            if (ZVDodudModel::isKindOfClassNamed(*element, BubbleClassName)) {
                // The first bubble is the primary one. In a balloon with two bubbles and one tail,
                // selecting the second bubble removes just that, while the first bubble or the
                // tail removes the whole balloon. With two tails, one can go alone.
                const ElementList bubbles = ZVDodudModel::subelementsOfClassNamed(*main, BubbleClassName);
                if (!bubbles.empty() && bubbles.front() == element)
                    standsFor = main;
            } else if (ZVDodudModel::isKindOfClassNamed(*element, TailClassName)) {
                const ElementList tails = ZVDodudModel::subelementsOfClassNamed(*main, TailClassName);
                if (tails.size() == 1 && tails.front() == element)
                    standsFor = main;
            }
        }
        // Pictures clipped by a panel go with it. Those selected themselves are left to their own
        // turn in this loop.
        if (const auto panel = std::dynamic_pointer_cast<Panel>(element))
            if (const std::shared_ptr<Page> page = panel->page())
                for (const auto& picture : page->imagesClippedByPanel(panel))
                    if (!selected.count(picture.get()))
                        take(picture);
        take(standsFor);
    }

    // Done before the first removal, while the panels can still name their page. Otherwise
    // elements that stay would go on pointing at a panel that has left.
    for (const auto& element : removal)
        if (const auto panel = std::dynamic_pointer_cast<Panel>(element))
            if (const std::shared_ptr<Page> page = panel->page())
                for (const auto& referring : page->elementsReferencingPanel(panel))
                    referring->setPanel(nullptr);

    for (const auto& element : removal) {
        if (element->isMainElement()) {
            // A main element stands on its page, or in a group on it.
            removeElement(element, element->owner());
        } else {
            // A part whose main element is also being removed needs no step of its own, as it goes
            // along with it.
            const std::shared_ptr<Element> main = element->mainElement();
            if (!main || !inRemoval.count(main.get()))
                removeElement(element, main);
        }
    }
}

void Dodud::elementWillAddSubelement(const std::shared_ptr<Element>&, const std::shared_ptr<Element>&, std::size_t) {}

// An addition is registered after it has happened, a removal before it happens, so in both cases
// the element is in its owner's list at that position when the undo is registered.
void Dodud::elementDidAddSubelement(const std::shared_ptr<Element>& owner, const std::shared_ptr<Element>& element,
                                    std::size_t index)
{
    registerUndoOfElementAddedTo(element, owner, index);
}

void Dodud::elementWillRemoveSubelement(const std::shared_ptr<Element>& owner, const std::shared_ptr<Element>& element,
                                        std::size_t index)
{
    registerUndoOfElementRemovedFrom(element, owner, index);
}

void Dodud::elementDidRemoveSubelement(const std::shared_ptr<Element>&, const std::shared_ptr<Element>&, std::size_t) {}

// --- Page format and settings

float Dodud::leftMargin() const
{
    return _pageFormat->floatForKey(ZVDodudModel::PageFormatLeftMarginKey);
}

float Dodud::rightMargin() const
{
    return _pageFormat->floatForKey(ZVDodudModel::PageFormatRightMarginKey);
}

float Dodud::topMargin() const
{
    return _pageFormat->floatForKey(ZVDodudModel::PageFormatTopMarginKey);
}

float Dodud::bottomMargin() const
{
    return _pageFormat->floatForKey(ZVDodudModel::PageFormatBottomMarginKey);
}

namespace {

// The format with one margin changed, the comic's own left as it was.
std::shared_ptr<PageFormat> withMargin(const PageFormat& format, const QString& key, float margin)
{
    std::shared_ptr<PageFormat> copy = platform::copyOf(format);
    copy->setFloat(margin, key);
    return copy;
}

}  // namespace

// The four margin setters exchange the whole format for a changed copy. Edited in place, the old
// and new value of pageFormat would be the same object, and the earlier margin would be lost to
// observers.
void Dodud::setLeftMargin(float margin)
{
    setPageFormat(withMargin(*_pageFormat, ZVDodudModel::PageFormatLeftMarginKey, margin));
}

void Dodud::setRightMargin(float margin)
{
    setPageFormat(withMargin(*_pageFormat, ZVDodudModel::PageFormatRightMarginKey, margin));
}

void Dodud::setTopMargin(float margin)
{
    setPageFormat(withMargin(*_pageFormat, ZVDodudModel::PageFormatTopMarginKey, margin));
}

void Dodud::setBottomMargin(float margin)
{
    setPageFormat(withMargin(*_pageFormat, ZVDodudModel::PageFormatBottomMarginKey, margin));
}

void Dodud::setPageFormat(std::shared_ptr<PageFormat> format)
{
    if (!format)
        throw std::invalid_argument("a comic always has a page format");
    // The margins are read out of the format, so a new format changes them too and their observers
    // have to be told. The announcements are closed in reverse order, nested around the change.
    static const QStringView margins[] = {u"leftMargin", u"rightMargin", u"topMargin", u"bottomMargin"};
    for (QStringView key : margins)
        willChangeValueForKey(key);
    // This change is closed before the derived values are renewed, while the margins'
    // announcements close after it. An observer of a margin therefore finds the pages already
    // resized.
    changeValueForKey(u"pageFormat", [&] { _pageFormat = std::move(format); });
    pageFormatChanged();
    for (auto it = std::rbegin(margins); it != std::rend(margins); ++it)
        didChangeValueForKey(*it);
}

// The rectangle has to be set before the pages are synchronised, as their size and centre are
// taken from it. The notification goes last, so listeners see the finished state.
void Dodud::pageFormatChanged()
{
    _marginOffset = Point(leftMargin(), topMargin());
    _usableSize = _pageFormat->usableSize();
    _pageRect = Rect(Point(), _pageFormat->size());
    syncPageSizes();
    dodudChanged();
}

void Dodud::syncPageSizes()
{
    const Size size = _pageRect.size;
    const Point center(_pageRect.origin.x + size.width / 2, _pageRect.origin.y + size.height / 2);
    const auto sync = [&](Page& page) {
        // Compared first, so a page that already fits is not set again and has no needless change
        // to deal with.
        if (page.size() != size)
            page.setSize(size);
        if (page.center() != center)
            page.setCenter(center);
    };
    if (_masterPage)
        sync(*_masterPage);
    for (const auto& page : PageList(_pages))
        sync(*page);
}

void Dodud::dodudChanged()
{
    ZVNotificationCenter::defaultCenter().postNotificationName(DodudChangedNotification, shared_from_this());
}

void Dodud::setFacingPages(bool facingPages)
{
    changeValueForKey(u"facingPages", [&] { _facingPages = facingPages; });
}

// Turns points, 72 to the inch, into pixels at the filter resolution. At 150 a page of 612 by 792
// becomes 1275 by 1650. Each side is rounded on its own: 100 gives 208.33 and so 208.
Size Dodud::convertSizeUsingFilterDPI(Size size) const
{
    const double scale = double(_filterDPI) / 72.0;
    return Size(std::round(size.width * scale), std::round(size.height * scale));
}

// --- Pictures

void Dodud::setImageManager(std::shared_ptr<ImageManager> manager)
{
    _imageManager = std::move(manager);
}

// Styles and template pages count as users too, so a picture that no ordinary page shows can still
// be in use.
bool Dodud::isUsingImage(const ImageHandle& handle) const
{
    const auto uses = [&](const auto& page) { return page->isUsingImage(handle); };
    return std::any_of(_pages.begin(), _pages.end(), uses) || std::any_of(_templatePages.begin(), _templatePages.end(), uses)
           || (_stylesheet && _stylesheet->isUsingImage(handle)) || (_masterPage && _masterPage->isUsingImage(handle));
}

void Dodud::reconnectImages()
{
    if (_stylesheet)
        _stylesheet->reconnectImagesFromDodud(*this);
    for (const auto& page : PageList(_pages))
        page->reconnectImagesFromDodud(*this);
    for (const auto& page : PageList(_templatePages))
        page->reconnectImagesFromDodud(*this);
    if (_masterPage)
        _masterPage->reconnectImagesFromDodud(*this);
}

void Dodud::recache()
{
    for (const auto& page : PageList(_pages))
        page->recache();
    if (_masterPage)
        _masterPage->recache();
}

void Dodud::applyLocalizations(const QHash<QString, QString>& table)
{
    const auto localizeTree = [&](const std::shared_ptr<Element>& element) {
        element->localizeText(table);
        forEachBelow(*element, [&](const std::shared_ptr<Element>& sub) { sub->localizeText(table); });
    };
    for (const auto& element : ElementList(elements()))
        localizeTree(element);
    // The elements of template pages are not in the index and have to be reached through their
    // pages.
    for (const auto& page : PageList(_templatePages))
        for (const auto& element : ElementList(page->elements()))
            localizeTree(element);
}

// --- Undo

void Dodud::setUndoManager(const std::shared_ptr<ZVCoalescingUndoManager>& undoManager)
{
    _undoManager = undoManager;
}

// Asked before an undo step is registered. True while tracking is off, and during an undo if redo
// is not supported, since what is registered then would become the redo. With no manager the
// answer can still be false, which is why the callers test the manager separately.
bool Dodud::_shouldNotRegisterUndo() const
{
    if (!_undoTrackingIsActive)
        return true;
    const std::shared_ptr<ZVCoalescingUndoManager> manager = undoManager();
    return manager && manager->isUndoing() && !redoSupported();
}

// For a plain property: the step keeps the object, the key path and the value to be put back.
void Dodud::registerUndoKeyPath(const QString& keyPath, const std::shared_ptr<platform::Object>& object, const Value& oldValue)
{
    if (_shouldNotRegisterUndo())
        return;
    if (const std::shared_ptr<ZVCoalescingUndoManager> manager = undoManager())
        manager->registerUndoer(shared_from_this(), object, oldValue, keyPath);
    updateUndoStatus();
}

void Dodud::registerUndoOfElementAddedTo(const std::shared_ptr<Element>&, const std::shared_ptr<Element>& owner,
                                         std::size_t index)
{
    if (_shouldNotRegisterUndo())
        return;
    // Registered on the owner, whose list it changes, and not on the comic. The position alone is
    // enough, because later steps are undone first and the list is then as it was right after the
    // addition.
    if (const std::shared_ptr<ZVCoalescingUndoManager> manager = undoManager())
        manager->registerUndo(owner, [index](Element& o) { o.removeObjectFromElementsAtIndex(index); });
    updateUndoStatus();
}

void Dodud::registerUndoOfElementRemovedFrom(const std::shared_ptr<Element>& element, const std::shared_ptr<Element>& owner,
                                             std::size_t index)
{
    if (_shouldNotRegisterUndo())
        return;
    // The step holds the element itself, which might otherwise be gone by the time it is put back.
    if (const std::shared_ptr<ZVCoalescingUndoManager> manager = undoManager())
        manager->registerUndo(owner, [element, index](Element& o) { o.insertObjectInElementsAtIndex(element, index); });
    updateUndoStatus();
}

void Dodud::registerUndoOfPageAddedAtIndex(const std::shared_ptr<Page>&, std::size_t index)
{
    if (_shouldNotRegisterUndo())
        return;
    // Undoes the place in the page list alone; the index entries of the page's elements have steps
    // of their own.
    if (const std::shared_ptr<ZVCoalescingUndoManager> manager = undoManager())
        manager->registerUndo(selfDodud(), [index](Dodud& d) { d.removeObjectFromPagesAtIndex(index); });
    updateUndoStatus();
}

void Dodud::registerUndoOfPageRemovedAtIndex(const std::shared_ptr<Page>& page, std::size_t index)
{
    if (_shouldNotRegisterUndo())
        return;
    // Holds the page, and with it the elements standing on it, for as long as the step exists.
    if (const std::shared_ptr<ZVCoalescingUndoManager> manager = undoManager())
        manager->registerUndo(selfDodud(), [page, index](Dodud& d) { d.insertObjectInPagesAtIndex(page, index); });
    updateUndoStatus();
}

void Dodud::registerUndoOfStyleAddedToStyles(const std::shared_ptr<StyleDef>& style, const QString& type, std::size_t index,
                                             const std::shared_ptr<Stylesheet>& stylesheet)
{
    if (_shouldNotRegisterUndo())
        return;
    // The target is the stylesheet whose list changed, given by the caller, so the step still
    // reaches it after the comic has been given another one.
    if (const std::shared_ptr<ZVCoalescingUndoManager> manager = undoManager())
        manager->registerUndo(stylesheet, [style, type, index](Stylesheet& s) { s.removeObjectFromStyles(style, type, index); });
    updateUndoStatus();
}

void Dodud::registerUndoOfStyleRemovedFromStyles(const std::shared_ptr<StyleDef>& style, const QString& type,
                                                 std::size_t index, const std::shared_ptr<Stylesheet>& stylesheet)
{
    if (_shouldNotRegisterUndo())
        return;
    // Puts the style back at its old place among the styles of its type, so their order survives
    // an undo.
    if (const std::shared_ptr<ZVCoalescingUndoManager> manager = undoManager())
        manager->registerUndo(stylesheet, [style, type, index](Stylesheet& s) { s.insertObjectInStyles(style, type, index); });
    updateUndoStatus();
}
