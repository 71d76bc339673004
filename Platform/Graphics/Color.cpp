/*
 * Holds a colour as a space tag plus a list of components with alpha last, and a profile for
 * custom spaces. Conversions between different models go through sRGB numbers from toRGB(), while
 * calibrated and device forms of one model exchange their numbers directly. Component readers do
 * not convert: they throw when the colour is in another model. Equality and hashing work on the
 * stored space and numbers, so colours that look the same in different spaces stay different.
 */
#include <Platform/Graphics/Color.h>

#include <Platform/Core/NumberText.h>

#include <QHashFunctions>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace platform {

namespace {

bool isWhite(Color::Space s)
{
    return s == Color::Space::CalibratedWhite || s == Color::Space::DeviceWhite;
}

bool isRGB(Color::Space s)
{
    return s == Color::Space::CalibratedRGB || s == Color::Space::DeviceRGB;
}

// The custom space has no entry, as a name alone cannot supply the profile it needs. Conversion to
// it by name therefore yields nothing.
std::optional<Color::Space> spaceNamed(const QString& name)
{
    if (name == NSCalibratedWhiteColorSpace)
        return Color::Space::CalibratedWhite;
    if (name == NSDeviceWhiteColorSpace)
        return Color::Space::DeviceWhite;
    if (name == NSCalibratedRGBColorSpace)
        return Color::Space::CalibratedRGB;
    if (name == NSDeviceRGBColorSpace)
        return Color::Space::DeviceRGB;
    if (name == NSDeviceCMYKColorSpace)
        return Color::Space::DeviceCMYK;
    return std::nullopt;
}

// -0 and 0 are equal components and must hash alike.
std::size_t hashComponent(double v)
{
    return qHash(v == 0 ? 0.0 : v);
}

}  // namespace

// Opaque black: white 0, alpha 1.
Color::Color() : Color(Space::CalibratedWhite, {0.0, 1.0}) {}

// The list must fit the space, since other methods index it by space without checking: two numbers
// for white, four for RGB, five for CMYK. The profile stays null.
Color::Color(Space space, std::initializer_list<double> components) : m_space(space), m_components(components) {}

Color::Color(Space space, std::vector<double> components, std::shared_ptr<const ColorProfile> profile)
    : m_space(space), m_components(std::move(components)), m_profile(std::move(profile))
{
}

Color Color::colorWithCalibratedRed(double red, double green, double blue, double alpha)
{
    return Color(Space::CalibratedRGB, {red, green, blue, alpha});
}

Color Color::colorWithDeviceRed(double red, double green, double blue, double alpha)
{
    return Color(Space::DeviceRGB, {red, green, blue, alpha});
}

Color Color::colorWithCalibratedWhite(double white, double alpha)
{
    return Color(Space::CalibratedWhite, {white, alpha});
}

Color Color::colorWithDeviceWhite(double white, double alpha)
{
    return Color(Space::DeviceWhite, {white, alpha});
}

Color Color::colorWithDeviceCyan(double cyan, double magenta, double yellow, double black, double alpha)
{
    return Color(Space::DeviceCMYK, {cyan, magenta, yellow, black, alpha});
}

std::optional<Color> Color::colorWithColorSpace(std::shared_ptr<const ColorProfile> space,
                                                const std::vector<double>& components)
{
    // The extra one is alpha, so a profile with three components needs four numbers. The null test
    // comes first because the count is read through the pointer.
    if (!space || std::size_t(space->numberOfColorComponents()) + 1 != components.size())
        return std::nullopt;
    return Color(Space::Custom, components, std::move(space));
}

const QString& Color::colorSpaceName() const
{
    switch (m_space) {
    case Space::CalibratedWhite: return NSCalibratedWhiteColorSpace;
    case Space::DeviceWhite: return NSDeviceWhiteColorSpace;
    case Space::CalibratedRGB: return NSCalibratedRGBColorSpace;
    case Space::DeviceRGB: return NSDeviceRGBColorSpace;
    case Space::DeviceCMYK: return NSDeviceCMYKColorSpace;
    case Space::Custom: break;
    }
    return NSCustomColorSpace;
}

const std::shared_ptr<const ColorProfile>& Color::colorSpace() const
{
    // The calibrated and device forms share one profile here, so the profile alone does not tell
    // them apart.
    if (isRGB(m_space))
        return ColorProfile::sRGB();
    if (isWhite(m_space))
        return ColorProfile::genericGray();
    if (m_space == Space::DeviceCMYK)
        return ColorProfile::deviceCMYK();
    return m_profile;
}

// The two accepted spaces have the same component layout, so one index serves both. The space is
// checked before indexing: otherwise "red" of a CMYK colour would return its cyan.
double Color::componentOf(Space a, Space b, int index, const char* what) const
{
    if (m_space != a && m_space != b)
        throw std::logic_error(std::string(what) + " asked of a colour in " + colorSpaceName().toStdString());
    return m_components[std::size_t(index)];
}

double Color::redComponent() const
{
    return componentOf(Space::CalibratedRGB, Space::DeviceRGB, 0, "red");
}

double Color::greenComponent() const
{
    return componentOf(Space::CalibratedRGB, Space::DeviceRGB, 1, "green");
}

double Color::blueComponent() const
{
    return componentOf(Space::CalibratedRGB, Space::DeviceRGB, 2, "blue");
}

double Color::whiteComponent() const
{
    return componentOf(Space::CalibratedWhite, Space::DeviceWhite, 0, "white");
}

double Color::brightnessComponent() const
{
    // Called only for its check; the value is dropped. It throws before components 1 and 2 are
    // read, and a white colour has no component 2.
    componentOf(Space::CalibratedRGB, Space::DeviceRGB, 0, "brightness");
    return std::max({m_components[0], m_components[1], m_components[2]});
}

Color Color::colorWithAlphaComponent(double alpha) const
{
    Color c = *this;
    // Alpha is last in every space, so this needs no look at the space. The value is stored
    // without clamping.
    c.m_components.back() = alpha;
    return c;
}

// Writes three numbers and leaves alpha to the caller. When it answers false, rgb must not be
// used.
bool Color::toRGB(double rgb[3]) const
{
    const double* c = m_components.data();
    switch (m_space) {
    case Space::CalibratedRGB:
    case Space::DeviceRGB:
        std::copy(c, c + 3, rgb);
        return true;
    case Space::CalibratedWhite:
    case Space::DeviceWhite:
        rgb[0] = rgb[1] = rgb[2] = c[0];
        return true;
    case Space::DeviceCMYK:
        // Each ink and the black both reduce the light: cyan 0.5 with black 0.2 gives red 0.5 *
        // 0.8 = 0.4.
        for (int i = 0; i < 3; ++i)
            rgb[i] = (1 - c[i]) * (1 - c[3]);
        return true;
    case Space::Custom:
        // A custom colour fails here when it has no profile or when the profile cannot convert.
        return m_profile && m_profile->convertToSRGB(c, rgb);
    }
    return false;
}

std::optional<Color> Color::colorUsingColorSpaceName(const QString& name) const
{
    const std::optional<Space> target = spaceNamed(name);
    if (!target)
        return std::nullopt;
    // Returning the colour itself avoids a round trip through RGB, which would not preserve every
    // CMYK mix.
    if (*target == m_space)
        return *this;
    const double alpha = alphaComponent();
    // Between the calibrated and device form of one model the numbers stay.
    if (isWhite(*target) && isWhite(m_space))
        return Color(*target, {m_components[0], alpha});
    if (isRGB(*target) && isRGB(m_space))
        return Color(*target, {m_components[0], m_components[1], m_components[2], alpha});
    // From here on the models differ, or the source is a custom space, so the colour goes through
    // sRGB.
    double rgb[3];
    if (!toRGB(rgb))
        return std::nullopt;
    if (isRGB(*target))
        return Color(*target, {rgb[0], rgb[1], rgb[2], alpha});
    if (isWhite(*target))
        return Color(*target, {grayFromSRGB(rgb), alpha});
    // Device CMYK: the largest RGB component sets the black.
    const double k = 1 - std::max({rgb[0], rgb[1], rgb[2]});
    // For black, k is 1 and the division below would be by zero; ink-free full black is returned
    // instead.
    if (k >= 1)
        return Color(*target, {0.0, 0.0, 0.0, 1.0, alpha});
    // Removes the black share from each ink. RGB (0.4, 0.8, 0.2) has k = 0.2 and gives cyan 0.4 /
    // 0.8 = 0.5, magenta 0 and yellow 0.6 / 0.8 = 0.75; toRGB() turns these back into the same
    // RGB.
    return Color(*target, {(1 - rgb[0] - k) / (1 - k), (1 - rgb[1] - k) / (1 - k), (1 - rgb[2] - k) / (1 - k), k, alpha});
}

std::optional<RGBAColor> Color::rgbaColor() const
{
    double rgb[3];
    if (!toRGB(rgb))
        return std::nullopt;
    return RGBAColor(rgb[0], rgb[1], rgb[2], alphaComponent());
}

Value Color::toValue() const
{
    // The value gets its own copy, so it does not depend on the lifetime of this object.
    return Value(std::make_shared<const Color>(*this));
}

bool operator==(const Color& a, const Color& b)
{
    if (a.m_space != b.m_space || a.m_components.size() != b.m_components.size())
        return false;
    // Custom colours match when they share a profile object or when their profiles compare equal.
    // Two missing profiles also match, through the pointer comparison.
    if (a.m_space == Color::Space::Custom && !(a.m_profile == b.m_profile || (a.m_profile && b.m_profile && *a.m_profile == *b.m_profile)))
        return false;
    // The sizes are known to be equal by now, so one index is valid for both lists. A NaN
    // component makes a colour unequal even to itself.
    for (std::size_t i = 0; i < a.m_components.size(); ++i)
        if (!(a.m_components[i] == b.m_components[i]))
            return false;
    return true;
}

bool Color::isEqual(const CustomValue& other) const
{
    // The cast is unchecked: the caller must pass a value that is a Color.
    return *this == static_cast<const Color&>(other);
}

std::size_t Color::hash() const
{
    // The profile is not mixed in. Equal colours still hash alike, and custom colours that differ
    // only in profile collide and are told apart by operator==.
    std::size_t h = qHash(int(m_space));
    for (double v : m_components)
        h = h * 31 + hashComponent(v);
    return h;
}

// The space name, then each component after a space, alpha last. A custom colour's profile does
// not appear, so different colours can share a text.
QString Color::description() const
{
    QString text = colorSpaceName();
    for (double v : m_components)
        text += u' ' + numbertext::generalString(v);
    return text;
}

}  // namespace platform
