/*
 * Tests how a FilterChain is loaded from a property-list file, how options reach its filters, and
 * what comes back when a filter fails. Most tests write a small chain file with chainFile and
 * entry, construct a chain from it, then look at the filters' values or at the filtered picture.
 * The filter objects belong to the chain and are used again from one picture to the next, so
 * several tests check that no values or input pictures are left behind on them. Failures are
 * recognised by the original picture's pointer coming back and by captured log text.
 */
#include <tests/support/Files.h>
#include <tests/support/GPUTestSupport.h>
#include <tests/support/LogCapture.h>
#include <tests/support/TestPaths.h>

#include <ZVDodudKit/Model/Filters/FilterChain.h>
#include <ZVDodudKit/Model/Filters/FilterOptions.h>

#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUColor.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUVector.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Graphics/Color.h>

#include <gtest/gtest.h>

#include <stdexcept>

using platform::Value;
using platform::ValueMap;

namespace {

// A chain file of the filter entries and parameter mapping (property-list XML bodies).
QString chainFile(const QString& name, const QByteArray& filters, const QByteArray& parameters)
{
    // Both bodies go into the XML as they are, without escaping, so callers must pass complete key
    // and value elements. The file's base name later serves as the chain's name.
    const QByteArray plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                             "<key>Filters</key><array>" + filters + "</array>"
                             "<key>Parameters</key><dict>" + parameters + "</dict></dict></plist>\n";
    return tftest::writeTemporaryFile(name + QStringLiteral(".iFilter"), plist);
}

QByteArray entry(const char* filter, const QByteArray& rest = {})
{
    // The extra pairs in rest become siblings of the filter name inside one dictionary, which is
    // how an entry carries both its input values and its ImageOptions.
    return QByteArray("<dict><key>CIAttributeFilterName</key><string>") + filter + "</string>" + rest + "</dict>";
}

std::shared_ptr<ZVImage> photo(const char* name)
{
    return ZVImage::initWithCGImage(gputest::photo(tftest::sourcePath(QStringLiteral("tests/fixtures/photos/")) + QString::fromUtf8(name)));
}

QImage bitmap(const std::shared_ptr<ZVImage>& image)
{
    // A missing image becomes a null QImage. Real ones are brought to one pixel format, because
    // QImage counts images of different formats as unequal.
    return image ? image->CGImage().convertToFormat(QImage::Format_RGBA8888_Premultiplied) : QImage();
}

// Test filters: one that gives no picture, one that raises.
class NoOutputFilter : public ZVGPUFilter {
public:
    std::shared_ptr<ZVGPUImage> outputImage() override { return nullptr; }
};
class RaisingFilter : public ZVGPUFilter {
public:
    std::shared_ptr<ZVGPUImage> outputImage() override { throw std::runtime_error("shader exploded"); }
};

}  // namespace

// Skipped and unknown entries, the four value conversions, and "Parameters" counting
// the filters actually loaded.
TEST(FilterChain, LoadsEntriesConvertsValuesAndMapsParametersByLoadedIndex)
{
    // Four entries are written but two load: the blur is marked dontUse and the second name is
    // unknown. The rotoscope is fourth in the file yet gets index 1, and that is the index
    // "1.inputLevel" must mean.
    const QString path = chainFile(
        QStringLiteral("Loading"),
        entry("CIGaussianBlur", "<key>ImageOptions</key><dict><key>dontUse</key><integer>1</integer></dict>"
                                "<key>inputRadius</key><real>9</real>") +
            entry("NoSuchFilterAnywhere") +
            entry("CIColorMonochrome", "<key>inputColor</key><string>[0.1 0.2 0.3 0.5]</string>"
                                       "<key>inputIntensity</key><integer>1</integer>"
                                       "<key>ImageOptions</key><dict><key>dontUse</key><integer>0</integer></dict>") +
            entry("CIRotoscope", "<key>inputBorders</key><false/><key>inputType</key><string>2</string>"
                                 "<key>inputLevel</key><string>0.25xyz</string>"
                                 "<key>inputOffset</key><string>[1 2 3]</string>"),
        "<key>inputParameter</key><string>1.inputLevel</string><key>inputDPI</key><string>0.inputIntensity</string>");
    // Capturing has to start before the chain is constructed, since loading the file is what logs
    // the unknown filter.
    tftest::LogCapture log;
    const FilterChain chain(path);
    EXPECT_EQ(chain.name(), QStringLiteral("Loading"));   // outside the resources: the base name
    EXPECT_TRUE(log.contains(QStringLiteral("unable to load filter: NoSuchFilterAnywhere")));
    // The indexing below needs exactly these two filters, so a different count stops the test
    // here.
    ASSERT_EQ(chain.filters().size(), 2u);
    const ZVGPUFilter& monochrome = *chain.filters()[0];
    const ZVGPUFilter& rotoscope = *chain.filters()[1];
    EXPECT_EQ(monochrome.name(), QStringLiteral("CIColorMonochrome"));
    EXPECT_EQ(rotoscope.name(), QStringLiteral("CIRotoscope"));

    // A bracketed string of four numbers arrives as a colour, with the fourth as alpha.
    const auto color = monochrome.valueForKey(u"inputColor").objectAs<ZVGPUColor>();   // rule 1
    ASSERT_TRUE(color);
    EXPECT_FLOAT_EQ(float(color->green()), 0.2f);
    EXPECT_FLOAT_EQ(float(color->alpha()), 0.5f);
    // An integer in the file is stored as a float, and so is the boolean of inputBorders, which
    // becomes a float that reads as false.
    const Value intensity = monochrome.valueForKey(u"inputIntensity");                 // rule 2
    EXPECT_EQ(intensity.typeCode(), 'f');
    EXPECT_EQ(intensity.toFloat(), 1.0f);
    EXPECT_EQ(rotoscope.valueForKey(u"inputBorders").typeCode(), 'f');
    EXPECT_FALSE(rotoscope.valueForKey(u"inputBorders").toBool());
    // Three bracketed numbers make a vector instead of a colour.
    const auto offset = rotoscope.valueForKey(u"inputOffset").objectAs<ZVGPUVector>();  // rule 3
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset->count(), 3u);
    // A string without brackets is read as a number from its start, so "2" gives 2 and "0.25xyz"
    // gives 0.25 with the rest dropped.
    EXPECT_EQ(rotoscope.valueForKey(u"inputType").toFloat(), 2.0f);                    // rule 4
    EXPECT_EQ(rotoscope.valueForKey(u"inputLevel").toFloat(), 0.25f);

    EXPECT_TRUE(chain.hasParameter(QStringLiteral("inputParameter")));
    EXPECT_FALSE(chain.hasParameter(QStringLiteral("inputRadius")));
    FilterChain& mutableChain = const_cast<FilterChain&>(chain);
    // The file set this level to 0.25, so reading 0.75 afterwards proves that the mapping reached
    // the rotoscope.
    mutableChain.applyParameters({{QStringLiteral("inputParameter"), Value(0.75f)}}, 1.0f);
    EXPECT_EQ(rotoscope.valueForKey(u"inputLevel").toFloat(), 0.75f);   // index 1 = the second loaded filter
}

TEST(FilterChain, NamesFilesBelowTheResourcesFiltersFolderByTheirPath)
{
    const QString resources = platform::Bundle::mainBundle().resourcePath();
    // The folder below Filters stays in the name and the extension goes. A path that merely
    // contains a Filters folder elsewhere is cut to its base name.
    EXPECT_EQ(FilterChain::nameForChainFile(resources + QStringLiteral("/Filters/Comic/Pen.iFilter")), QStringLiteral("Comic/Pen"));
    EXPECT_EQ(FilterChain::nameForChainFile(QStringLiteral("/elsewhere/Filters/Comic/Pen.iFilter")), QStringLiteral("Pen"));
    EXPECT_EQ(FilterChain().name(), QStringLiteral("None"));
    // A file that can't be read still yields a usable chain, named after the path but with no
    // filters or parameters.
    const FilterChain unreadable(QStringLiteral("/no/such/folder/Broken.iFilter"));
    EXPECT_EQ(unreadable.name(), QStringLiteral("Broken"));
    EXPECT_TRUE(unreadable.filters().empty());
    EXPECT_TRUE(unreadable.parameters().isEmpty());
}

// Mappings with a bad index or not exactly one point are ignored; "inputDPI" is scaled
// by the GPU copy's pixels per point.
TEST(FilterChain, ParameterMappingsAndTheResolutionScale)
{
    // With two filters loaded the valid indexes are 0 and 1, so 2 and -1 both fall outside. The
    // other two bad mappings have no point and two points.
    const QString path = chainFile(
        QStringLiteral("Mapping"), entry("CIColorControls") + entry("Retro"),
        "<key>inputDPI</key><string>1.inputDPI</string>"
        "<key>far</key><string>2.inputLevel</string><key>negative</key><string>-1.inputLevel</string>"
        "<key>nodot</key><string>1inputLevel</string><key>twodots</key><string>1.input.Level</string>"
        "<key>level</key><string>1.inputLevel</string>");
    FilterChain chain(path);
    ASSERT_EQ(chain.filters().size(), 2u);
    const ValueMap options{{QStringLiteral("inputDPI"), Value(72.0f)},   {QStringLiteral("far"), Value(0.9f)},
                           {QStringLiteral("negative"), Value(0.9f)},    {QStringLiteral("nodot"), Value(0.9f)},
                           {QStringLiteral("twodots"), Value(0.9f)}};
    // A GPU copy with two pixels per point of the picture.
    chain.applyParameters(options, 2.0f);
    const ZVGPUFilter& retro = *chain.filters()[1];
    EXPECT_EQ(retro.valueForKey(u"inputDPI").toFloat(), 144.0f);
    // The valid "level" mapping changes nothing here because the options hold no value under that
    // name.
    EXPECT_EQ(retro.valueForKey(u"inputLevel").toFloat(), 0.0f);   // none of the bad mappings reached it
    // Through an application: this picture's pixels are its points.
    const std::shared_ptr<ZVImage> picture = ZVImage::initWithCGImage(gputest::patternPicture(64, 48, false));
    // Getting the same pointer back would mean the run had failed. The scale is now 1, and the 72
    // read next also shows that the earlier 144 wasn't scaled further.
    ASSERT_NE(chain.filterImage(picture, options), picture);
    EXPECT_EQ(retro.valueForKey(u"inputDPI").toFloat(), 72.0f);
    EXPECT_EQ(retro.parameters().keys(), (QStringList{"inputDPI", "inputDotSize", "inputLevel"}));
}

// The filters a run uses, in order, with the options' values.
TEST(FilterChain, OptionsAddTheirFiltersAroundTheChainInOrder)
{
    FilterChain chain(chainFile(QStringLiteral("Order"), entry("CISharpenLuminance") + entry("CIGloom"), {}));
    // Brightness and blur put their filters before the two from the file, while invert and
    // colorize put theirs after. The resolution option adds no filter.
    const ValueMap options{{FilterBlurOption, Value(3.0f)},
                           {FilterBrightnessOption, Value(0.1f)},
                           {FilterInvertOption, Value(true)},
                           {FilterColorizeOption, platform::Color::colorWithCalibratedRed(1, 0.5, 0, 0.4).toValue()},
                           {ZVDodudModel::FilterInputDPIOption, Value(300.0f)}};
    const auto filters = chain.filtersToRunWithOptions(options);
    QStringList names;
    for (const auto& filter : filters)
        names << filter->name();
    EXPECT_EQ(names, (QStringList{"CIColorControls", "CIGaussianBlur", "CISharpenLuminance", "CIGloom", "CIColorInvert",
                                  "CIColorMonochrome"}));
    EXPECT_EQ(filters[0]->valueForKey(u"inputBrightness").toFloat(), 0.1f);
    EXPECT_EQ(filters[0]->valueForKey(u"inputSaturation").toFloat(), 1.0f);   // its default
    EXPECT_EQ(filters[1]->valueForKey(u"inputRadius").toFloat(), 3.0f);
    // The chain's own filter objects take part in the run, not copies, so values set on them stay
    // visible through filters().
    EXPECT_EQ(filters[2], chain.filters()[0]);
    const auto tint = filters[5]->valueForKey(u"inputColor").objectAs<ZVGPUColor>();
    ASSERT_TRUE(tint);
    EXPECT_FLOAT_EQ(float(tint->green()), 0.5f);
    // The tint's alpha of 0.4 becomes the strength of the monochrome filter.
    EXPECT_FLOAT_EQ(filters[5]->valueForKey(u"inputIntensity").toFloat(), 0.4f);

    // These options are listed in another order than their filters run, so the sequence doesn't
    // follow the listing. Invert set to false adds nothing, and the sharpening appears twice: once
    // for the option and once from the file.
    const ValueMap more{{FilterSharpnessOption, Value(0.5f)}, {FilterExposureOption, Value(1.0f)},
                        {FilterContrastOption, Value(1.2f)}, {FilterInvertOption, Value(false)}};
    names.clear();
    for (const auto& filter : chain.filtersToRunWithOptions(more))
        names << filter->name();
    EXPECT_EQ(names, (QStringList{"CIColorControls", "CISharpenLuminance", "CIExposureAdjust", "CISharpenLuminance", "CIGloom"}));
}

// What one picture's options set stays off the next picture: each application starts
// from the file's values.
TEST(FilterChain, PicturesFilteredOneAfterTheOtherMatchEachFilteredAlone)
{
    // The strong options replace the file's radius of 1.5 and also set a contrast that the file
    // never mentions, so both kinds of value have to be restored between pictures.
    const QString path = chainFile(QStringLiteral("Shared"),
                                   entry("CIColorControls", "<key>inputSaturation</key><real>0.5</real>") +
                                       entry("CIGaussianBlur", "<key>inputRadius</key><real>1.5</real>"),
                                   "<key>inputParameter</key><string>1.inputRadius</string>"
                                   "<key>inputDPI</key><string>0.inputContrast</string>");
    const std::shared_ptr<ZVImage> astronaut = photo("astronaut-256.jpg");
    const std::shared_ptr<ZVImage> coffee = photo("coffee-240.jpg");
    const ValueMap strong{{QStringLiteral("inputParameter"), Value(4.0f)}, {QStringLiteral("inputDPI"), Value(1.6f)}};
    const ValueMap none;

    FilterChain shared(path);
    // The strong run comes first, so a radius or contrast left over from it would show in the two
    // runs without options.
    const QImage first = bitmap(shared.filterImage(astronaut, strong));
    const QImage second = bitmap(shared.filterImage(coffee, none));
    const QImage third = bitmap(shared.filterImage(astronaut, none));

    // A freshly loaded chain has seen no other picture, which makes it the reference for the
    // shared one.
    EXPECT_EQ(first, bitmap(FilterChain(path).filterImage(astronaut, strong)));
    EXPECT_EQ(second, bitmap(FilterChain(path).filterImage(coffee, none)));
    EXPECT_EQ(third, bitmap(FilterChain(path).filterImage(astronaut, none)));
    // Without this check the comparisons above could pass even if the options had no effect or no
    // run gave a picture.
    EXPECT_NE(first, third);
}

// A filter that fails leaves the photo unfiltered (and says so) instead of drawing nothing.
TEST(FilterChain, AFailingFilterGivesBackTheUnfilteredPicture)
{
    // Chain files find filters by name, so both must be registered before the chains below are
    // loaded.
    ZVGPUFilter::registerFilterName(QStringLiteral("TestNoOutput"),
                                    [](const QString& name) -> std::shared_ptr<ZVGPUFilter> {
                                        return ZVGPUFilter::initWithName<NoOutputFilter>(name);
                                    }, {});
    ZVGPUFilter::registerFilterName(QStringLiteral("TestRaising"),
                                    [](const QString& name) -> std::shared_ptr<ZVGPUFilter> {
                                        return ZVGPUFilter::initWithName<RaisingFilter>(name);
                                    }, {});
    const std::shared_ptr<ZVImage> picture = ZVImage::initWithCGImage(gputest::patternPicture(16, 16, true));
    for (const char* failing : {"TestNoOutput", "TestRaising"}) {
        SCOPED_TRACE(failing);
        // A working filter stands first, so the failure comes in the middle of a run, when that
        // filter has already been given its input.
        FilterChain chain(chainFile(QString::fromLatin1(failing), entry("CIColorInvert") + entry(failing), {}));
        ASSERT_EQ(chain.filters().size(), 2u);
        tftest::LogCapture log;
        // Comparing pointers shows that the very same picture object comes back, not an equal
        // copy.
        EXPECT_EQ(chain.filterImage(picture, {}), picture);
        EXPECT_TRUE(log.contains(QStringLiteral("gave no picture - returning the original")));
        // The exception does not escape filterImage; its message ends up in the log.
        if (QByteArray(failing) == "TestRaising")
            EXPECT_TRUE(log.contains(QStringLiteral("exeption occurred during filtering: shader exploded")));
        EXPECT_FALSE(chain.filters()[0]->inputImage());   // no picture left on the shared filters
        // The run itself answers nothing; only the application falls back.
        EXPECT_FALSE(chain.processImage(chain.zvimageToZVGPUImage(*picture), chain.filters(), {}));
    }
}
