/*
 * Reads tinyxml2 nodes into platform values. objectFromXMLNode picks the reader from the node's
 * value, and the number and string readers get their characters through textOfNode. Conversion is
 * lenient: the parse functions report failure as an empty optional, which becomes a fallback
 * number, a nil value or, in objectFromXMLNode, a plain string.
 */
#include <Application/Model/Values/XMLValueAdditions.h>

#include <Application/Model/Values/AttributedStringAdditions.h>
#include <Application/Model/Values/FontAdditions.h>

#include <Platform/Core/NumberText.h>

#include <tinyxml2.h>

#include <cstring>

namespace ToonfoldModel {

namespace {

// A cheap filter, not a parser: "1-2" and "e" pass, while "+1" and "1E3" do not. What passes still
// has to be parsed.
bool isNumberText(const char* text)
{
    if (!text || !*text)
        return false;
    for (const char* c = text; *c; ++c)
        if (!std::strchr("-.0123456789e", *c))
            return false;
    return true;
}

}  // namespace

std::optional<double> parseLegacyDouble(const char* text)
{
    if (!text)
        return std::nullopt;
    return platform::numbertext::parseDouble(QByteArrayView(text));
}

std::optional<std::int64_t> parseLegacyInt(const char* text)
{
    if (!text)
        return std::nullopt;
    // Plain integers go first because a double holds whole numbers exactly only up to 2^53. The
    // bound below keeps the cast inside the 64-bit range, and the cast drops the fraction: "-2.9"
    // gives -2.
    if (auto value = platform::numbertext::parseInt(QByteArrayView(text)))
        return value;
    // "1.0" where an integer is wanted: its whole part, as the old reader's atoi gave.
    if (auto value = platform::numbertext::parseDouble(QByteArrayView(text)); value && std::isfinite(*value)
        && std::abs(*value) < 9.0e18)
        return std::int64_t(*value);
    return std::nullopt;
}

double doubleAttribute(const tinyxml2::XMLElement* element, const char* name, double fallback)
{
    if (!element)
        return fallback;
    const auto value = parseLegacyDouble(element->Attribute(name));
    // Text such as "nan" or "inf" is treated like a missing attribute, so callers get a finite
    // number unless their own fallback is not.
    return value && std::isfinite(*value) ? *value : fallback;
}

// The returned pointer belongs to the XML document and is valid only while the node is. An element
// whose content begins with a child element gives null.
const char* textOfNode(const tinyxml2::XMLNode* node)
{
    if (!node)
        return nullptr;
    if (node->ToText())
        return node->Value();
    if (const tinyxml2::XMLElement* element = node->ToElement()) {
        if (const char* text = element->GetText())
            return text;
        if (const tinyxml2::XMLNode* child = element->FirstChild(); child && child->ToText())
            return child->Value();
    }
    return nullptr;
}

platform::Value objectFromXMLNode(const tinyxml2::XMLNode* node)
{
    if (!node)
        return {};
    const char* value = node->Value();
    if (node->ToElement()) {
        if (std::strcmp(value, "font") == 0)
            return fontFromXMLNode(node);
        if (std::strcmp(value, "color") == 0)
            return colorFromXMLNode(node);
        if (std::strcmp(value, "text") == 0)
            return platform::AttributedString(attributedStringFromXMLNode(node)).toValue();
    }
    // For an element this tests the name, not the content. Text that passes but does not parse
    // falls through and is kept as a string.
    if (isNumberText(value)) {
        if (platform::Value number = numberFromXMLNode(node); !number.isNil())
            return number;
    }
    return platform::Value(stringFromXMLNode(node));
}

platform::Value numberFromXMLNode(const tinyxml2::XMLNode* node)
{
    const char* text = textOfNode(node);
    if (!text)
        return {};
    if (std::strchr(text, '.')) {
        const auto value = parseLegacyDouble(text);
        // Narrowed to single precision, so "0.1" becomes the nearest float.
        return value ? platform::Value(float(*value)) : platform::Value();
    }
    const auto value = parseLegacyInt(text);
    return value ? platform::Value(static_cast<long long>(*value)) : platform::Value();
}

QString stringFromXMLNode(const tinyxml2::XMLNode* node)
{
    // No node and no text differ: the first gives one blank, the second an empty string.
    if (!node)
        return QStringLiteral(" ");
    const char* text = node->ToText() ? node->Value() : textOfNode(node);
    return QString::fromUtf8(text ? text : "");
}

platform::Value colorFromXMLNode(const tinyxml2::XMLNode* node)
{
    const tinyxml2::XMLElement* element = node ? node->ToElement() : nullptr;
    if (!element || std::strcmp(element->Name(), "color") != 0)
        return {};
    return platform::Color::colorWithCalibratedRed(doubleAttribute(element, "r"), doubleAttribute(element, "g"),
                                                   doubleAttribute(element, "b"), doubleAttribute(element, "a"))
        .toValue();
}

}  // namespace ToonfoldModel
