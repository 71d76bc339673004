/*
 * Turns the XML of pages and their elements into model objects. elementFromXMLNode picks a reader
 * by the node's type, and the page and panel readers call it again for their children, so the tree
 * is built by recursion. The readers register identities in the context as they go; a reference to
 * an element that is not there yet waits in the context. Once a page's children are read,
 * pageFromXMLNode runs reconnectElements to resolve the waiting references and to set the page
 * throughout the tree. performSanityChecks then suits a balloon whose bubbles and tails have
 * joined it.
 */
#include <Application/Model/Elements/Element+XMLAdditions.h>

#include <Application/Model/Dodud/LegacyReadContext.h>
#include <Application/Model/Styles/Stylesheet+XMLAdditions.h>
#include <Application/Model/Values/AttributedStringAdditions.h>
#include <Application/Model/Values/XMLValueAdditions.h>

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVDodudKit/Model/Balloons/Tail.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Lettering/Lettering.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Paths/Path.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVDodudKit/Model/Text/Caption.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <tinyxml2.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace ToonfoldModel {

namespace {

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;
using tinyxml2::XMLElement;

QString attributeString(const XMLElement* node, const char* name)
{
    // A missing node and a missing attribute both give a null string. Callers test isEmpty, so an
    // attribute written as "" counts as missing too.
    const char* value = node ? node->Attribute(name) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

Rect loadFrameFromElement(const XMLElement* node)
{
    // A negative width or height becomes 0, while the origin is taken as it stands: x=10 with w=-5
    // gives an empty frame at 10, whose centre is also at 10.
    return Rect(Point(doubleAttribute(node, "x"), doubleAttribute(node, "y")),
                Size(std::max(0.0, doubleAttribute(node, "w")), std::max(0.0, doubleAttribute(node, "h"))));
}

Point centerOf(const Rect& frame)
{
    return Point(frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2);
}

std::shared_ptr<StyleDef> defaultStyle(const LegacyReadContext& context, const QString& type)
{
    // The comic's own "default" style of this type comes first; the general default of Stylesheet
    // steps in when there is no stylesheet or it has no such style.
    const auto& stylesheet = context.stylesheet();
    std::shared_ptr<StyleDef> style = stylesheet ? stylesheet->styleWithName(QStringLiteral("default"), type) : nullptr;
    return style ? style : Stylesheet::defaultStyleForType(type);
}

// The "setting" children of the element's "attributes", by name, the last one winning.
QHash<QString, const XMLElement*> settingsOf(const XMLElement* node)
{
    // The values point into the parsed XML document, so the table may be used only while that
    // document lives.
    QHash<QString, const XMLElement*> settings;
    const XMLElement* attributes = node->FirstChildElement("attributes");
    if (!attributes)
        return settings;
    for (const XMLElement* setting = attributes->FirstChildElement("setting"); setting;
         setting = setting->NextSiblingElement("setting"))
        if (const char* name = setting->Attribute("name"))
            settings.insert(QString::fromUtf8(name), setting);
    return settings;
}

std::optional<double> settingNumber(const QHash<QString, const XMLElement*>& settings, const char* name)
{
    // An absent setting and one that does not read as a number both end as nullopt, so a caller
    // can leave the element's value untouched instead of writing 0.
    const XMLElement* setting = settings.value(QString::fromLatin1(name));
    const Value value = setting ? numberFromXMLNode(setting) : Value();
    return value.isNumber() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

QString settingText(const QHash<QString, const XMLElement*>& settings, const char* name)
{
    const XMLElement* setting = settings.value(QString::fromLatin1(name));
    const char* text = setting ? textOfNode(setting) : nullptr;
    return text ? QString::fromUtf8(text) : QString();
}

// Has to run before an element's children are read, so that they can find it by its identity at
// once.
void loadOIDFromXMLElement(const std::shared_ptr<Element>& element, const XMLElement* node, LegacyReadContext& context)
{
    context.mapElement(element, attributeString(node, "oid"));
}

void loadAngleFromXMLElement(Element& element, const XMLElement* node)
{
    // Without the attribute the element keeps the angle it has.
    if (node->Attribute("angle"))
        element.setAngle(float(doubleAttribute(node, "angle")));
}

void loadCommonAttributesFromElement(Element& element, const XMLElement* node, LegacyReadContext& context)
{
    const auto settings = settingsOf(node);
    const QString clipSource = settingText(settings, "clipSource");
    if (!clipSource.isEmpty()) {
        // A panel read earlier is linked at once. Otherwise the identity is put aside for
        // reconnectElements, also when it currently names something that is not a panel. The
        // element's own identity is already registered here, so the last test keeps a panel from
        // becoming its own clip source.
        if (const auto panel = std::dynamic_pointer_cast<Panel>(context.elementForOID(clipSource)); panel && panel.get() != &element)
            element.setPanel(panel);
        else
            context.setPendingPanel(element, clipSource);
    }
    if (const auto lock = settingNumber(settings, "lock"))
        element.setLocked(*lock != 0);
    if (const auto clip = settingNumber(settings, "clip"))
        element.setShouldClip(*clip != 0);
}

void loadStyleFromNode(Element& element, const XMLElement* node, LegacyReadContext& context)
{
    // With no "style" child or no stylesheet the element stays with the style it was constructed
    // with.
    const XMLElement* styleNode = node->FirstChildElement("style");
    if (!styleNode || !context.stylesheet())
        return;
    const QString type = element.styleType();
    QString name = attributeString(styleNode, "name");
    if (name.isEmpty())
        name = QStringLiteral("default");
    std::shared_ptr<StyleDef> style = context.stylesheet()->styleWithName(name, type);
    if (!style) {
        // An unknown name costs only the named style: the settings inside the style node are still
        // applied below, on top of the default.
        ZV_WARN(QStringLiteral("Style %1 not found - using default style").arg(name));
        style = defaultStyle(context, type);
    }
    element.switchToStyle(style);
    // Comes after the switch because styleDef() must return the style just chosen; called earlier,
    // it would pass the previous one along with the settings.
    updateStyleContainer(type, element, element.styleDef().get(), dictionaryFromSettingsInElement(styleNode, context), context);
}

// The number of a balloon or bubble type's name; the old type when the name is unknown.
std::int32_t balloonTypeNamed(const QString& name, std::int32_t old)
{
    // The position in this table is the type's number, so the order must stay and a new name can
    // go only at the end: "speech" is 0, "exclamation2" is 3, "tv" is 11.
    static const char* const names[] = {"speech", "thought", "exclamation", "exclamation2", "whisper", "rough",
                                        "rough2", "robot",   "square",      "buzz",         "space",   "tv"};
    for (std::int32_t i = 0; i < std::int32_t(std::size(names)); ++i)
        if (name == QLatin1String(names[i]))
            return i;
    return old;
}

// The "point" children of "points", at most `limit` of them (the rest is warned about).
std::vector<Point> readPoints(const XMLElement* node, int limit, const char* what, LegacyReadContext& context)
{
    std::vector<Point> points;
    const XMLElement* list = node->FirstChildElement("points");
    if (!list)
        return points;
    // The surplus is counted and reported in one warning: with a limit of 6 and 8 points in the
    // file, the first 6 are kept and the warning says 2 are ignored. The panel reader copies the
    // result into an array of `limit` entries, so it relies on never getting more.
    int ignored = 0;
    for (const XMLElement* point = list->FirstChildElement("point"); point; point = point->NextSiblingElement("point")) {
        if (int(points.size()) < limit)
            points.emplace_back(doubleAttribute(point, "x"), doubleAttribute(point, "y"));
        else
            ++ignored;
    }
    if (ignored > 0)
        context.warn(QStringLiteral("points"), QStringLiteral("%1 with more than %2 points - ignoring %3 of them")
                                                   .arg(QString::fromLatin1(what))
                                                   .arg(limit)
                                                   .arg(ignored));
    return points;
}

// Bubbles and tails are parts that live inside a balloon. Everything else counts as main, the
// balloon itself included, and may stand directly on a page.
bool isMainElement(const Element& element)
{
    return !dynamic_cast<const Bubble*>(&element) && !dynamic_cast<const Tail*>(&element);
}

void loadElementsFromNode(Element& owner, const XMLElement* node, LegacyReadContext& context)
{
    const XMLElement* elements = node->FirstChildElement("elements");
    if (!elements)
        return;
    // Children are added in file order; one that yields null, for lack of a known type, is skipped
    // and the rest are still read.
    for (const XMLElement* child = elements->FirstChildElement("element"); child; child = child->NextSiblingElement("element"))
        if (std::shared_ptr<Element> element = elementFromXMLNode(child, context))
            owner.addElement(std::move(element));
}

// The construction the panel, image, caption and lettering readers share.
template <class T, class... Extra>
std::shared_ptr<T> makeElement(const XMLElement* node, const QString& type, LegacyReadContext& context, Extra&&... extra)
{
    const Rect frame = loadFrameFromElement(node);
    auto element = std::make_shared<T>(frame.size, defaultStyle(context, type), std::forward<Extra>(extra)...);
    // The file stores the corner, while the model is placed by its centre: x=10, y=20, w=100, h=50
    // moves the element to (60, 45).
    element->moveToPoint(centerOf(frame));
    loadStyleFromNode(*element, node, context);
    loadOIDFromXMLElement(element, node, context);
    // Lettering takes its angle later, in letteringFromXMLNode, when its outline has been set.
    if constexpr (!std::is_same_v<T, Lettering>)
        loadAngleFromXMLElement(*element, node);
    loadCommonAttributesFromElement(*element, node, context);
    return element;
}

std::shared_ptr<Element> panelFromXMLNode(const XMLElement* node, LegacyReadContext& context)
{
    const auto panel = makeElement<Panel>(node, QStringLiteral("Panel"), context);
    const auto settings = settingsOf(node);
    // A panel is a plain rectangle from its frame unless this setting is there and not 0; only
    // then are its points looked at.
    if (settingNumber(settings, "irregular").value_or(0) != 0) {
        const std::vector<Point> read = readPoints(node, LegacyPanelPointLimit, "panel", context);
        const XMLElement* points = node->FirstChildElement("points");
        std::int64_t count = points ? std::int64_t(doubleAttribute(points, "count")) : 0;
        // The "count" attribute says how many points belong to the outline, but it cannot be taken
        // beyond what was read: a count of 8 with 5 points is lowered to 5. A smaller count is
        // kept, so 4 with 6 points hands 4 to the path.
        if (count > std::int64_t(read.size())) {
            context.warn(QStringLiteral("points"), QStringLiteral("panel point count %1 beyond the %2 points read - using %2")
                                                       .arg(count)
                                                       .arg(read.size()));
            count = std::int64_t(read.size());
        }
        // Fewer than three points enclose no area. This branch also catches a missing "points"
        // list, whose count is 0, and a negative count; the panel then stays a rectangle.
        if (count >= 3) {
            // readPoints has held the number of points to the array's size, so the copy fits.
            // Entries beyond the points read keep their initial value, and `count`, never larger
            // than the number read, keeps them out of the outline.
            std::array<Point, LegacyPanelPointLimit> array{};
            std::copy(read.begin(), read.end(), array.begin());
            if (const std::shared_ptr<Path> path = Path::pathFromLegacyPointArray(array, count)) {
                panel->setPath(path);
                panel->updateGeometry();
            }
        } else {
            context.warn(QStringLiteral("points"), QStringLiteral("irregular panel with %1 points - keeping its frame").arg(count));
        }
    }
    // The panel's identity is registered by now, so a child that names this panel as its clip
    // source is linked straight away, without waiting for reconnectElements.
    loadElementsFromNode(*panel, node, context);
    return panel;
}

std::shared_ptr<Element> imageFromXMLNode(const XMLElement* node, LegacyReadContext& context)
{
    const auto image = makeElement<Image>(node, QStringLiteral("Image"), context);
    const auto settings = settingsOf(node);
    // This setting and the ones below are applied only when present and numeric; otherwise the
    // image keeps the value it was constructed with.
    if (const auto v = settingNumber(settings, "flipVertical"))
        image->setFlippedVerticalAxis(*v != 0);
    if (const auto v = settingNumber(settings, "flipHorizontal"))
        image->setFlippedHorizontalAxis(*v != 0);
    if (const auto v = settingNumber(settings, "alreadyAutoSized"))
        image->setAlreadyAutoSized(*v != 0);
    if (const auto v = settingNumber(settings, "maintainAspectRatio"))
        image->setMaintainAspectRatio(*v != 0);
    if (const auto v = settingNumber(settings, "aspectRatio"))
        image->setAspectRatio(float(*v));
    if (const auto v = settingNumber(settings, "brightness"))
        image->setBrightness(float(*v));
    if (const auto v = settingNumber(settings, "saturation"))
        image->setSaturation(float(*v));
    if (const auto v = settingNumber(settings, "contrast"))
        image->setContrast(float(*v));
    if (const auto v = settingNumber(settings, "exposure"))
        image->setExposure(float(*v));
    if (const auto v = settingNumber(settings, "sharpness"))
        image->setSharpness(float(*v));
    // No picture is loaded here. The name and path are noted together with the image so that the
    // picture can be connected later, and the entry is made even when both strings are empty,
    // which gives one entry for each image read.
    context.setLegacyImageHandle(image, LegacyImageHandle(settingText(settings, "imageName"), settingText(settings, "imagePath")));
    return image;
}

std::shared_ptr<Element> captionFromXMLNode(const XMLElement* node, LegacyReadContext& context)
{
    const auto caption = makeElement<Caption>(node, QStringLiteral("Caption"), context);
    // A caption's margin is at least 5: an hmargin of 2 becomes 5, one of 12 stays 12. Balloons
    // take their hmargin without this lower bound.
    if (const auto margin = settingNumber(settingsOf(node), "hmargin"))
        caption->setValueForKey(Value(float(std::max(*margin, 5.0))), u"text_margin");
    caption->setString(attributedStringFromXMLNode(node->FirstChildElement("text")));
    return caption;
}

std::shared_ptr<Element> letteringFromXMLNode(const XMLElement* node, LegacyReadContext& context)
{
    // The constructor wants a text before the settings have been looked at, so a placeholder is
    // passed and replaced below when the file has a text.
    const auto lettering = makeElement<Lettering>(node, QStringLiteral("Lettering"), context, QStringLiteral("--temp--"));
    const auto settings = settingsOf(node);
    const QString text = settingText(settings, "text");
    if (!text.isEmpty())
        lettering->setString(text);
    else
        ZV_ERROR(QStringLiteral("Unable to reload lettering font: %1 and text: %2").arg(settingText(settings, "font"), text));
    const std::vector<Point> points = readPoints(node, LegacyLetteringPointLimit, "lettering", context);
    // The deformed outline needs the full set of points. A longer list has already been cut to
    // that number by readPoints, a shorter one is dropped with a warning, and no points at all is
    // normal and passes silently.
    if (int(points.size()) == LegacyLetteringPointLimit) {
        Lettering::DeformPoints deform;
        std::copy(points.begin(), points.end(), deform.begin());
        lettering->setPathFromDeformPoints(deform);
    } else if (!points.empty()) {
        context.warn(QStringLiteral("points"),
                     QStringLiteral("lettering with %1 of its 6 points - keeping its outline").arg(points.size()));
    }
    lettering->updateGeometry();
    // Last on purpose: the deform points and the geometry update above are handled before the
    // file's angle is applied to the lettering.
    loadAngleFromXMLElement(*lettering, node);
    return lettering;
}

std::shared_ptr<Element> balloonFromXMLNode(const XMLElement* node, LegacyReadContext& context)
{
    auto balloon = std::make_shared<Balloon>(0, defaultStyle(context, QStringLiteral("Balloon")));
    // No frame is read for a balloon. This size and centre are provisional, and the real ones
    // follow from its bubbles and tails when the comic is updated after reading.
    balloon->setSize(Size(200, 200));
    balloon->setCenter(Point(200, 200));
    loadStyleFromNode(*balloon, node, context);
    loadOIDFromXMLElement(balloon, node, context);
    loadCommonAttributesFromElement(*balloon, node, context);
    const auto settings = settingsOf(node);
    // An unknown type name leaves the balloon's type as constructed.
    if (settings.contains(QStringLiteral("type")))
        balloon->setType(balloonTypeNamed(settingText(settings, "type"), balloon->type()));
    if (const auto margin = settingNumber(settings, "hmargin"))
        balloon->setValueForKey(Value(float(*margin)), u"text_margin");
    return balloon;
}

// "master": the balloon when it has been read (the part joins it), else the identity.
void loadMaster(const std::shared_ptr<Element>& part, const QHash<QString, const XMLElement*>& settings,
                LegacyReadContext& context)
{
    const QString master = settingText(settings, "master");
    if (master.isEmpty())
        return;
    // The link is made in both directions: the part learns its balloon, and the balloon takes the
    // part into its elements. If the identity is unknown so far, or is not a balloon's, neither
    // half is done and reconnectElements does both later.
    if (const auto balloon = std::dynamic_pointer_cast<Balloon>(context.elementForOID(master))) {
        if (auto bubble = std::dynamic_pointer_cast<Bubble>(part))
            bubble->setBalloon(balloon);
        else if (auto tail = std::dynamic_pointer_cast<Tail>(part))
            tail->setBalloon(balloon);
        balloon->addElement(part);
    } else {
        context.setPendingBalloon(*part, master);
    }
}

std::shared_ptr<Element> bubbleFromXMLNode(const XMLElement* node, LegacyReadContext& context)
{
    const Rect frame = loadFrameFromElement(node);
    auto bubble = std::make_shared<Bubble>(frame.size, 0, nullptr);
    // This reader does not look at a "style" child, so a bubble that comes without a style from
    // its constructor gets the default of type "Balloon", the type its balloon uses as well.
    if (!bubble->styleDef())
        bubble->setStyleDef(defaultStyle(context, QStringLiteral("Balloon")));
    bubble->moveToPoint(centerOf(frame), true, false);
    loadOIDFromXMLElement(bubble, node, context);
    loadCommonAttributesFromElement(*bubble, node, context);
    loadAngleFromXMLElement(*bubble, node);
    const auto settings = settingsOf(node);
    if (settings.contains(QStringLiteral("type"))) {
        bubble->setType(balloonTypeNamed(settingText(settings, "type"), bubble->type()));
        // The variety depends on the type, so it is derived after setType; the other way round it
        // would belong to the old type.
        bubble->setVariety(Balloon::defaultVarietyForType(bubble->type()));
    }
    loadMaster(bubble, settings, context);
    bubble->setString(attributedStringFromXMLNode(node->FirstChildElement("text")));
    return bubble;
}

std::shared_ptr<Element> tailFromXMLNode(const XMLElement* node, LegacyReadContext& context)
{
    // For a tail, x and y are the point it ends at, not the corner of a frame, and no width or
    // height is read. Its start is set in performSanityChecks, when the bubbles are known.
    const Point end(doubleAttribute(node, "x"), doubleAttribute(node, "y"));
    auto tail = std::make_shared<Tail>(end, nullptr);
    loadOIDFromXMLElement(tail, node, context);
    loadCommonAttributesFromElement(*tail, node, context);
    loadMaster(tail, settingsOf(node), context);
    // Repeated after the tail may have joined its balloon, so that the end point is the file's
    // whatever the joining did to it.
    tail->setEndPoint(end);
    return tail;
}

void reconnectElements(const Element::ElementList& elements, const std::shared_ptr<Page>& page, LegacyReadContext& context)
{
    // Walks a copy, because joining a part to its balloon can change the element lists during the
    // loop. The copy also keeps each element alive until its turn is over.
    for (const std::shared_ptr<Element>& element : Element::ElementList(elements)) {
        if (isMainElement(*element)) {
            const QString panelID = context.pendingPanel(*element);
            // An element with nothing waiting has an empty identity here, and elementForOID
            // answers that with null. A reference that still finds no panel stays in the context
            // and the element is left without that link.
            if (const auto panel = std::dynamic_pointer_cast<Panel>(context.elementForOID(panelID)); panel && panel != element) {
                element->setPanel(panel);
                context.clearPendingPanel(*element);
            }
        }
        const QString balloonID = context.pendingBalloon(*element);
        if (!balloonID.isEmpty()) {
            if (const auto balloon = std::dynamic_pointer_cast<Balloon>(context.elementForOID(balloonID))) {
                if (auto bubble = std::dynamic_pointer_cast<Bubble>(element))
                    bubble->setBalloon(balloon);
                else if (auto tail = std::dynamic_pointer_cast<Tail>(element))
                    tail->setBalloon(balloon);
                if (!isMainElement(*element)) {
                    balloon->addElement(element);
                    // Clearing the reference keeps the part from joining twice: if its balloon
                    // comes later in the walk, the part is met again among the balloon's elements.
                    context.clearPendingBalloon(*element);
                }
            }
        }
        // The page is set whether or not a reference was resolved, and the recursion below carries
        // it to the children, including parts that have just joined a balloon.
        element->setPage(page);
        reconnectElements(element->elements(), page, context);
    }
}

}  // namespace

std::shared_ptr<Page> pageFromXMLNode(const XMLElement* node, LegacyReadContext& context)
{
    const Rect frame = loadFrameFromElement(node);
    std::shared_ptr<Page> page = Dodud::makePage(frame.size, defaultStyle(context, QStringLiteral("Page")));
    loadOIDFromXMLElement(page, node, context);
    loadStyleFromNode(*page, node, context);
    // Holds bubbles and tails found directly on the page whose balloon has not been read yet. The
    // context has no owning pointer to them, so without this list they would be gone before
    // reconnectElements could join them.
    Element::ElementList lostElements;
    if (const XMLElement* elements = node->FirstChildElement("elements")) {
        for (const XMLElement* child = elements->FirstChildElement("element"); child;
             child = child->NextSiblingElement("element")) {
            std::shared_ptr<Element> element = elementFromXMLNode(child, context);
            if (!element)
                continue;
            if (dynamic_cast<Page*>(element.get())) {
                context.warn(QStringLiteral("element"), QStringLiteral("a page inside a page - ignoring"));
                continue;
            }
            if (isMainElement(*element)) {
                page->addElement(std::move(element));
                continue;
            }
            ZV_WARN(QStringLiteral("%1 on a Page - ignoring").arg(element->className()));
            // Despite the warning, a part is not always lost. If its balloon was read before it,
            // loadMaster has already joined the two and only this extra pointer goes. If the
            // balloon is still to come, the part is kept for the second pass below. Only a part
            // that names no balloon is dropped here.
            if (!context.pendingBalloon(*element).isEmpty())
                lostElements.push_back(std::move(element));
        }
    }
    reconnectElements(page->elements(), page, context);
    // These parts hang in no tree yet, so the walk over the page's elements cannot reach them.
    // This pass joins them to their balloons, now that all children are read, and sets their page.
    reconnectElements(lostElements, page, context);
    // A bubble or tail may not stay in the page's own list. The loop uses a copy since each
    // deletion changes that list.
    for (const std::shared_ptr<Element>& element : Element::ElementList(page->elements()))
        if (!isMainElement(*element))
            page->deleteElementSilently(element);
    return page;
}

std::shared_ptr<Element> elementFromXMLNode(const XMLElement* node, LegacyReadContext& context)
{
    // Both failures return null and the callers skip the element, but a missing type goes into the
    // warnings kept for the document, while an unknown type is only logged. The names are compared
    // exactly, including case.
    const char* type = node ? node->Attribute("type") : nullptr;
    if (!type) {
        context.warn(QStringLiteral("element"), QStringLiteral("element without a type - ignoring"));
        return nullptr;
    }
    if (std::strcmp(type, "page") == 0)
        return pageFromXMLNode(node, context);
    if (std::strcmp(type, "panel") == 0)
        return panelFromXMLNode(node, context);
    if (std::strcmp(type, "caption") == 0)
        return captionFromXMLNode(node, context);
    if (std::strcmp(type, "image") == 0)
        return imageFromXMLNode(node, context);
    if (std::strcmp(type, "lettering") == 0)
        return letteringFromXMLNode(node, context);
    if (std::strcmp(type, "balloon") == 0)
        return balloonFromXMLNode(node, context);
    if (std::strcmp(type, "subballoon") == 0)
        return bubbleFromXMLNode(node, context);
    if (std::strcmp(type, "balloontail") == 0)
        return tailFromXMLNode(node, context);
    ZV_ERROR(QStringLiteral("unmatched element type: %1").arg(QString::fromUtf8(type)));
    return nullptr;
}

// Expects the parts to have joined the balloon already, so it has to come after reconnectElements;
// parts still waiting for their balloon would be left out. Elements other than balloons pass
// unchanged.
void performSanityChecks(Element& element, LegacyReadContext&)
{
    auto* balloon = dynamic_cast<Balloon*>(&element);
    if (!balloon)
        return;
    // Without parts there is nothing to start a tail from and no outline to merge, so the geometry
    // updates are not deferred either.
    if (balloon->elements().empty()) {
        ZV_WARN(QStringLiteral("empty balloon: %1").arg(balloon->description()));
        return;
    }
    const std::shared_ptr<Bubble> primary = balloon->primaryBubble();
    for (const auto& tail : balloon->tails()) {
        // The start point has to be set before the control points are reset, so that the reset
        // finds the tail's final start. Without a primary bubble the tail keeps its start, and the
        // reset still takes place.
        if (primary)
            tail->setStartPoint(primary->center());
        tail->resetControlPoints();
    }
    for (const auto& bubble : balloon->bubbles())
        bubble->resetControlPoints();
    // The balloon's geometry follows from its parts (merging their outlines, the costly
    // step of reading): the open updates it once, after the model upgrade has moved
    // every balloon with its parts (updateModelFromLegacyDodud). The moves in between
    // leave it as it is.
    balloon->deferGeometryUpdates();
}

}  // namespace ToonfoldModel
