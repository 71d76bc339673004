#pragma once

// Lengths in the user's page-size units, while the model keeps points. The unit is the
// integer user default "PageSizeUnitsPreference": 0 inches, 1 millimetres,
// 2 centimetres, any other value points. The conversions are PageFormat's.
//
// The class operations read the preference at every call. A formatter object turns a
// length in points into the text the read-outs and fields show: the value in the unit,
// in the user's locale (no grouping), rounded half-down to 3, 0, 2 or 0 decimals, then a
// blank and the unit's label ("1.000 in", "25 mm"); a value that is not a number shows as
// empty text. An observing formatter follows later changes of the preference; one made
// without observing keeps the unit it was made with. Main thread only.

#include <Platform/Core/CallbackList.h>
#include <Platform/Core/ClassInfo.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QString>

#include <optional>

namespace ZVDodudModel {

inline const QString PageSizeUnitsPreferenceKey = QStringLiteral("PageSizeUnitsPreference");

}  // namespace ZVDodudModel

class HVUnitsFormatter : public platform::Object {
public:
    // init: initWithObserving(true).
    HVUnitsFormatter();
    explicit HVUnitsFormatter(bool observing) { initWithObserving(observing); }
    ~HVUnitsFormatter() override;
    HVUnitsFormatter(const HVUnitsFormatter&) = delete;
    HVUnitsFormatter& operator=(const HVUnitsFormatter&) = delete;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Takes the unit of the preference now; with observing, again at every change of it.
    void initWithObserving(bool observing);
    bool isObserving() const { return _observerToken.has_value(); }

    // The number of points in the unit with its suffix; a null string for anything that
    // is not a number (nil included), an empty one for not-a-number.
    QString stringForObjectValue(const platform::Value& points) const;

    // The settings the text is made with, from the unit in force.
    double multiplier() const { return _multiplier; }
    int fractionDigits() const { return _fractionDigits; }
    // " in", " mm", " cm" or " pt".
    const QString& positiveSuffix() const { return _suffix; }
    // Reading text back refuses values below it.
    double minimum() const { return 0; }
    int minimumIntegerDigits() const { return 1; }
    const QString& notANumberSymbol() const { return _notANumberSymbol; }

    // --- Class operations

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

private:
    void takeUnit(int units);
    void stopObserving();

    double _multiplier = 1;
    int _fractionDigits = 0;
    QString _suffix;
    QString _notANumberSymbol = QStringLiteral("");
    std::optional<platform::CallbackList<const QString&>::Token> _observerToken;
};
