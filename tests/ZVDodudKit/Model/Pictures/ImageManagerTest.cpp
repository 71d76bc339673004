/*
 * Drives a picture store against real files: taking pictures in, naming them, counting their
 * holders, saving, opening, pasting, finding missing ones again and loading them lazily. A handle
 * leads by its identifier to a record in the store, and the record leads to a file in the working
 * folder or outside it, so the tests compare handle, record, folder listing and bytes with each
 * other. Pictures are told apart by their colour: the same colour at the same size gives the same
 * bytes and counts as the same picture. Where messages are counted, the logging level is set
 * before the log is captured.
 */
#include "PictureTestSupport.h"
#include <tests/support/LogCapture.h>
#include <tests/support/ZVLoggingLevelScope.h>

#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <Platform/Core/Bundle.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <latch>
#include <sys/stat.h>
#include <thread>

using namespace picturetest;
using tftest::LogCapture;
using tftest::ZVLoggingLevelScope;
using platform::Error;
using platform::Size;
using platform::Value;
using platform::ValueMap;

namespace {

using ImageManagerTest = PictureTest;

// Runs a nested event loop on the calling thread until the time is up. Timers and queued calls are
// delivered meanwhile, which a plain sleep would not allow.
void runEventLoopFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Two paths on one file system with the same number are the same file, which is how hard links are
// recognised here. `stat` follows symbolic links, so a link reports its target's number. A file
// that cannot be read gives 0, so two missing files would look equal; the tests that expect
// equality list the folder first.
ino_t inode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

TEST_F(ImageManagerTest, ImportedPicturesGetUniquePrecomposedNames)
{
    // Different pictures under one name, names differing in case only, and a decomposed
    // name against its precomposed form.
    struct Step {
        QString folder, name;
        QColor colour;
        QString expected;
    };
    const QString a = stable.filePath(QStringLiteral("a")), b = stable.filePath(QStringLiteral("b"));
    const QString decomposed = QStringLiteral("Cafe\u0301.png"), precomposed = QStringLiteral("Caf\u00e9.png");
    // The order matters, since each step meets the names left by the earlier ones. The second
    // "photo.jpg" becomes "photo-1.jpg"; "shot.png" collides with "Shot.PNG" despite the case but
    // keeps its own spelling; the decomposed name is stored with the single character U+00E9, so
    // the precomposed one after it has to become "-1".
    const Step steps[] = {
        {a, QStringLiteral("photo.jpg"), Qt::red, QStringLiteral("photo.jpg")},
        {b, QStringLiteral("photo.jpg"), Qt::green, QStringLiteral("photo-1.jpg")},
        {a, QStringLiteral("Shot.PNG"), Qt::blue, QStringLiteral("Shot.PNG")},
        {b, QStringLiteral("shot.png"), Qt::yellow, QStringLiteral("shot-1.png")},
        {a, decomposed, Qt::cyan, precomposed},
        {b, precomposed, Qt::magenta, QStringLiteral("Caf\u00e9-1.png")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.expected.toStdString());
        Error error;
        auto handle = store->trackImageAtLocation(picture(step.folder, step.name, step.colour), &error);
        ASSERT_TRUE(handle);
        const auto file = record(handle);
        EXPECT_EQ(file->name(), step.expected);
        EXPECT_TRUE(file->inPackage());
        EXPECT_EQ(file->path(), store->workingImageDir() + u'/' + step.expected);
        // The original path keeps the spelling of the source, even where the stored name was
        // composed, because it has to lead back to that file.
        EXPECT_EQ(file->originalPath(), step.folder + u'/' + step.name);
        EXPECT_EQ(handle->imagePath(), file->path());
        // The store hands out the very same handle object for an identifier, which the counting of
        // holders relies on.
        EXPECT_EQ(store->handleForID(handle->imageID()), handle);
        EXPECT_TRUE(QFile::exists(file->path()));
    }
    EXPECT_EQ(filesIn(store->workingImageDir()).size(), 6);
    // The lookup ignores case and composition just as the naming does; otherwise a name could be
    // reported free and then collide.
    EXPECT_TRUE(store->hasPackagedFilename(QStringLiteral("CAF\u00c9.PNG")));
    EXPECT_TRUE(store->hasPackagedFilename(QStringLiteral("CAFE\u0301.PNG")));
}

TEST_F(ImageManagerTest, TheSamePictureTwiceIsOneRecordCountedByItsHolders)
{
    const QString source = picture(stable.path(), QStringLiteral("photo.png"), Qt::red);
    auto first = store->trackImageAtLocation(source, nullptr);
    auto again = store->trackImageAtLocation(source, nullptr);
    // The same bytes from elsewhere are the same picture too.
    auto copy = store->trackImageAtLocation(picture(temporary.path(), QStringLiteral("other.png"), Qt::red), nullptr);
    ASSERT_TRUE(first);
    // These are pointer comparisons: the second and third call return the existing handle, so the
    // new location and the name "other.png" leave no trace in the store.
    EXPECT_EQ(again, first);
    EXPECT_EQ(copy, first);
    EXPECT_EQ(filesIn(store->workingImageDir()), QStringList{"photo.png"});

    // Holders count themselves; a picture nobody counts is forgotten, and its name is free.
    first->use();
    // Both variables are one handle, so its count is now 2. The calls below take it to 1, then to
    // 0, and the extra one leaves it at 0 and does not go negative.
    again->use();
    // The return value tells whether a picture was forgotten. Here the only one is held twice, so
    // the answer is false.
    EXPECT_FALSE(store->discardUnusedImagesAndDelete(true, {}));
    first->unuse();
    EXPECT_TRUE(first->isUsed());
    again->unuse();
    again->unuse();   // one too many: still simply unused
    EXPECT_FALSE(first->isUsed());
    EXPECT_TRUE(store->discardUnusedImagesAndDelete(true, {}));
    // The handle object still exists in this test, but its identifier no longer leads anywhere in
    // the store.
    EXPECT_EQ(store->handleForID(first->imageID()), nullptr);
    EXPECT_TRUE(filesIn(store->workingImageDir()).isEmpty());
    EXPECT_FALSE(store->hasPackagedFilename(QStringLiteral("photo.png")));
    // A different colour is needed here, so that the free name is tried with another picture.
    auto next = store->trackImageAtLocation(picture(stable.filePath(QStringLiteral("b")), QStringLiteral("photo.png"), Qt::blue), nullptr);
    EXPECT_EQ(record(next)->name(), "photo.png");
}

TEST_F(ImageManagerTest, ForgettingWithoutDeletingKeepsTheFileAndItsName)
{
    auto unused = store->trackImageAtLocation(picture(stable.path(), QStringLiteral("photo.png"), Qt::red), nullptr);
    ZVLoggingLevelScope level(ZVLogLevelInfo);
    LogCapture log;
    // The first argument decides about the file: with false the record goes and the file remains.
    EXPECT_TRUE(store->discardUnusedImagesAndDelete(false, {}));
    EXPECT_EQ(log.count(QStringLiteral("forgetting unused image")), 1);
    EXPECT_EQ(filesIn(store->workingImageDir()), QStringList{"photo.png"});
    // The name is no longer taken by a record, so choosing "photo-1.png" shows that the files in
    // the folder are looked at as well. Without that the new picture would overwrite the old file.
    auto next = store->trackImageAtLocation(picture(stable.filePath(QStringLiteral("b")), QStringLiteral("photo.png"), Qt::blue), nullptr);
    EXPECT_EQ(record(next)->name(), "photo-1.png") << "the file still lies there";
}

TEST_F(ImageManagerTest, PicturesOnThePasteboardSurviveDiscarding)
{
    auto handle = store->trackImageAtLocation(picture(stable.path(), QStringLiteral("photo.png"), Qt::red), nullptr);
    auto panel = std::make_shared<Panel>(Size(10, 10), Stylesheet::defaultStyleForType(QStringLiteral("Panel")));
    // The panel refers to the picture through its fill style. Discarding has to look into the
    // styles of the elements it is given to notice that.
    panel->setValueForKey(Value(handle), StyleFillImageID);
    // Nobody called `use()` on the handle in this test; the panel passed as an element of the
    // pasteboard is what keeps the picture.
    EXPECT_FALSE(store->discardUnusedImagesAndDelete(true, {panel}));
    EXPECT_EQ(store->handleForID(handle->imageID()), handle);
    EXPECT_TRUE(QFile::exists(record(handle)->path()));
}

TEST_F(ImageManagerTest, KeptExternalUnlessTemporaryWhenTheComicDoesNotImport)
{
    // With importing off, a picture from a lasting place is referred to where it lies, so its path
    // and its original path are the same.
    comic->setImportImages(false);
    const QString mine = picture(stable.path(), QStringLiteral("mine.png"), Qt::red);
    auto external = store->trackImageAtLocation(mine, nullptr);
    ASSERT_TRUE(external);
    EXPECT_FALSE(record(external)->inPackage());
    EXPECT_EQ(record(external)->path(), mine);
    EXPECT_EQ(record(external)->originalPath(), mine);
    EXPECT_EQ(external->imagePath(), mine);

    // A temporary file may vanish at any time, so it is copied into the working folder although
    // the comic does not import.
    auto copied = store->trackImageAtLocation(picture(temporary.path(), QStringLiteral("dropped.png"), Qt::green), nullptr);
    ASSERT_TRUE(copied);
    EXPECT_TRUE(record(copied)->inPackage());
    EXPECT_TRUE(record(copied)->originalPath().isEmpty()) << "a temporary place is not remembered";
    EXPECT_EQ(filesIn(store->workingImageDir()), QStringList{"dropped.png"});
}

// The working folder is removed when the application quits and external records are not
// written into the package: a file that already lies there must belong to the package.
TEST_F(ImageManagerTest, AFileAlreadyInTheWorkingFolderBelongsToThePackage)
{
    for (const bool importing : {true, false}) {
        SCOPED_TRACE(importing);
        // Each round replaces the fixture's comic and store, so it starts with an empty working
        // folder. Otherwise the second round would find the "art work.png" of the first.
        std::tie(comic, store) = newComic(importing ? QStringLiteral("importing") : QStringLiteral("external"));
        comic->setImportImages(importing);
        const QString inside = picture(store->workingImageDir(), QStringLiteral("art work.png"), Qt::red);
        auto handle = store->trackImageAtLocation(inside, nullptr);
        ASSERT_TRUE(handle);
        EXPECT_TRUE(record(handle)->inPackage());
        EXPECT_EQ(record(handle)->name(), "art work.png");
        EXPECT_EQ(filesIn(store->workingImageDir()), QStringList{"art work.png"}) << "nothing copied";
        EXPECT_TRUE(store->hasPackagedFilename(QStringLiteral("art work.png")));

        // Each round also saves to a package of its own, so the file found there was written by
        // that round.
        const QString package = documents.filePath(QStringLiteral("saved-%1.tfd").arg(importing));
        ASSERT_TRUE(store->copyImagesToPath(package, nullptr));
        EXPECT_EQ(contents(package + QStringLiteral("/Images/art work.png")), contents(inside));
    }
}

TEST_F(ImageManagerTest, SavingWritesThePicturesInUseAndThenOnlyWhatChanged)
{
    auto red = store->trackImageAtLocation(picture(stable.path(), QStringLiteral("red.png"), Qt::red), nullptr);
    auto green = store->trackImageAtLocation(picture(stable.path(), QStringLiteral("green.png"), Qt::green), nullptr);
    auto blue = store->trackImageAtLocation(picture(stable.path(), QStringLiteral("blue.png"), Qt::blue), nullptr);
    // Importing is switched off only now, so red, green and blue lie in the working folder and
    // only "outside.png" stays external.
    comic->setImportImages(false);
    auto outside = store->trackImageAtLocation(picture(stable.path(), QStringLiteral("outside.png"), Qt::gray), nullptr);
    red->use();
    green->use();
    outside->use();
    // Blue has no holder, so it is forgotten and its file deleted before the save. The three held
    // pictures stay.
    EXPECT_TRUE(store->discardUnusedImagesAndDelete(true, {}));

    const QString package = documents.filePath(QStringLiteral("comic.tfd"));
    const QString images = package + QStringLiteral("/Images");
    // No record names this file, so the save has to remove it from the package.
    picture(images, QStringLiteral("stale.png"), Qt::black);   // left by an earlier save
    Error error;
    ASSERT_TRUE(store->copyImagesToPath(package, &error));
    EXPECT_EQ(filesIn(images), (QStringList{"green.png", "red.png"})) << "external pictures stay where they are";
    EXPECT_EQ(contents(images + QStringLiteral("/red.png")), contents(record(red)->path()));

    // The two marks catch different ways of writing again: replacing a file gives it a new inode,
    // while writing into the existing one changes its time.
    const ino_t before = inode(images + QStringLiteral("/red.png"));
    const QDateTime written = QFileInfo(images + QStringLiteral("/green.png")).lastModified();
    ASSERT_TRUE(store->copyImagesToPath(package, &error));
    EXPECT_EQ(inode(images + QStringLiteral("/red.png")), before) << "an unchanged picture is not written again";
    EXPECT_EQ(QFileInfo(images + QStringLiteral("/green.png")).lastModified(), written);

    // A missing working file is logged and skipped; its packaged copy stays.
    QFile::remove(record(green)->path());
    ZVLoggingLevelScope level(ZVLogLevelWarn);
    LogCapture log;
    ASSERT_TRUE(store->copyImagesToPath(package, &error));
    EXPECT_EQ(log.count(QStringLiteral("unable to copy missing item at path")), 1);
    // What may stay in the package is decided by the records, not by the files present in the
    // working folder. A picture that is merely missing there therefore does not lose its last good
    // copy.
    EXPECT_EQ(filesIn(images), (QStringList{"green.png", "red.png"}));
}

// Saving into a fresh folder beside the last good package: an unchanged picture is the
// same file as the old package's (linked, nothing copied); a changed one, one whose old
// file is a link, and a new one are copied, and the old package is not touched.
TEST_F(ImageManagerTest, SavingIntoAFreshFolderLinksUnchangedPicturesOfTheLastPackage)
{
    auto kept = store->trackImageAtLocation(picture(stable.path(), QStringLiteral("kept.png"), Qt::red), nullptr);
    auto changed = store->trackImageAtLocation(picture(stable.path(), QStringLiteral("changed.png"), Qt::green), nullptr);
    auto linked = store->trackImageAtLocation(picture(stable.path(), QStringLiteral("linked.png"), Qt::blue), nullptr);
    const QString last = documents.filePath(QStringLiteral("comic.tfd"));
    ASSERT_TRUE(store->copyImagesToPath(last, nullptr));
    // This picture comes after the save, so the last package has no file of that name to link to.
    auto added = store->trackImageAtLocation(picture(stable.filePath(QStringLiteral("new")), QStringLiteral("added.png"), Qt::gray), nullptr);
    // The working copy changes after the last save; an old file is replaced by a link.
    picture(store->workingImageDir(), QStringLiteral("changed.png"), Qt::yellow);
    const QString linkedInLast = last + QStringLiteral("/Images/linked.png");
    // The target stays inside the old package but outside its Images folder, and the link still
    // reads the same bytes. A comparison of contents alone would therefore accept it; being a link
    // is what must rule it out.
    QFile::rename(linkedInLast, last + QStringLiteral("/linked-target.png"));
    ASSERT_TRUE(QFile::link(last + QStringLiteral("/linked-target.png"), linkedInLast));
    // The bytes are taken before the second save. A hard link shares its contents, so writing
    // through one would alter the last package too.
    const QByteArray changedBefore = contents(last + QStringLiteral("/Images/changed.png"));

    const QString fresh = documents.filePath(QStringLiteral(".comic.tfd.saving"));
    // Only the folder itself is made here; its Images folder is left to the save.
    ASSERT_TRUE(QDir().mkpath(fresh));
    Error error;
    // The third argument names the package whose unchanged files may be linked. The earlier saves
    // leave it out.
    ASSERT_TRUE(store->copyImagesToPath(fresh, &error, last)) << error.localizedDescription().toStdString();
    const QString images = fresh + QStringLiteral("/Images/");
    EXPECT_EQ(filesIn(fresh + QStringLiteral("/Images")), (QStringList{"added.png", "changed.png", "kept.png", "linked.png"}));
    // An equal inode proves a hard link and not a copy with equal bytes.
    EXPECT_EQ(inode(images + QStringLiteral("kept.png")), inode(last + QStringLiteral("/Images/kept.png")));
    for (const char* name : {"changed.png", "linked.png", "added.png"}) {
        EXPECT_FALSE(QFileInfo(images + QLatin1StringView(name)).isSymLink()) << name;
        // For "linked.png" the old side is resolved to "linked-target.png", so a hard link to the
        // target would be noticed as well. For "added.png" the old side does not exist and gives
        // 0, which differs from the number of the new file.
        EXPECT_NE(inode(images + QLatin1StringView(name)), inode(last + QStringLiteral("/Images/") + QLatin1StringView(name))) << name;
    }
    EXPECT_EQ(contents(images + QStringLiteral("changed.png")), contents(record(changed)->path()));
    EXPECT_EQ(contents(last + QStringLiteral("/Images/changed.png")), changedBefore) << "the last package stays as it was";
    EXPECT_EQ(contents(images + QStringLiteral("added.png")), contents(record(added)->path()));
    (void)kept;
    (void)linked;
}

// A name freed by discarding and given to a new picture must not keep the old picture's
// file in the package.
TEST_F(ImageManagerTest, APackageFileOfAReusedNameIsReplaced)
{
    auto old = store->trackImageAtLocation(picture(stable.path(), QStringLiteral("photo.png"), Qt::red), nullptr);
    const QString package = documents.filePath(QStringLiteral("comic.tfd"));
    ASSERT_TRUE(store->copyImagesToPath(package, nullptr));
    // The picture has no holder, so its record and its working file go, while the package keeps
    // the red file from the first save.
    EXPECT_TRUE(store->discardUnusedImagesAndDelete(true, {}));

    auto fresh = store->trackImageAtLocation(picture(stable.filePath(QStringLiteral("new")), QStringLiteral("photo.png"), Qt::blue), nullptr);
    // The rest means something only if the name is really reused: with "photo-1.png" the old file
    // would never be in the way.
    ASSERT_EQ(record(fresh)->name(), "photo.png");
    ASSERT_TRUE(store->copyImagesToPath(package, nullptr));
    // The package must hold the blue bytes, and the next check compares with the red source still
    // lying in the stable folder. Going by the name alone would have left the red file in place.
    EXPECT_EQ(contents(package + QStringLiteral("/Images/photo.png")), contents(record(fresh)->path()));
    EXPECT_NE(contents(package + QStringLiteral("/Images/photo.png")), contents(stable.filePath(QStringLiteral("photo.png"))));
}

TEST_F(ImageManagerTest, TemporaryExternalPicturesAreTakenInWhenSaved)
{
    // Two pictures of one plain name: the temporary one must not take the other's file.
    auto own = store->trackImageAtLocation(picture(stable.path(), QStringLiteral("photo.png"), Qt::red), nullptr);
    // The record is made outside the store, so it is external and points into the temporary
    // folder. It enters the store through the import below, under the identifier "T-1".
    auto file = ImageFile::initWithPath(picture(temporary.path(), QStringLiteral("photo.png"), Qt::green));
    // The directory has the form of a pasteboard: the working folder of its source, and a table
    // from identifiers to records.
    ValueMap directory{{ZVDodudModel::WorkingImageDirKey, Value(QStringLiteral("/elsewhere"))},
                       {ZVDodudModel::ImagesKey, Value(ValueMap{{QStringLiteral("T-1"), Value(file)}})}};
    ASSERT_TRUE(store->importImagesFromDirectory(directory, nullptr));
    const QString package = documents.filePath(QStringLiteral("comic.tfd"));
    ASSERT_TRUE(store->copyImagesToPath(package, nullptr));
    // The record is fetched after the save, when it must belong to the package. "photo.png" is
    // taken by the red picture, so this one gets "photo-1.png" and both keep their own bytes.
    const auto taken = store->imageFileForID(QStringLiteral("T-1"));
    EXPECT_TRUE(taken->inPackage());
    EXPECT_EQ(taken->name(), "photo-1.png");
    EXPECT_EQ(contents(package + QStringLiteral("/Images/photo.png")), contents(record(own)->path()));
    EXPECT_EQ(contents(package + QStringLiteral("/Images/photo-1.png")), contents(temporary.filePath(QStringLiteral("photo.png"))));
}

// Another open document must not be lost because this one's working folder cannot be made.
TEST_F(ImageManagerTest, AWorkingFolderThatCannotBeMadeFailsTheOpeningOnly)
{
    // A regular file stands where a folder would be needed, so making a folder below it fails
    // whatever the permissions are.
    const QString blocker = picture(documents.path(), QStringLiteral("not-a-folder.png"), Qt::red);
    const QString impossible = blocker + QStringLiteral("/Images");
    auto opened = std::make_shared<ImageManager>(comic);
    opened->setPackagedImageDir(documents.filePath(QStringLiteral("package/Images")));
    ZVLoggingLevelScope level(ZVLogLevelError);
    LogCapture log;
    Error error;
    EXPECT_FALSE(opened->setWorkingImageDir(impossible, &error));
    EXPECT_EQ(error.code(), ZVFileIOErrorCreateFolder);
    // The error is cleared so that the checks below see only what the next call reports.
    error = Error();
    // Copying the pictures cannot succeed without the folder. It has to report the same failed
    // path again by itself, so the failure must outlast the call that met it.
    EXPECT_FALSE(opened->preservePackagedImages(&error));
    EXPECT_EQ(error.domain(), ZVFileIOErrorDomain);
    EXPECT_EQ(error.code(), ZVFileIOErrorCreateFolder);
    EXPECT_EQ(error.filePath(), impossible);
    // Two calls fail, but the folder is reported in the log once.
    EXPECT_EQ(log.count(QStringLiteral("unable to create directory at path: ") + impossible), 1);
}

TEST_F(ImageManagerTest, OpeningAPackageCopiesItsPicturesIntoTheWorkingFolder)
{
    const QString packaged = documents.filePath(QStringLiteral("package/Images"));
    const QString one = picture(packaged, QStringLiteral("one.png"), Qt::red);
    picture(packaged, QStringLiteral("two.png"), Qt::green);
    auto external = ImageFile::initWithPath(picture(stable.path(), QStringLiteral("outside.png"), Qt::blue));
    auto first = ImageFile::initWithName(QStringLiteral("one.png"));
    auto missing = ImageFile::initWithName(QStringLiteral("gone.png"));
    // A record made this way has a name but is not marked as part of the package, unlike those
    // made by `initWithName`.
    auto templated = std::make_shared<ImageFile>();   // a template's record: found in the package by name
    templated->setName(QStringLiteral("two.png"));
    ValueMap directory{{ZVDodudModel::WorkingImageDirKey, Value(packaged)},
                       {ZVDodudModel::ImagesKey, Value(ValueMap{{QStringLiteral("1"), Value(first)},
                                                                {QStringLiteral("2"), Value(templated)},
                                                                {QStringLiteral("3"), Value(external)},
                                                                {QStringLiteral("4"), Value(missing)}})}};
    // The document's table as decoded: a store read back from the archive.
    auto source = std::make_shared<ImageManager>();
    source->setWorkingImageDir(documents.filePath(QStringLiteral("unused")));
    // The import fails for one picture and still enters the records, which is what fills the table
    // archived next.
    ASSERT_FALSE(source->importImagesFromDirectory(directory, nullptr)) << "gone.png cannot be copied";
    auto opened = read(write(Value(source))).objectAs<ImageManager>();
    ASSERT_TRUE(opened);
    // The decoded store needs its comic and both folders before its pictures can be handled: the
    // package folder is where the files come from, the working folder is where they go.
    opened->setDodud(comic);
    opened->setPackagedImageDir(packaged);
    const QString working = documents.filePath(QStringLiteral("opened/Images"));
    ASSERT_TRUE(opened->setWorkingImageDir(working));
    ZVLoggingLevelScope level(ZVLogLevelWarn);
    LogCapture log;
    // Record 2 is marked because "two.png" lies in the package folder. "outside.png" does not, so
    // it stays external and is mentioned in the log.
    opened->markAllPackagedImagesAsInPackage();
    EXPECT_TRUE(opened->imageFileForID(QStringLiteral("2"))->inPackage());
    EXPECT_EQ(log.count(QStringLiteral("imageFile: 'outside.png' should be in package but is not.")), 1);
    // One missing picture does not fail the opening: "gone.png" has a record but no file, the call
    // still succeeds, and the other two are copied.
    ASSERT_TRUE(opened->preservePackagedImages(nullptr));
    EXPECT_EQ(filesIn(working), (QStringList{"one.png", "two.png"}));
    EXPECT_EQ(contents(working + QStringLiteral("/one.png")), contents(one));
    // From here on the path leads to the working copy, so later changes do not touch the package.
    EXPECT_EQ(opened->imagePathForID(QStringLiteral("1")), working + QStringLiteral("/one.png"));
}

TEST_F(ImageManagerTest, PasteBetweenComicsCopiesThePicturesTheElementsNeed)
{
    auto [other, otherStore] = newComic(QStringLiteral("second"));
    // The other comic already has a different picture called "photo.png", so the pasted one cannot
    // keep that name there.
    otherStore->trackImageAtLocation(picture(stable.filePath(QStringLiteral("theirs")), QStringLiteral("photo.png"), Qt::gray), nullptr);

    auto used = store->trackImageAtLocation(picture(stable.path(), QStringLiteral("photo.png"), Qt::red), nullptr);
    auto texture = store->trackImageAtLocation(picture(stable.path(), QStringLiteral("paper.png"), Qt::yellow), nullptr);
    store->trackImageAtLocation(picture(stable.path(), QStringLiteral("unpasted.png"), Qt::green), nullptr);
    auto panel = std::make_shared<Panel>(Size(10, 10), Stylesheet::defaultStyleForType(QStringLiteral("Panel")));
    panel->setValueForKey(Value(used), StyleFillImageID);
    // The inner element names the fill picture a second time and adds a texture, so the search has
    // to go into nested elements and through more than one style key.
    auto inner = std::make_shared<Element>(Size(2, 2), Stylesheet::defaultStyleForType(QStringLiteral("Panel")));
    inner->setValueForKey(Value(texture), StyleTextureImageID);
    inner->setValueForKey(Value(used), StyleFillImageID);
    panel->addElement(inner);

    // Copy: the elements and the dictionary of their pictures, archived as on the pasteboard.
    const auto handles = store->handlesOfImagesUsedByElements({panel});
    // Three references lead to two pictures: the shared one is listed once, and the one no element
    // uses is left out.
    ASSERT_EQ(handles.size(), 2u);
    const QByteArray pasteboard = write(Value(store->imageDirectoryForHandles(handles)));
    const QByteArray elements = write(Value(panel));

    // Paste into the same comic: nothing is copied.
    ASSERT_TRUE(store->importImagesFromDirectory(read(pasteboard).toMap(), nullptr));
    // The store already knows these identifiers and files, so the three pictures taken in above
    // remain the only ones.
    EXPECT_EQ(filesIn(store->workingImageDir()).size(), 3);

    // Paste into the other comic.
    const ValueMap directory = read(pasteboard).toMap();
    // Pictures of the package are archived without a path, so the reader needs this folder to find
    // their files by name.
    EXPECT_EQ(directory.value(ZVDodudModel::WorkingImageDirKey).toString(), store->workingImageDir());
    EXPECT_FALSE(directory.contains(ZVDodudModel::PackageImageDirKey));
    Error error;
    ASSERT_TRUE(otherStore->importImagesFromDirectory(directory, &error));
    // The paper texture keeps its name, and the red picture is stored as "photo-1.png" beside the
    // grey one.
    EXPECT_EQ(filesIn(otherStore->workingImageDir()), (QStringList{"paper.png", "photo-1.png", "photo.png"}));
    auto pasted = read(elements).objectAs<Panel>();
    ASSERT_TRUE(pasted);
    // The handles decoded with the panel have no store yet. This looks their identifiers up in the
    // other comic, so the import has to come first.
    pasted->reconnectImagesFromDodud(*other);
    const auto fill = pasted->valueForKey(StyleFillImageID).objectAs<ImageHandle>();
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->manager(), otherStore);
    // Only the file name changed on the way; the identifier stayed the same, and so the pasted
    // panel finds its picture.
    EXPECT_EQ(fill->name(), "photo-1.png");
    EXPECT_EQ(contents(fill->imagePath()), contents(record(used)->path()));
    ASSERT_TRUE(fill->image());
    EXPECT_TRUE(fill->image()->isValid());
    // Reconnecting also counts the panel as a holder, so a later discarding does not take the
    // picture away.
    EXPECT_TRUE(fill->isUsed());

    // Pasting the same again copies nothing more.
    ASSERT_TRUE(otherStore->importImagesFromDirectory(read(pasteboard).toMap(), &error));
    // The identifiers are known by now, so a repeated paste does not produce "photo-2.png".
    EXPECT_EQ(filesIn(otherStore->workingImageDir()).size(), 3);
}

TEST_F(ImageManagerTest, APasteWhoseFileCannotBeCopiedStillShowsTheSource)
{
    auto [other, otherStore] = newComic(QStringLiteral("second"));
    auto handle = store->trackImageAtLocation(picture(stable.path(), QStringLiteral("photo.png"), Qt::red), nullptr);
    // The directory is used as built, without archiving it, so that a record can be added to its
    // table below.
    ValueMap directory = store->imageDirectoryForHandles(std::vector{handle});
    // The pasteboard names a picture the source comic no longer has, next to one it has.
    auto lost = ImageFile::initWithName(QStringLiteral("lost.png"));
    ValueMap images = directory.value(ZVDodudModel::ImagesKey).toMap();
    images.insert(QStringLiteral("L-1"), Value(lost));
    directory.insert(ZVDodudModel::ImagesKey, Value(images));

    Error error;
    // One failed copy makes the result false but does not stop the import: both records are
    // entered, and the picture that exists is copied.
    EXPECT_FALSE(otherStore->importImagesFromDirectory(directory, &error));
    EXPECT_EQ(error.code(), ZVFileIOErrorCopyFile);
    // The error names the place the file should have gone to, not the one it was missing from.
    EXPECT_EQ(error.filePath(), otherStore->workingImageDir() + QStringLiteral("/lost.png"));
    // The record falls back to the path in the source comic's folder.
    EXPECT_EQ(otherStore->imageFileForID(QStringLiteral("L-1"))->path(), store->workingImageDir() + QStringLiteral("/lost.png"));
    EXPECT_TRUE(otherStore->imageFileForID(handle->imageID()));
    EXPECT_TRUE(QFile::exists(otherStore->imagePathForID(handle->imageID())));
}

TEST_F(ImageManagerTest, NamesFromThePasteboardStayInsideTheWorkingFolder)
{
    auto [other, otherStore] = newComic(QStringLiteral("second"));
    picture(documents.path(), QStringLiteral("secret.png"), Qt::red);
    // The record goes to the import directly and is not decoded first. Reading, which drops such a
    // record, is therefore not involved, and the import has to refuse the name by itself.
    auto escaping = ImageFile::initWithName(QStringLiteral("../../secret.png"));
    const ValueMap directory{{ZVDodudModel::WorkingImageDirKey, Value(store->workingImageDir())},
                             {ZVDodudModel::ImagesKey, Value(ValueMap{{QStringLiteral("E-1"), Value(escaping)}})}};
    otherStore->importImagesFromDirectory(directory, nullptr);
    EXPECT_TRUE(filesIn(otherStore->workingImageDir()).isEmpty());
    // The refused picture leaves no record either, so nothing can later ask for a path made from
    // its name.
    EXPECT_EQ(otherStore->handleForID(QStringLiteral("E-1")), nullptr);
}

TEST_F(ImageManagerTest, ReconnectedPicturesAreAnnouncedOncePerBurst)
{
    std::vector<std::shared_ptr<ImageHandle>> handles;
    for (const auto& [name, colour] : {std::pair{"a.png", Qt::red}, {"b.png", Qt::green}, {"c.png", Qt::blue}}) {
        handles.push_back(store->trackImageAtLocation(picture(stable.path(), QString::fromLatin1(name), colour), nullptr));
        // The original in the stable folder stays, and the record remembers its path, which is
        // what makes finding it again possible.
        QFile::remove(record(handles.back())->path());   // the working copy went missing
    }
    modeltest::NotificationRecorder recorder({HVImageFileReplacedNotification});
    ZVLoggingLevelScope level(ZVLogLevelWarn);
    LogCapture log;
    for (const auto& handle : handles) {
        // Asking for the picture triggers the search: the working file is missing, so it is loaded
        // from the original path and copied back.
        const auto image = handle->image();
        ASSERT_TRUE(image && image->isValid());
        EXPECT_TRUE(QFile::exists(store->workingImageDir() + u'/' + record(handle)->name())) << "copied back";
    }
    EXPECT_EQ(log.count(QStringLiteral("Missing image 'a.png' reconected to '%1'").arg(stable.filePath(QStringLiteral("a.png")))), 1);
    // The loop above finishes without the event loop running, so a delayed announcement cannot
    // have arrived yet.
    EXPECT_TRUE(recorder.notifications.isEmpty()) << "not before 0.1 s have passed";
    runEventLoopFor(300);
    // Three finds give one announcement, whose object is the comic and not a single picture.
    ASSERT_EQ(recorder.notifications.size(), 1);
    EXPECT_EQ(recorder.notifications[0].object().get(), comic.get());

    // A later find is announced again; a store whose comic closes announces nothing.
    record(handles[0])->setImage(nullptr);
    // The loaded picture was dropped on the line before; otherwise it would be returned without
    // looking at the file, and nothing would be found again.
    QFile::remove(store->workingImageDir() + QStringLiteral("/a.png"));
    handles[0]->image();
    // Closing comes while the announcement is still waiting and cancels it, so the count stays at
    // 1 after the wait.
    store->dodudWillClose();
    runEventLoopFor(300);
    EXPECT_EQ(recorder.notifications.size(), 1);
    // Only the waiting announcement was cancelled. A find after the closing call is announced
    // again and brings the count to 2.
    record(handles[1])->setImage(nullptr);
    QFile::remove(store->workingImageDir() + QStringLiteral("/b.png"));
    handles[1]->image();
    runEventLoopFor(300);
    EXPECT_EQ(recorder.notifications.size(), 2);
}

TEST_F(ImageManagerTest, ReconnectionOnAWorkerThreadIsAnnouncedOnTheMainThread)
{
    auto handle = store->trackImageAtLocation(picture(stable.path(), QStringLiteral("a.png"), Qt::red), nullptr);
    QFile::remove(record(handle)->path());
    modeltest::NotificationRecorder recorder({HVImageFileReplacedNotification});
    // The worker runs no event loop, so a timer started in it would never fire. The announcement
    // has to be handed to the main thread.
    std::thread worker([&] { handle->image(); });
    // Joining first makes sure the find is complete before the main loop starts to deliver events.
    worker.join();
    runEventLoopFor(300);
    EXPECT_EQ(recorder.notifications.size(), 1);
}

TEST_F(ImageManagerTest, PicturesThatCannotBeLoadedShowTheSubstitute)
{
    // An external picture that moved back to where it was first found.
    const QString original = picture(stable.path(), QStringLiteral("moved.png"), Qt::red);
    comic->setImportImages(false);
    auto moved = store->trackImageAtLocation(original, nullptr);
    // The path now leads nowhere while the original path still has the file. Loading falls back to
    // it and also corrects the record, as the check of its path shows.
    record(moved)->setPath(stable.filePath(QStringLiteral("nowhere.png")));
    ASSERT_TRUE(moved->image() && moved->image()->isValid());
    EXPECT_EQ(record(moved)->path(), original);

    auto broken = store->trackImageAtLocation(picture(stable.path(), QStringLiteral("broken.png"), Qt::green), nullptr);
    QFile::remove(original);
    // Importing is still off, so this path is the source file itself, which is now overwritten
    // with text that no decoder accepts.
    QFile file(record(broken)->path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    // Without an original path there is no second place to try, so the failed load ends at the
    // substitute.
    record(broken)->setOriginalPath(QString());
    ZVLoggingLevelScope level(ZVLogLevelWarn);
    LogCapture log;
    // The comparison is by pointer: the shared substitute is returned, not a copy of it.
    EXPECT_EQ(broken->image(), ImageFile::substituteImage()->image());
    EXPECT_TRUE(ImageFile::substituteImage()->image()->isValid());
    EXPECT_EQ(log.count(QStringLiteral("unable to load image for file")), 1);
    // An unknown identifier gives the substitute too, so a caller that draws the result gets a
    // picture and not null.
    EXPECT_EQ(store->imageForID(QStringLiteral("no-such-id")), ImageFile::substituteImage()->image());
}

TEST_F(ImageManagerTest, EightThreadsLoadALazyPictureOnce)
{
    auto handle = store->trackImageAtLocation(picture(stable.path(), QStringLiteral("photo.png"), Qt::red, 64), nullptr);
    for (int round = 0; round < 20; ++round) {
        // Dropping the picture makes each round load it anew, so the threads have a fresh load to
        // race for twenty times.
        record(handle)->setImage(nullptr);
        // The latch lets none of the eight go on until the last has arrived, so their requests
        // overlap as far as possible.
        std::latch start(8);
        std::vector<std::shared_ptr<ZVImage>> seen(8);
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                // Each thread writes to its own slot of a vector that is not resized, so the slots
                // need no lock.
                seen[i] = handle->image();
            });
        for (auto& t : threads)
            t.join();
        for (const auto& image : seen) {
            ASSERT_TRUE(image);
            // Equal pointers mean that the threads got one shared picture. Two loads would give
            // equal pixels in different objects.
            EXPECT_EQ(image, seen[0]) << "round " << round;
        }
        // The record has to keep the picture the threads received, or the next request would
        // return another one.
        EXPECT_EQ(record(handle)->image(), seen[0]);
        EXPECT_TRUE(seen[0]->isValid());
    }
}

TEST_F(ImageManagerTest, PastedDataIsWrittenUnderItsKindsExtension)
{
    const auto encoded = [](const char* format) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return data;
    };
    struct Case {
        QByteArray data;
        bool vector;
        const char* name;
    };
    // The cases run in order against one store. The same PNG bytes twice give two files, so pasted
    // data is not matched with existing pictures as files are. The JPEG needs no number, because
    // its extension already makes the name different. Data of no known kind that is not marked as
    // vector falls back to "tiff".
    const Case cases[] = {
        {encoded("PNG"), false, "pastedImage.png"},
        {encoded("PNG"), false, "pastedImage-1.png"},
        {encoded("JPEG"), false, "pastedImage.jpeg"},
        {QByteArray("%PDF-1.4\n"), true, "pastedImage.pdf"},
        {QByteArray("no picture at all"), false, "pastedImage.tiff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto handle = store->imageHandleFromData(c.data, c.vector, nullptr);
        ASSERT_TRUE(handle);
        EXPECT_EQ(handle->name(), c.name);
        EXPECT_TRUE(record(handle)->inPackage());
        // The bytes are stored as they came, without decoding and encoding them again.
        EXPECT_EQ(contents(handle->imagePath()), c.data);
    }
    auto lost = std::make_shared<ImageManager>(comic);   // no working folder
    Error error;
    // With no folder to write to, the caller gets an empty result and a write error.
    EXPECT_FALSE(lost->cacheImageData(encoded("PNG"), QStringLiteral("png"), &error));
    EXPECT_EQ(error.code(), ZVFileIOErrorWriteData);
}

TEST_F(ImageManagerTest, ShippedPicturesAreFoundByNameAndNeverStored)
{
    const QString resources = platform::Bundle::mainBundle().resourcePath();
    // A path inside the application's resources is recognised and not copied. The handle's
    // identifier is then the file name, so the picture can be found again on another machine with
    // the same resources.
    auto shipped = store->trackImageAtLocation(resources + QStringLiteral("/question-mark.png"), nullptr);
    ASSERT_TRUE(shipped);
    EXPECT_TRUE(shipped->isBundledImage());
    EXPECT_EQ(shipped->imageID(), "question-mark.png");
    // Shipped pictures have no entry in the store that could hold a handle, so equal identifiers
    // do not mean equal pointers here, unlike with tracked pictures.
    EXPECT_NE(store->handleForID(QStringLiteral("question-mark.png")), shipped) << "a new handle each time";
    EXPECT_TRUE(store->handleForID(QStringLiteral("question-mark.png"))->isBundledImage());
    // A copied handle does not carry the mark of a shipped picture over.
    EXPECT_FALSE(std::static_pointer_cast<ImageHandle>(shipped->copy())->isBundledImage());
    EXPECT_EQ(store->pathForID(QStringLiteral("question-mark.jpg")), resources + QStringLiteral("/question-mark.png"))
        << "another extension finds the shipped one";
    EXPECT_TRUE(shipped->image()->isValid());
    // No record is entered, so a saved comic does not list the picture, and discarding below finds
    // nothing to forget.
    EXPECT_TRUE(store->imageDirectory().value(ZVDodudModel::ImagesKey).toMap().isEmpty());
    EXPECT_FALSE(store->discardUnusedImagesAndDelete(true, {}));

    ZVLoggingLevelScope level(ZVLogLevelError);
    LogCapture log;
    // Asking by name gives null and a log entry for an unknown picture, whereas asking by
    // identifier gives the substitute.
    EXPECT_EQ(store->imageWithName(QStringLiteral("no-such-picture.png")), nullptr);
    EXPECT_EQ(store->handleForID(QStringLiteral("../CMakeLists.txt")), nullptr) << "names stay inside the resources";
    EXPECT_EQ(log.count(QStringLiteral("Unable to find the image named 'no-such-picture.png'")), 1);
}

TEST_F(ImageManagerTest, TheStoreSurvivesAnXMLRoundTrip)
{
    auto red = store->trackImageAtLocation(picture(stable.path(), QStringLiteral("red.png"), Qt::red), nullptr);
    // One picture inside the package and one outside are needed, because the two are archived
    // differently: only the external one writes its path.
    comic->setImportImages(false);
    auto outside = store->trackImageAtLocation(picture(stable.path(), QStringLiteral("outside.png"), Qt::blue), nullptr);
    // The flag is set away from its default, so losing it on the way would be noticed.
    store->markAllImagesAsIgnoringRotation();

    const QByteArray first = write(Value(store));
    auto back = read(first).objectAs<ImageManager>();
    ASSERT_TRUE(back);
    EXPECT_EQ(write(Value(back)), first);
    // The archive holds no path for "red.png". Its path is joined from this folder and the name,
    // which the last check of this test depends on.
    back->setWorkingImageDir(store->workingImageDir());
    const auto handle = back->handleForID(red->imageID());
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->manager(), back);
    EXPECT_FALSE(handle->isEqual(*red)) << "the same identifier in another store";
    // The decoded store knows which names are taken, so the next imported picture cannot receive
    // one of them. External pictures take no name in the package.
    EXPECT_TRUE(back->hasPackagedFilename(QStringLiteral("red.png")));
    EXPECT_FALSE(back->hasPackagedFilename(QStringLiteral("outside.png")));
    EXPECT_EQ(back->imageFileForID(outside->imageID())->path(), record(outside)->path());
    EXPECT_TRUE(back->imageFileForID(red->imageID())->ignoreImageOrientation());
    EXPECT_EQ(back->imagePathForID(red->imageID()), record(red)->path());
}

TEST_F(ImageManagerTest, ConsolidatingTakesExternalPicturesIn)
{
    comic->setImportImages(false);
    auto outside = store->trackImageAtLocation(picture(stable.path(), QStringLiteral("photo.png"), Qt::red), nullptr);
    // A file lying in the working folder belongs to the package even with importing off, so it
    // holds the name "photo.png" before the external one is taken in.
    auto inside = store->trackImageAtLocation(picture(store->workingImageDir(), QStringLiteral("photo.png"), Qt::green), nullptr);
    EXPECT_TRUE(store->canConsolidateAllExternalImages());
    EXPECT_TRUE(store->missingExternalImages().empty());
    EXPECT_TRUE(store->consolidateExternalImages());
    EXPECT_TRUE(record(outside)->inPackage());
    // The external picture has to give way. Its identifier stays the same, so the handles that
    // elements hold remain valid.
    EXPECT_EQ(record(outside)->name(), "photo-1.png");
    EXPECT_EQ(contents(store->imagePathForID(outside->imageID())), contents(stable.filePath(QStringLiteral("photo.png"))));
    EXPECT_EQ(record(inside)->name(), "photo.png");

    auto gone = store->trackImageAtLocation(picture(stable.path(), QStringLiteral("gone.png"), Qt::blue), nullptr);
    // An external picture whose source is gone cannot be taken in. It is reported as missing, and
    // both consolidating calls answer false.
    QFile::remove(stable.filePath(QStringLiteral("gone.png")));
    EXPECT_FALSE(store->canConsolidateAllExternalImages());
    ASSERT_EQ(store->missingExternalImages().size(), 1u);
    EXPECT_EQ(store->missingExternalImages()[0], record(gone));
    EXPECT_FALSE(store->consolidateExternalImages());

    Error error;
    auto duplicate = store->duplicateImageFile(record(inside), &error);
    ASSERT_TRUE(duplicate);
    // Duplicates are numbered with a space, starting at 2, and not with the "-1" of imported
    // pictures.
    EXPECT_EQ(duplicate->name(), "photo 2.png");
    EXPECT_TRUE(duplicate->inPackage());
    EXPECT_EQ(contents(duplicate->path()), contents(record(inside)->path()));
    EXPECT_EQ(store->handleForName(QStringLiteral("photo 2.png")), nullptr) << "not entered in the store";
    // The picture taken in earlier is found under its new name, and through the same handle as
    // before.
    EXPECT_EQ(store->handleForName(QStringLiteral("photo-1.png")), outside);
}

TEST_F(ImageManagerTest, LegacyPicturesOfTheWorkingFolderBecomeRecords)
{
    // Both files are put into the working folder directly, so no record knows them until the next
    // call looks through the folder.
    picture(store->workingImageDir(), QStringLiteral("one.png"), Qt::red);
    picture(store->workingImageDir() + QStringLiteral("/Stamps"), QStringLiteral("two.png"), Qt::green);
    store->trackLegacyPackagedImages();
    QStringList names;
    const ValueMap images = store->imageDirectory().value(ZVDodudModel::ImagesKey).toMap();
    for (const Value& v : images)
        names << v.objectAs<ImageFile>()->name();
    // The table is keyed by identifier, so the names come in no useful order. Sorting goes by
    // character code, which puts the capital S before the small o.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Stamps", "Stamps/two.png", "one.png"}));
    // The name of a picture in a subfolder is its path relative to the working folder, and joining
    // the two again has to lead to a file that can be loaded.
    ASSERT_TRUE(store->handleForName(QStringLiteral("Stamps/two.png")));
    EXPECT_TRUE(store->handleForName(QStringLiteral("Stamps/two.png"))->image()->isValid());
}

}  // namespace
