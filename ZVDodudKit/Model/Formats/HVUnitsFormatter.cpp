/*
 * Converts lengths between points and the user's page-size unit and formats them as text. A
 * formatter keeps the factor, decimals and suffix that takeUnit derived from the preference, and
 * stringForObjectValue multiplies, rounds and appends with those alone. The static methods read
 * the preference afresh at each call, so they can differ from a formatter that does not observe.
 * An observing formatter registers a handler with the user defaults and removes it on destruction.
 */
#include <ZVDodudKit/Model/Formats/HVUnitsFormatter.h>

#include <ZVDodudKit/Model/Formats/PageFormat.h>

#include <Platform/Core/NumberText.h>
#include <Platform/Core/UserDefaults.h>

#include <QLocale>

#include <charconv>
#include <cmath>
#include <string>

using ZVDodudModel::PageSizeUnitsMillimeters;
using ZVDodudModel::PageSizeUnitsCentimeters;
using ZVDodudModel::PageSizeUnitsInches;

namespace {

// One point in the unit (PageFormat's factors).
double pointInUnits(int units)
{
    switch (units) {
    case PageSizeUnitsInches: return 1.0 / 72.0;
    case PageSizeUnitsMillimeters: return 0.3528;
    case PageSizeUnitsCentimeters: return 0.03528;
    default: return 1.0;
    }
}

// The value rounded to the decimals, ties towards zero, decided on the shortest decimal
// text of the double (what a reader of the value sees), not on its binary expansion.
double roundHalfDown(double value, int decimals)
{
    char buffer[64];
    // The buffer holds 64 characters; a number whose plain decimal text is longer fails here and
    // is returned unrounded.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::abs(value), std::chars_format::fixed);
    if (result.ec != std::errc())
        return value;
    std::string digits(buffer, result.ptr);
    const std::size_t point = digits.find('.');
    if (point == std::string::npos)
        return value;
    // Index of the first digit to drop. With 2 decimals "1.235" has its point at 1, so cut is 4
    // and the rest is "5".
    const std::size_t cut = point + 1 + std::size_t(decimals);
    if (cut >= digits.size())
        return value;
    // What is cut off: above a half rounds away from zero, a half or less towards it.
    const std::string rest = digits.substr(cut);
    // An exact half is a 5 followed by nothing but zeros: 1.235 stays at 1.23, while 1.2351 goes
    // up to 1.24.
    const bool up = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
    // Without decimals the point is left out too, so "12.5" is kept as "12".
    std::string kept = digits.substr(0, decimals == 0 ? point : cut);
    double magnitude = platform::numbertext::parseDouble(QByteArray::fromStdString(kept)).value_or(std::abs(value));
    if (up)
        magnitude += std::pow(10.0, -decimals);
    // Rounding worked on the magnitude, so the sign goes back on here and -12.5 becomes -12.
    return std::signbit(value) ? -magnitude : magnitude;
}

}  // namespace

const platform::ClassInfo& HVUnitsFormatter::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<HVUnitsFormatter, platform::Object>("HVUnitsFormatter").build();
    return info;
}

HVUnitsFormatter::HVUnitsFormatter()
{
    initWithObserving(true);
}

HVUnitsFormatter::~HVUnitsFormatter()
{
    stopObserving();
}

void HVUnitsFormatter::stopObserving()
{
    // The handler captures this, so it must be gone before the object is.
    if (_observerToken)
        platform::UserDefaults::standard().changeHandlers().remove(*_observerToken);
    _observerToken.reset();
}

void HVUnitsFormatter::initWithObserving(bool observing)
{
    // A second call would otherwise leave the earlier handler registered beside the new one.
    stopObserving();
    takeUnit(unitsPreferenceValue());
    if (!observing)
        return;
    // A null key: defaults were registered, which may change the unit too.
    _observerToken = platform::UserDefaults::standard().changeHandlers().add([this](const QString& key) {
        if (key.isNull() || key == ZVDodudModel::PageSizeUnitsPreferenceKey)
            takeUnit(unitsPreferenceValue());
    });
}

void HVUnitsFormatter::takeUnit(int units)
{
    _multiplier = pointInUnits(units);
    switch (units) {
    case PageSizeUnitsInches: _fractionDigits = 3; _suffix = QStringLiteral(" in"); break;
    case PageSizeUnitsMillimeters: _fractionDigits = 0; _suffix = QStringLiteral(" mm"); break;
    case PageSizeUnitsCentimeters: _fractionDigits = 2; _suffix = QStringLiteral(" cm"); break;
    default: _fractionDigits = 0; _suffix = QStringLiteral(" pt"); break;
    }
}

QString HVUnitsFormatter::stringForObjectValue(const platform::Value& points) const
{
    if (!points.isNumber())
        return QString();
    // 72 points give 1 in inches, and 25.4016 in millimetres, which is shown as 25.
    const double value = points.toDouble() * _multiplier;
    if (std::isnan(value))
        return _notANumberSymbol;
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    // Infinity has no digits to round, so its sign and symbol are put together by hand, with the
    // suffix.
    if (std::isinf(value))
        return (value < 0 ? locale.negativeSign() : QString()) + QStringLiteral("∞") + _suffix;
    double rounded = roundHalfDown(value, _fractionDigits);
    if (rounded == 0)
        rounded = 0;   // no "-0"
    return locale.toString(rounded, 'f', _fractionDigits) + _suffix;
}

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
    // These counts have to match the ones in takeUnit, or the two would disagree for the same
    // unit.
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
    // Takes the unit from the user default, not from PageFormat::units, which is set separately.
    return platform::Value(PageFormat::convertValueFromPointsToUnits(number.toFloat(), unitsPreferenceValue()));
}

platform::Value HVUnitsFormatter::convertToPoints(const platform::Value& number)
{
    if (number.isNil())
        return number;
    return platform::Value(PageFormat::convertValueToPointsFromUnits(number.toFloat(), unitsPreferenceValue()));
}
