#include <ZVDodudKit/Model/Pages/Page.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleDefaults.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVGraphicsKit/Geometry/ZVGeometryKeyedCoding.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/Core/Coder.h>
#include <Platform/Graphics/Color.h>

#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

constexpr char16_t PhysicalSizeKey[] = u"physicalSize";
constexpr char16_t SizeKey[] = u"size";
constexpr char16_t RestartPageNumberKey[] = u"restartPageNumber";
constexpr char16_t NewPageNumberKey[] = u"newPageNumber";
constexpr char16_t UseMasterPageKey[] = u"useMasterPage";

}  // namespace

Page::Page(const Page& other)
    : Element(other),
      _restartPageNumber(other._restartPageNumber),
      _newPageNumber(other._newPageNumber),
      _useMasterPage(other._useMasterPage)
{
}

Page::~Page() = default;

const platform::ClassInfo& Page::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<Page, Element>("Page")
        .property("restartPageNumber", &Page::restartPageNumber, &Page::setRestartPageNumber)
        .property("newPageNumber", &Page::newPageNumber, &Page::setNewPageNumber)
        .property("useMasterPage", &Page::useMasterPage, &Page::setUseMasterPage)
        .property("currentPageNumber", &Page::currentPageNumber)
        .build();
    return info;
}

// --- Coding

void Page::encodeWithCoder(platform::Coder& coder) const
{
    ZVGraphicsKit::encodeZVSize(coder, size(), PhysicalSizeKey);
    const std::shared_ptr<Dodud> comic = dodud();
    ZVGraphicsKit::encodeZVSize(coder, comic ? comic->usableSize() : Size(), SizeKey);
    coder.encodeBool(_restartPageNumber, RestartPageNumberKey);
    coder.encodeInt32(_newPageNumber, NewPageNumberKey);
    coder.encodeBool(_useMasterPage, UseMasterPageKey);
    Element::encodeWithCoder(coder);
}

bool Page::initWithCoder(platform::Coder& coder)
{
    if (!Element::initWithCoder(coder))
        return false;
    if (coder.containsValueForKey(PhysicalSizeKey)) {
        const Size physical = ZVGraphicsKit::decodeZVSizeForKey(coder, PhysicalSizeKey);
        if (!std::isfinite(physical.width) || !std::isfinite(physical.height))
            throw platform::DecodingError("a page's size is not a finite number");
        setSize(physical);
        setCenter(Point(physical.width / 2, physical.height / 2));
    } else {
        setSize(Size());
    }
    if (coder.containsValueForKey(RestartPageNumberKey)) {
        _restartPageNumber = coder.decodeBoolForKey(RestartPageNumberKey);
        _newPageNumber = coder.decodeInt32ForKey(NewPageNumberKey);
    }
    _useMasterPage = coder.containsValueForKey(UseMasterPageKey) ? coder.decodeBoolForKey(UseMasterPageKey) : true;
    return true;
}

// --- Class operations

QStringList Page::requiredStyleFragments()
{
    return ZVDodudModel::requiredStyleFragmentsOfClass(QStringLiteral("Page"));
}

void Page::adjustDefaultValuesInStyle(StyleDef& style)
{
    style.changeValue(
        Value(ZVGradient::gradientWithSingleColor(platform::Color::colorWithCalibratedRed(1.0, 1.0, 1.0, 1.0))),
        StyleFillGradient);
}

QStringList Page::otherUndoableProperties()
{
    QStringList keys = Element::otherUndoableProperties();
    keys << QStringLiteral("useMasterPage") << QStringLiteral("restartPageNumber") << QStringLiteral("newPageNumber");
    return keys;
}

// --- Element answers

std::shared_ptr<Page> Page::page() const
{
    return std::const_pointer_cast<Page>(std::static_pointer_cast<const Page>(selfElement()));
}

// --- Numbering

std::int32_t Page::currentPageNumber() const
{
    if (_restartPageNumber)
        return _newPageNumber;
    const std::shared_ptr<Dodud> comic = dodud();
    return comic ? comic->pageNumberForPage(*this) : 1;
}

void Page::setRestartPageNumber(bool restart)
{
    changeValueForKey(u"restartPageNumber", [&] { _restartPageNumber = restart; });
}

void Page::setNewPageNumber(std::int32_t number)
{
    changeValueForKey(u"newPageNumber", [&] { _newPageNumber = number; });
}

// --- State

void Page::setUseMasterPage(bool use)
{
    changeValueForKey(u"useMasterPage", [&] { _useMasterPage = use; });
}

Rect Page::marginRect() const
{
    const std::shared_ptr<Dodud> comic = dodud();
    const Rect f = frame();
    if (!comic)
        return f;
    const double left = comic->leftMargin(), top = comic->topMargin();
    return Rect(Point(left, top), Size(f.size.width - left - comic->rightMargin(), f.size.height - top - comic->bottomMargin()));
}

// --- Queries

Element::ElementList Page::elementsReferencingPanel(const std::shared_ptr<Panel>& panel) const
{
    ElementList found;
    if (!panel)
        return found;
    for (const auto& element : elements())
        if (element != panel && element->panel() == panel)
            found.push_back(element);
    return found;
}

Element::ElementList Page::imagesClippedByPanel(const std::shared_ptr<Panel>& panel) const
{
    ElementList found;
    for (const auto& element : elementsReferencingPanel(panel))
        if (element->isClipped() && element->isImage())
            found.push_back(element);
    return found;
}

// --- Z-order

std::uint64_t Page::zOrderIndexOfElement(const Element& element) const
{
    const ElementList& list = elements();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &element)
            return i;
    return NotFound;
}
