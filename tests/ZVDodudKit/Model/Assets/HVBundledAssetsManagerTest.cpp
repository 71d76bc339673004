/*
 * Checks the catalogue of shipped filters, textures and fills, which addresses an asset by type,
 * collection index and item index. The fixture builds a small resources folder and names it in the
 * environment before a test makes its catalogue. The tests go from indexes to paths, labels and
 * represented objects, and from those objects back to indexes. The thumbnail test uses counting
 * picture hooks to see whether a picture was made, read from disk or taken from memory.
 */
#include <tests/support/Files.h>
#include <tests/support/LogCapture.h>
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/Assets/HVBundledAssetsManager.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>

#include <Platform/Core/Bundle.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::Value;

namespace {

// A catalogue of its own over a resources folder the test makes, with picture hooks that
// count what they are asked: thumbnails are small objects, "written" as text files.
class Thumb : public platform::Object {
public:
    explicit Thumb(QString from) : source(std::move(from)) {}
    // The path of the asset the thumbnail was made from. It is also the whole content of the cache
    // file, so a thumbnail read back from disk has the same source as the one first made.
    QString source;
};

class TestCatalogue : public HVBundledAssetsManager {
public:
    TestCatalogue() = default;
    // Together these tell where a picture came from: made rises when it is built, read when it
    // comes from the disk cache, and neither when memory answers.
    int made = 0, read = 0, written = 0;
    // Replaces the asset's own extension in the cache, so Mid.iFilter is stored as Mid.thumb.
    QString extensionForCachedImage() const override { return QStringLiteral("thumb"); }
    std::shared_ptr<platform::Object> thumbnailForAssetOfType(int, const QString& path, platform::Size maxSize) override
    {
        ++made;
        EXPECT_EQ(maxSize, platform::Size(128, 128));
        return std::make_shared<Thumb>(path);
    }
    void writeImage(const std::shared_ptr<platform::Object>& image, const QString& path) override
    {
        ++written;
        // Expects an object made by this class's own hooks; the cast gives null for another kind
        // of object.
        tftest::writeFile(path, std::dynamic_pointer_cast<Thumb>(image)->source.toUtf8());
    }
    std::shared_ptr<platform::Object> imageAtPath(const QString& path) override
    {
        ++read;
        return std::make_shared<Thumb>(QString::fromUtf8(tftest::readFile(path)));
    }
};

class Catalogue : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // If the temporary folder could not be made, the set-up ends here, before the environment
        // is changed, and the test body does not run.
        ASSERT_TRUE(m_folder.isValid());
        m_previous = qgetenv("TF_RESOURCES_DIR");
        qputenv("TF_RESOURCES_DIR", m_folder.path().toUtf8());
        // Written out of order: listings are sorted.
        for (const char* file : {"Filters/B/Zig.iFilter", "Filters/B/Alpha.iFilter", "Filters/B/Mid.iFilter",
                                 "Filters/A/Pen.iFilter", "Filters/make-chains.py", "Textures/Grain.png",
                                 "Textures/Canvas.png", "Fills/Tones/Dots.png"})
            tftest::writeFile(path(file), QByteArray("x"));
        // A folder without files needs its own call. It sorts before Tones, so the empty fill
        // collection is index 0 and Tones is index 1.
        QDir().mkpath(path("Fills/Empty"));
    }
    void TearDown() override { qputenv("TF_RESOURCES_DIR", m_previous); }

    // Gives the absolute path, the form in which the catalogue lists assets and named collections.
    QString path(const char* relative) const { return m_folder.path() + u'/' + QString::fromUtf8(relative); }

    // Deletes its folder and everything in it when the fixture is destroyed.
    QTemporaryDir m_folder;
    QByteArray m_previous;
};

}  // namespace

TEST_F(Catalogue, CollectionsAssetsAndLabels)
{
    TestCatalogue catalogue;
    using M = HVBundledAssetsManager;
    // The script lying directly in Filters is no collection; the two subfolders are, A at 0 and B
    // at 1.
    EXPECT_EQ(catalogue.collectionsOfAssetsOfType(M::FilterAssets), (QStringList{path("Filters/A"), path("Filters/B")}));
    EXPECT_EQ(catalogue.nameForCollectionOfType(M::FilterAssets, 1), QStringLiteral("B"));
    EXPECT_EQ(catalogue.subpathForAssetsOfType(M::FilterAssets, 1), QStringLiteral("Filters/B"));
    // Filters have an extra first entry, None, so files count from 1: Alpha is 1, Mid 2 and Zig 3.
    EXPECT_EQ(catalogue.pathsForAssetsOfType(M::FilterAssets, 1),
              (QStringList{"None", path("Filters/B/Alpha.iFilter"), path("Filters/B/Mid.iFilter"), path("Filters/B/Zig.iFilter")}));
    for (long collection : {0L, 1L}) {
        EXPECT_EQ(catalogue.pathForAssetOfType(M::FilterAssets, collection, 0), QStringLiteral("None"));
        EXPECT_EQ(catalogue.labelForAssetOfType(M::FilterAssets, collection, 0), QStringLiteral("None"));
    }
    EXPECT_EQ(catalogue.labelForAssetOfType(M::FilterAssets, 1, 2), QStringLiteral("Mid"));
    // Pen and the None entry.
    EXPECT_EQ(catalogue.countOfAssetsOfType(M::FilterAssets, 0), 2);

    // No subfolder: one unnamed collection, the type's folder, labelled with the type.
    EXPECT_EQ(catalogue.collectionsOfAssetsOfType(M::TextureAssets), QStringList{QString()});
    EXPECT_EQ(catalogue.nameForCollectionOfType(M::TextureAssets, 0), QString());
    EXPECT_EQ(catalogue.labelForCollectionOfType(M::TextureAssets, 0), QStringLiteral("Textures"));
    EXPECT_EQ(catalogue.subpathForAssetsOfType(M::TextureAssets, 0), QStringLiteral("Textures"));
    // Textures get no None entry, so the first file has index 0.
    EXPECT_EQ(catalogue.pathsForAssetsOfType(M::TextureAssets, 0), (QStringList{path("Textures/Canvas.png"), path("Textures/Grain.png")}));
    EXPECT_EQ(catalogue.countOfAssetsOfType(M::FillAssets, 0), 0);   // "Empty"
    EXPECT_EQ(catalogue.countOfAssetsOfType(M::FillAssets, 1), 1);

    // Has to exist before the call below, so that the message is captured.
    tftest::LogCapture log;
    EXPECT_TRUE(catalogue.nameForAssetType(3).isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("Unknown asset type : 3")));
}

// A filter asset stands for its collection and name; the name finds the asset again.
TEST_F(Catalogue, FilterNamesAndTheirAssets)
{
    TestCatalogue catalogue;
    using M = HVBundledAssetsManager;
    const std::shared_ptr<Dodud> comic = Dodud::newDodud();
    // Item 3 of collection 1 is Zig in B. The name drops the Filters folder and the extension.
    const Value name = catalogue.representedObjectForAssetOfType(M::FilterAssets, 1, 3, *comic);
    EXPECT_EQ(name.toString(), QStringLiteral("B/Zig"));
    EXPECT_EQ(catalogue.representedObjectForAssetOfType(M::FilterAssets, 0, 0, *comic).toString(), QStringLiteral("None"));
    // Starting at -1, which is no valid index, shows that a successful search has filled in both.
    long collection = -1, item = -1;
    ASSERT_TRUE(catalogue.hasBundledAssetOfTypeWithRepresentedObject(M::FilterAssets, name, &collection, &item));
    EXPECT_EQ(collection, 1);
    EXPECT_EQ(item, 3);
    // None carries no collection, so it leads back to the first entry of collection 0, whichever
    // collection it was picked from.
    ASSERT_TRUE(catalogue.hasBundledAssetOfTypeWithRepresentedObject(M::FilterAssets, Value(QStringLiteral("None")), &collection, &item));
    EXPECT_EQ(collection, 0);
    EXPECT_EQ(item, 0);

    // Names of no shipped chain, or that would leave the resources, leave the indexes alone.
    collection = item = 7;
    // Joined to the Filters folder, "A/../B/Zig" and "B//Zig" lead to a chain that does exist.
    // Finding a file is therefore not enough: the name has to be in the plain form of collection
    // and name.
    for (const char* other : {"B/Nothing", "A/../B/Zig", "../Filters/B/Zig", "/B/Zig", "B//Zig"})
        EXPECT_FALSE(catalogue.hasBundledAssetOfTypeWithRepresentedObject(M::FilterAssets, Value(QString::fromUtf8(other)),
                                                                          &collection, &item))
            << other;
    EXPECT_FALSE(catalogue.hasBundledAssetOfTypeWithRelativePath(M::FilterAssets, QStringLiteral("Filters/make-chains.py"),
                                                                 &collection, &item));   // outside every collection
    // The picture exists, but among the fills; a search is limited to the type asked for.
    EXPECT_FALSE(catalogue.hasBundledAssetOfTypeWithRelativePath(M::TextureAssets, QStringLiteral("Fills/Tones/Dots.png"),
                                                                 &collection, &item));
    // Still the 7 set before the failed searches, so a caller keeps its old selection when nothing
    // is found.
    EXPECT_EQ(collection, 7);
    EXPECT_EQ(item, 7);
}

// Textures and fills stand for the comic's handle of the shipped picture, found again
// from the handle.
TEST_F(Catalogue, PictureAssetsAreTheComicsHandlesOfShippedPictures)
{
    TestCatalogue catalogue;
    using M = HVBundledAssetsManager;
    const std::shared_ptr<Dodud> comic = Dodud::newDodud();
    // The represented object of a picture is a handle of this comic, so the comic gets its image
    // manager before the catalogue is asked.
    comic->setImageManager(std::make_shared<ImageManager>(comic));
    const std::shared_ptr<ImageHandle> handle =
        catalogue.representedObjectForAssetOfType(M::FillAssets, 1, 0, *comic).objectAs<ImageHandle>();
    ASSERT_TRUE(handle);
    // The identifier is the path relative to the resources folder, extension included, which is
    // enough to lead back to the collection and item.
    EXPECT_EQ(handle->imageID(), QStringLiteral("Fills/Tones/Dots.png"));
    EXPECT_TRUE(handle->isBundledImage());
    long collection = -1, item = -1;
    ASSERT_TRUE(catalogue.hasBundledAssetOfTypeWithRepresentedObject(M::FillAssets, Value(handle), &collection, &item));
    EXPECT_EQ(collection, 1);
    EXPECT_EQ(item, 0);
    EXPECT_FALSE(catalogue.hasBundledAssetOfTypeWithRepresentedObject(M::TextureAssets, Value(handle), &collection, &item));
    // Tones has one picture, so item 5 is past the end and gives a nil value.
    EXPECT_TRUE(catalogue.representedObjectForAssetOfType(M::FillAssets, 1, 5, *comic).isNil());
}

// Thumbnails: made once, then from memory; after a relaunch from the disk cache; a
// deleted cache folder does not stop the memory copy.
TEST_F(Catalogue, ThumbnailsComeFromMemoryThenFromTheDiskCache)
{
    using M = HVBundledAssetsManager;
    TestCatalogue first;
    const QString folder = first.assetsCacheFolder();
    EXPECT_EQ(folder, qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/com.zorvane.toonfold/BundledAssetsCaches/Thumbnails"));
    // The folder is there before the first thumbnail is asked for.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    const auto thumbnail = first.imageForAssetOfType(M::FilterAssets, 1, 2);
    ASSERT_TRUE(thumbnail);
    // The same object again, not an equal one; the counters below confirm that nothing was made or
    // written the second time.
    EXPECT_EQ(first.imageForAssetOfType(M::FilterAssets, 1, 2), thumbnail);
    EXPECT_EQ(first.made, 1);
    EXPECT_EQ(first.written, 1);
    // The cache repeats the asset's subfolders, so files of the same name in different collections
    // do not collide.
    const QString file = folder + QStringLiteral("/Filters/B/Mid.thumb");
    EXPECT_EQ(tftest::readFile(file), path("Filters/B/Mid.iFilter").toUtf8());
    // The None entry gets a thumbnail too, stored under its collection. This raises the count of
    // written files to 2.
    first.imageForAssetOfType(M::FilterAssets, 0, 0);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Filters/A/None.thumb")));

    // A second catalogue starts with an empty memory but shares the cache folder, as after a
    // restart. It must read the file once and make nothing.
    TestCatalogue relaunched;
    const auto fromDisk = std::dynamic_pointer_cast<Thumb>(relaunched.imageForAssetOfType(M::FilterAssets, 1, 2));
    ASSERT_TRUE(fromDisk);
    EXPECT_EQ(fromDisk->source, path("Filters/B/Mid.iFilter"));
    EXPECT_EQ(relaunched.made, 0);
    EXPECT_EQ(relaunched.read, 1);

    first.deleteAssetsCacheFolder();
    EXPECT_FALSE(QFileInfo::exists(file));
    // Memory still answers after the folder is gone, and doing so does not put the file back on
    // disk.
    EXPECT_EQ(first.imageForAssetOfType(M::FilterAssets, 1, 2), thumbnail);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(first.written, 2);   // the two made above, nothing rewritten
}

// The plain catalogue makes no pictures and stores nothing.
TEST_F(Catalogue, ThePlainCatalogueHasNoPictures)
{
    const auto shared = HVBundledAssetsManager::sharedBundledAssetsManager();
    // Repeated calls hand out one shared instance.
    EXPECT_EQ(HVBundledAssetsManager::sharedBundledAssetsManager(), shared);
    EXPECT_EQ(shared->cacheDirectoryName(), QStringLiteral("BundledAssetsCaches"));
    // The base class supplies no pictures of its own, so a caller has to expect a null result for
    // assets and collections alike.
    EXPECT_FALSE(shared->imageForAssetOfType(HVBundledAssetsManager::TextureAssets, 0, 0));
    EXPECT_FALSE(shared->imageForCollectionOfType(HVBundledAssetsManager::TextureAssets, 0));
}
