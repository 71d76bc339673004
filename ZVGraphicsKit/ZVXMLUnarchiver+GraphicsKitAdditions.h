#pragma once

// The reader's graphics values. Each decoder reads the reader's current element and
// returns the value, or nil when it cannot (the reader then records "Invalid object");
// ZVGraphicsKitInstallXMLCoders() registers them under the class names that
// realGraphicsKitClassWithName gives their elements.

#include <Platform/Core/Value.h>

#include <QString>

class ZVXMLUnarchiver;

namespace GraphicsKitAdditions {

// Registers the decoders (by class name), the element-name lookup and the
// colour-profile side-file loader.
void loadUnarchiverAdditions();

// The class name that a graphics element stands for, or a null string.
QString realGraphicsKitClassWithName(const QString& elementName);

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
