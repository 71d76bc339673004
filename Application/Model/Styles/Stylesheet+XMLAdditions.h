#pragma once

// Styles of a first-version comic: the "stylesheet" element with its default settings
// and its "styles" groups, and the settings tables that turn "Cell.DrawFrame" and its
// kind into today's style keys, for styles and for an element's own overrides.

#include <Platform/Core/Value.h>

#include <QString>

#include <memory>

namespace tinyxml2 {
class XMLElement;
}  // namespace tinyxml2

namespace platform {
class Object;
}  // namespace platform

class LegacyReadContext;
class Stylesheet;
class StyleDef;

namespace ToonfoldModel {

// The stylesheet of the element (whose name must begin with "style"), else null.
std::shared_ptr<Stylesheet> stylesheetFromXML(const tinyxml2::XMLElement* element, LegacyReadContext& context);

// name -> value of every "setting" child; a setting without content is left out (warned).
platform::ValueMap dictionaryFromSettingsInElement(const tinyxml2::XMLElement* element, LegacyReadContext& context);

// The old group prefix of a style type ("Panel" -> "Cell"); empty for a type it lacks.
QString legacyGroupOfStyleType(const QString& type);

// Applies a settings dictionary to a style, or to an element as its overrides (`style`
// is then the element's style, whose remembered gradient fills in missing colours).
void updateStyleContainer(const QString& styleType, platform::Object& container, const StyleDef* elementStyle,
                          const platform::ValueMap& settings, LegacyReadContext& context);

}  // namespace ToonfoldModel
