#pragma once

// The reader's graphics values. Each decoder reads the reader's current element and
// returns the value, or nil when it cannot (the reader then records "Invalid object");
// ZVGraphicsKitInitialize() registers them under the class names that
// realGraphicsKitClassWithName gives their elements.

#include <Platform/Core/Value.h>

#include <QHash>
#include <QString>

class ZVXMLUnarchiver;

namespace GraphicsKitAdditions {

// Registers the decoders (by class name), the element-name lookup and the
// colour-profile side-file loader.
void loadUnarchiverAdditions();

// The class name that a graphics element stands for, or a null string.
QString realGraphicsKitClassWithName(const QString& elementName);

// The colour of a colour element; white with the "Invalid Color" warning for any other
// element.
platform::Value decodeNSColor(ZVXMLUnarchiver& unarchiver);
platform::Value decodeZVColor(ZVXMLUnarchiver& unarchiver);
// The colour of the current element's "zv:custom-space-color" in the colour space of its
// side file; nil without one, or (with the "Missing colorspace" warning) when the side
// file was not found.
platform::Value decodeCustomColor(ZVXMLUnarchiver& unarchiver);
// The colour spaces of the "color-profile" side files in the folder of the document
// file, by file name.
QHash<QString, platform::Value> realLoadColorProfilesFromPath(const QString& path);

platform::Value decodeZVBezierPath(ZVXMLUnarchiver& unarchiver);
// The font of the stored face name; else a face of the stored family with the stored
// traits (then with fewer of them); else, with the "Missing Font" warning, the user
// font of the stored size.
platform::Value decodeNSFont(ZVXMLUnarchiver& unarchiver);
platform::Value decodeNSShadow(ZVXMLUnarchiver& unarchiver);
platform::Value decodeNSTextTab(ZVXMLUnarchiver& unarchiver);
// The tab stop of an alignment text read by its first letter ("c", "d", "r", anything
// else left) at a location.
platform::Value decodeNSTextTabWithAlignment(const QString& alignment, double location);
// The default paragraph style with what the element sets.
platform::Value decodeNSParagraphStyle(ZVXMLUnarchiver& unarchiver);
// The runs of "zv:text" as a (mutable) attributed string.
platform::Value decodeNSMutableAttributedString(ZVXMLUnarchiver& unarchiver);

}  // namespace GraphicsKitAdditions
