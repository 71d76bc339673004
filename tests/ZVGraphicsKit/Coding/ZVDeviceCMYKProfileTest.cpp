/*
 * Opens the generated CMYK profile with lcms2, converts sample inks to sRGB and compares the
 * result with the plain device formulas. The profile is also checked for a fixed, zeroed date
 * field.
 */
#include <ZVGraphicsKit/Coding/ZVDeviceCMYKProfile.h>

#include <gtest/gtest.h>

#include <lcms2.h>

#include <cmath>

TEST(ZVDeviceCMYKProfile, ConvertsByTheDeviceFormulas)
{
    const QByteArray& data = ZVDeviceCMYKProfileData();
    ASSERT_FALSE(data.isEmpty());
    // No creation date: the same bytes in every run.
    EXPECT_EQ(data.mid(24, 12), QByteArray(12, '\0'));

    cmsHPROFILE cmyk = cmsOpenProfileFromMem(data.constData(), cmsUInt32Number(data.size()));
    ASSERT_NE(cmyk, nullptr);
    EXPECT_EQ(cmsGetColorSpace(cmyk), cmsSigCmykData);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM toRGB = cmsCreateTransform(cmyk, TYPE_CMYK_DBL, srgb, TYPE_RGB_DBL, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    ASSERT_NE(toRGB, nullptr);
    const double samples[][4] = {
        {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0.2, 0.5, 0.7, 0.1}, {0.6, 0.1, 0.3, 0.45},
    };
    for (const auto& s : samples) {
        // lcms2 takes CMYK in percent for the floating-point formats.
        const double in[4] = {s[0] * 100, s[1] * 100, s[2] * 100, s[3] * 100};
        double rgb[3];
        cmsDoTransform(toRGB, in, rgb, 1);
        // Each channel is (1 - ink) * (1 - black). For 0.2, 0.5, 0.7, 0.1 that gives 0.8 * 0.9 =
        // 0.72, then 0.45 and 0.27. The tolerance of 0.02 leaves room for the profile's
        // approximation.
        const double expected[3] = {(1 - s[0]) * (1 - s[3]), (1 - s[1]) * (1 - s[3]), (1 - s[2]) * (1 - s[3])};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(rgb[i], expected[i], 0.02) << s[0] << " " << s[1] << " " << s[2] << " " << s[3] << " channel " << i;
    }
    cmsDeleteTransform(toRGB);
    cmsCloseProfile(srgb);
    cmsCloseProfile(cmyk);
}
