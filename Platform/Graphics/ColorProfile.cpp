/*
 * Opens ICC data with lcms2 and converts colour components to sRGB through a transform built on
 * the first conversion and then reused. The built-in sRGB and grey profiles are generated, saved
 * to bytes and reopened through createWithICCProfileData, so they carry data and compare like any
 * opened profile. The device CMYK object holds no lcms2 handle, so convertToSRGB answers false for
 * it and its caller must convert by other means.
 */
#include <Platform/Graphics/ColorProfile.h>

#include <lcms2.h>

#include <mutex>

namespace platform {

// Owns both lcms2 handles. The transform members are mutable because the const convertToSRGB fills
// them in on first use.
struct ColorProfile::Private {
    cmsHPROFILE profile = nullptr;
    cmsUInt32Number inputFormat = 0;
    double inputScale = 1;   // lcms2 takes ink amounts (CMYK...) in percent
    // Also remembers a failed attempt: toSRGB then stays null and later conversions return false
    // without trying again.
    mutable std::once_flag transformOnce;
    mutable cmsHTRANSFORM toSRGB = nullptr;

    ~Private()
    {
        if (toSRGB)
            cmsDeleteTransform(toSRGB);
        if (profile)
            cmsCloseProfile(profile);
    }
};

namespace {

// sRGB as the platform's generic RGB: the space in which the drawing context's device
// RGB numbers are taken as they stand.
cmsHPROFILE newSRGBProfile()
{
    return cmsCreate_sRGBProfile();
}

cmsHPROFILE newGrayProfile()
{
    // The sRGB tone curve (IEC 61966-2-1) on a D50 grey.
    const cmsFloat64Number params[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    // Type 4 is a power curve with a linear foot: 0.5 becomes ((0.5 + 0.055) / 1.055)^2.4, about
    // 0.214, while inputs below 0.04045 are divided by 12.92.
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, params);
    cmsHPROFILE profile = curve ? cmsCreateGrayProfile(cmsD50_xyY(), curve) : nullptr;
    if (curve)
        cmsFreeToneCurve(curve);
    return profile;
}

QByteArray profileData(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    // The first save has no buffer and only asks for the size; the second writes the bytes.
    if (!cmsSaveProfileToMem(profile, nullptr, &size) || size == 0)
        return {};
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    if (!cmsSaveProfileToMem(profile, data.data(), &size))
        return {};
    data.truncate(qsizetype(size));
    return data;
}

QString profileName(cmsHPROFILE profile)
{
    // Zero-filled and offered to lcms2 as less than its full size, so the text stays terminated
    // even when cut short.
    wchar_t buffer[256] = {};
    const cmsUInt32Number n = cmsGetProfileInfo(profile, cmsInfoDescription, "en", "US", buffer, 255);
    return n ? QString::fromWCharArray(buffer) : QString();
}

ColorProfile::Model modelOfSpace(cmsColorSpaceSignature space)
{
    switch (space) {
    case cmsSigGrayData: return ColorProfile::Model::Monochrome;
    case cmsSigRgbData: return ColorProfile::Model::RGB;
    case cmsSigCmykData: return ColorProfile::Model::CMYK;
    case cmsSigLabData: return ColorProfile::Model::Lab;
    default: return ColorProfile::Model::Unknown;
    }
}

bool isInkSpace(cmsColorSpaceSignature space)
{
    const int pt = _cmsLCMScolorSpace(space);
    return pt == PT_CMY || pt == PT_CMYK || (pt >= PT_MCH5 && pt <= PT_MCH15);
}

}  // namespace

// Without a profile the model stays Unknown with 0 components, for makeDeviceCMYK to fill in.
ColorProfile::ColorProfile(std::unique_ptr<Private> p) : d(std::move(p))
{
    if (!d->profile)
        return;
    const cmsColorSpaceSignature space = cmsGetColorSpace(d->profile);
    m_model = modelOfSpace(space);
    m_components = int(cmsChannelsOf(space));
    // A sample size of 0 with the float flag means doubles, which is what convertToSRGB passes in.
    d->inputFormat = cmsFormatterForColorspaceOfProfile(d->profile, 0, TRUE);
    d->inputScale = isInkSpace(space) ? 100 : 1;
    m_name = profileName(d->profile);
}

ColorProfile::~ColorProfile() = default;

std::shared_ptr<const ColorProfile> ColorProfile::createWithICCProfileData(const QByteArray& data)
{
    // The size test comes before the narrowing to 32 bits below, so the length passed to lcms2 is
    // exact.
    if (data.isEmpty() || data.size() > MaximumICCDataSize)
        return nullptr;
    auto d = std::make_unique<Private>();
    d->profile = cmsOpenProfileFromMem(data.constData(), cmsUInt32Number(data.size()));
    if (!d->profile)
        return nullptr;
    const cmsColorSpaceSignature space = cmsGetColorSpace(d->profile);
    // At most 15 channels, so that the components fit the 16-element input array in convertToSRGB.
    // Returning here closes the profile through ~Private.
    if (cmsChannelsOf(space) == 0 || cmsChannelsOf(space) > 15)
        return nullptr;
    std::shared_ptr<ColorProfile> result(new ColorProfile(std::move(d)));
    result->m_data = data;
    return result;
}

const std::shared_ptr<const ColorProfile>& ColorProfile::sRGB()
{
    static const std::shared_ptr<const ColorProfile> profile = [] {
        cmsHPROFILE p = newSRGBProfile();
        const QByteArray data = profileData(p);
        cmsCloseProfile(p);
        return createWithICCProfileData(data);
    }();
    return profile;
}

const std::shared_ptr<const ColorProfile>& ColorProfile::genericGray()
{
    static const std::shared_ptr<const ColorProfile> profile = [] {
        cmsHPROFILE p = newGrayProfile();
        // A grey profile that could not be built gives empty data, which createWithICCProfileData
        // turns into null.
        const QByteArray data = p ? profileData(p) : QByteArray();
        if (p)
            cmsCloseProfile(p);
        return createWithICCProfileData(data);
    }();
    return profile;
}

std::shared_ptr<const ColorProfile> ColorProfile::makeDeviceCMYK()
{
    std::shared_ptr<ColorProfile> profile(new ColorProfile(std::make_unique<Private>()));
    profile->m_model = Model::CMYK;
    profile->m_components = 4;
    profile->m_name = QStringLiteral("Device CMYK");
    return profile;
}

const std::shared_ptr<const ColorProfile>& ColorProfile::deviceCMYK()
{
    static const std::shared_ptr<const ColorProfile> profile = makeDeviceCMYK();
    return profile;
}

// Reads numberOfColorComponents() values from components. On false, rgb is left untouched.
bool ColorProfile::convertToSRGB(const double* components, double rgb[3]) const
{
    if (!d->profile)
        return false;
    std::call_once(d->transformOnce, [this] {
        const std::shared_ptr<const ColorProfile>& target = sRGB();
        if (!target || !target->d->profile)
            return;
        // No cache: one transform is shared by every thread.
        d->toSRGB = cmsCreateTransform(d->profile, d->inputFormat, target->d->profile, TYPE_RGB_DBL,
                                       INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    });
    if (!d->toSRGB)
        return false;
    // Ink amounts are scaled on the way in: a stored cyan of 0.5 reaches lcms2 as 50.
    double in[16] = {};
    for (int i = 0; i < m_components && i < 16; ++i)
        in[i] = components[i] * d->inputScale;
    cmsDoTransform(d->toSRGB, in, rgb, 1);
    return true;
}

bool operator==(const ColorProfile& a, const ColorProfile& b)
{
    if (&a == &b)
        return true;
    // Two distinct objects without data are unequal, hence the test for empty data before the
    // bytes are compared.
    return !a.m_data.isEmpty() && a.m_data == b.m_data;
}

double grayFromSRGB(const double rgb[3])
{
    // Neutral colours skip lcms2 and its rounding: (0.5, 0.5, 0.5) gives exactly 0.5.
    if (rgb[0] == rgb[1] && rgb[1] == rgb[2])
        return rgb[0];
    // Built once and kept for the life of the process; the two profiles can be closed as soon as
    // the transform exists.
    static const cmsHTRANSFORM transform = [] {
        cmsHPROFILE from = newSRGBProfile();
        cmsHPROFILE to = newGrayProfile();
        cmsHTRANSFORM t = (from && to) ? cmsCreateTransform(from, TYPE_RGB_DBL, to, TYPE_GRAY_DBL, INTENT_PERCEPTUAL,
                                                            cmsFLAGS_NOCACHE)
                                       : nullptr;
        if (from)
            cmsCloseProfile(from);
        if (to)
            cmsCloseProfile(to);
        return t;
    }();
    if (!transform)   // the luma of the sRGB primaries
        return 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
    double gray = 0;
    cmsDoTransform(transform, rgb, &gray, 1);
    return gray;
}

}  // namespace platform
