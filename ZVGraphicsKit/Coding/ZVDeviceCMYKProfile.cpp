#include <ZVGraphicsKit/Coding/ZVDeviceCMYKProfile.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <lcms2.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Grid points per ink of the conversion table: the device formulas are products of
// straight lines, which a coarse table follows closely.
constexpr cmsUInt32Number GridPoints = 9;

// Offset and length of the header's creation date, which lcms2 sets to the time of
// saving; zeroed so that the bytes do not change from run to run.
constexpr std::size_t DateOffset = 24;
constexpr std::size_t DateLength = 12;

struct ProfileDeleter {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileDeleter>;

int sampleDeviceCMYK(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
    const double rgb[3] = {(1 - c) * (1 - k), (1 - m) * (1 - k), (1 - y) * (1 - k)};
    cmsCIELab lab;
    cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), rgb, &lab, 1);
    cmsFloat2LabEncodedV2(out, &lab);
    return 1;
}

bool writeText(cmsHPROFILE profile, cmsTagSignature tag, const char* text)
{
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    const bool ok = mlu && cmsMLUsetASCII(mlu, "en", "US", text) && cmsWriteTag(profile, tag, mlu);
    if (mlu)
        cmsMLUfree(mlu);
    return ok;
}

QByteArray buildProfile()
{
    const Profile srgb(cmsCreate_sRGBProfile());
    const Profile lab(cmsCreateLab4Profile(nullptr));
    const Profile profile(cmsCreateProfilePlaceholder(nullptr));
    if (!srgb || !lab || !profile)
        return QByteArray();
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb.get(), TYPE_RGB_DBL, lab.get(), TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    if (!toLab)
        return QByteArray();
    cmsHPROFILE p = profile.get();
    cmsSetProfileVersion(p, 2.1);
    cmsSetDeviceClass(p, cmsSigInputClass);
    cmsSetColorSpace(p, cmsSigCmykData);
    cmsSetPCS(p, cmsSigLabData);
    cmsSetHeaderRenderingIntent(p, INTENT_PERCEPTUAL);
    bool ok = writeText(p, cmsSigProfileDescriptionTag, "Device CMYK") && writeText(p, cmsSigCopyrightTag, "No copyright, use freely")
           && cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    // The table between identity curves, as a version 2 "lut16" tag stores it (version 4
    // readers would move black to the perceptual reference medium).
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 4, 3);
    ok = ok && lut;
    cmsStage* stages[] = {cmsStageAllocToneCurves(nullptr, 4, nullptr), cmsStageAllocCLut16bit(nullptr, GridPoints, 4, 3, nullptr),
                          cmsStageAllocToneCurves(nullptr, 3, nullptr)};
    ok = ok && stages[1] && cmsStageSampleCLut16bit(stages[1], sampleDeviceCMYK, toLab, 0);
    for (cmsStage*& stage : stages) {
        if (ok && stage && cmsPipelineInsertStage(lut, cmsAT_END, stage))
            stage = nullptr;   // the pipeline owns it now
        else
            ok = false;
    }
    ok = ok && cmsWriteTag(p, cmsSigAToB0Tag, lut);
    for (cmsStage* stage : stages) {
        if (stage)
            cmsStageFree(stage);
    }
    if (lut)
        cmsPipelineFree(lut);
    cmsDeleteTransform(toLab);

    cmsUInt32Number size = 0;
    if (!ok || !cmsSaveProfileToMem(p, nullptr, &size) || size <= DateOffset + DateLength)
        return QByteArray();
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    if (!cmsSaveProfileToMem(p, data.data(), &size))
        return QByteArray();
    data.resize(qsizetype(size));
    std::memset(data.data() + DateOffset, 0, DateLength);
    return data;
}

}  // namespace

const QByteArray& ZVDeviceCMYKProfileData()
{
    static const QByteArray data = [] {
        QByteArray built = buildProfile();
        if (built.isEmpty())
            ZV_ERROR(QStringLiteral("the device CMYK colour profile cannot be built"));
        return built;
    }();
    return data;
}
