#pragma once

// A colour space as the pictures know it: a model (by the platform's numbers) and a
// name. The drawing context itself only ever works in device RGB, which is sRGB here;
// a colour space says what a converted picture's pixels mean. Spaces that need an ICC
// profile (calibrated spaces, CMYK) add it through lcms2 in the colour kit.

#include <QString>

#include <memory>

namespace platform {

// The platform's colour-space models.
enum class ColorSpaceModel : int { Unknown = -1, Monochrome = 0, RGB = 1, CMYK = 2, Lab = 3 };

inline const QString ColorSpaceGenericRGB = QStringLiteral("kCGColorSpaceGenericRGB");
inline const QString ColorSpaceSRGB = QStringLiteral("kCGColorSpaceSRGB");
inline const QString ColorSpaceGenericGray = QStringLiteral("kCGColorSpaceGenericGray");
inline const QString ColorSpaceDeviceRGB = QStringLiteral("DeviceRGB");
inline const QString ColorSpaceDeviceGray = QStringLiteral("DeviceGray");

class ColorSpace {
public:
    // The named spaces above; null for any other name. Generic RGB is sRGB.
    static std::shared_ptr<const ColorSpace> createWithName(const QString& name);
    static std::shared_ptr<const ColorSpace> createDeviceRGB();
    static std::shared_ptr<const ColorSpace> createDeviceGray();

    ColorSpace(ColorSpaceModel model, QString name) : m_model(model), m_name(std::move(name)) {}

    ColorSpaceModel model() const { return m_model; }
    const QString& name() const { return m_name; }

private:
    ColorSpaceModel m_model;
    QString m_name;
};

}  // namespace platform
