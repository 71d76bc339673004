// Pictures of a package that no element uses are deleted when the comic opens: only what
// lies in the document's working storage goes, a link goes as a link, and nothing
// outside it changes (not the package opened, not what its links lead to). The package
// (tests/fixtures/robustness/unused-pictures.toonfold) has unused records for a plain
// file, a link to a file outside the package, a folder holding a link to a folder
// outside, and a file reached through a link to that folder ("linked/keep.txt"), beside a
// photo that an element shows.

#include "RobustnessSupport.h"

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <sys/stat.h>

namespace {

// Everything below the folder, links not followed: each entry's kind and contents (a
// file's bytes, a link's target).
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QByteArray entry;
        if (info.isSymLink()) {
            entry = "link " + QFile::encodeName(info.symLinkTarget());
        } else if (info.isDir()) {
            entry = "folder";
        } else {
            QFile file(path);
            entry = "file " + (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?"));
        }
        entries.insert(QDir(folder).relativeFilePath(path), entry);
    }
    return entries;
}

bool standsThere(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

class UnusedPictures : public robustness::DocumentTest {};

TEST_F(UnusedPictures, OpeningDeletesOnlyTheWorkingStoragesCopies)
{
    const QString copy = copyOfFixture(QStringLiteral("robustness/unused-pictures.toonfold"));
    const QString around = QFileInfo(copy).absolutePath();
    const QMap<QString, QByteArray> before = snapshot(around);
    ASSERT_TRUE(before.value(QStringLiteral("unused-pictures.toonfold/Images/elsewhere.jpg")).startsWith("link "));
    platform::Error error;
    const auto document = open(copy, &error);
    ASSERT_TRUE(document && document->dodud()) << error.localizedFailureReason().toStdString();
    const QString working = document->dodud()->imageManager()->workingImageDir();
    ASSERT_FALSE(working.startsWith(around)) << "the working storage is the document's own";
    EXPECT_TRUE(QFileInfo(working + QStringLiteral("/chelsea.jpg")).isFile()) << "a picture in use stays";
    for (const char* unused : {"unused.jpg", "elsewhere.jpg", "sketches.zvlayered", "linked/keep.txt"})
        EXPECT_FALSE(standsThere(working + u'/' + QLatin1String(unused))) << unused;
    EXPECT_EQ(snapshot(around), before) << "the package and what lies beside it are as they were";
}

// Where the package's picture folder is the working folder itself (a document's own
// working storage opened again after a crash), the unused entries go from it: the link
// and the link inside the folder as links, what they lead to stays, and a file reached
// through a link to a folder outside is not removed.
TEST_F(UnusedPictures, InTheWorkingFolderLinksGoAsLinks)
{
    const QString copy = copyOfFixture(QStringLiteral("robustness/unused-pictures.toonfold"));
    const QString around = QFileInfo(copy).absolutePath();
    const QString images = copy + QStringLiteral("/Images");
    QMap<QString, QByteArray> expected = snapshot(around);
    const auto comic = Dodud::dodudWithContentsOfFile(copy);
    ASSERT_TRUE(comic);
    const std::shared_ptr<ImageManager> store = comic->imageManager();
    store->setPackagedImageDir(images);
    store->setWorkingImageDir(images);
    ASSERT_TRUE(store->preservePackagedImages());
    comic->reconnectImages();
    EXPECT_TRUE(store->discardUnusedImagesAndDelete(true, {}));

    expected.remove(QStringLiteral("unused-pictures.toonfold/Images/unused.jpg"));
    expected.remove(QStringLiteral("unused-pictures.toonfold/Images/elsewhere.jpg"));
    for (const QString& key : expected.keys())
        if (key.startsWith(QStringLiteral("unused-pictures.toonfold/Images/sketches.zvlayered")))
            expected.remove(key);
    comic->close();
    const QMap<QString, QByteArray> after = snapshot(around);
    EXPECT_FALSE(standsThere(images + QStringLiteral("/elsewhere.jpg")));
    EXPECT_FALSE(standsThere(images + QStringLiteral("/sketches.zvlayered")));
    EXPECT_TRUE(QFileInfo(images + QStringLiteral("/chelsea.jpg")).isFile());
    EXPECT_EQ(after.value(QStringLiteral("outside.jpg")), QByteArray("file outside the package\n"));
    EXPECT_EQ(after.value(QStringLiteral("outside-folder/keep.txt")), QByteArray("file kept\n"));
    EXPECT_EQ(after, expected);
}

}  // namespace
