/*
 * Builds styled text by walking the "tspan" children of a "text" element and appending each run
 * with the attributes parsed from its style declarations. Most declarations become one attribute
 * at once. Those for paragraph and shadow are gathered in two values shared across the whole
 * declaration list and stored at the end, because several declarations fill one attribute.
 * Declarations that are malformed or unknown are passed over, and the rest of the list still
 * counts.
 */
#include <Application/Model/Values/AttributedStringAdditions.h>

#include <Application/Model/Values/FontAdditions.h>
#include <Application/Model/Values/XMLValueAdditions.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <Platform/Core/GeometryText.h>
#include <Platform/Core/NumberText.h>
#include <Platform/Graphics/Color.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/ShadowValue.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextTab.h>

#include <tinyxml2.h>

#include <cstring>
#include <optional>

namespace ToonfoldModel {

namespace {

// Empty when the text does not parse, in which case the callers leave the attribute out rather
// than store a zero.
std::optional<double> number(const QByteArray& text)
{
    return platform::numbertext::parseDouble(QByteArrayView(text));
}

// Four numbers "r g b a", as a calibrated colour.
std::optional<platform::Color> colorFromText(const QByteArray& text)
{
    // simplified() folds runs of white space into one space, so "1  0 0 1" still gives four parts.
    // Any other count, or one part that is no number, rejects the whole colour.
    const QList<QByteArray> parts = text.simplified().split(' ');
    if (parts.size() != 4)
        return std::nullopt;
    double rgba[4];
    for (int i = 0; i < 4; ++i) {
        const auto value = number(parts[i]);
        if (!value)
            return std::nullopt;
        rgba[i] = *value;
    }
    return platform::Color::colorWithCalibratedRed(rgba[0], rgba[1], rgba[2], rgba[3]);
}

}  // namespace

platform::ValueMap cssToAttributes(const QByteArray& css)
{
    platform::ValueMap attributes;
    std::optional<platform::ParagraphStyle> paragraph;
    std::optional<platform::ShadowValue> shadow;
    // Creates the paragraph style on first use and returns the same one afterwards, so alignment
    // and tab stops end up together. A call alone is enough to give the run a paragraph attribute,
    // so callers test their value first.
    const auto paragraphStyle = [&]() -> platform::ParagraphStyle& {
        if (!paragraph)
            paragraph = platform::ParagraphStyle::defaultParagraphStyle();
        return *paragraph;
    };
    // Works as paragraphStyle does, for the offset, blur and colour of one shadow.
    const auto shadowValue = [&]() -> platform::ShadowValue& {
        if (!shadow)
            shadow = platform::ShadowValue();
        return *shadow;
    };
    for (const QByteArray& declaration : css.split(';')) {
        const QByteArray trimmed = declaration.trimmed();
        const qsizetype colon = trimmed.indexOf(": ");
        // A declaration needs exactly one colon followed by a space: "color:1 0 0 1" has none and
        // "font: 12 A: B" has two, so both are skipped.
        if (trimmed.isEmpty() || colon < 0 || trimmed.indexOf(": ", colon + 2) >= 0)
            continue;
        const QByteArray property = trimmed.left(colon);
        const QByteArray value = trimmed.mid(colon + 2);
        if (property == "font") {
            if (const platform::Font font = NSFontFromString(&value))
                attributes.insert(platform::NSFontAttributeName, font.toValue());
        } else if (property == "text-align") {
            static const std::pair<const char*, platform::TextAlignment> alignments[] = {
                {"left", platform::NSLeftTextAlignment},
                {"right", platform::NSRightTextAlignment},
                {"center", platform::NSCenterTextAlignment},
                {"justify", platform::NSJustifiedTextAlignment},
            };
            // An unknown alignment matches no entry, so no paragraph style is created for its
            // sake.
            for (const auto& [name, alignment] : alignments)
                if (value == name)
                    paragraphStyle().alignment = alignment;
        } else if (property == "letter-spacing") {
            if (const auto v = number(value))
                attributes.insert(platform::NSKernAttributeName, platform::Value(float(*v)));
        } else if (property == "text-superscript") {
            if (const auto v = number(value))
                attributes.insert(platform::NSSuperscriptAttributeName, platform::Value(float(*v)));
        } else if (property == "text-decoration") {
            // The whole value is compared, so a run with both lines needs two declarations, one
            // for each.
            if (value == "underline")
                attributes.insert(platform::NSUnderlineStyleAttributeName, platform::Value(1));
            else if (value == "line-through")
                attributes.insert(platform::NSStrikethroughStyleAttributeName, platform::Value(1));
        } else if (property == "baseline-offset") {
            if (const auto v = number(value))
                attributes.insert(platform::NSBaselineOffsetAttributeName, platform::Value(float(*v)));
        } else if (property == "background-color") {
            if (const auto color = colorFromText(value))
                attributes.insert(platform::NSBackgroundColorAttributeName, color->toValue());
        } else if (property == "color") {
            if (const auto color = colorFromText(value))
                attributes.insert(platform::NSForegroundColorAttributeName, color->toValue());
        } else if (property == "text-indent") {
            if (const auto v = number(value))
                paragraphStyle().headIndent = *v;
        } else if (property == "text-shadow-offset") {
            // Unlike blur and colour, the offset creates the shadow without checking first that
            // its text can be read.
            shadowValue().shadowOffset = platform::NSSizeFromString(QString::fromUtf8(value));
        } else if (property == "text-shadow-blur") {
            if (const auto v = number(value))
                shadowValue().shadowBlurRadius = *v;
        } else if (property == "text-shadow-color") {
            if (const auto color = colorFromText(value))
                shadowValue().shadowColor = color->toValue();
        } else if (property == "tab-stops") {
            std::vector<platform::TextTab> stops;
            // Entries are a location and a type letter joined by a hyphen: "72-C 144-R" gives a
            // centre stop at 72 and a right stop at 144.
            for (const QByteArray& entry : value.split(' ')) {
                if (entry.isEmpty())
                    continue;
                const QList<QByteArray> parts = entry.split('-');
                const auto location = parts.size() == 2 ? number(parts[0]) : std::nullopt;
                // A bad entry is logged and dropped alone; the stops around it are kept.
                if (!location) {
                    ZV_ERROR(QStringLiteral("Unable to read tab-stop: %1").arg(QString::fromUtf8(entry)));
                    continue;
                }
                // Left is the starting value, so any letter other than C, D or R gives a left
                // stop.
                platform::TextTabType type = platform::NSLeftTabStopType;
                if (parts[1] == "C")
                    type = platform::NSCenterTabStopType;
                else if (parts[1] == "D")
                    type = platform::NSDecimalTabStopType;
                else if (parts[1] == "R")
                    type = platform::NSRightTabStopType;
                stops.emplace_back(type, *location);
            }
            // Replaces the default style's tab stops instead of adding to them, even when no entry
            // could be read and the list is empty.
            paragraphStyle().tabStops = std::move(stops);
        }
    }
    // Stored only now because later declarations may still change the paragraph. Without any
    // paragraph declaration the attribute is left out, rather than set to the default style.
    if (paragraph)
        attributes.insert(platform::NSParagraphStyleAttributeName, paragraph->toValue());
    if (shadow)
        attributes.insert(platform::NSShadowAttributeName, shadow->toValue());
    return attributes;
}

platform::AttributedString attributedStringFromXMLNode(const tinyxml2::XMLNode* node)
{
    platform::AttributedString text;
    const tinyxml2::XMLElement* element = node ? node->ToElement() : nullptr;
    // The cast gives null for a node that is no element, so null, plain text and elements of
    // another name all return the empty text.
    if (!element || std::strcmp(element->Name(), "text") != 0)
        return text;
    // Only "tspan" children are visited; characters placed directly inside "text" are not read.
    for (const tinyxml2::XMLElement* span = element->FirstChildElement("tspan"); span;
         span = span->NextSiblingElement("tspan")) {
        const tinyxml2::XMLNode* first = span->FirstChild();
        // Only the first child is taken as the run's text. An empty span, or one that begins with
        // an element or a comment, adds an empty run.
        const char* run = first && first->ToText() ? first->Value() : "";
        const char* style = span->Attribute("style");
        // A span without a style attribute gets no attributes; nothing carries over from the span
        // before it.
        text.appendAttributedString(platform::AttributedString(QString::fromUtf8(run),
                                                               style ? cssToAttributes(QByteArray(style)) : platform::ValueMap()));
    }
    return text;
}

}  // namespace ToonfoldModel
