#pragma once

// The options with which a picture's filtering is asked for (FilterFactory): picture
// corrections and colour effects that add filters around a chain's own, and the two keys
// that act only through a chain's "Parameters".

#include <QString>

inline const QString FilterBrightnessOption = QStringLiteral("FilterBrightnessOption");   // number
inline const QString FilterSaturationOption = QStringLiteral("FilterSaturationOption");   // number
inline const QString FilterContrastOption = QStringLiteral("FilterContrastOption");       // number
inline const QString FilterSharpnessOption = QStringLiteral("FilterSharpnessOption");     // number
inline const QString FilterExposureOption = QStringLiteral("FilterExposureOption");       // number
inline const QString FilterBlurOption = QStringLiteral("FilterBlurOption");               // number
inline const QString FilterInvertOption = QStringLiteral("FilterInvertOption");           // boolean
inline const QString FilterColorizeOption = QStringLiteral("FilterColorizeOption");       // colour

namespace ZVDodudModel {
// The strength of a chain (the element's filter parameter) and the picture's resolution.
inline const QString FilterInputParameterOption = QStringLiteral("inputParameter");
inline const QString FilterInputDPIOption = QStringLiteral("inputDPI");
}  // namespace ZVDodudModel
