#pragma once

// The writer's graphics values. Each encoder appends the value's element to the
// archiver's current element; ZVGraphicsKitInitialize() registers them under the
// class names of the values they write.

#include <Platform/Core/Value.h>
#include <Platform/Graphics/Color.h>

#include <QString>

class ZVXMLArchiver;

namespace GraphicsKitAdditions {

// Registers the encoders (by class name) and the colour-profile side-file writer.
void loadArchiverAdditions();

// A colour by the model of its colour space: grey as calibrated white, CMYK as device
// CMYK (with its custom-space colour), RGB and every other model as calibrated RGB.
void encodeNSColor(ZVXMLArchiver& archiver, const platform::Value& color);
void encodeZVColor(ZVXMLArchiver& archiver, const platform::Color& color);
// Appends a "zv:custom-space-color" with the colour's components and the side-file name
// of its colour space, which joins the archiver's profile list.
void encodeCustomColor(ZVXMLArchiver& archiver, const platform::Color& color);
// Writes the ICC data of each colour space of the list as "color-profile-N" in the
// folder of the document file (the archiver calls it after writing the document).
void realAddColorProfiles(const platform::ValueList& profiles, const QString& path);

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
