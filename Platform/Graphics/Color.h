#pragma once

// The platform's colour value: a colour space and its components (alpha last). The
// named spaces are calibrated and device white and RGB, device CMYK and the custom
// space of an ICC profile (ColorProfile).
//
// Colour management here: the display is taken as sRGB, so calibrated and device RGB
// have the same numbers and the drawing context's RGBAColor is their components as they
// stand; white w is the RGB colour (w, w, w); device CMYK converts by the plain device
// formulas (red = (1 - cyan)(1 - black)); ICC spaces convert to sRGB through lcms2, and
// RGB to grey through lcms2 with the sRGB tone curve. Conversions keep the space's name
// apart: equal-looking colours of two spaces are unequal values.
//
// A Color is also a runtime value (type name "NSColor") that compares by space and
// components, so attributed strings and styles compare colours by value.

#include <Platform/Core/Value.h>
#include <Platform/Graphics/ColorProfile.h>
#include <Platform/Graphics/RGBAColor.h>

#include <QString>

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// The platform's colour-space names.
inline const QString NSCalibratedWhiteColorSpace = QStringLiteral("NSCalibratedWhiteColorSpace");
inline const QString NSDeviceWhiteColorSpace = QStringLiteral("NSDeviceWhiteColorSpace");
inline const QString NSCalibratedRGBColorSpace = QStringLiteral("NSCalibratedRGBColorSpace");
inline const QString NSDeviceRGBColorSpace = QStringLiteral("NSDeviceRGBColorSpace");
inline const QString NSDeviceCMYKColorSpace = QStringLiteral("NSDeviceCMYKColorSpace");
inline const QString NSCustomColorSpace = QStringLiteral("NSCustomColorSpace");

class Color final : public CustomValue {
public:
    enum class Space : std::uint8_t { CalibratedWhite, DeviceWhite, CalibratedRGB, DeviceRGB, DeviceCMYK, Custom };

    // Opaque black in calibrated white.
    Color();

    static Color colorWithCalibratedRed(double red, double green, double blue, double alpha = 1);
    static Color colorWithDeviceRed(double red, double green, double blue, double alpha = 1);
    static Color colorWithCalibratedWhite(double white, double alpha = 1);
    static Color colorWithDeviceWhite(double white, double alpha = 1);
    static Color colorWithDeviceCyan(double cyan, double magenta, double yellow, double black, double alpha = 1);
    // `components` holds the profile's colour components followed by alpha; null when
    // there is no profile or the count does not match.
    static std::optional<Color> colorWithColorSpace(std::shared_ptr<const ColorProfile> space,
                                                    const std::vector<double>& components);

    // The platform's named colours (white-space greys, the rest calibrated RGB).
    static Color blackColor() { return colorWithCalibratedWhite(0); }
    static Color whiteColor() { return colorWithCalibratedWhite(1); }
    static Color grayColor() { return colorWithCalibratedWhite(0.5); }
    static Color darkGrayColor() { return colorWithCalibratedWhite(1.0 / 3); }
    static Color lightGrayColor() { return colorWithCalibratedWhite(2.0 / 3); }
    static Color clearColor() { return colorWithCalibratedWhite(0, 0); }
    static Color redColor() { return colorWithCalibratedRed(1, 0, 0); }
    static Color greenColor() { return colorWithCalibratedRed(0, 1, 0); }
    static Color blueColor() { return colorWithCalibratedRed(0, 0, 1); }
    static Color cyanColor() { return colorWithCalibratedRed(0, 1, 1); }
    static Color purpleColor() { return colorWithCalibratedRed(0.5, 0, 0.5); }

    Space space() const { return m_space; }
    const QString& colorSpaceName() const;
    // The space as a profile: sRGB for the RGB spaces, the sRGB-curve grey for the white
    // spaces, the device CMYK object, or the custom profile.
    const std::shared_ptr<const ColorProfile>& colorSpace() const;
    // Colour components and alpha.
    int numberOfComponents() const { return int(m_components.size()); }
    const std::vector<double>& components() const { return m_components; }
    double alphaComponent() const { return m_components.back(); }

    // Component accessors of one space; asking a colour of another space is a
    // programming error (std::logic_error), as on the platform.
    double redComponent() const;
    double greenComponent() const;
    double blueComponent() const;
    double whiteComponent() const;
    // The HSB brightness: the largest of red, green and blue.
    double brightnessComponent() const;

    Color colorWithAlphaComponent(double alpha) const;
    // The colour in a named space (not NSCustomColorSpace); nothing when it cannot be
    // converted (an unknown name, a profile lcms2 cannot convert from).
    std::optional<Color> colorUsingColorSpaceName(const QString& name) const;

    // The device RGB components with alpha, for the drawing context; nothing when the
    // colour cannot be converted.
    std::optional<RGBAColor> rgbaColor() const;

    Value toValue() const;
    static const Color* fromValue(const Value& value) { return value.customAs<Color>(); }
    // From a temporary: shared, so that it outlives the value (see Value::customAs).
    static std::shared_ptr<const Color> fromValue(const Value&& value) { return std::move(value).customAs<Color>(); }

    // Same space name, same number of components and exactly equal components (a NaN
    // never matches); colours of two custom spaces are equal only when their profiles are.
    friend bool operator==(const Color& a, const Color& b);
    friend bool operator!=(const Color& a, const Color& b) { return !(a == b); }

    QString typeName() const override { return QStringLiteral("NSColor"); }
    bool isEqual(const CustomValue& other) const override;
    std::size_t hash() const override;
    // "NSCalibratedRGBColorSpace 1 0.5 0 1", the platform's form, for logs.
    QString description() const override;

private:
    Color(Space space, std::initializer_list<double> components);
    Color(Space space, std::vector<double> components, std::shared_ptr<const ColorProfile> profile);
    // RGB components of the colour (alpha apart); false when it cannot be converted.
    bool toRGB(double rgb[3]) const;
    double componentOf(Space a, Space b, int index, const char* what) const;

    Space m_space = Space::CalibratedWhite;
    std::vector<double> m_components;
    std::shared_ptr<const ColorProfile> m_profile;   // custom spaces only
};

}  // namespace platform
