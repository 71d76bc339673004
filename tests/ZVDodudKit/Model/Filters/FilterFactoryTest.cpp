/*
 * Checks how filter chains are found by name and applied to pictures, using the chain files
 * shipped in the application bundle. The tests compare three views of the same chains: the files
 * on disk, the factory's registry and the asset catalogue. A name is first mapped to
 * "collection/name", then looked up, and its chain is run on a ZVImage. Results are compared as
 * pixels through one helper, while pointer comparison shows whether the factory answered the
 * picture itself or a new one.
 */
#include <tests/support/GPUTestSupport.h>

#include <ZVDodudKit/Model/Assets/HVBundledAssetsManager.h>
#include <ZVDodudKit/Model/Filters/FilterChain.h>
#include <ZVDodudKit/Model/Filters/FilterFactory.h>
#include <ZVDodudKit/Model/Filters/FilterOptions.h>

#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/ZVGPUKit/Filters/ZVGPUFilter.h>

#include <Platform/Core/Bundle.h>
#include <ZVFoundation/Resources/NSDictionary+ZVCategory.h>

#include <QDirIterator>

#include <gtest/gtest.h>

#include <thread>

using platform::Value;
using platform::ValueMap;

namespace {

// Both sides of a comparison pass through here, so they share one pixel format and QImage equality
// compares pixels. A null image gives a null QImage, which differs from a real picture.
QImage bitmap(const std::shared_ptr<ZVImage>& image)
{
    return image ? image->CGImage().convertToFormat(QImage::Format_RGBA8888_Premultiplied) : QImage();
}

}  // namespace

// Every shipped chain file is registered under its collection and name, and every one of
// its filters loads.
TEST(FilterFactory, RegistersEveryShippedChainWithAllItsFilters)
{
    const QString filters = platform::Bundle::mainBundle().resourcePath() + QStringLiteral("/Filters");
    const auto registry = FilterFactory::availableFilters();
    int files = 0;
    QDirIterator it(filters, {QStringLiteral("*.iFilter")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ++files;
        // The registry key is the path below the Filters folder without its extension:
        // "<filters>/Comic/Pen.iFilter" gives "Comic/Pen". The extra 1 skips the slash.
        const QString name = path.mid(filters.size() + 1).chopped(QStringLiteral(".iFilter").size());
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(registry.contains(name));
        // The count is read straight from the file, so a filter that failed to load makes the
        // chain shorter than this number.
        const qsizetype entries = ZVCategory::ZVMetaData(path).toMap().value(QStringLiteral("Filters")).toList().size();
        EXPECT_GT(entries, 0);
        EXPECT_EQ(qsizetype(registry.value(name)->filters().size()), entries);
    }
    // Without a minimum, an empty or misplaced folder would skip the loop and pass. With each file
    // already found in the registry, equal sizes mean nothing else is registered.
    EXPECT_GE(files, 12);
    EXPECT_EQ(registry.size(), files);
    EXPECT_EQ(FilterFactory::emptyChain()->name(), QStringLiteral("None"));
}

// Older documents name chains with one word; those live in the last collection.
TEST(FilterFactory, OneWordNamesMeanTheLastCollection)
{
    const QStringList collections =
        HVBundledAssetsManager::sharedBundledAssetsManager()->collectionsOfAssetsOfType(HVBundledAssetsManager::FilterAssets);
    ASSERT_FALSE(collections.isEmpty());
    EXPECT_TRUE(collections.last().endsWith(QStringLiteral("/Comic")));
    // A name with a slash stays as it is and "None" is kept. Another single word gets the last
    // collection in front, without a search of the others: "Vivid" becomes "Comic/Vivid" although
    // a Vivid ships under Adjustments.
    const struct {
        const char* name;
        const char* mapped;
    } cases[] = {{"None", "None"}, {"Pen", "Comic/Pen"}, {"Retro", "Comic/Retro"}, {"Comic/Pen", "Comic/Pen"},
                 {"Adjustments/Vivid", "Adjustments/Vivid"}, {"Vivid", "Comic/Vivid"}};
    for (const auto& c : cases)
        EXPECT_EQ(FilterFactory::filterNameForName(QString::fromUtf8(c.name)), QString::fromUtf8(c.mapped)) << c.name;
    EXPECT_TRUE(FilterFactory::availableFilters().contains(QStringLiteral("Comic/Pen")));
    // The catalogue finds such a name's asset in the last collection too.
    HVBundledAssetsManager& catalogue = *HVBundledAssetsManager::sharedBundledAssetsManager();
    // Starting at -1 keeps an index that was not filled in from passing as a valid one.
    long collection = -1, item = -1;
    ASSERT_TRUE(catalogue.hasBundledAssetOfTypeWithRepresentedObject(HVBundledAssetsManager::FilterAssets,
                                                                     Value(QStringLiteral("Pen")), &collection, &item));
    EXPECT_EQ(collection, collections.size() - 1);
    EXPECT_TRUE(catalogue.pathForAssetOfType(HVBundledAssetsManager::FilterAssets, collection, item).endsWith(QStringLiteral("/Comic/Pen.iFilter")));

    // The bare "Pen" also shows that this query maps one-word names before it looks them up. An
    // unknown name answers false.
    EXPECT_TRUE(FilterFactory::filterNamedHasParameter(QStringLiteral("Pen"), QStringLiteral("inputParameter")));
    EXPECT_TRUE(FilterFactory::filterNamedHasParameter(QStringLiteral("Comic/Rotoscope"), QStringLiteral("inputDPI")));
    EXPECT_FALSE(FilterFactory::filterNamedHasParameter(QStringLiteral("Adjustments/Vivid"), QStringLiteral("inputParameter")));
    EXPECT_FALSE(FilterFactory::filterNamedHasParameter(QStringLiteral("No/Such"), QStringLiteral("inputParameter")));
    EXPECT_FALSE(FilterFactory::filterNamedHasParameter(QStringLiteral("None"), QStringLiteral("inputParameter")));
}

// "None" and unknown names: the picture itself without options, the empty chain's run
// with them.
TEST(FilterFactory, TheEmptyChainAndUnknownNames)
{
    const std::shared_ptr<ZVImage> picture = ZVImage::initWithCGImage(gputest::patternPicture(24, 16, true));
    // The shared pointers are compared, so the same object must come back, not an equal copy.
    EXPECT_EQ(FilterFactory::applyFilterNamed(QStringLiteral("None"), picture, {}), picture);
    EXPECT_EQ(FilterFactory::applyFilterNamed(QStringLiteral("No/Such"), picture, {}), picture);

    const std::shared_ptr<ZVImage> copy =
        FilterFactory::applyFilterNamed(QStringLiteral("None"), picture, {{ZVDodudModel::FilterInputDPIOption, Value(72.0f)}});
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, picture);
    EXPECT_EQ(bitmap(copy), bitmap(picture));   // the GPU copy converted back

    const std::shared_ptr<ZVImage> inverted =
        FilterFactory::applyFilterNamed(QStringLiteral("No/Such"), picture, {{FilterInvertOption, Value(true)}});
    ASSERT_TRUE(inverted);
    const QImage before = bitmap(picture), after = bitmap(inverted);
    const QRgb p = before.pixel(5, 5), q = after.pixel(5, 5);
    // The pixels are premultiplied, so a channel is inverted against its alpha, not against 255:
    // alpha 128 and red 100 give 28. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(qRed(q), qAlpha(p) - qRed(p), 1);
    EXPECT_EQ(qAlpha(q), qAlpha(p));
}

// Applications from several threads at once are serialised: each gives what it gives
// alone.
TEST(FilterFactory, ApplicationsFromSeveralThreadsMatchTheSequentialResults)
{
    const std::shared_ptr<ZVImage> picture = ZVImage::initWithCGImage(gputest::patternPicture(48, 32, false));
    const QString names[] = {QStringLiteral("Adjustments/Vivid"), QStringLiteral("Adjustments/Sepia")};
    const ValueMap options[] = {{{QStringLiteral("inputParameter"), Value(0.2f)}},
                                {{QStringLiteral("inputParameter"), Value(0.9f)}, {FilterBlurOption, Value(1.0f)}}};
    // Each pair of filter and options is run alone first, before a thread starts, to give the
    // reference pictures.
    QImage expected[2][2];
    for (int n = 0; n < 2; ++n)
        for (int o = 0; o < 2; ++o)
            expected[n][o] = bitmap(FilterFactory::applyFilterNamed(names[n], picture, options[o]));
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                // In round 0 the four threads take the pairs (0,0), (1,0), (0,1) and (1,1), so
                // different work overlaps. Each later round switches the filter and keeps the
                // thread's options.
                const int n = (t + round) % 2, o = t / 2;
                if (bitmap(FilterFactory::applyFilterNamed(names[n], picture, options[o])) != expected[n][o])
                    ++mismatches;
            }
        });
    // The threads use this function's locals by reference, so they must end before the count is
    // read and the locals go.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}
