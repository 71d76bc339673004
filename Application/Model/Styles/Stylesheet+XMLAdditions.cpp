/*
 * Carries the "Group.Setting" names of a first-version comic over to style keys, set by name on a
 * container that is either a style or an element with overrides. Reading a sheet begins with a
 * default stylesheet, applies the settings directly under the node to the "default" styles, then
 * adds the named styles group by group. Both steps end in updateStyleContainer, which sends plain
 * settings through the Rows table and the four gradient settings through updateGradient. A style
 * leaves a two-colour gradient in the read context and an element's overrides look it up there, so
 * a style has to be updated before the elements that use it.
 */
#include <Application/Model/Styles/Stylesheet+XMLAdditions.h>

#include <Application/Model/Dodud/LegacyReadContext.h>
#include <Application/Model/Values/XMLValueAdditions.h>

#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVGraphicsKit/Colour/ZVColorStop.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/Graphics/Color.h>

#include <tinyxml2.h>

#include <cstring>
#include <optional>

namespace ToonfoldModel {

namespace {

using platform::Value;

// One bit for each old group, so that a table row can name several in one mask. groupBit returns a
// single bit or 0, which is why converted may compare with == instead of masking.
enum Groups : unsigned {
    PageGroup = 1,
    CellGroup = 2,
    CaptionGroup = 4,
    BubbleGroup = 8,
    SFXGroup = 16,
    ImageGroup = 32,
    // 2 + 4 + 8 + 16 + 32 = 62. No row of the table includes PageGroup, so a page takes only the
    // gradient settings.
    AllButPage = CellGroup | CaptionGroup | BubbleGroup | SFXGroup | ImageGroup,
};

// DividedBy5ForSFX acts on lettering alone: a FrameWidth of 10 becomes 2 there and stays 10 on a
// panel. Times20 turns a shadow offset of 0.5 into 10.
enum class Conversion { None, DividedBy5ForSFX, Times20 };

// One translation rule: the container's group prefix plus suffix is looked up in the settings, and
// the value found is set under key.
struct Row {
    const char* suffix;
    const char* key;
    // Mask of Groups bits. A setting for a group outside the mask is passed over, as
    // "Bubble.DrawBackground" is.
    unsigned groups;
    Conversion conversion;
};

// The settings of the old format and the style keys they set (the gradient settings
// go through the gradient rule instead).
const Row Rows[] = {
    {"DrawFrame", "stroke_enabled", AllButPage, Conversion::None},
    {"FrameColor", "stroke_color", AllButPage, Conversion::None},
    {"FrameWidth", "stroke_width", AllButPage, Conversion::DividedBy5ForSFX},
    {"FrameStyle", "shape_type", CellGroup | CaptionGroup, Conversion::None},
    {"FrameStyleRadius", "shape_factor", CellGroup | CaptionGroup, Conversion::None},
    {"DrawBackground", "fill_enabled", CellGroup | CaptionGroup | SFXGroup, Conversion::None},
    {"TailType", "balloon_tailType", BubbleGroup, Conversion::None},
    {"MultiStroke", "stroke_outlineCount", SFXGroup, Conversion::None},
    {"AltColor", "stroke_outlineAltColor", SFXGroup, Conversion::None},
    {"DrawMerged", "lettering_joined", SFXGroup, Conversion::None},
    {"Filter", "image_filterID", ImageGroup, Conversion::None},
    {"Invert", "image_invert", ImageGroup, Conversion::None},
    {"Colorize", "image_colorize", ImageGroup, Conversion::None},
    {"ColorizeColor", "image_color", ImageGroup, Conversion::None},
    {"DrawShadow", "shadow_enabled", AllButPage, Conversion::None},
    {"ShadowColor", "shadow_color", AllButPage, Conversion::None},
    {"ShadowXOffset", "shadow_xOffset", AllButPage, Conversion::Times20},
    {"ShadowYOffset", "shadow_yOffset", AllButPage, Conversion::Times20},
    {"ShadowBlurRadius", "shadow_blurRadius", AllButPage, Conversion::None},
    {"Font", "font_font", CaptionGroup | BubbleGroup | SFXGroup, Conversion::None},
    {"FontColor", "font_color", CaptionGroup | BubbleGroup, Conversion::None},
};

// Images stay out, so updateGradient is not run for them.
const unsigned GradientGroups = PageGroup | CellGroup | CaptionGroup | BubbleGroup | SFXGroup;

// The match is exact and case-sensitive. A type with no old group, such as "Shape", gives 0, and
// updateStyleContainer then leaves its container alone.
unsigned groupBit(const QString& type)
{
    if (type == QLatin1String("Page"))
        return PageGroup;
    if (type == QLatin1String("Panel"))
        return CellGroup;
    if (type == QLatin1String("Caption"))
        return CaptionGroup;
    if (type == QLatin1String("Balloon"))
        return BubbleGroup;
    if (type == QLatin1String("Lettering"))
        return SFXGroup;
    if (type == QLatin1String("Image"))
        return ImageGroup;
    return 0;
}

// The inverse of legacyGroupOfStyleType, and the two must agree: a group named "Cell" makes
// "Panel" styles, whose settings are then looked up with the prefix "Cell.". A null or unknown
// name gives an empty string, on which the caller skips the group.
QString styleTypeOfGroup(const char* group)
{
    static const std::pair<const char*, const char*> groups[] = {
        {"Page", "Page"}, {"Cell", "Panel"}, {"Caption", "Caption"}, {"Bubble", "Balloon"}, {"SFX", "Lettering"}, {"Image", "Image"},
    };
    for (const auto& [name, type] : groups)
        if (group && std::strcmp(group, name) == 0)
            return QString::fromLatin1(type);
    return {};
}

Value converted(const Value& value, Conversion conversion, unsigned group)
{
    // Colours, fonts and other values that are not numbers pass unchanged, even on a row with a
    // scale.
    if (!value.isNumber())
        return value;
    switch (conversion) {
    case Conversion::DividedBy5ForSFX:
        return group == SFXGroup ? Value(float(value.toDouble() / 5)) : value;
    case Conversion::Times20:
        return Value(float(value.toDouble() * 20));
    case Conversion::None:
        break;
    }
    return value;
}

std::optional<platform::Color> colorOf(const Value& value)
{
    // A value that is not a colour counts as missing, so the fallbacks of the gradient rule apply
    // to it.
    if (const platform::Color* color = platform::Color::fromValue(value))
        return *color;
    return std::nullopt;
}

std::shared_ptr<ZVGradient> gradientOf(const Value& value)
{
    return value.objectAs<ZVGradient>();
}

std::optional<platform::Color> stopColor(const std::shared_ptr<ZVGradient>& gradient, std::size_t index)
{
    // Covers both a missing gradient and one with too few stops, so callers can ask for stop 1
    // without checking first.
    if (!gradient || index >= gradient->countOfColorStops())
        return std::nullopt;
    return gradient->colorStops()[index]->color();
}

// The gradient of step 3: missing values come from the container's current fill.
std::shared_ptr<ZVGradient> generateGradient(platform::Object& container, std::optional<bool> flag,
                                             std::optional<platform::Color> start, std::optional<platform::Color> end,
                                             std::optional<double> angle)
{
    // Read before the caller stores the new gradient; the fill found here supplies whatever the
    // settings left out.
    const std::shared_ptr<ZVGradient> current = gradientOf(container.valueForKey(u"fill_gradient"));
    const std::size_t stops = current ? current->countOfColorStops() : 0;
    if (!start)
        start = stopColor(current, 0);
    if (!start)
        start = platform::Color::whiteColor();
    // With fewer than two stops there is no old end colour to keep, and white is used rather than
    // a repeat of the first colour.
    if (!end)
        end = stops >= 2 ? stopColor(current, 1) : platform::Color::whiteColor();
    // Without a flag the fill keeps its kind: two stops stay a gradient, one stop or no fill gives
    // a single colour.
    if (!flag)
        flag = stops > 1;
    if (!angle)
        angle = current ? current->angle() : 0.0;
    // With the flag off the end colour is dropped, so the result no longer holds it. That is why
    // updateGradient builds a second gradient for a style.
    std::shared_ptr<ZVGradient> gradient =
        *flag ? ZVGradient::gradientWithStartingColor(*start, *end) : ZVGradient::gradientWithSingleColor(*start);
    gradient->setAngle(float(*angle));
    return gradient;
}

// Without elementStyle the container must itself be a StyleDef, because it is cast to one below to
// file its gradient. For an element, values are sought in its own settings, then in the style's
// remembered gradient, then in the container's current fill.
void updateGradient(platform::Object& container, const StyleDef* elementStyle, const QString& prefix,
                    const platform::ValueMap& settings, LegacyReadContext& context)
{
    const Value start = settings.value(prefix + QStringLiteral("BackgroundColor"));
    const Value end = settings.value(prefix + QStringLiteral("GradientFillColor"));
    const Value flag = settings.value(prefix + QStringLiteral("DrawGradient"));
    const Value angle = settings.value(prefix + QStringLiteral("GradientAngle"));
    // With none of the four settings present, the container keeps the fill it has and nothing is
    // remembered for it.
    if (start.isNil() && end.isNil() && flag.isNil() && angle.isNil())
        return;
    std::optional<platform::Color> startColor = colorOf(start);
    std::optional<platform::Color> endColor = colorOf(end);
    // Any number other than 0 switches the gradient on; a value that is not a number counts as
    // missing.
    std::optional<bool> gradientFlag = flag.isNumber() ? std::optional<bool>(flag.toDouble() != 0) : std::nullopt;
    std::optional<double> gradientAngle = angle.isNumber() ? std::optional<double>(angle.toDouble()) : std::nullopt;
    if (elementStyle) {
        // Filed under the StyleDef pointer, so the element must pass the same object that was
        // updated as a style. If nothing is remembered, the colours and angle stay open for
        // generateGradient to fill.
        const std::shared_ptr<ZVGradient> remembered = context.tf1Gradient(elementStyle);
        if (!startColor)
            startColor = stopColor(remembered, 0);
        if (!endColor)
            endColor = stopColor(remembered, remembered && remembered->countOfColorStops() > 1 ? 1 : 0);
        // An override without its own DrawGradient becomes a single colour. Left open, the flag
        // would follow the current fill instead.
        if (!gradientFlag)
            gradientFlag = false;
        if (!gradientAngle && remembered)
            gradientAngle = remembered->angle();
    }
    const std::shared_ptr<ZVGradient> gradient = generateGradient(container, gradientFlag, startColor, endColor, gradientAngle);
    container.setValueForKey(Value(gradient), u"fill_gradient");
    if (!elementStyle) {
        // A style remembers both colours, so that an element's override can take the one
        // it lacks from it.
        const bool isGradient = gradient->countOfColorStops() > 1;
        // A single-colour style is remembered with the gradient forced on. For a red start and a
        // blue end with DrawGradient 0, the fill is plain red but red to blue is remembered, so an
        // element that only sets DrawGradient 1 gets both colours. This second call runs after the
        // fill was set, so a missing end colour falls back to white.
        context.setTF1Gradient(static_cast<const StyleDef*>(&container),
                               isGradient ? gradient : generateGradient(container, true, startColor, endColor, gradientAngle));
    }
}

void addStylesFromGroup(Stylesheet& stylesheet, const tinyxml2::XMLElement* group, LegacyReadContext& context)
{
    const QString type = styleTypeOfGroup(group->Attribute("name"));
    if (type.isEmpty())
        return;
    for (const tinyxml2::XMLElement* node = group->FirstChildElement("style"); node; node = node->NextSiblingElement("style")) {
        // Each named style begins from the type's default, and this call is not given the sheet
        // whose "default" style was just changed.
        const std::shared_ptr<StyleDef> style = Stylesheet::defaultStyleForType(type);
        const char* name = node->Attribute("name");
        style->setName(QString::fromUtf8(name ? name : ""));
        stylesheet.addStyle(style, type);
        // The null elementStyle marks the container as a style, so its gradient is remembered for
        // the elements.
        updateStyleContainer(type, *style, nullptr, dictionaryFromSettingsInElement(node, context), context);
    }
}

}  // namespace

QString legacyGroupOfStyleType(const QString& type)
{
    switch (groupBit(type)) {
    case PageGroup: return QStringLiteral("Page");
    case CellGroup: return QStringLiteral("Cell");
    case CaptionGroup: return QStringLiteral("Caption");
    case BubbleGroup: return QStringLiteral("Bubble");
    case SFXGroup: return QStringLiteral("SFX");
    case ImageGroup: return QStringLiteral("Image");
    default: return {};
    }
}

platform::ValueMap dictionaryFromSettingsInElement(const tinyxml2::XMLElement* element, LegacyReadContext& context)
{
    platform::ValueMap settings;
    if (!element)
        return settings;
    for (const tinyxml2::XMLElement* setting = element->FirstChildElement("setting"); setting;
         setting = setting->NextSiblingElement("setting")) {
        const char* name = setting->Attribute("name");
        const Value value = objectFromXMLNode(setting->FirstChild());
        if (!name)
            continue;
        // Skipping the entry keeps nil out of the dictionary, so the container's present value
        // stays instead of being overwritten with nothing.
        if (!setting->FirstChild() || value.isNil()) {
            context.warn(QStringLiteral("setting"),
                         QStringLiteral("setting '%1' has no value - ignoring").arg(QString::fromUtf8(name)));
            continue;
        }
        settings.insert(QString::fromUtf8(name), value);
    }
    return settings;
}

void updateStyleContainer(const QString& styleType, platform::Object& container, const StyleDef* elementStyle,
                          const platform::ValueMap& settings, LegacyReadContext& context)
{
    const unsigned group = groupBit(styleType);
    // An empty dictionary leaves the container wholly untouched, the join style below included.
    if (settings.isEmpty() || group == 0)
        return;
    // For a "Panel" the prefix is "Cell.", so the first row looks up "Cell.DrawFrame" and sets
    // stroke_enabled.
    const QString prefix = legacyGroupOfStyleType(styleType) + QLatin1Char('.');
    for (const Row& row : Rows) {
        if (!(row.groups & group))
            continue;
        const auto found = settings.constFind(prefix + QLatin1String(row.suffix));
        // Only settings that are present are written, which keeps an element's overrides down to
        // what the comic states.
        if (found == settings.constEnd())
            continue;
        container.setValueForKey(converted(*found, row.conversion, group), QString::fromLatin1(row.key));
    }
    if (group & GradientGroups)
        updateGradient(container, elementStyle, prefix, settings, context);
    // Set whenever there are any settings at all, even if none of them belongs to this group.
    if (group & (BubbleGroup | SFXGroup))
        container.setValueForKey(Value(1), u"stroke_joinStyle");
}

std::shared_ptr<Stylesheet> stylesheetFromXML(const tinyxml2::XMLElement* element, LegacyReadContext& context)
{
    // Compares the first five characters only, so "stylesheet" and "style" both pass.
    if (!element || std::strncmp(element->Name(), "style", 5) != 0)
        return nullptr;
    const std::shared_ptr<Stylesheet> stylesheet = Stylesheet::defaultStylesheetForTypes(
        {QStringLiteral("Caption"), QStringLiteral("Panel"), QStringLiteral("Image"), QStringLiteral("Balloon"),
         QStringLiteral("Page"), QStringLiteral("Lettering"), QStringLiteral("Shape")});
    // One dictionary serves all the types, since each name carries its group prefix and
    // updateStyleContainer picks out its own.
    const platform::ValueMap defaults = dictionaryFromSettingsInElement(element, context);
    for (const char* type : {"Page", "Panel", "Caption", "Balloon", "Lettering", "Image"}) {
        const QString styleType = QString::fromLatin1(type);
        if (const std::shared_ptr<StyleDef> style = stylesheet->styleWithName(QStringLiteral("default"), styleType))
            updateStyleContainer(styleType, *style, nullptr, defaults, context);
    }
    // Runs after the defaults, and a "styles" node with an unknown group name is skipped whole.
    for (const tinyxml2::XMLElement* group = element->FirstChildElement("styles"); group;
         group = group->NextSiblingElement("styles"))
        addStylesFromGroup(*stylesheet, group, context);
    return stylesheet;
}

}  // namespace ToonfoldModel
