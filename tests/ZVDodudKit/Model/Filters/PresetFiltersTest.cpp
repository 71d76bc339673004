/*
 * Checks what the preset filters ask of the lower-level filters they are built from, rather than
 * the pixels they draw. A scope guard swaps recording filters into the shared filter registry. A
 * preset is then made by name, given its values and an input picture, and asked for its output.
 * Each inner filter logs its parameters in a global list at that moment, and the tests read the
 * list for counts, order and values. The guard must therefore be in place before a preset makes
 * its inner filters.
 */
#include <tests/support/GPUTestSupport.h>

#include <ZVDodudKit/Model/Filters/PenFilter.h>
#include <ZVDodudKit/Model/Filters/RetroFilter.h>
#include <ZVDodudKit/Model/Filters/RotoscopeFilter.h>

#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Rotoscope/ZVGPURotoscopeFilter.h>

#include <gtest/gtest.h>

#include <vector>

using platform::Value;
using platform::ValueMap;

namespace {

// What the recording stand-ins for "CIRotoscope" and "CIHalftone" saw: the parameters
// of each output asked for. They answer a fresh copy of their input.
struct Recording {
    QString name;
    ValueMap parameters;
};
// Entries stand in the order in which outputs were asked for. Tests clear the list between cases,
// because they use fixed positions in it.
std::vector<Recording> gRecordings;

class RecordingFilter : public ZVGPUFilter {
public:
    std::shared_ptr<ZVGPUImage> outputImage() override
    {
        // The parameters are copied when the output is asked for, so later changes to the filter
        // do not alter the record.
        gRecordings.push_back({name(), parameters()});
        return _renderImage(inputImage(), CopyProgram, {});
    }
};

// Stands the recording filters in for the two the presets make, while it lives.
class RecordedGraph {
public:
    RecordedGraph()
    {
        gRecordings.clear();
        for (const char* name : {"CIRotoscope", "CIHalftone"})
            ZVGPUFilter::registerFilterName(QString::fromLatin1(name), make<RecordingFilter>(), {});
    }
    // The registry outlives the guard, so the ordinary constructors are put back here. Otherwise
    // later tests in the same process would get recorders.
    ~RecordedGraph()
    {
        ZVGPURotoscopeFilter::initialize();
        ZVGPUFilter::registerFilterName(QStringLiteral("CIHalftone"), make<ZVGPUFilter>(), {});
    }
    template <class T>
    static ZVGPUFilter::Constructor make()
    {
        // The lambda captures nothing, since T is fixed at compile time. One helper can thus
        // register the recorder and the plain filter alike.
        return [](const QString& name) -> std::shared_ptr<ZVGPUFilter> { return ZVGPUFilter::initWithName<T>(name); };
    }
    static int count(const QString& name)
    {
        int n = 0;
        for (const Recording& r : gRecordings)
            n += r.name == name;
        return n;
    }
};

// Each call uploads anew, so two calls give equal pixels in different objects. The caching test
// depends on that.
std::shared_ptr<ZVGPUImage> picture()
{
    return gputest::uploadBytes(gputest::rgbaBytes(gputest::patternPicture(12, 8, false)), 12, 8);
}

}  // namespace

// The halftone's level and dot width, in single precision as the presets compute them.
TEST(PresetFilters, RetroAndRotoscopeHalftoneArithmetic)
{
    RecordedGraph graph;
    const std::shared_ptr<ZVGPUImage> input = picture();
    // Retro maps its level to level * 0.5 + 0.5, so 0.6 gives 0.8; Rotoscope halves it, so 0.7
    // gives 0.35. The dot width is half the dot size scaled by dpi / 72: 5 at 144 dpi gives 5, and
    // 4 at 300 dpi gives about 8.33. The casts matter, because the results are compared exactly.
    const struct {
        const char* preset;
        float inputLevel, dotSize, dpi;
        int halftones;   // 0: the rotoscope result itself
        float level, dotWidth;
    } cases[] = {
        {"Retro", 0.0f, 5.0f, 72.0f, 1, 0.5f, 2.5f},
        {"Retro", 0.6f, 5.0f, 144.0f, 1, float(double(0.6f) * 0.5 + 0.5), 5.0f},
        {"Rotoscope", 0.0f, 4.0f, 72.0f, 0, 0, 0},
        {"Rotoscope", 0.7f, 4.0f, 300.0f, 1, 0.7f * 0.5f, float(double(2.0f) * (300.0 / 72.0))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.preset << " " << c.inputLevel);
        gRecordings.clear();
        const std::shared_ptr<ZVGPUFilter> preset = ZVGPUFilter::filterWithName(QString::fromLatin1(c.preset));
        ASSERT_TRUE(preset);
        preset->setDefaults();
        // The test does not set the dot size, so the expected dot widths rest on this default.
        EXPECT_EQ(preset->valueForKey(u"inputDotSize").toFloat(), c.dotSize);   // the default
        preset->setValueForKey(Value(c.inputLevel), u"inputLevel");
        preset->setValueForKey(Value(c.dpi), u"inputDPI");
        preset->setInputImage(input);
        const std::shared_ptr<ZVGPUImage> output = preset->outputImage();
        ASSERT_TRUE(output);
        ASSERT_EQ(RecordedGraph::count(QStringLiteral("CIRotoscope")), 1);
        EXPECT_EQ(gRecordings[0].parameters.value(QStringLiteral("inputType")).toInt(), 0);
        // The preset's inputLevel steers the halftone and is not passed on to the rotoscope, which
        // keeps 0.55 whatever the case sets.
        EXPECT_EQ(gRecordings[0].parameters.value(QStringLiteral("inputLevel")).toFloat(), 0.55f);   // its defaults
        ASSERT_EQ(RecordedGraph::count(QStringLiteral("CIHalftone")), c.halftones);
        if (c.halftones) {
            EXPECT_EQ(gRecordings[1].parameters.value(QStringLiteral("level")).toFloat(), c.level);
            EXPECT_EQ(gRecordings[1].parameters.value(QStringLiteral("dotWidth")).toFloat(), c.dotWidth);
        } else {
            auto* rotoscope = dynamic_cast<RotoscopeFilter*>(preset.get());
            ASSERT_TRUE(rotoscope);
            // At level 0 Rotoscope hands out its cached picture itself, so the pointers must
            // match. Retro still runs a halftone at level 0.
            EXPECT_EQ(output, rotoscope->cachedImage());
        }
    }
}

// The rotoscope result lasts while the input picture stays the same object.
TEST(PresetFilters, TheRotoscopeResultIsKeptForTheSameInputPicture)
{
    RecordedGraph graph;
    for (const char* name : {"Retro", "Rotoscope"}) {
        SCOPED_TRACE(name);
        gRecordings.clear();
        const std::shared_ptr<ZVGPUFilter> preset = ZVGPUFilter::filterWithName(QString::fromLatin1(name));
        ASSERT_TRUE(preset);
        preset->setDefaults();
        // The level must not be 0 here, or Rotoscope would skip the halftone and the count of 2
        // below would fail.
        preset->setValueForKey(Value(0.4f), u"inputLevel");
        const std::shared_ptr<ZVGPUImage> first = picture(), second = picture();
        preset->setInputImage(first);
        preset->outputImage();
        preset->setValueForKey(Value(0.8f), u"inputLevel");
        // Setting the same object again must keep the cached rotoscope. The new level only makes
        // the halftone run again.
        preset->setInputImage(first);
        preset->outputImage();
        EXPECT_EQ(RecordedGraph::count(QStringLiteral("CIRotoscope")), 1);
        EXPECT_EQ(RecordedGraph::count(QStringLiteral("CIHalftone")), 2);
        // The second picture has the same pixels, so a new rotoscope run shows that the cache goes
        // by object and not by content.
        preset->setInputImage(second);
        preset->outputImage();
        EXPECT_EQ(RecordedGraph::count(QStringLiteral("CIRotoscope")), 2);
        preset->setInputImage(nullptr);
        EXPECT_FALSE(preset->valueForKey(u"inputImage").toObject());
    }
}

// Pen: a lines-only rotoscope with the pen's level and resolution; a value the pen
// lacks is taken off the rotoscope too.
TEST(PresetFilters, PenDrawsTheLinesWithItsOwnLevel)
{
    RecordedGraph graph;
    const std::shared_ptr<ZVGPUFilter> pen = ZVGPUFilter::filterWithName(QStringLiteral("Pen"));
    ASSERT_TRUE(pen);
    ASSERT_TRUE(dynamic_cast<PenFilter*>(pen.get()));
    pen->setDefaults();   // from its description
    EXPECT_EQ(pen->valueForKey(u"inputLevel").toFloat(), 0.55f);
    // This differs from 0.55, which is the default of both the pen and the rotoscope, so the
    // record shows whose level was used.
    pen->setValueForKey(Value(0.3f), u"inputLevel");
    pen->setValueForKey(Value(), u"inputDPI");
    pen->setInputImage(picture());
    ASSERT_TRUE(pen->outputImage());
    // Nothing changed since the first call, yet a second recording is expected: Pen keeps no
    // result, unlike the two presets above.
    pen->outputImage();
    ASSERT_EQ(gRecordings.size(), 2u);   // a new rotoscope each time
    // This reference points into the vector and stays valid because no further output is asked for
    // below.
    const ValueMap& seen = gRecordings[0].parameters;
    EXPECT_EQ(seen.value(QStringLiteral("inputType")).toInt(), 1);
    // The number must also arrive as an int, which the value check alone would not show.
    EXPECT_EQ(seen.value(QStringLiteral("inputType")).typeCode(), 'i');
    EXPECT_EQ(seen.value(QStringLiteral("inputLevel")).toFloat(), 0.3f);
    EXPECT_FALSE(seen.contains(QStringLiteral("inputDPI")));
}
