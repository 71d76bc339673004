#pragma once

// The element readers of a first-version comic: an "element" node of each "type"
// ("page", "panel", "caption", "image", "lettering", "balloon", "subballoon",
// "balloontail") into today's element classes. References to elements not read yet
// stay in the read's state until their page is complete.

#include <memory>

namespace tinyxml2 {
class XMLElement;
}  // namespace tinyxml2

class Element;
class LegacyReadContext;
class Page;

namespace ToonfoldModel {

// The most points an irregular panel and a lettering hold.
inline constexpr int LegacyPanelPointLimit = 8;
inline constexpr int LegacyLetteringPointLimit = 6;

// Null for an element of another type or without one (logged).
std::shared_ptr<Element> elementFromXMLNode(const tinyxml2::XMLElement* node, LegacyReadContext& context);
// A page with its elements, references resolved; null when the node is no page.
std::shared_ptr<Page> pageFromXMLNode(const tinyxml2::XMLElement* node, LegacyReadContext& context);
// performSanityChecks: a balloon puts its tails and bubbles in order.
void performSanityChecks(Element& element, LegacyReadContext& context);

}  // namespace ToonfoldModel
