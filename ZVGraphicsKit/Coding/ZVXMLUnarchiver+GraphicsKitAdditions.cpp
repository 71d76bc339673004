/*
 * Turns the graphics elements of an XML document back into platform values.
 * loadUnarchiverAdditions() connects it to the reader: an element name is mapped to a class name,
 * and that class name selects a decoder, which works on the reader's current element. Decoders for
 * shadows, paragraph styles and attributed text call back into the reader for the values nested in
 * them. Colour profiles take a separate path: the loader builds a map from side-file name to
 * colour space, and custom colours look their space up there. Damaged or unavailable data mostly
 * leads to a fallback value or nil, in some cases with a warning recorded on the reader.
 */
#include <ZVGraphicsKit/Coding/ZVXMLUnarchiver+GraphicsKitAdditions.h>

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Paths/ZVBezierPathString.h>
#include <ZVGraphicsKit/Coding/detail/ZVColorSpaceValue.h>
#include <ZVGraphicsKit/Coding/ZVDeviceCMYKProfile.h>
#include <ZVGraphicsKit/Type/ZVFontPortability.h>
#include <ZVGraphicsKit/Coding/ZVXMLGraphicsCoding.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/NumberText.h>
#include <Platform/Graphics/Color.h>
#include <Platform/Text/AttributedString.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/FontManager.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/ShadowValue.h>
#include <Platform/Text/TextTab.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

using platform::Value;
namespace numbertext = platform::numbertext;

namespace GraphicsKitAdditions {

namespace {

using Element = ZVXMLUnarchiver::Element;

// The English text is itself the lookup key. Callers fill in "%@" or "%s" after the lookup, so a
// translation has to keep the placeholder.
QString localized(const char* text)
{
    return platform::Bundle::mainBundle().localizedString(QString::fromUtf8(text));
}

// A run's text: every text node (CDATA sections; a writer splits one at "]]>") and
// every "zv:chars" element after the attribute element, in order. Null when there is
// none.
QString runText(Element attributes)
{
    QString text;
    bool found = false;
    attributes.forEachFollowingNode([&](QByteArrayView part, Element element) {
        if (!element) {
            // A null element marks a text node, whose bytes are UTF-8. Consecutive nodes are
            // simply joined, which restores a text that was split over several CDATA sections.
            text += QString::fromUtf8(part);
            found = true;
        } else if (element.hasName(zvxmlgraphics::CharactersElement)) {
            QByteArrayView codes = element.attributeText("zva:codes");
            // Each pass scans one number, and the loop step then drops the characters it used. For
            // "13 10" the passes append U+000D and then U+000A; when nothing more can be scanned,
            // consumed is 0 and the loop ends.
            for (qsizetype consumed = 0;; codes = codes.sliced(consumed)) {
                const std::uint64_t unit = numbertext::scanUInt(codes, &consumed);
                if (consumed == 0)
                    break;
                // A number above 0xFFFF is no UTF-16 code unit and is skipped, while the scan goes
                // on behind it. Units are appended one by one without pairing, so a lone surrogate
                // survives.
                if (unit <= 0xFFFF)
                    text += QChar(char16_t(unit));
            }
            found = true;
        }
    });
    return found ? text : QString();
}

}  // namespace

// The names returned here must match the class names in loadUnarchiverAdditions(), or an element
// finds no decoder. The three colour elements share one class, and decodeZVColor() tells them
// apart again by element name. "zv:custom-space-color" has no entry because it is read as a child
// of the CMYK element.
QString realGraphicsKitClassWithName(const QString& elementName)
{
    static const QHash<QString, QString> classes = {
        {QString::fromLatin1(zvxmlgraphics::CalibratedRGBColorElement), QStringLiteral("NSColor")},
        {QString::fromLatin1(zvxmlgraphics::CalibratedWhiteColorElement), QStringLiteral("NSColor")},
        {QString::fromLatin1(zvxmlgraphics::DeviceCMYKColorElement), QStringLiteral("NSColor")},
        {QString::fromLatin1(zvxmlgraphics::TabStopElement), QStringLiteral("NSTextTab")},
        {QString::fromLatin1(zvxmlgraphics::ParagraphStyleElement), QStringLiteral("NSParagraphStyle")},
        {QString::fromLatin1(zvxmlgraphics::FontElement), QStringLiteral("NSFont")},
        {QString::fromLatin1(zvxmlgraphics::PathElement), QStringLiteral("ZVBezierPath")},
        {QString::fromLatin1(zvxmlgraphics::ShadowElement), QStringLiteral("NSShadow")},
        {QString::fromLatin1(zvxmlgraphics::TextElement), QStringLiteral("NSMutableAttributedString")},
    };
    return classes.value(elementName);
}

// Every nil returned here makes decodeZVColor() fall back to the plain CMYK attributes of the
// enclosing element, so a failure costs the colour space but not the colour.
Value decodeCustomColor(ZVXMLUnarchiver& unarchiver)
{
    const Element custom = unarchiver.element().firstChild(zvxmlgraphics::CustomSpaceColorElement);
    if (!custom)
        return Value();
    const std::int64_t count = custom.integerAttribute("zva:component-count");
    // A colour has at most a handful of components; a larger count is damage.
    if (count <= 0 || count > 64)
        return Value();
    // The declared count fixes the size, whatever the number of component elements. With a count
    // of 4 and three elements the last component stays 0; elements beyond the count are ignored.
    std::vector<double> components(std::size_t(count), 0.0);
    std::size_t n = 0;
    for (Element e = custom.firstChild(zvxmlgraphics::ComponentsElement); e && n < components.size();
         e = e.nextSibling(zvxmlgraphics::ComponentsElement))
        components[n++] = e.realAttribute("zva:component");
    const Element profile = custom.firstChild(zvxmlgraphics::ProfileDataElement);
    if (!profile)
        return Value();
    // The name only ever selects an entry of the map of side files read when the
    // document was opened; it never names a file.
    const QString name = profile.stringAttribute("zv:path");
    // A name that is not in the map yields a default Value, which ends up in the
    // missing-colourspace branch below.
    const std::shared_ptr<const platform::ColorProfile> space =
        ZVColorSpaceValue::colorSpaceOf(unarchiver.archivedColorProfiles().value(name));
    if (!space) {
        unarchiver.addWarningType(localized("Missing colorspace"),
                                  localized("The colorspace file: %@ is missing").replace(QLatin1String("%@"), name));
        ZV_WARN(QStringLiteral("colorspace at path: %1 not found").arg(name));
        return Value();
    }
    // This compares pointers, not profile contents. It works because
    // realLoadColorProfilesFromPath() stores the shared deviceCMYK() object when a side file holds
    // exactly that profile's data.
    if (space == platform::ColorProfile::deviceCMYK()) {
        // Four inks and the alpha; any other count cannot fill the call below.
        if (components.size() != 5)
            return Value();
        return platform::Color::colorWithDeviceCyan(components[0], components[1], components[2], components[3], components[4]).toValue();
    }
    // The space may reject the components, in which case there is no colour and the result is nil.
    const std::optional<platform::Color> color = platform::Color::colorWithColorSpace(space, components);
    return color ? color->toValue() : Value();
}

Value decodeZVColor(ZVXMLUnarchiver& unarchiver)
{
    const Element e = unarchiver.element();
    if (e.hasName(zvxmlgraphics::CalibratedRGBColorElement))
        return platform::Color::colorWithCalibratedRed(e.realAttribute("zva:r"), e.realAttribute("zva:g"), e.realAttribute("zva:b"),
                                                       e.realAttribute("zva:a"))
            .toValue();
    if (e.hasName(zvxmlgraphics::CalibratedWhiteColorElement))
        return platform::Color::colorWithCalibratedWhite(e.realAttribute("zva:w"), e.realAttribute("zva:a")).toValue();
    if (e.hasName(zvxmlgraphics::DeviceCMYKColorElement)) {
        // The custom colour is tried first because it carries the colour space; the attributes on
        // the element itself serve when it is absent or cannot be used.
        if (Value custom = decodeCustomColor(unarchiver); !custom.isNil())
            return custom;
        return platform::Color::colorWithDeviceCyan(e.realAttribute("zva:c"), e.realAttribute("zva:m"), e.realAttribute("zva:y"),
                                                    e.realAttribute("zva:k"), e.realAttribute("zva:a"))
            .toValue();
    }
    // There may be no current element at all, hence the check before its name is read. The white
    // returned below is an ordinary non-nil value, so only the warning shows that the colour was
    // not understood.
    const QString name = e ? QString::fromUtf8(e.name()) : QStringLiteral("unknown");
    ZV_WARN(QStringLiteral("unable to decode a color - defaulting to white"));
    unarchiver.addWarningType(localized("Invalid Color"), localized("Unknown color type: %s").replace(QLatin1String("%s"), name));
    return platform::Color::whiteColor().toValue();
}

// The path is that of the document file, and the folder around it is searched. The keys are bare
// file names such as "color-profile-1", the form in which decodeCustomColor() looks them up. A
// folder that cannot be read gives an empty map, and loading can go on without profiles.
QHash<QString, Value> realLoadColorProfilesFromPath(const QString& path)
{
    QHash<QString, Value> profiles;
    const QDir folder = QFileInfo(path).absoluteDir();
    if (!folder.exists() || !folder.isReadable()) {
        ZV_ERROR(QStringLiteral("error getting directory contents at path %1").arg(folder.path()));
        return profiles;
    }
    // The pattern matches on the prefix alone, so other files whose names start with it are tried
    // as well. QDir::System also lists special entries such as devices and broken links, which the
    // loop then skips.
    const QFileInfoList items = folder.entryInfoList({QString::fromLatin1(zvxmlgraphics::ColorProfileFilePrefix) + u'*'},
                                                     QDir::Files | QDir::System, QDir::Name);
    for (const QFileInfo& item : items) {
        // Only plain files, and no more than a profile can be: a link or a device of that
        // name beside a document is never read.
        if (item.isSymLink() || !item.isFile() || item.size() > platform::ColorProfile::MaximumICCDataSize)
            continue;
        QFile file(item.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The size was checked before the file was opened and the file may have grown since, so
        // the read has its own limit.
        const QByteArray data = file.read(platform::ColorProfile::MaximumICCDataSize + 1);
        // Data equal to the built-in CMYK profile is replaced by the shared device CMYK object,
        // which decodeCustomColor() recognises by its pointer. Other data becomes a new profile,
        // or null when it cannot be used.
        std::shared_ptr<const platform::ColorProfile> space =
            data == ZVDeviceCMYKProfileData() ? platform::ColorProfile::deviceCMYK() : platform::ColorProfile::createWithICCProfileData(data);
        if (!space) {
            // Its colours fall back to their device CMYK values, with a warning.
            ZV_WARN(QStringLiteral("%1 holds no usable colour profile").arg(item.filePath()));
            continue;
        }
        profiles.insert(item.fileName(), ZVColorSpaceValue::value(std::move(space)));
    }
    return profiles;
}

Value decodeNSColor(ZVXMLUnarchiver& unarchiver)
{
    return decodeZVColor(unarchiver);
}

Value decodeZVBezierPath(ZVXMLUnarchiver& unarchiver)
{
    const QString text = unarchiver.element().stringAttribute("zva:path");
    if (text.isNull())
        return Value();   // a path element without its path is damaged
    return Value(ZVBezierPathFromString(text));
}

Value decodeNSFont(ZVXMLUnarchiver& unarchiver)
{
    const Element e = unarchiver.element();
    const QString family = e.unescapedStringAttribute("zva:family");
    const QString name = e.unescapedStringAttribute("zva:name");
    // Rounds the size to single precision before it is widened again, so a stored 12.1 becomes
    // roughly 12.1000004.
    const double size = float(e.realAttribute("zva:size"));
    const bool italic = e.attributeIs("zva:style", "italic");
    const bool bold = e.attributeIs("zva:weight", "bold");

    // A face found by name is returned at once; family, italic and bold matter only when this
    // lookup fails.
    platform::Font font = zvFontWithName(name, size);
    if (font)
        return font.toValue();
    const platform::FontManager& manager = platform::FontManager::sharedFontManager();
    const platform::FontTraitMask traits = (italic ? platform::FontTraitMask(platform::ItalicFontMask) : 0) |
                                           (bold ? platform::FontTraitMask(platform::BoldFontMask) : 0);
    font = manager.fontWithFamily(family, traits, platform::NormalFontWeight, size);
    // For a bold italic font the order is both traits, italic alone, bold alone, then the plain
    // face. Without traits the lookup above already asked for the plain face, so there is nothing
    // left to relax.
    if (!font && traits) {
        if (italic)
            font = manager.fontWithFamily(family, platform::ItalicFontMask, platform::NormalFontWeight, size);
        if (!font && bold)
            font = manager.fontWithFamily(family, platform::BoldFontMask, platform::NormalFontWeight, size);
        if (!font)
            font = manager.fontWithFamily(family, 0, platform::NormalFontWeight, size);
    }
    // The warning names the family, not the face, and the replacement keeps the stored size.
    if (!font) {
        unarchiver.addWarningType(localized("Missing Font"), localized("Font '%@' is missing").replace(QLatin1String("%@"), family));
        font = zvUserFontOfSize(size);
    }
    return font.toValue();
}

Value decodeNSShadow(ZVXMLUnarchiver& unarchiver)
{
    const Element e = unarchiver.element();
    platform::ShadowValue shadow;
    shadow.shadowOffset = platform::Size(e.realAttribute("zva:x-offset"), e.realAttribute("zva:y-offset"));
    shadow.shadowBlurRadius = e.realAttribute("zva:blur-radius");
    // The colour is a keyed value nested in the shadow element, so it goes through the reader's
    // general decoding and not straight to decodeNSColor().
    if (const Element color = unarchiver.xmlElementForKey(zvxmlgraphics::ShadowColorKey))
        shadow.shadowColor = unarchiver.decodeObject(color);
    // The default colour is written in full; read back it is the default again.
    if (shadow.shadowColor == zvxmlgraphics::defaultShadowColorAsStored())
        shadow.shadowColor = Value();
    return shadow.toValue();
}

Value decodeNSTextTabWithAlignment(const QString& alignment, double location)
{
    platform::TextTabType type = platform::NSLeftTabStopType;
    // An empty text has no first character to index, so it is mapped to a null character, which
    // falls through to the left tab. The match is case-sensitive: "center" gives a centre tab,
    // "Center" a left one.
    switch (alignment.isEmpty() ? u'\0' : alignment[0].unicode()) {
    case u'c': type = platform::NSCenterTabStopType; break;
    case u'd': type = platform::NSDecimalTabStopType; break;
    case u'r': type = platform::NSRightTabStopType; break;
    default: break;
    }
    return platform::TextTab(type, location).toValue();
}

Value decodeNSTextTab(ZVXMLUnarchiver& unarchiver)
{
    const Element e = unarchiver.element();
    return decodeNSTextTabWithAlignment(e.stringAttribute("zva:align"), e.realAttribute("zva:offset"));
}

Value decodeNSParagraphStyle(ZVXMLUnarchiver& unarchiver)
{
    const Element e = unarchiver.element();
    // Starting from the default style matters because the writer stores only differences: whatever
    // the element leaves out has to come from here.
    platform::ParagraphStyle style = platform::ParagraphStyle::defaultParagraphStyle();
    const QByteArrayView align = e.attributeText("zva:align");
    // Only the first letter counts, as for tab stops, but an empty or unknown text keeps the
    // default style's alignment. Left therefore has a case of its own.
    switch (align.isEmpty() ? '\0' : align.front()) {
    case 'c': style.alignment = platform::NSCenterTextAlignment; break;
    case 'j': style.alignment = platform::NSJustifiedTextAlignment; break;
    case 'l': style.alignment = platform::NSLeftTextAlignment; break;
    case 'r': style.alignment = platform::NSRightTextAlignment; break;
    default: break;
    }
    for (const auto& real : zvxmlgraphics::ParagraphStyleLengths) {
        // The optional tells a missing attribute from a stored 0: a 0 overrides the default, while
        // a missing attribute leaves it alone.
        if (const std::optional<double> v = e.optionalRealAttribute(real.attribute))
            style.*real.member = *v;
    }
    if (const Element tabs = unarchiver.xmlElementForKey(zvxmlgraphics::TabStopsKey)) {
        std::vector<platform::TextTab> stops;
        const Value tabList = unarchiver.decodeObject(tabs);   // held: toList() refers into it
        for (const Value& tab : tabList.toList()) {
            // Entries that are not tab stops, such as a nil from a failed decode, are dropped, and
            // the remaining stops keep their order.
            if (const platform::TextTab* stop = platform::TextTab::fromValue(tab))
                stops.push_back(*stop);
        }
        // An empty list means that the default's tab stops apply, so they are left in place and
        // not cleared.
        if (!stops.empty())
            style.tabStops = std::move(stops);
    }
    return style.toValue();
}

Value decodeNSMutableAttributedString(ZVXMLUnarchiver& unarchiver)
{
    const Element text = unarchiver.element();
    // While this map is pushed, the format's keys in the run attributes are read as platform
    // names, "zv:font-name" as NSFontAttributeName for example. The push needs its pop on every
    // way out, which is why the loop below leaves with break and not with return.
    unarchiver.pushNameSwizzler(zvxmlgraphics::textAttributeKeysForReading());
    auto string = std::make_shared<platform::AttributedString>();
    for (Element span = text.firstChild(); span; span = span.nextSibling()) {
        // The first child element of a span is its attribute map; the run's text is made up of the
        // nodes that follow it.
        const Element attributes = span.firstChild();
        // A span without attributes or without text ends the reading, and the runs appended so far
        // are kept.
        if (!attributes)
            break;
        const QString run = runText(attributes);
        if (run.isNull())
            break;
        // Decoded inside the loop, while the key map is still pushed; after the pop the attributes
        // would keep the format's keys.
        const Value map = unarchiver.decodeObject(attributes);
        string->appendAttributedString(platform::AttributedString(run, map.toMap()));
    }
    unarchiver.popNameSwizzler();
    return Value(std::move(string));
}

// Has to run before the first document is read. The class names in the table are the link to
// realGraphicsKitClassWithName(), so a new graphics element needs an entry in both places.
void loadUnarchiverAdditions()
{
    static const struct {
        const char* className;
        Value (*decoder)(ZVXMLUnarchiver&);
    } decoders[] = {
        {"ZVBezierPath", decodeZVBezierPath},
        {"NSColor", decodeNSColor},
        {"NSFont", decodeNSFont},
        {"NSShadow", decodeNSShadow},
        {"NSTextTab", decodeNSTextTab},
        {"NSParagraphStyle", decodeNSParagraphStyle},
        {"NSMutableAttributedString", decodeNSMutableAttributedString},
    };
    for (const auto& d : decoders)
        ZVXMLUnarchiver::setValueDecoder(QString::fromLatin1(d.className), d.decoder);
    // These two hooks complete the set: the lookup leads from an element to a decoder registered
    // above, and the loader supplies the profile map that decodeCustomColor() reads.
    ZVXMLUnarchiver::setGraphicsKitClassLookup(realGraphicsKitClassWithName);
    ZVXMLUnarchiver::setColorProfileLoader(realLoadColorProfilesFromPath);
}

}  // namespace GraphicsKitAdditions
