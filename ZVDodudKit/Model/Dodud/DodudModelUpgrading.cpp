// Bringing comics of older model versions to the current model. Every step runs inside
// decoding, after the element index is rebuilt and the comic links re-attached, and
// before the comic is tracked for undo: nothing here is recorded or marks it dirty.

#include <ZVDodudKit/Model/Dodud/Dodud.h>

#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Elements/ElementClass.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/Geometry.h>

using platform::Point;

namespace {

constexpr std::uint64_t GeometryModelVersion = 100;
constexpr std::uint64_t CurrentModelVersion = 300;
// The first version's stroke outlines: documents of this version or below.
constexpr std::uint64_t LastTF1ModelVersion = 49;

const QString BalloonStyleType = QStringLiteral("Balloon");
const QString BalloonClassName = QStringLiteral("Balloon");
const QString StrokeFragment = QStringLiteral("stroke");

// Where the contents of a panel go on its page: right above the page's element that is
// the panel or holds it (a group). NotFound when the page does not hold the panel.
std::uint64_t zOrderIndexOfPanelOnPage(const Page& page, const Panel& panel)
{
    const Element::ElementList& list = page.elements();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &panel || list[i]->containsElement(panel))
            return i;
    return Page::NotFound;
}

// The panels of the list that hold sub-elements of their own (hasSubElements answers
// for the elements that refer to a panel, not for its list).
std::vector<std::shared_ptr<Panel>> panelsWithContents(const Element::ElementList& elements)
{
    std::vector<std::shared_ptr<Panel>> panels;
    for (const auto& element : elements)
        if (auto panel = std::dynamic_pointer_cast<Panel>(element); panel && !panel->elements().empty())
            panels.push_back(std::move(panel));
    return panels;
}

void logUnplacedPanel(const Panel& panel)
{
    ZV_WARN(QStringLiteral("panel %1 is not on its page: its contents stay in it").arg(panel.description()));
}

}  // namespace

void Dodud::_upgradeModel()
{
    const std::uint64_t version = _modelVersion;
    ZV_INFO(QStringLiteral("Model is starting at version: %1").arg(version));
    if (version < GeometryModelVersion) {
        _upgradeModelTo100();
    } else if (version == CurrentModelVersion) {
        ZV_INFO(QStringLiteral("Dodud model is up to date"));
        return;
    } else if (version > CurrentModelVersion) {
        return;
    }
    _upgradeModelTo300();
    if (const std::shared_ptr<ImageManager> manager = imageManager())
        manager->markAllImagesAsIgnoringRotation();
}

void Dodud::_upgradeModelTo100()
{
    ZV_INFO(QStringLiteral("upgrading model to version: 100"));
    _upgradePanelImageLayeringTo100();
    _upgradeGeometryTo100();
    // A comic without pages has nothing to take the size from; decoding has failed
    // before it gets here.
    if (!_masterPage && !_pages.empty()) {
        _masterPage = std::make_shared<Page>(_pages.front()->size(), nullptr);
        _masterPage->setDodud(selfDodud());
    }
}

void Dodud::_upgradePanelImageLayeringTo100()
{
    for (const std::shared_ptr<Panel>& panel : panelsWithContents(ElementList(elements()))) {
        const std::shared_ptr<Page> page = panel->page();
        const std::uint64_t at = page ? zOrderIndexOfPanelOnPage(*page, *panel) : Page::NotFound;
        if (at == Page::NotFound) {
            logUnplacedPanel(*panel);
            continue;
        }
        std::uint64_t above = 1;
        for (const auto& element : ElementList(panel->elements())) {
            panel->deleteElement(element);
            page->addElement(element);
            page->moveElement(element, at + above);
            ++above;
            element->setPage(page);
            // A panel is never clipped by a panel.
            if (!element->isKindOfClass(Panel::staticClassInfo()))
                element->setPanel(panel);
        }
    }
    for (const auto& page : PageList(_templatePages))
        _upgradeTemplatePagePanelImagesTo100(ElementList(page->elements()));
}

void Dodud::_upgradeTemplatePagePanelImagesTo100(const ElementList& elements)
{
    for (const std::shared_ptr<Panel>& panel : panelsWithContents(elements)) {
        const std::shared_ptr<Page> page = panel->page();
        const std::uint64_t at = page ? zOrderIndexOfPanelOnPage(*page, *panel) : Page::NotFound;
        if (at == Page::NotFound) {
            logUnplacedPanel(*panel);
            continue;
        }
        std::uint64_t above = 1;
        for (const auto& element : ElementList(panel->elements())) {
            panel->deleteElementSilently(element);
            page->addElementSilently(element);
            page->moveElementSilently(element, std::size_t(at + above));
            ++above;
            element->setPage(page);
        }
    }
}

void Dodud::_upgradeGeometryTo100()
{
    _upgradeElementsGeometryTo100(ElementList(elements()));
    for (const auto& page : PageList(_templatePages))
        _upgradeElementsGeometryTo100(ElementList(page->elements()));
}

void Dodud::_upgradeElementsGeometryTo100(const ElementList& list)
{
    const Point offset = _marginOffset;
    for (const auto& element : list) {
        // A clipped element moves with its panel, a bubble or tail with its balloon and
        // a group's member with its group: each element moves once.
        if (!element->isMainElement() || element->panel() || element->group())
            continue;
        const Point center = element->center();
        element->moveToPoint(Point(center.x + offset.x, center.y + offset.y));
    }
}

void Dodud::_upgradeModelTo300()
{
    ZV_INFO(QStringLiteral("upgrading model to version: 300"));
    _upgradeBalloonStrokeWidthsTo300();
    if (_modelVersion <= LastTF1ModelVersion)
        _upgradeTF1StrokeOutlinesTo300();
}

void Dodud::_upgradeBalloonStrokeWidthsTo300()
{
    // Balloon outlines used to be stroked twice as thick.
    if (_stylesheet)
        if (const Stylesheet::StyleList* styles = _stylesheet->stylesForType(BalloonStyleType))
            for (const auto& style : Stylesheet::StyleList(*styles))
                if (style->includesFragmentNamed(StrokeFragment))
                    if (const float width = style->floatValueForKey(StyleStrokeWidth); width != 0)
                        style->setFloatValue(width / 2, StyleStrokeWidth);
    for (const auto& element : ElementList(elements()))
        if (ZVDodudModel::isKindOfClassNamed(*element, BalloonClassName) && element->hasOverrideForKey(StyleStrokeWidth))
            if (const float width = element->floatValueForKey(StyleStrokeWidth); width != 0)
                element->setFloatValue(width / 2, StyleStrokeWidth);
}

void Dodud::_upgradeTF1StrokeOutlinesTo300()
{
    // The first version measured outlined strokes in tenths.
    if (_stylesheet)
        for (const Stylesheet::StyleList& styles : Stylesheet::StyleMap(_stylesheet->styles()))
            for (const auto& style : styles) {
                if (!style->includesFragmentNamed(StrokeFragment))
                    continue;
                style->setBoolValue(true, StyleStrokeOutlineCompact);
                if (style->intValueForKey(StyleStrokeOutlineCount) >= 2)
                    style->setFloatValue(style->floatValueForKey(StyleStrokeWidth) * 10, StyleStrokeWidth);
            }
    for (const auto& element : ElementList(elements()))
        if (element->hasOverrideForKey(StyleStrokeWidth) && element->intValueForKey(StyleStrokeOutlineCount) >= 2)
            element->setFloatValue(element->floatValueForKey(StyleStrokeWidth) * 10, StyleStrokeWidth);
}
