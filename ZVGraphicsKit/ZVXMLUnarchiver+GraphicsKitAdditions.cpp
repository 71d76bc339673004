/*
 * Turns the graphics elements of the XML format back into fonts, shadows, paths, tab stops,
 * paragraph styles and attributed strings. loadUnarchiverAdditions() gives the reader two things:
 * a lookup from element name to class name, and a decoder for each class name in its table. A
 * decoder starts from unarchiver.element() and passes nested values, such as a shadow's colour or
 * a run's attributes, back to decodeObject(). Absent attributes mostly fall back to 0 or a
 * default, whereas a path element without its path yields a null value.
 */
#include "ZVXMLUnarchiver+GraphicsKitAdditions.h"

#include "ZVBezierPath.h"
#include "ZVBezierPathString.h"
#include "ZVFontPortability.h"
#include "ZVXMLGraphicsCoding.h"

#include <Platform/Core/Bundle.h>
#include <Platform/Core/NumberText.h>
#include <Platform/Text/AttributedString.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/FontManager.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/ShadowValue.h>
#include <Platform/Text/TextTab.h>
#include <ZVFoundation/ZVXMLUnarchiver.h>

#include <tinyxml2.h>

#include <cstring>
#include <optional>

using platform::Value;
namespace numbertext = platform::numbertext;

namespace GraphicsKitAdditions {

namespace {

QByteArrayView attributeText(const tinyxml2::XMLElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    // The view borrows the element's own memory, so it must not outlive the XML document.
    return text ? QByteArrayView(text, qsizetype(std::strlen(text))) : QByteArrayView();
}

// A missing attribute reads as 0.
double realAttribute(const tinyxml2::XMLElement* element, const char* name)
{
    return numbertext::scanDouble(attributeText(element, name), nullptr);
}

// The number when the attribute is present and begins with one.
std::optional<double> optionalRealAttribute(const tinyxml2::XMLElement* element, const char* name)
{
    // The consumed count separates a written "0" from an absent or non-numeric attribute, which
    // realAttribute() cannot do.
    qsizetype consumed = 0;
    const double v = numbertext::scanDouble(attributeText(element, name), &consumed);
    return consumed > 0 ? std::optional<double>(v) : std::nullopt;
}

bool attributeIs(const tinyxml2::XMLElement* element, const char* name, const char* value)
{
    const char* text = element->Attribute(name);
    return text && std::strcmp(text, value) == 0;
}

char firstLetter(const tinyxml2::XMLElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    // An empty attribute returns its terminating NUL, the same 0 as an absent one, so both reach
    // the default case of a switch on the letter.
    return text ? text[0] : 0;
}

QString localized(const char* text)
{
    return platform::Bundle::mainBundle().localizedString(QString::fromUtf8(text));
}

// A run's text: every text node (CDATA sections; a writer splits one at "]]>") and
// every "zv:chars" element after the attribute element, in order. Null when there is
// none.
QString runText(const tinyxml2::XMLElement* attributes)
{
    QString text;
    bool found = false;
    // The walk covers siblings only, so text nested inside the attribute element never leaks into
    // the run. Comments and elements with other names are passed over.
    for (const tinyxml2::XMLNode* node = attributes->NextSibling(); node; node = node->NextSibling()) {
        if (const tinyxml2::XMLText* part = node->ToText()) {
            text += QString::fromUtf8(part->Value());
            found = true;
        } else if (const tinyxml2::XMLElement* e = node->ToElement(); e && std::strcmp(e->Name(), zvxmlgraphics::CharactersElement) == 0) {
            QByteArrayView codes = attributeText(e, "zva:codes");
            for (qsizetype consumed = 0;; codes = codes.sliced(consumed)) {
                const std::uint64_t unit = numbertext::scanUInt(codes, &consumed);
                // This test has to come before the next slice: with nothing consumed, the view
                // would no longer shrink and the loop would not end.
                if (consumed == 0)
                    break;
                // Codes are UTF-16 units, so a character above U+FFFF takes two of them: 55357 and
                // 56832 together make U+1F600. A larger number such as 70000 adds nothing, but it
                // has been consumed and the scan goes on behind it.
                if (unit <= 0xFFFF)
                    text += QChar(char16_t(unit));
            }
            found = true;
        }
    }
    return found ? text : QString();
}

}  // namespace

QString realGraphicsKitClassWithName(const QString& elementName)
{
    // For an element to reach a decoder of this file, its class name here must be spelled exactly
    // as in the table of loadUnarchiverAdditions(). The three colour elements share one class
    // name.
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

Value decodeZVBezierPath(ZVXMLUnarchiver& unarchiver)
{
    const char* text = unarchiver.element()->Attribute("zva:path");
    if (!text)
        return Value();   // a path element without its path is damaged
    return Value(ZVBezierPathFromString(QString::fromUtf8(text)));
}

Value decodeNSFont(ZVXMLUnarchiver& unarchiver)
{
    const tinyxml2::XMLElement* e = unarchiver.element();
    const QString family = ZVXMLUnarchiver::percentUnescapedString(e->Attribute("zva:family"));
    const QString name = ZVXMLUnarchiver::percentUnescapedString(e->Attribute("zva:name"));
    // The size passes through single precision, so a stored 12.1 becomes about 12.1000004. A
    // missing size becomes 0 and is handed on as such.
    const double size = float(realAttribute(e, "zva:size"));
    const bool italic = attributeIs(e, "zva:style", "italic");
    const bool bold = attributeIs(e, "zva:weight", "bold");

    // An exact face name settles the matter: the stored family, style and weight are then not used
    // for the choice.
    platform::Font font = zvFontWithName(name, size);
    if (font)
        return font.toValue();
    const platform::FontManager& manager = platform::FontManager::sharedFontManager();
    const platform::FontTraitMask traits = (italic ? platform::FontTraitMask(platform::ItalicFontMask) : 0) |
                                           (bold ? platform::FontTraitMask(platform::BoldFontMask) : 0);
    font = manager.fontWithFamily(family, traits, platform::NormalFontWeight, size);
    // Bold italic is relaxed in the order italic, bold, plain, and the first face found wins.
    // Without traits the request above was already the plain one, so there is nothing left to
    // relax.
    if (!font && traits) {
        if (italic)
            font = manager.fontWithFamily(family, platform::ItalicFontMask, platform::NormalFontWeight, size);
        if (!font && bold)
            font = manager.fontWithFamily(family, platform::BoldFontMask, platform::NormalFontWeight, size);
        if (!font)
            font = manager.fontWithFamily(family, 0, platform::NormalFontWeight, size);
    }
    if (!font) {
        // "%@" is an ordinary piece of text to QString, hence replace() instead of arg(). The
        // warning names the family, and decoding carries on with a substitute, so the text using
        // the font is not lost.
        unarchiver.addWarningType(localized("Missing Font"), localized("Font '%@' is missing").replace(QLatin1String("%@"), family));
        font = zvUserFontOfSize(size);
    }
    return font.toValue();
}

Value decodeNSShadow(ZVXMLUnarchiver& unarchiver)
{
    const tinyxml2::XMLElement* e = unarchiver.element();
    platform::ShadowValue shadow;
    shadow.shadowOffset = platform::Size(realAttribute(e, "zva:x-offset"), realAttribute(e, "zva:y-offset"));
    shadow.shadowBlurRadius = realAttribute(e, "zva:blur-radius");
    // Without a colour element the shadow keeps whatever colour a new ShadowValue has.
    if (const tinyxml2::XMLElement* color = unarchiver.xmlElementForKey(zvxmlgraphics::ShadowColorKey))
        shadow.shadowColor = unarchiver.decodeObject(color);
    return shadow.toValue();
}

Value decodeNSTextTabWithAlignment(const QString& alignment, double location)
{
    platform::TextTabType type = platform::NSLeftTabStopType;
    // Testing for emptiness first avoids indexing into an empty string. Matching is by lower-case
    // letter: "center" gives a centre stop, while "left", "Center" and an empty text all stay
    // left.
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
    const tinyxml2::XMLElement* e = unarchiver.element();
    // With both attributes absent this gives a left tab stop at 0.
    return decodeNSTextTabWithAlignment(QString::fromUtf8(e->Attribute("zva:align")), realAttribute(e, "zva:offset"));
}

Value decodeNSParagraphStyle(ZVXMLUnarchiver& unarchiver)
{
    const tinyxml2::XMLElement* e = unarchiver.element();
    // The writer stores only what differs from the default style, so decoding starts from that
    // style and an absent attribute must leave its field alone. That is why the lengths below use
    // optionalRealAttribute(): a plain 0 would overwrite the default.
    platform::ParagraphStyle style = platform::ParagraphStyle::defaultParagraphStyle();
    switch (firstLetter(e, "zva:align")) {
    case 'c': style.alignment = platform::NSCenterTextAlignment; break;
    case 'j': style.alignment = platform::NSJustifiedTextAlignment; break;
    case 'l': style.alignment = platform::NSLeftTextAlignment; break;
    case 'r': style.alignment = platform::NSRightTextAlignment; break;
    default: break;
    }
    // Each row pairs an attribute name with a pointer to the style member it sets, so another
    // length needs a row there and no code here.
    for (const auto& real : zvxmlgraphics::ParagraphStyleLengths) {
        if (const std::optional<double> v = optionalRealAttribute(e, real.attribute))
            style.*real.member = *v;
    }
    if (const tinyxml2::XMLElement* tabs = unarchiver.xmlElementForKey(zvxmlgraphics::TabStopsKey)) {
        std::vector<platform::TextTab> stops;
        for (const Value& tab : unarchiver.decodeObject(tabs).toList()) {
            // List items that are not tab stops are dropped, and the others keep their order.
            if (const platform::TextTab* stop = platform::TextTab::fromValue(tab))
                stops.push_back(*stop);
        }
        // An empty list leaves the default style's stops in place; the writer also uses an empty
        // list for stops equal to the default's.
        if (!stops.empty())
            style.tabStops = std::move(stops);
    }
    return style.toValue();
}

Value decodeNSMutableAttributedString(ZVXMLUnarchiver& unarchiver)
{
    const tinyxml2::XMLElement* text = unarchiver.element();
    // The key names for text attributes apply while the runs' maps are decoded. Both early exits
    // below are breaks, not returns, so they still reach the matching pop.
    unarchiver.pushNameSwizzler(zvxmlgraphics::textAttributeKeysForReading());
    auto string = std::make_shared<platform::AttributedString>();
    for (const tinyxml2::XMLElement* span = text->FirstChildElement(); span; span = span->NextSiblingElement()) {
        const tinyxml2::XMLElement* attributes = span->FirstChildElement();
        // A span without attributes or text ends the reading but keeps what came before: if the
        // second of three spans is damaged, the result holds the first run alone.
        if (!attributes)
            break;
        const QString run = runText(attributes);
        if (run.isNull())
            break;
        const Value map = unarchiver.decodeObject(attributes);
        string->appendAttributedString(platform::AttributedString(run, map.toMap()));
    }
    unarchiver.popNameSwizzler();
    return Value(std::move(string));
}

void loadUnarchiverAdditions()
{
    static const struct {
        const char* className;
        Value (*decoder)(ZVXMLUnarchiver&);
    } decoders[] = {
        {"ZVBezierPath", decodeZVBezierPath},
        {"NSFont", decodeNSFont},
        {"NSShadow", decodeNSShadow},
        {"NSTextTab", decodeNSTextTab},
        {"NSParagraphStyle", decodeNSParagraphStyle},
        {"NSMutableAttributedString", decodeNSMutableAttributedString},
    };
    for (const auto& d : decoders)
        ZVXMLUnarchiver::setValueDecoder(QString::fromLatin1(d.className), d.decoder);
    ZVXMLUnarchiver::setGraphicsKitClassLookup(realGraphicsKitClassWithName);
}

}  // namespace GraphicsKitAdditions
