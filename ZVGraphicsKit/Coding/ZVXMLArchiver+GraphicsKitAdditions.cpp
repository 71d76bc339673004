/*
 * Turns colours, fonts, paths, shadows, tab stops, paragraph styles and attributed text into XML
 * elements of a ZVXMLArchiver. loadArchiverAdditions enters the encoders under class names, so it
 * has to run before an archive relies on them; composite values then hand their parts back to the
 * archiver through encodeObject. Each encoder closes every element it opens, on all paths, and
 * still writes an element when the value is not of the expected type. Colour profiles take two
 * steps: encoding a colour records the profile with the archiver and writes only a file name, and
 * realAddColorProfiles later writes the bytes under that same name.
 */
#include <ZVGraphicsKit/Coding/ZVXMLArchiver+GraphicsKitAdditions.h>

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Paths/ZVBezierPathString.h>
#include <ZVGraphicsKit/Coding/detail/ZVColorSpaceValue.h>
#include <ZVGraphicsKit/Coding/ZVDeviceCMYKProfile.h>
#include <ZVGraphicsKit/Type/ZVFontAssistant.h>
#include <ZVGraphicsKit/Coding/ZVXMLGraphicsCoding.h>

#include <Platform/Core/NumberText.h>
#include <Platform/Graphics/Color.h>
#include <Platform/Text/AttributedString.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/ShadowValue.h>
#include <Platform/Text/TextTab.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

using platform::Value;
namespace numbertext = platform::numbertext;

namespace GraphicsKitAdditions {

namespace {

// How many UTF-16 units at `i` may stand in a CDATA section as they are: 1, 2 for a
// surrogate pair, 0 for a unit that XML cannot carry there (see CharactersElement).
qsizetype cdataLength(QStringView text, qsizetype i)
{
    const char16_t u = text[i].unicode();
    if (u == u'\t' || u == u'\n')
        return 1;
    // Carriage return (0x0D) is caught here too: XML readers turn it into a line feed, so it would
    // not come back as itself. A low surrogate seen here has no partner before it, because the
    // caller steps over a whole pair at once.
    if (u < 0x20 || u == 0xFFFE || u == 0xFFFF || QChar::isLowSurrogate(u))
        return 0;
    if (QChar::isHighSurrogate(u))
        return i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 0;
    return 1;
}

// A run's text: CDATA sections for what XML carries ("]]>" is split by the archiver),
// the rest as "zv:chars" elements, so that every text reads back as it was.
void appendRunText(ZVXMLArchiver& archiver, QStringView text)
{
    // Alternates between a stretch that CDATA can carry and a stretch that it cannot. For the
    // units 'a', 'b', 0x0D, 0x01, 'c' it writes CDATA "ab", one element with codes "13 1", then
    // CDATA "c". One of the two inner loops moves `i` on in every pass, since cdataLength is
    // either positive or 0, so the outer loop ends; empty text writes nothing.
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        // Advancing by `k` rather than 1 keeps a surrogate pair inside one section; a cut between
        // its halves would make toUtf8 replace both.
        for (qsizetype k; i < n && (k = cdataLength(text, i)) > 0;)
            i += k;
        // Nothing was carried when the text starts with a unit that needs a code, and no empty
        // section is written then.
        if (i > start)
            archiver.addCData(text.sliced(start, i - start).toUtf8());
        QByteArray codes;
        for (; i < n && cdataLength(text, i) == 0; ++i) {
            if (!codes.isEmpty())
                codes.append(' ');
            codes.append(numbertext::formatInt(text[i].unicode()));
        }
        if (!codes.isEmpty()) {
            archiver.openElement(zvxmlgraphics::CharactersElement);
            archiver.addAttribute("zva:codes", codes);
            archiver.closeElement();
        }
    }
}

const char* alignmentName(platform::TextAlignment alignment)
{
    switch (alignment) {
    case platform::NSRightTextAlignment: return "right";
    case platform::NSCenterTextAlignment: return "center";
    case platform::NSJustifiedTextAlignment: return "justify";
    default: return "left";   // left, natural
    }
}

const char* tabTypeName(platform::TextTabType type)
{
    switch (type) {
    case platform::NSRightTabStopType: return "right";
    case platform::NSCenterTabStopType: return "center";
    case platform::NSDecimalTabStopType: return "decimal";
    default: return "left";
    }
}

}  // namespace

// Writes the components in order, one element each, followed by the reference to the profile they
// are to be read with.
void encodeCustomColor(ZVXMLArchiver& archiver, const platform::Color& color)
{
    archiver.openElement(zvxmlgraphics::CustomSpaceColorElement);
    archiver.addIntegerAttribute("zva:component-count", color.numberOfComponents());
    for (double component : color.components()) {
        archiver.openElement(zvxmlgraphics::ComponentsElement);
        archiver.addRealAttribute("zva:component", component);
        archiver.closeElement();
    }
    // The position in the archiver's profile list is the only link to the side file:
    // realAddColorProfiles builds the name from the same number with the same function, so both
    // must keep using colorProfileFileName.
    const qsizetype position = archiver.addColorProfile(ZVColorSpaceValue::value(color.colorSpace()));
    archiver.openElement(zvxmlgraphics::ProfileDataElement);
    archiver.addAttribute("zv:path", zvxmlgraphics::colorProfileFileName(position).toUtf8());
    archiver.addIntegerAttribute("zva:version", 1);
    archiver.closeElement();
    archiver.closeElement();
}

// Picks the element by the model of the colour's own space and returns as soon as one is written.
// A grey or CMYK colour whose conversion fails drops out of the chain and is written as RGB.
void encodeZVColor(ZVXMLArchiver& archiver, const platform::Color& color)
{
    const platform::ColorProfile::Model model = color.colorSpace()->model();
    if (model == platform::ColorProfile::Model::Monochrome) {
        if (const std::optional<platform::Color> white = color.colorUsingColorSpaceName(platform::NSCalibratedWhiteColorSpace)) {
            archiver.openElement(zvxmlgraphics::CalibratedWhiteColorElement);
            archiver.addRealAttribute("zva:w", white->components()[0]);
            archiver.addRealAttribute("zva:a", white->alphaComponent());
            archiver.closeElement();
            return;
        }
    } else if (model == platform::ColorProfile::Model::CMYK) {
        if (const std::optional<platform::Color> cmyk = color.colorUsingColorSpaceName(platform::NSDeviceCMYKColorSpace)) {
            // Five components are needed here: the four inks in the order of the names, then
            // alpha.
            const std::vector<double>& c = cmyk->components();
            archiver.openElement(zvxmlgraphics::DeviceCMYKColorElement);
            static const char* const names[] = {"zva:c", "zva:m", "zva:y", "zva:k", "zva:a"};
            for (int i = 0; i < 5; ++i)
                archiver.addRealAttribute(names[i], c[std::size_t(i)]);
            // The converted colour is passed, not the original, so that the nested components
            // agree with the attributes above and the recorded profile is the one of the converted
            // colour.
            encodeCustomColor(archiver, *cmyk);
            archiver.closeElement();
            return;
        }
    } else if (model != platform::ColorProfile::Model::RGB) {
        ZV_WARN(QStringLiteral("Unknown colorspace model: %1/%2 - converting to RGB").arg(int(model)).arg(color.colorSpaceName()));
    }
    // RGB, and whatever could not be converted to its own model's space.
    const std::optional<platform::Color> rgb = color.colorUsingColorSpaceName(platform::NSCalibratedRGBColorSpace);
    archiver.openElement(zvxmlgraphics::CalibratedRGBColorElement);
    static const char* const names[] = {"zva:r", "zva:g", "zva:b", "zva:a"};
    // Without an RGB conversion all four values are 1.0, which is opaque white.
    for (int i = 0; i < 4; ++i)
        archiver.addRealAttribute(names[i], rgb ? rgb->components()[std::size_t(i)] : 1.0);
    archiver.closeElement();
}

void encodeNSColor(ZVXMLArchiver& archiver, const Value& value)
{
    const platform::Color* color = platform::Color::fromValue(value);
    encodeZVColor(archiver, color ? *color : platform::Color::whiteColor());
}

// Writes the side files into the folder that holds `path`. A failed file is logged and the loop
// goes on with the next, so the caller is not told of it.
void realAddColorProfiles(const platform::ValueList& profiles, const QString& path)
{
    const QDir folder = QFileInfo(path).absoluteDir();
    // `i` is the position that the XML refers to, so skipped entries must not close the gap: if
    // entry 1 of three has no data, the files for 0 and 2 are still named by 0 and 2.
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        const std::shared_ptr<const platform::ColorProfile> space = ZVColorSpaceValue::colorSpaceOf(profiles[i]);
        if (!space)
            continue;
        // Compares pointers, so only the shared device CMYK object gets the built profile; any
        // other space, CMYK or not, supplies its own data.
        const QByteArray data = space == platform::ColorProfile::deviceCMYK() ? ZVDeviceCMYKProfileData() : space->iccProfileData();
        if (data.isEmpty())
            continue;   // a space without profile data has no side file
        const QString file = folder.filePath(zvxmlgraphics::colorProfileFileName(i));
        // QSaveFile writes to a temporary file and replaces the target in commit(), so a failure
        // on the way leaves an earlier side file as it was.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.flush() || !out.commit())
            ZV_ERROR(QStringLiteral("cannot write the colour profile %1: %2").arg(file, out.errorString()));
    }
}

void encodeZVBezierPath(ZVXMLArchiver& archiver, const Value& path)
{
    const std::shared_ptr<ZVBezierPath> bezierPath = path.objectAs<ZVBezierPath>();
    archiver.openElement(zvxmlgraphics::PathElement);
    // A value that holds no path gives a bare element without the attribute.
    if (bezierPath)
        archiver.addAttribute("zva:path", NSStringFromZVBezierPath(*bezierPath).toUtf8());
    archiver.closeElement();
}

void encodeNSFont(ZVXMLArchiver& archiver, const Value& value)
{
    const platform::Font font = platform::Font::fromValue(value);
    const std::shared_ptr<ZVFontAssistant> assistant = ZVFontAssistant::sharedFontAssistant();
    archiver.openElement(zvxmlgraphics::FontElement);
    archiver.addAttribute("zva:name", ZVXMLArchiver::percentEscapedString(font.fontName()));
    archiver.addAttribute("zva:family", ZVXMLArchiver::percentEscapedString(font.familyName()));
    archiver.addRealAttribute("zva:size", font.pointSize());
    // Style and weight are written only for italic and bold; a missing attribute means the font is
    // neither.
    if (assistant->isItalic(font))
        archiver.addAttribute("zva:style", "italic");
    if (assistant->isBold(font))
        archiver.addAttribute("zva:weight", "bold");
    archiver.closeElement();
}

void encodeNSShadow(ZVXMLArchiver& archiver, const Value& value)
{
    const platform::ShadowValue* shadow = platform::ShadowValue::fromValue(value);
    // Stands in for a value that is no shadow. It is declared outside the `if` because `shadow`
    // may point to it until the end of the function.
    const platform::ShadowValue none;
    if (!shadow)
        shadow = &none;
    archiver.openElement(zvxmlgraphics::ShadowElement);
    archiver.addRealAttribute("zva:x-offset", shadow->shadowOffset.width);
    archiver.addRealAttribute("zva:y-offset", shadow->shadowOffset.height);
    archiver.addRealAttribute("zva:blur-radius", shadow->shadowBlurRadius);
    // A shadow without a colour gets the default one written out, so the colour key is encoded for
    // every shadow.
    archiver.encodeObject(shadow->shadowColor.isNil() ? zvxmlgraphics::defaultShadowColor() : shadow->shadowColor,
                          zvxmlgraphics::ShadowColorKey);
    archiver.closeElement();
}

void encodeNSTextTab(ZVXMLArchiver& archiver, const Value& value)
{
    const platform::TextTab* tab = platform::TextTab::fromValue(value);
    archiver.openElement(zvxmlgraphics::TabStopElement);
    archiver.addAttribute("zva:align", tabTypeName(tab ? tab->tabStopType() : platform::NSLeftTabStopType));
    archiver.addRealAttribute("zva:offset", tab ? tab->location() : 0.0);
    archiver.closeElement();
}

// Alignment and lengths are written only where they differ from the default style, so a reader has
// to start from that same default to get the style back. A value that is no paragraph style counts
// as the default and writes none of these attributes.
void encodeNSParagraphStyle(ZVXMLArchiver& archiver, const Value& value)
{
    const platform::ParagraphStyle& standard = platform::ParagraphStyle::defaultParagraphStyle();
    const platform::ParagraphStyle* style = platform::ParagraphStyle::fromValue(value);
    if (!style)
        style = &standard;
    archiver.openElement(zvxmlgraphics::ParagraphStyleElement);
    if (style->alignment != standard.alignment)
        archiver.addAttribute("zva:align", alignmentName(style->alignment));
    // The table pairs each attribute name with a pointer to the style's member, so a further
    // length needs only a new row there.
    for (const auto& real : zvxmlgraphics::ParagraphStyleLengths) {
        const double v = style->*real.member;
        if (!(v == standard.*real.member))   // a NaN differs too
            archiver.addRealAttribute(real.attribute, v);
    }
    platform::ValueList tabs;
    if (style->tabStops != standard.tabStops) {
        for (const platform::TextTab& tab : style->tabStops)
            tabs.append(tab.toValue());
    }
    archiver.encodeObject(tabs.isEmpty() ? Value() : Value(std::move(tabs)), zvxmlgraphics::TabStopsKey);
    archiver.closeElement();
}

void encodeNSAttributedString(ZVXMLArchiver& archiver, const Value& value)
{
    const platform::AttributedString* string = platform::AttributedString::fromValue(value);
    // The key names for text attributes apply until the pop at the end; the two calls must stay
    // paired, or what is archived afterwards would be written under these names as well.
    archiver.pushNameSwizzler(zvxmlgraphics::textAttributeKeysForWriting());
    archiver.openElement(zvxmlgraphics::TextElement);
    const std::uint64_t length = string ? string->length() : 0;
    // One span for each run of equal attributes. With 10 units of which the first 4 are bold, `at`
    // goes 0, 4, 10 and two spans are written. The run found contains `at`, so each pass moves
    // forward.
    for (std::uint64_t at = 0; at < length;) {
        platform::Range run;
        const platform::ValueMap attributes = string->attributesAtIndex(at, &run);
        archiver.openElement(zvxmlgraphics::TextSpanElement);
        archiver.encodeObject(Value(attributes));
        // Run positions count UTF-16 units, as QStringView does. Where a run boundary falls inside
        // a surrogate pair, each half is alone in its slice and is therefore written as a code.
        appendRunText(archiver, QStringView(string->string()).sliced(qsizetype(run.location), qsizetype(run.length)));
        archiver.closeElement();
        at = run.location + run.length;
    }
    archiver.closeElement();
    archiver.popNameSwizzler();
}

void loadArchiverAdditions()
{
    // Mutable and immutable classes share an encoder and give the same elements, so the XML does
    // not tell which of them was archived.
    static const struct {
        const char* className;
        void (*encoder)(ZVXMLArchiver&, const Value&);
    } encoders[] = {
        {"ZVBezierPath", encodeZVBezierPath},
        {"NSColor", encodeNSColor},
        {"NSFont", encodeNSFont},
        {"NSShadow", encodeNSShadow},
        {"ZVShadow", encodeNSShadow},
        {"NSTextTab", encodeNSTextTab},
        {"NSParagraphStyle", encodeNSParagraphStyle},
        {"NSMutableParagraphStyle", encodeNSParagraphStyle},
        {"NSAttributedString", encodeNSAttributedString},
        {"NSMutableAttributedString", encodeNSAttributedString},
        {"NSTextStorage", encodeNSAttributedString},
    };
    for (const auto& e : encoders)
        ZVXMLArchiver::setValueEncoder(QString::fromLatin1(e.className), e.encoder);
    ZVXMLArchiver::setColorProfileWriter(realAddColorProfiles);
}

}  // namespace GraphicsKitAdditions
