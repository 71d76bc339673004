#pragma once

// Styled text of a first-version comic: a "text" element of "tspan" children, each a run
// of text with its attributes written as style declarations
// ("font: 12 Name normal normal Family; text-align: center").

#include <Platform/Core/Value.h>
#include <Platform/Text/AttributedString.h>

#include <QByteArray>

namespace tinyxml2 {
class XMLNode;
}  // namespace tinyxml2

namespace ToonfoldModel {

// The concatenated "tspan" runs; an empty text for another node.
platform::AttributedString attributedStringFromXMLNode(const tinyxml2::XMLNode* node);
// The attributes of one "style" attribute.
platform::ValueMap cssToAttributes(const QByteArray& css);

}  // namespace ToonfoldModel
