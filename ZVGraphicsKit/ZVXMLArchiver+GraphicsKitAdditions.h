#pragma once

// The writer's graphics values. Each encoder appends the value's element to the
// archiver's current element; ZVGraphicsKitInstallXMLCoders() registers them under the
// class names of the values they write.

#include <Platform/Core/Value.h>

#include <QString>

class ZVXMLArchiver;

namespace GraphicsKitAdditions {

// Registers the encoders (by class name) and the colour-profile side-file writer.
void loadArchiverAdditions();

// "zv:path" with the path's text form.
void encodeZVBezierPath(ZVXMLArchiver& archiver, const platform::Value& path);
// "zv:font": face and family name (percent-escaped), point size, italic and bold.
void encodeNSFont(ZVXMLArchiver& archiver, const platform::Value& font);
// "zv:shadow": offset, blur radius, and its colour under the key "zv:color" (empty
// when the shadow has none).
void encodeNSShadow(ZVXMLArchiver& archiver, const platform::Value& shadow);
// "zv:tab-stop": "left", "right", "center" or "decimal", and the location.
void encodeNSTextTab(ZVXMLArchiver& archiver, const platform::Value& tab);
// "zv:paragraph-style": only what differs from the default paragraph style, then the
// tab stops under "zv:tab-stops" (empty when they are the default's or there are none).
void encodeNSParagraphStyle(ZVXMLArchiver& archiver, const platform::Value& style);
// "zv:text": one "zv:tspan" per attribute run, each holding the run's attributes as a
// property map with the format's keys, then the run's text.
void encodeNSAttributedString(ZVXMLArchiver& archiver, const platform::Value& string);

}  // namespace GraphicsKitAdditions
