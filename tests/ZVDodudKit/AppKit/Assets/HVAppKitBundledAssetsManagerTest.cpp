/*
 * Asks the application's shared asset catalogue for thumbnails and checks both the returned images
 * and the TIFF files in its cache folders. A relative path is first turned into a collection and
 * an item index, which then select the thumbnail and the cache folder. The catalogue is one object
 * shared by the process, so the subclass has to be asked for it before the base class.
 */
#include <tests/support/ToolRun.h>

#include <ZVDodudKit/AppKit/Assets/HVAppKitBundledAssetsManager.h>
#include <ZVDodudKit/AppKit/Assets/HVBundledAssetsManager+AppKitSupprt.h>

#include <Platform/UI/Images/Image.h>

#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

using M = HVBundledAssetsManager;

namespace {

// The shipped asset of that collection and file name: its indexes.
std::pair<long, long> indexesOf(M& catalogue, int type, const QString& relativePath)
{
    // Both stay -1 if the lookup fails without setting them. EXPECT_TRUE does not end the test, so
    // the caller would go on with these values.
    long collection = -1, item = -1;
    EXPECT_TRUE(catalogue.hasBundledAssetOfTypeWithRelativePath(type, relativePath, &collection, &item)) << relativePath.toStdString();
    return {collection, item};
}

}  // namespace

// The application's catalogue over the shipped assets: thumbnails fitted into 128 x 128
// and kept as TIFF files; filter thumbnails from the sample photo at most 256 wide.
TEST(HVAppKitBundledAssetsManager, ThumbnailsOfTheShippedAssets)
{
    const auto shared = HVAppKitBundledAssetsManager::sharedBundledAssetsManager();
    ASSERT_TRUE(std::dynamic_pointer_cast<HVAppKitBundledAssetsManager>(shared));
    EXPECT_EQ(M::sharedBundledAssetsManager(), shared);   // the first class asked decides
    // The cast is valid because the ASSERT above has already checked the object's real class.
    auto& catalogue = static_cast<HVAppKitBundledAssetsManager&>(*shared);

    EXPECT_GE(catalogue.countOfCollectionsOfAssetsOfType(M::TextureAssets), 2);
    EXPECT_GE(catalogue.countOfCollectionsOfAssetsOfType(M::FillAssets), 2);
    EXPECT_GE(catalogue.countOfCollectionsOfAssetsOfType(M::FilterAssets), 2);

    const auto sample = catalogue._thumbForFilter(QStringLiteral("None"));
    ASSERT_TRUE(sample);
    // The width limit halves the photo, 256 / 512, and its square shape makes the height 256 too.
    EXPECT_EQ(sample->size(), platform::Size(256, 256));   // DefaultImage.jpg is 512 x 512
    EXPECT_FALSE(catalogue._thumbForFilter(QString()));

    const struct {
        int type;
        const char* path;
        platform::Size size;
    } cases[] = {{M::TextureAssets, "Textures/Paper/Newsprint.png", {128, 128}},
                 {M::FillAssets, "Fills/Screen Tones/Dots 30%.png", {128, 128}},
                 {M::FilterAssets, "Filters/Comic/Pen.iFilter", {128, 128}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto [collection, item] = indexesOf(catalogue, c.type, QString::fromUtf8(c.path));
        const std::shared_ptr<platform::Image> thumbnail = ZVDodudKit::nsImageForAssetOfType(catalogue, c.type, collection, item);
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(thumbnail->size(), c.size);
        // completeBaseName drops just the last suffix, so "Dots 30%.png" is looked up as "Dots
        // 30%.tiff".
        const QString file = catalogue.assetsCacheFolderForAssetsOfType(c.type, collection) + u'/' +
                             QFileInfo(QString::fromUtf8(c.path)).completeBaseName() + QStringLiteral(".tiff");
        ASSERT_TRUE(QFileInfo::exists(file));
        // An outside program reads the size from the file, so the check does not rest on the
        // platform's image code alone.
        const tftest::ToolResult info = tftest::runTool(QStringLiteral("tiffinfo"), {file});
        EXPECT_TRUE(info.succeeded()) << info.output.toStdString() << info.error.toStdString();
        EXPECT_TRUE(info.output.contains("Image Width: 128 Image Length: 128")) << info.output.toStdString() << info.error.toStdString();
        const auto again = platform::Image::imageWithContentsOfFile(file);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->size(), c.size);
    }
    EXPECT_FALSE(ZVDodudKit::nsImageForCollectionOfType(catalogue, M::FilterAssets, 0));
}
