#include <ZVDodudKit/Model/Formats/HVUnitsFormatter.h>

#include <ZVDodudKit/Model/Formats/PageFormat.h>

#include <Platform/Core/UserDefaults.h>

using ZVDodudModel::PageSizeUnitsMillimeters;
using ZVDodudModel::PageSizeUnitsCentimeters;
using ZVDodudModel::PageSizeUnitsInches;

int HVUnitsFormatter::unitsPreferenceValue()
{
    return int(platform::UserDefaults::standard().integerForKey(ZVDodudModel::PageSizeUnitsPreferenceKey));
}

QString HVUnitsFormatter::unitsLabel()
{
    switch (unitsPreferenceValue()) {
    case PageSizeUnitsInches: return QStringLiteral("in");
    case PageSizeUnitsMillimeters: return QStringLiteral("mm");
    case PageSizeUnitsCentimeters: return QStringLiteral("cm");
    default: return QStringLiteral("pt");
    }
}

int HVUnitsFormatter::numberOfDecimals()
{
    switch (unitsPreferenceValue()) {
    case PageSizeUnitsInches: return 3;
    case PageSizeUnitsCentimeters: return 2;
    default: return 0;
    }
}

platform::Value HVUnitsFormatter::convertFromPoints(const platform::Value& number)
{
    if (number.isNil())
        return number;
    return platform::Value(PageFormat::convertValueFromPointsToUnits(number.toFloat(), unitsPreferenceValue()));
}

platform::Value HVUnitsFormatter::convertToPoints(const platform::Value& number)
{
    if (number.isNil())
        return number;
    return platform::Value(PageFormat::convertValueToPointsFromUnits(number.toFloat(), unitsPreferenceValue()));
}
