/*
 * Checks which filters CIRotoscope renders through, in what order, with what parameters and on
 * whose output. Most tests make the rotoscope filter, then a RecordedGraph, which swaps the inner
 * filters for ones that log to gStages, then call outputImage and read the log. Stages are matched
 * by image pointer, so a wrong connection shows even where the pixels would agree. The last test
 * records nothing and compares the rendered pixels with CPU references instead.
 */
#include <tests/support/FilterReferences.h>
#include <tests/support/GPUTestSupport.h>
#include <tests/support/LogCapture.h>
#include <tests/support/TestPaths.h>

#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUVector.h>
#include <ZVGraphicsKit/ZVGPUKit/Rotoscope/ZVGPURotoscopeFilter.h>

#include <Platform/Core/UserDefaults.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <typeinfo>

using platform::Value;

namespace {

// Only the filters named here are recorded. A stage added to the graph under another name would
// render unseen, and the expected stage lists would not show it.
const char* const kGraphFilters[] = {"CIRGB2LAB",   "CIBilateralBlur3", "CIDogSep",      "CIColorQuantificationToRGB",
                                     "CIPainted",   "CIPainted10",      "CILAB2RGB",     "CIColorInvert",
                                     "CIMultiply"};

// What one filter of the graph was given when it rendered.
struct Stage {
    QString name;
    platform::ValueMap parameters;
    // Null when the stage before it produced no picture. Holding the images here keeps them alive,
    // so two equal pointers in the checks mean the same image and not a reused address.
    std::shared_ptr<ZVGPUImage> input;
    std::shared_ptr<ZVGPUImage> output;
    float number(const char16_t* key) const { return parameters.value(QString::fromUtf16(key)).toFloat(); }
};

// A global, because the graph creates the recording filters itself through factories that capture
// nothing, which leaves no way to hand them a list. RecordedGraph empties it on construction, not
// on destruction.
std::vector<Stage> gStages;

// Renders as the plain filter of its name does, and records the stage.
class RecordingFilter : public ZVGPUFilter {
public:
    // The name, parameters and input are noted before rendering and the stage is appended after
    // it, so the list is in order of completion. The qualified call runs the plain rendering
    // without coming back into this override. A null result is recorded as well.
    std::shared_ptr<ZVGPUImage> outputImage() override
    {
        Stage stage{name(), parameters(), inputImage(), nullptr};
        stage.output = ZVGPUFilter::outputImage();
        gStages.push_back(stage);
        return stage.output;
    }
};

// Wraps every filter name of the graph by a recording filter while it lives.
class RecordedGraph {
public:
    // The registrations are global to the process, so the object has to exist before outputImage
    // is called. CIRotoscope itself is not in the list and can be made before or after.
    RecordedGraph()
    {
        gStages.clear();
        for (const char* name : kGraphFilters)
            ZVGPUFilter::registerFilterName(
                QString::fromLatin1(name),
                [](const QString& n) -> std::shared_ptr<ZVGPUFilter> { return ZVGPUFilter::initWithName<RecordingFilter>(n); },
                {});
    }
    // Registers the plain filter class for each name instead of putting back a saved factory, so
    // the list may only hold names which that class serves. This also undoes any replacement a
    // test made for one of these names meanwhile.
    ~RecordedGraph()
    {
        for (const char* name : kGraphFilters)
            ZVGPUFilter::registerFilterName(
                QString::fromLatin1(name),
                [](const QString& n) -> std::shared_ptr<ZVGPUFilter> { return ZVGPUFilter::initWithName(n); }, {});
    }
};

QStringList namesOf(const std::vector<Stage>& stages)
{
    QStringList names;
    for (const Stage& stage : stages)
        names << stage.name;
    return names;
}

class Rotoscope : public ::testing::Test {
protected:
    // The defaults are set first so that the three arguments override them. The input is a small
    // 24 x 16 crop, which keeps the CPU references in the last test affordable.
    static std::shared_ptr<ZVGPUFilter> rotoscope(float level, int type, bool borders)
    {
        std::shared_ptr<ZVGPUFilter> filter = ZVGPUFilter::filterWithName(QStringLiteral("CIRotoscope"));
        filter->setDefaults();
        filter->setValueForKey(Value(level), u"inputLevel");
        filter->setValueForKey(Value(type), u"inputType");
        filter->setValueForKey(Value(borders), u"inputBorders");
        filter->setInputImage(gputest::uploadBytes(photoBytes(), 24, 16));
        return filter;
    }

    // Gives 24 * 16 * 4 = 1536 bytes of RGBA, the same on each call, so the last test can feed its
    // references with exactly what the filter got.
    static QByteArray photoBytes()
    {
        return gputest::rgbaBytes(gputest::photo(tftest::sourcePath(QStringLiteral("tests/fixtures/photos/astronaut-256.jpg")), 100, 60, 24, 16));
    }
};

}  // namespace

TEST_F(Rotoscope, DefaultsAndDescription)
{
    const std::shared_ptr<ZVGPUFilter> filter = ZVGPUFilter::filterWithName(QStringLiteral("CIRotoscope"));
    ASSERT_TRUE(filter);
    // The name must lead to the rotoscope class itself; a plain filter of that name would pass a
    // mere null check.
    EXPECT_EQ(typeid(*filter), typeid(ZVGPURotoscopeFilter));
    // The description's defaults are not applied; the class's own are, with their kinds.
    EXPECT_EQ(filter->valueForKey(u"inputLevel").typeCode(), 'f');
    // The type code above matters as well as the value, since a default stored as a double would
    // be 0.55 in another precision.
    EXPECT_EQ(filter->valueForKey(u"inputLevel"), Value(0.55f));
    EXPECT_EQ(filter->valueForKey(u"inputBorders"), Value(true));
    EXPECT_EQ(filter->valueForKey(u"inputType"), Value(0));
    // The order of the keys is part of the check, with the image first.
    EXPECT_EQ(filter->inputKeys(), (QStringList{QStringLiteral("inputImage"), QStringLiteral("inputLevel"),
                                                QStringLiteral("inputBorders"), QStringLiteral("inputType")}));
    EXPECT_EQ(filter->outputKeys(), QStringList{QStringLiteral("outputImage")});
    EXPECT_TRUE(filter->attributes().contains(QStringLiteral("inputLevel")));
}

// The graph at the default level: a = 0.1.
TEST_F(Rotoscope, TheDefaultGraphRunsQuantisedColoursUnderInvertedEdges)
{
    const std::shared_ptr<ZVGPUFilter> filter = rotoscope(0.55f, 0, true);
    const RecordedGraph graph;
    const std::shared_ptr<ZVGPUImage> output = filter->outputImage();
    const std::vector<Stage>& s = gStages;
    // Fatal on a mismatch, because the checks below index the stages by position. Stages 1 to 2
    // smooth, 3 to 4 find edges, 5 to 7 make the flat colours, and 8 to 9 invert the edges and
    // combine both branches.
    ASSERT_EQ(namesOf(s), (QStringList{"CIRGB2LAB", "CIBilateralBlur3", "CIBilateralBlur3", "CIDogSep", "CIDogSep",
                                       "CIBilateralBlur3", "CIBilateralBlur3", "CIColorQuantificationToRGB",
                                       "CIColorInvert", "CIMultiply"}));
    for (const Stage& stage : s)
        EXPECT_EQ(stage.parameters.value(QStringLiteral("ZVPixelFormat")), Value(1)) << stage.name.toStdString();
    EXPECT_EQ(s[0].input, filter->inputImage());
    // First bilateral on Lab.
    EXPECT_EQ(s[1].input, s[0].output);
    // The level blends two end values by a: 2.744048 * 0.1 + 0.008397 * 0.9 = 0.281962. In the
    // same way sr is 0.686012 * 0.1 + 0.002099 * 0.9 = 0.070490.
    EXPECT_NEAR(s[1].number(u"sd"), 0.281962, 1e-6);
    EXPECT_NEAR(s[1].number(u"sr"), 0.070490, 1e-6);
    const float a = (0.55f - 0.5f) * 2.0f;
    // An exact comparison, so the types count: the first product is computed in float, the second
    // in double, and only the sum is narrowed to float. Rewriting the filter's formula in one
    // precision could change the last bit.
    EXPECT_EQ(s[1].number(u"sd"), float(2.7440481f * a + 0.008396999910473824 * (1.0f - a)));
    // Second bilateral on its result, O = 1.
    EXPECT_EQ(s[2].input, s[1].output);
    EXPECT_FLOAT_EQ(s[2].number(u"sd"), 1.531501f);
    EXPECT_FLOAT_EQ(s[2].number(u"sr"), 0.032875f);
    // The edges on that.
    EXPECT_EQ(s[3].input, s[2].output);
    EXPECT_EQ(s[3].parameters.value(QStringLiteral("pass")), Value(0));
    // The second pass works on the first one's result, so the two must run in this order.
    EXPECT_EQ(s[4].input, s[3].output);
    EXPECT_EQ(s[4].parameters.value(QStringLiteral("pass")), Value(1));
    // The edge parameters use the same blend, for example 1.813616 * 0.1 + 0.946181 * 0.9 =
    // 1.032925 for sigma_r.
    EXPECT_NEAR(s[4].number(u"sigma_r"), 1.032925, 1e-6);
    EXPECT_NEAR(s[4].number(u"tau"), 0.966438, 1e-6);
    EXPECT_NEAR(s[4].number(u"sigma_e"), 0.657419, 1e-6);
    EXPECT_EQ(s[4].number(u"phi"), 2.0f);
    EXPECT_EQ(s[4].number(u"e"), 0.0f);
    // The colours from the first bilateral's result, not the second's.
    EXPECT_EQ(s[5].input, s[1].output);
    // The colour branch doubles the first bilateral's sd, 2 * 0.281962 = 0.563924, and keeps its
    // sr.
    EXPECT_NEAR(s[5].number(u"sd"), 0.563924, 1e-6);
    EXPECT_NEAR(s[5].number(u"sr"), 0.070490, 1e-6);
    EXPECT_EQ(s[6].input, s[5].output);
    EXPECT_EQ(s[7].input, s[6].output);
    EXPECT_EQ(s[7].number(u"nbins"), 4.0f);
    EXPECT_EQ(s[7].number(u"phi_q"), 3.4f);
    // Dark lines multiplied over them.
    EXPECT_EQ(s[8].input, s[4].output);
    EXPECT_EQ(s[9].input, s[7].output);
    // The colours are the main input and the lines the second image. The two are not
    // interchangeable, as CIMultiply keeps the alpha of its main input.
    EXPECT_EQ(s[9].parameters.value(QStringLiteral("inputImage1")).objectAs<ZVGPUImage>(), s[8].output);
    const std::shared_ptr<ZVGPUVector> factor = s[9].parameters.value(QStringLiteral("factor")).objectAs<ZVGPUVector>();
    ASSERT_TRUE(factor);
    EXPECT_EQ(factor->values(), (std::vector<float>{1.0f, 1.0f}));
    // The result is the last stage's own image, with no further step or copy after it.
    EXPECT_EQ(output, s[9].output);
    EXPECT_EQ(output->extent(), platform::Rect(0, 0, 24, 16));
}

TEST_F(Rotoscope, TheLevelSetsTheSmoothing)
{
    struct Case {
        float level;
        float sd, sr;               // first bilateral
        bool second;                // the second bilateral runs
        float secondSd, secondSr;
        float sigmaR, tau, sigmaE;
    };
    const Case cases[] = {
        {0.3f, 0.008397f, 0.002099f, true, 0.918901f, 0.019725f, 0.946181f, 0.965395f, 0.556973f},
        {0.0f, 0.008397f, 0.002099f, false, 0, 0, 0.946181f, 0.965395f, 0.556973f},
        // a = 1: the strongest settings.
        {1.0f, 2.744048f, 0.686012f, true, 1.531501f, 0.032875f, 1.813616f, 0.975825f, 1.561437f},
    };
    for (const Case& c : cases) {
        const std::shared_ptr<ZVGPUFilter> filter = rotoscope(c.level, 0, true);
        // Made anew in each round, which empties the log of the previous level.
        const RecordedGraph graph;
        filter->outputImage();
        const std::vector<Stage>& s = gStages;
        SCOPED_TRACE(c.level);
        const QStringList bilaterals = namesOf(s).filter(QStringLiteral("CIBilateralBlur3"));
        // One bilateral comes first, two belong to the colour branch, and the optional second one
        // makes four.
        ASSERT_EQ(bilaterals.size(), c.second ? 4 : 3);
        EXPECT_NEAR(s[1].number(u"sd"), c.sd, 1e-6);
        EXPECT_NEAR(s[1].number(u"sr"), c.sr, 1e-6);
        // Without the second bilateral every later stage moves up by one, so the first edge pass
        // is at index 2 instead of 3.
        const std::size_t dog = c.second ? 3 : 2;
        if (c.second) {
            EXPECT_EQ(s[2].name, QStringLiteral("CIBilateralBlur3"));
            EXPECT_NEAR(s[2].number(u"sd"), c.secondSd, 1e-6);
            EXPECT_NEAR(s[2].number(u"sr"), c.secondSr, 1e-6);
        }
        ASSERT_EQ(s[dog].name, QStringLiteral("CIDogSep"));
        // The edges take whatever smoothing ran last: the second bilateral where there is one,
        // otherwise the first.
        EXPECT_EQ(s[dog].input, s[dog - 1].output);
        EXPECT_NEAR(s[dog].number(u"sigma_r"), c.sigmaR, 1e-6);
        EXPECT_NEAR(s[dog].number(u"tau"), c.tau, 1e-6);
        EXPECT_NEAR(s[dog].number(u"sigma_e"), c.sigmaE, 1e-6);
        // Two places after the first edge pass comes the first bilateral of the colour branch. It
        // reads the first bilateral's output at every level, even where a second one ran.
        EXPECT_NEAR(s[dog + 2].number(u"sd"), 2 * c.sd, 1e-6);
        EXPECT_EQ(s[dog + 2].input, s[1].output);
    }
}

// Type 1 returns the inverted lines and ignores the borders setting. Type 0 quantises the colours,
// while 2 and the out-of-range 7 take the painted branch, which skips the two colour bilaterals.
// For these, borders add the two edge passes, the inversion and the multiplication.
TEST_F(Rotoscope, TypesAndBordersChooseTheStages)
{
    struct Case {
        int type;
        bool borders;
        QStringList stages;
        QString result;   // the stage whose output is the result
    };
    const Case cases[] = {
        {1, true, {"CIRGB2LAB", "CIBilateralBlur3", "CIBilateralBlur3", "CIDogSep", "CIDogSep", "CIColorInvert"}, "CIColorInvert"},
        {1, false, {"CIRGB2LAB", "CIBilateralBlur3", "CIBilateralBlur3", "CIDogSep", "CIDogSep", "CIColorInvert"}, "CIColorInvert"},
        {0, false, {"CIRGB2LAB", "CIBilateralBlur3", "CIBilateralBlur3", "CIBilateralBlur3", "CIBilateralBlur3",
                    "CIColorQuantificationToRGB"}, "CIColorQuantificationToRGB"},
        {2, false, {"CIRGB2LAB", "CIBilateralBlur3", "CIBilateralBlur3", "CIPainted10", "CILAB2RGB"}, "CILAB2RGB"},
        {2, true, {"CIRGB2LAB", "CIBilateralBlur3", "CIBilateralBlur3", "CIDogSep", "CIDogSep", "CIPainted10",
                   "CILAB2RGB", "CIColorInvert", "CIMultiply"}, "CIMultiply"},
        {7, true, {"CIRGB2LAB", "CIBilateralBlur3", "CIBilateralBlur3", "CIDogSep", "CIDogSep", "CIPainted10",
                   "CILAB2RGB", "CIColorInvert", "CIMultiply"}, "CIMultiply"},
    };
    // On llvmpipe, without the user default, the optimised painted filter is used.
    platform::UserDefaults::standard().removeObject(QStringLiteral("ZVGPUUsePaintedFilter"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << (c.borders ? " with borders" : " without"));
        const std::shared_ptr<ZVGPUFilter> filter = rotoscope(0.55f, c.type, c.borders);
        const RecordedGraph graph;
        const std::shared_ptr<ZVGPUImage> output = filter->outputImage();
        EXPECT_EQ(namesOf(gStages), c.stages);
        ASSERT_FALSE(gStages.empty());
        EXPECT_EQ(gStages.back().name, c.result);
        EXPECT_EQ(output, gStages.back().output);
        // With borders the two edge passes come first and push the painted filter from index 3 to
        // 5; its input is the output of stage 2 either way.
        if (c.type >= 2) {
            // The painted filter works on the second bilateral's result.
            EXPECT_EQ(gStages[std::size_t(c.borders ? 5 : 3)].input, gStages[2].output);
        }
    }
}

// The parameters' absent values: type 0, level 0 (no second bilateral), borders NO.
TEST_F(Rotoscope, AbsentParametersCountAsZeroAndNo)
{
    const std::shared_ptr<ZVGPUFilter> filter = rotoscope(0.55f, 0, true);
    // An empty value is set over each parameter, in place of the ones the helper just gave.
    for (const char16_t* key : {u"inputLevel", u"inputType", u"inputBorders"})
        filter->setValueForKey(Value(), key);
    const RecordedGraph graph;
    filter->outputImage();
    // Three bilaterals instead of four show that the level counted as 0, the missing edge and
    // multiply stages that borders were off, and the quantisation that the type was 0.
    EXPECT_EQ(namesOf(gStages), (QStringList{"CIRGB2LAB", "CIBilateralBlur3", "CIBilateralBlur3", "CIBilateralBlur3",
                                             "CIColorQuantificationToRGB"}));
}

// A filter of the graph that cannot be made leaves its stage without a picture; the rest
// still runs and a picture comes back.
TEST_F(Rotoscope, AMissingGraphFilterYieldsNothingForItsStage)
{
    const std::shared_ptr<ZVGPUFilter> filter = rotoscope(0.55f, 0, true);
    const RecordedGraph graph;
    // Has to follow the RecordedGraph, whose constructor would otherwise register CIDogSep again
    // and undo this. The graph's destructor puts the plain filter back.
    ZVGPUFilter::registerFilterName(QStringLiteral("CIDogSep"), [](const QString&) { return std::shared_ptr<ZVGPUFilter>(); }, {});
    const std::shared_ptr<ZVGPUImage> output = filter->outputImage();
    EXPECT_EQ(namesOf(gStages), (QStringList{"CIRGB2LAB", "CIBilateralBlur3", "CIBilateralBlur3", "CIBilateralBlur3",
                                             "CIBilateralBlur3", "CIColorQuantificationToRGB", "CIColorInvert",
                                             "CIMultiply"}));
    ASSERT_EQ(gStages.size(), 8u);
    // The inversion still runs, with no input, since both edge passes before it gave nothing.
    EXPECT_EQ(gStages[6].input, nullptr);
    // The colours reach the multiplication unharmed, which is why a picture still comes out.
    EXPECT_EQ(gStages[7].input, gStages[5].output);
    EXPECT_TRUE(output);
}

// The choice of the painted filter is made once per process: each case runs in a fresh
// one. The child exits 0 when the right filter ran and the log says so.
TEST_F(Rotoscope, TheUserDefaultChoosesThePaintedFilter)
{
    // The threadsafe style starts the test program afresh for each child. A plain fork would
    // inherit a choice of filter that an earlier test had already made in this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* setting;   // "yes", "no" or null (unset)
        const char* filter;
        const char* line;
    };
    const Case cases[] = {
        {"no", "CIPainted10", "Use non optimized Painted filter : 0"},
        {"yes", "CIPainted", "Use non optimized Painted filter : 1"},
        // No default: llvmpipe is none of the GPUs that force the unoptimised filter.
        {nullptr, "CIPainted10", "Use non optimized Painted filter : 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "unset");
        // The statement runs in the child, whose failed expectations would not reach the parent,
        // so the findings are gathered in booleans and returned as the exit code. The log capture
        // starts before the render that writes the line. The name counts match whole strings, so
        // CIPainted does not count CIPainted10, and exactly one of the two must have run.
        EXPECT_EXIT(
            {
                platform::UserDefaults& defaults = platform::UserDefaults::standard();
                if (c.setting)
                    defaults.setBool(QStringLiteral("ZVGPUUsePaintedFilter"), c.setting[0] == 'y');
                else
                    defaults.removeObject(QStringLiteral("ZVGPUUsePaintedFilter"));
                const tftest::LogCapture log;
                const std::shared_ptr<ZVGPUFilter> filter = rotoscope(0.55f, 2, false);
                const RecordedGraph graph;
                filter->outputImage();
                const QStringList names = namesOf(gStages);
                bool right = names.contains(QString::fromLatin1(c.filter)) && names.count(QStringLiteral("CIPainted")) +
                                                                                      names.count(QStringLiteral("CIPainted10")) == 1;
                for (const Stage& stage : gStages)
                    if (stage.name == u"CIPainted")
                        right = right && stage.parameters.value(QStringLiteral("inputRadius")) == Value(10.0f);
                const bool logged = log.contains(QString::fromLatin1(c.line)) && !log.contains(QStringLiteral("Forcing Painted filter"));
                std::exit(right && logged ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// The whole graph against the CPU references chained with 8-bit pictures between them, as
// the GPU keeps them. Rounding decides a pixel's band where its lightness lies on a band
// edge, so a few pixels may differ by a band; nearly all agree closely.
TEST_F(Rotoscope, TheWholeGraphMatchesTheChainedReferences)
{
    using gputest::Picture;
    // Goes to 8 bits and back, to lose the same precision as a stage stored in an 8-bit texture.
    auto rounded = [](const Picture& p) { return Picture::fromBytes(p.bytes(), p.width, p.height); };
    const QByteArray bytes = photoBytes();
    const Picture input = Picture::fromBytes(bytes, 24, 16);
    for (int type : {0, 1}) {
        const std::shared_ptr<ZVGPUFilter> filter = rotoscope(0.55f, type, true);
        const QByteArray actual = gputest::bytesOf(filter->outputImage());

        // The parameters are rebuilt with the same mix of float and double as the filter's, so
        // that they do not add a difference of their own.
        const float a = (0.55f - 0.5f) * 2.0f, b = 1.0f - a;
        const float sd = float(2.7440481f * a + 0.008396999910473824 * b);
        const float sr = float(0.6860120f * a + 0.0020989999175071716 * b);
        const Picture lab = rounded(gputest::rgbToLab(input));
        // Both branches start from this picture: smoothed once more it gives the edges, and
        // through the two wider bilaterals below it gives the colours.
        const Picture k0 = rounded(gputest::bilateral(lab, sd, sr));
        const Picture k = rounded(gputest::bilateral(k0, 1.531501f, 0.032875f));
        const float sigmaR = float(1.8136160f * a + 0.9461809992790222 * b);
        const float tau = float(0.9758250f * a + 0.9653949737548828 * b);
        const float sigmaE = float(1.5614370f * a + 0.5569729804992676 * b);
        // The reference takes sigmaE before sigmaR. Swapping the two would compile and give other
        // edges.
        const Picture rows = rounded(gputest::dogPass(k, 0, sigmaE, sigmaR, tau, 2, 0));
        const Picture lines = rounded(gputest::invert(rounded(gputest::dogPass(rows, 1, sigmaE, sigmaR, tau, 2, 0))));
        // For type 1 the lines are already the whole result.
        Picture expected = lines;
        if (type == 0) {
            const Picture flat = rounded(gputest::bilateral(rounded(gputest::bilateral(k0, 2 * sd, sr)), 2 * sd, sr));
            const Picture colours = rounded(gputest::quantiseToRGB(flat, 4, 3.4f));
            expected = gputest::multiply(colours, lines, 1, 1);
        }
        const QByteArray expectedBytes = expected.bytes();
        // Sizes must agree before the bytes are compared one by one.
        ASSERT_EQ(actual.size(), expectedBytes.size());
        // Of the 1536 bytes, at most 1536 / 100 = 15 may be more than 3 levels off.
        EXPECT_LE(gputest::countOver(actual, expectedBytes, 3), actual.size() / 100) << "type " << type;
    }
}
