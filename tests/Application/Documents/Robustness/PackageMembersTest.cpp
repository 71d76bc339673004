// Members of a package that are there but do not read: the document opens, shows a
// warning for each, and its save writes no default over what it could not read.

#include "RobustnessSupport.h"

#include <Application/Documents/Files/TFDocumentTypes.h>

#include <tests/support/Files.h>
#include <tests/support/LogCapture.h>
#include <tests/support/ZVLoggingLevelScope.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace ToonfoldDocuments;

// A warning without a "type" adds an empty string, so the list stays as long as the warnings.
QStringList typesOf(const platform::ValueList& warnings)
{
    QStringList types;
    for (const platform::Value& warning : warnings)
        types << warning.toMap().value(QStringLiteral("type")).toString();
    return types;
}

class PackageMembers : public robustness::DocumentTest {};

TEST_F(PackageMembers, AMemberThatDoesNotReadIsAWarningAndIsNotOverwritten)
{
    // The XML starts with a plausible element but ends before anything is closed, so a parser
    // fails partway rather than at the first byte.
    const QByteArray notXML = QByteArrayLiteral("<tf:Script zva:oid=\"1\"><tf:metaData>cut off here");
    // These 600 bytes lack the gzip signature, so nothing can be unpacked from them.
    const QByteArray cutIndex(600, 'x');
    // One way to spoil a package: `damage` changes the copy before it is opened, and `warning` is
    // the type that must then be among the document's warnings. With `kept` null, the save has
    // only to succeed.
    struct Case {
        const char* what;
        const char* fixture;
        std::function<void(const QString& package)> damage;
        const char* warning;
        const char* kept;          // a member the save writes back as it stood; null: none
        QByteArray keptBytes;
    };
    // Two of the functions capture the byte arrays above by reference, so those have to outlive
    // this table.
    const Case cases[] = {
        {"a script.xml that is no XML", "robustness/script-metadata.toonfold",
         [&](const QString& p) { tftest::writeFile(p + QStringLiteral("/script.xml"), notXML); }, "Damaged script", "script.xml", notXML},
        {"a script.xml that is a folder", "robustness/script-metadata.toonfold",
         [](const QString& p) {
             // The file goes first, because no folder can be made under a name that a file still
             // holds.
             QFile::remove(p + QStringLiteral("/script.xml"));
             QDir().mkpath(p + QStringLiteral("/script.xml/inside"));
         },
         "Damaged script", nullptr, {}},
        {"a script.rtf that is a link out of the package", "roundtrip/scripts.toonfold",
         [](const QString& p) {
             // A link's relative target counts from the folder that holds the link, so
             // "../outside.jpg" leads to the file that copyOfFixture puts beside the package. The
             // target exists; the link is not a dangling one.
             QFile::remove(p + QStringLiteral("/script.rtf"));
             QFile::link(QStringLiteral("../outside.jpg"), p + QStringLiteral("/script.rtf"));
         },
         "Unreadable script", nullptr, {}},
        {"an index cut short beside a script", "roundtrip/script-only.toonfold",
         [&](const QString& p) { tftest::writeFile(p + QStringLiteral("/index.xml.gz"), cutIndex); }, "Unreadable comic", "index.xml.gz",
         cutIndex},
        {"an information list that is no property list", "robustness/script-metadata.toonfold",
         [](const QString& p) { tftest::writeFile(p + QStringLiteral("/Info.plist"), QByteArrayLiteral("<plist><dict><key>")); },
         "Damaged information list", nullptr, {}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The damage is done to a fresh copy for each case, so neither the fixtures nor the other
        // cases are touched by it.
        const QString copy = copyOfFixture(QString::fromLatin1(c.fixture), QStringLiteral("case-%1").arg(++number));
        c.damage(copy);
        platform::Error error;
        const auto document = open(copy, &error);
        ASSERT_TRUE(document) << error.localizedFailureReason().toStdString();
        // Other warnings may stand beside the expected one; only its absence fails, and the
        // message then lists the types that were found.
        EXPECT_TRUE(typesOf(document->documentWarnings()).contains(QString::fromLatin1(c.warning)))
            << typesOf(document->documentWarnings()).join(QStringLiteral(", ")).toStdString();
        const QString saved = in(QStringLiteral("saved-%1.toonfold").arg(number));
        ASSERT_TRUE(saveAs(*document, saved, TFDocumentUTIType, &error)) << error.localizedFailureReason().toStdString();
        // The bytes have to come back exactly, which a default script or comic written in their
        // place would not give.
        if (c.kept)
            EXPECT_EQ(tftest::readFile(saved + u'/' + QString::fromLatin1(c.kept)), c.keptBytes);
    }
}

// Pictures of the package that do not reach the working storage: one that is no file is
// shown as unreadable (and the open does not wait on it); one missing from the working
// storage when the comic is saved is taken from the package it was opened from.
TEST_F(PackageMembers, APictureThatDoesNotReadIsShownAndOneMissingIsTakenFromThePackage)
{
    platform::Error error;
    {
        const QString copy = copyOfFixture(QStringLiteral("roundtrip/every-element-kind.toonfold"), QStringLiteral("fifo"));
        const QString photo = copy + QStringLiteral("/Images/chelsea.jpg");
        ASSERT_TRUE(QFile::remove(photo));
        // Opening a named pipe for reading normally blocks until something opens it for writing.
        // Nothing here does, so an ordinary read of this picture would hang the test instead of
        // failing it. The name has to be free, hence the removal before.
        ASSERT_EQ(::mkfifo(QFile::encodeName(photo).constData(), 0600), 0);
        const auto document = open(copy, &error);
        ASSERT_TRUE(document) << error.localizedFailureReason().toStdString();
        EXPECT_TRUE(typesOf(document->documentWarnings()).contains(QStringLiteral("Unreadable picture")));
    }
    // The second half needs a fresh copy, as the photo in the first is now a pipe.
    const QString copy = copyOfFixture(QStringLiteral("roundtrip/every-element-kind.toonfold"), QStringLiteral("gone"));
    const QByteArray stored = tftest::readFile(copy + QStringLiteral("/Images/chelsea.jpg"));
    const auto document = open(copy, &error);
    ASSERT_TRUE(document && document->dodud()) << error.localizedFailureReason().toStdString();
    // The removal succeeds only if the file is there, so this also checks that opening had put the
    // photo into the working storage.
    ASSERT_TRUE(QFile::remove(document->dodud()->imageManager()->workingImageDir() + QStringLiteral("/chelsea.jpg")));
    const QString saved = in(QStringLiteral("saved.toonfold"));
    ASSERT_TRUE(saveAs(*document, saved, TFDocumentUTIType, &error)) << error.localizedFailureReason().toStdString();
    EXPECT_EQ(tftest::readFile(saved + QStringLiteral("/Images/chelsea.jpg")), stored);
}

// Once the script that replaced an unreadable "script.xml" changes, the save writes it.
TEST_F(PackageMembers, AScriptChangedAfterItsFileDidNotReadIsSaved)
{
    const QString copy = copyOfFixture(QStringLiteral("robustness/script-metadata.toonfold"));
    tftest::writeFile(copy + QStringLiteral("/script.xml"), QByteArrayLiteral("not a script"));
    platform::Error error;
    const auto document = open(copy, &error);
    ASSERT_TRUE(document && document->script());
    // This change is what the test turns on: left alone, the unreadable bytes would be written
    // back as they stood, as the first case of the table above shows.
    document->script()->metaData()->setAuthor(QStringLiteral("Rui Costa"));
    const QString saved = in(QStringLiteral("saved.toonfold"));
    ASSERT_TRUE(saveAs(*document, saved, TFDocumentUTIType, &error)) << error.localizedFailureReason().toStdString();
    const auto reopened = open(saved, &error);
    ASSERT_TRUE(reopened && reopened->script());
    EXPECT_EQ(reopened->script()->metaData()->author(), QStringLiteral("Rui Costa"));
    // No warning on reopening means that the unreadable text did not travel along into the saved
    // package.
    EXPECT_TRUE(reopened->documentWarnings().isEmpty());
}

// A folder where the index is expected is logged with its size.
TEST_F(PackageMembers, AFolderInPlaceOfTheIndexIsLoggedWithItsSize)
{
    const QString package = in(QStringLiteral("folder-index.toonfold"));
    const QString folder = package + QStringLiteral("/index.xml.gz");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Some file systems size a folder by its entries, so forty long names help to give it a length
    // other than zero.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(tftest::writeFile(folder + QStringLiteral("/entry-with-a-long-name-%1").arg(i), "x"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    // With a size of zero the message could not show that the folder's real size was logged, so
    // the test is skipped there.
    if (st.st_size == 0)
        GTEST_SKIP() << "this file system gives folders no size";
    tftest::ZVLoggingLevelScope level{ZVLogLevelInfo};
    tftest::LogCapture log;
    // The index is read directly from the path, without opening a document. For a folder of 4096
    // bytes the log has to contain "file is truncated - length: 4096".
    EXPECT_TRUE(Dodud::indexXMLForPath(package).isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("file is truncated - length: %1").arg(qint64(st.st_size))))
        << log.lines().join(u'\n').toStdString();
}

}  // namespace
