#pragma once

// The values inside the "setting" elements of a first-version comic: numbers, strings,
// colours, fonts and styled text, read from tinyxml2 nodes into platform values.

#include <Platform/Core/Value.h>
#include <Platform/Graphics/Color.h>
#include <Platform/Text/AttributedString.h>
#include <Platform/Text/Font.h>

#include <QString>

#include <optional>

namespace tinyxml2 {
class XMLNode;
class XMLElement;
}  // namespace tinyxml2

namespace ToonfoldModel {

// By the node's value (an element's name or a text's text): "font", "color" and "text"
// go to their readers, a text made only of "-.0123456789e" to the number reader, anything
// else to the string reader. Nil for no node.
platform::Value objectFromXMLNode(const tinyxml2::XMLNode* node);
// A float when the text holds ".", else an integer; nil when it is no number at all.
platform::Value numberFromXMLNode(const tinyxml2::XMLNode* node);
// The node's text; a single blank for no node.
QString stringFromXMLNode(const tinyxml2::XMLNode* node);
// A "color" element's "r", "g", "b", "a" (each 0 when absent); nil for another node.
platform::Value colorFromXMLNode(const tinyxml2::XMLNode* node);

// An attribute or a text as a number, without the process locale.
std::optional<double> parseLegacyDouble(const char* text);
std::optional<std::int64_t> parseLegacyInt(const char* text);
double doubleAttribute(const tinyxml2::XMLElement* element, const char* name, double fallback = 0);

// The text of a setting-like element: its own text, else its first child's value.
const char* textOfNode(const tinyxml2::XMLNode* node);

}  // namespace ToonfoldModel
