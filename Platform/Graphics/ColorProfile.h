#pragma once

// The colour space of a colour in a space of its own: an ICC profile read through lcms2,
// with its model and number of components, and the conversion of its components to
// sRGB. Device CMYK has no profile here (it is converted by the plain device formulas,
// see Color) and is represented by a profile object without ICC data, so that every
// colour can answer its colour space.
//
// Profiles are immutable and shared; conversions may run on any thread.

#include <QByteArray>
#include <QString>

#include <memory>

namespace platform {

class ColorProfile {
public:
    // The platform's colour-space models, by their numbers.
    enum class Model : int { Unknown = -1, Monochrome = 0, RGB = 1, CMYK = 2, Lab = 3 };

    // Profile data larger than this is refused (a display or printer profile is well
    // below it).
    static constexpr qsizetype MaximumICCDataSize = 64 * 1024 * 1024;

    // Null when the data is not an ICC profile lcms2 can use, or is too large.
    static std::shared_ptr<const ColorProfile> createWithICCProfileData(const QByteArray& data);

    // The spaces of the named colour spaces: sRGB (calibrated and device RGB), a grey
    // with the sRGB tone curve (calibrated and device white), and device CMYK (no data).
    static const std::shared_ptr<const ColorProfile>& sRGB();
    static const std::shared_ptr<const ColorProfile>& genericGray();
    static const std::shared_ptr<const ColorProfile>& deviceCMYK();

    ~ColorProfile();
    ColorProfile(const ColorProfile&) = delete;
    ColorProfile& operator=(const ColorProfile&) = delete;

    Model model() const { return m_model; }
    int numberOfColorComponents() const { return m_components; }   // alpha not counted
    // Empty for device CMYK.
    const QByteArray& iccProfileData() const { return m_data; }
    // The profile's description, for logs.
    const QString& localizedName() const { return m_name; }

    // Colour components (without alpha) in this space to sRGB. Components are what the
    // colour stores: 0..1 for grey, RGB and CMYK, L 0..100 and a, b about 0 for Lab.
    // False when lcms2 cannot make the conversion.
    bool convertToSRGB(const double* components, double rgb[3]) const;

    // Equal profile data (device CMYK equals only itself).
    friend bool operator==(const ColorProfile& a, const ColorProfile& b);

private:
    struct Private;
    explicit ColorProfile(std::unique_ptr<Private> d);
    static std::shared_ptr<const ColorProfile> makeDeviceCMYK();

    std::unique_ptr<Private> d;
    Model m_model = Model::Unknown;
    int m_components = 0;
    QByteArray m_data;
    QString m_name;
};

// sRGB components to grey with the sRGB tone curve (through lcms2; neutral colours
// keep their value exactly).
double grayFromSRGB(const double rgb[3]);

}  // namespace platform
