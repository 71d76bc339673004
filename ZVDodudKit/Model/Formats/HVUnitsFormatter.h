#pragma once

// Lengths in the user's page-size units, while the model keeps points. The unit is the
// integer user default "PageSizeUnitsPreference": 0 inches, 1 millimetres,
// 2 centimetres, any other value points. The conversions are PageFormat's.
//
// So far the class operations only: the formatter object that shows and reads lengths
// in fields comes with the interface that uses it.

#include <Platform/Core/Value.h>

#include <QString>

namespace ZVDodudModel {

inline const QString PageSizeUnitsPreferenceKey = QStringLiteral("PageSizeUnitsPreference");

}  // namespace ZVDodudModel

class HVUnitsFormatter {
public:
    // The integer value of "PageSizeUnitsPreference" in the standard user defaults.
    static int unitsPreferenceValue();
    // "in", "mm", "cm" or "pt".
    static QString unitsLabel();
    // 3, 0, 2 or 0.
    static int numberOfDecimals();
    // A number object (a float) holding the value converted between points and the
    // current unit; nil for nil.
    static platform::Value convertFromPoints(const platform::Value& number);
    static platform::Value convertToPoints(const platform::Value& number);
};
