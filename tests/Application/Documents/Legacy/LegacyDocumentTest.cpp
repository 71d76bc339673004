// A first-version archive opened as a document: untitled, of the preferred save type,
// with the comic, its warnings and an empty script; the archive's failures; the open by
// type through the document, its save as a package and the package opened again.

#include <Application/Documents/DodudDocument.h>
#include <Application/Documents/Files/DodudDocument+LegacyFileFormats.h>
#include <Application/Documents/Files/TFDocumentTypes.h>
#include <Application/Documents/Settings/AdministratorSettings.h>
#include <Application/Documents/Settings/DocumentSettings.h>
#include <Application/Documents/Storage/ApplicationStorage.h>

#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVFoundation/Archive/ZVTarchive.h>
#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>

#include <Platform/Core/Documents/DocumentController.h>
#include <Platform/Core/UserDefaults.h>

#include <tests/support/LogCapture.h>
#include <tests/support/TestPaths.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using ToonfoldDocuments::AdministratorSettings;
using ToonfoldDocuments::ApplicationStorage;
using ToonfoldDocuments::DocumentSettings;

// The comic's index XML, its revision dates and the document's working folder (where
// its pictures are kept while it is open) masked, and its numbers cut to four significant
// digits: geometry is stored with six, and a balloon recomputes its parts' outlines from
// the stored numbers, so the last digit may move once.
QString comparableIndexXML(const std::shared_ptr<Dodud>& comic)
{
    ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
    archiver.encodeRootObject(platform::Value(comic));
    static const QRegularExpression date(QStringLiteral("\\d{4}-\\d\\d-\\d\\d%20\\d\\d:\\d\\d:\\d\\d%20\\+0000"));
    static const QRegularExpression storage(QStringLiteral("\"[^\"]*/Images/"));
    static const QRegularExpression number(QStringLiteral("=\"(-?\\d+\\.\\d+)\""));
    const QString xml = QString::fromUtf8(archiver.xmlData())
                            .replace(date, QStringLiteral("DATE"))
                            .replace(storage, QStringLiteral("\"STORAGE/Images/"));
    QString out;
    qsizetype last = 0;
    for (auto it = number.globalMatch(xml); it.hasNext();) {
        const auto match = it.next();
        out += xml.mid(last, match.capturedStart(1) - last);
        out += QString::number(match.captured(1).toDouble(), 'g', 4);
        last = match.capturedEnd(1);
    }
    return out + xml.mid(last);
}

class LegacyDocumentTest : public testing::Test {
protected:
    void SetUp() override
    {
        ApplicationStorage::setShared(std::make_shared<ApplicationStorage>(dir.path(), QStringLiteral("com.zorvane.toonfold")));
        DocumentSettings::setUserDefaults(std::make_shared<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.plist"))));
        DocumentSettings::setAdministratorSettings(
            std::make_shared<AdministratorSettings>(QStringList{dir.filePath(QStringLiteral("Admin Settings.plist"))}));
    }
    void TearDown() override
    {
        DocumentSettings::setUserDefaults(nullptr);
        DocumentSettings::setAdministratorSettings(nullptr);
        ApplicationStorage::setShared(nullptr);
    }

    // The fixture folder packed as the first version packed its documents.
    QString archiveOf(const QString& fixture)
    {
        const QString archive = dir.filePath(fixture + QStringLiteral(".tfc"));
        platform::Error error;
        EXPECT_TRUE(ZVTarchive::archivePath(tftest::sourcePath(QStringLiteral("tests/fixtures/legacy/") + fixture), archive, nullptr,
                                            nullptr, &error));
        return archive;
    }

    QTemporaryDir dir;
};

// Through the document as the application opens a file: the type of a ".comicdoc" file
// chooses the first-version reader; the document is untitled with the preferred save
// type; saving writes a package (through the document's safe saving), left in the build
// folder to look at, and that package opens as the same comic.
TEST_F(LegacyDocumentTest, AFirstVersionFileOpensByItsTypeAndSavesAsAPackage)
{
    tftest::LogCapture log;
    DocumentSettings::userDefaults().setBool(ToonfoldDocuments::NewDocumentSaveAsPackageKey, true);
    const auto controller = std::make_shared<platform::DocumentController>();
    DodudDocument::configureDocumentController(*controller);
    const QString old = dir.filePath(QStringLiteral("Old comic.comicdoc"));
    ASSERT_TRUE(QFile::rename(archiveOf(QStringLiteral("comic")), old));
    const QUrl url = QUrl::fromLocalFile(old);
    EXPECT_EQ(controller->typeForContentsOfURL(url, nullptr), TF1ArchiveUTIType);

    // The archive type, by identifier or by name, is read; the first version's package and
    // template types are not (no error).
    struct Case {
        QString type;
        bool opens;
    };
    const Case cases[] = {
        {TF1ArchiveUTIType, true},
        {QStringLiteral("Toonfold 1 Archive"), true},
        {TF1DocumentUTIType, false},
        {TF1TemplateUTIType, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        auto document = std::make_shared<DodudDocument>();
        platform::Error error;
        EXPECT_EQ(document->readFromURL(url, c.type, &error), c.opens) << error.localizedDescription().toStdString();
        EXPECT_TRUE(error.domain().isEmpty()) << error.domain().toStdString();
        EXPECT_EQ(document->dodud() != nullptr, c.opens);
        document->close();
    }

    platform::Error error;
    const auto document = std::dynamic_pointer_cast<DodudDocument>(
        controller->makeDocumentWithContentsOfURL(url, controller->typeForContentsOfURL(url, nullptr), &error));
    ASSERT_TRUE(document) << error.localizedDescription().toStdString();
    ASSERT_TRUE(document->dodud());
    EXPECT_EQ(document->dodud()->pages().size(), 2u);
    EXPECT_TRUE(document->fileURL().isEmpty());
    EXPECT_EQ(document->fileType(), TFDocumentUTIType);
    EXPECT_TRUE(document->script());
    EXPECT_FALSE(document->documentWarnings().isEmpty());
    const QString converted = comparableIndexXML(document->dodud());

    // Saved where a person can look at it; whatever an earlier run left there is replaced.
    const QString package = tftest::testOutputPath(QStringLiteral("files/legacy-converted"));
    ASSERT_TRUE(document->saveToURL(QUrl::fromLocalFile(package), document->fileType(), platform::Document::SaveOperation::SaveAs, &error))
        << error.localizedFailureReason().toStdString();
    EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(package));
    EXPECT_FALSE(document->isDocumentEdited());
    for (const char* name : {"index.xml.gz", "Info.plist", "Images/harbour.jpg", "Thumbnails/Page-001.jpg", "Thumbnails/Page-002.jpg"})
        EXPECT_TRUE(QFileInfo(package + QLatin1Char('/') + QLatin1String(name)).isFile()) << name;
    EXPECT_FALSE(QFileInfo::exists(old + QStringLiteral(".toonfold"))) << "nothing is written beside the old file";

    const auto reopened = std::dynamic_pointer_cast<DodudDocument>(
        controller->makeDocumentWithContentsOfURL(QUrl::fromLocalFile(package), TFDocumentUTIType, &error));
    ASSERT_TRUE(reopened) << error.localizedDescription().toStdString();
    ASSERT_TRUE(reopened->dodud());
    EXPECT_EQ(reopened->fileURL(), QUrl::fromLocalFile(package)) << "a current package keeps its file";
    // The save put its revision entry before the converted comic's own.
    const platform::ValueList history = reopened->dodud()->revisionHistory();
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history.back().toMap().value(QStringLiteral("Version")).toString(), QStringLiteral("1.X"));
    reopened->dodud()->setRevisionHistory({history.back()});
    const QString back = comparableIndexXML(reopened->dodud());
    qsizetype at = 0;
    while (at < std::min(converted.size(), back.size()) && converted[at] == back[at])
        ++at;
    EXPECT_EQ(at, converted.size()) << "converted: " << converted.mid(std::max<qsizetype>(0, at - 200), 400).toStdString()
                                    << "\nreopened:  " << back.mid(std::max<qsizetype>(0, at - 200), 400).toStdString();
    EXPECT_EQ(back.size(), converted.size());
    reopened->close();
    document->close();
}

TEST_F(LegacyDocumentTest, TheArchiveOpensAsAnUntitledDocumentOfTheCurrentFormat)
{
    tftest::LogCapture log;
    auto document = std::make_shared<DodudDocument>();
    document->setFileURL(QUrl::fromLocalFile(dir.filePath(QStringLiteral("old name"))));
    platform::Error error;
    ASSERT_TRUE(ToonfoldDocuments::readLegacyXMLArchiveFromURL(*document, QUrl::fromLocalFile(archiveOf(QStringLiteral("comic"))),
                                                               &error))
        << error.localizedDescription().toStdString();
    ASSERT_TRUE(document->dodud());
    EXPECT_EQ(document->dodud()->pages().size(), 2u);
    EXPECT_TRUE(document->fileURL().isEmpty());
    EXPECT_EQ(document->fileType(), DodudDocument::preferredSaveType());
    ASSERT_TRUE(document->script());
    // The pictures are the working storage's, and the lost one is among the warnings.
    EXPECT_TRUE(QFileInfo(document->workingStorage() + QStringLiteral("/Images/harbour.jpg")).isFile());
    bool warned = false;
    for (const platform::Value& warning : document->documentWarnings())
        warned |= warning.toMap().value(QStringLiteral("description")).toString().contains(QStringLiteral("lost.jpg"));
    EXPECT_TRUE(warned);
}

TEST_F(LegacyDocumentTest, FailuresOfTheArchive)
{
    tftest::LogCapture log;
    // Not a file's URL: no, without an error.
    {
        auto document = std::make_shared<DodudDocument>();
        platform::Error error;
        EXPECT_FALSE(ToonfoldDocuments::readLegacyXMLArchiveFromURL(*document, QUrl(QStringLiteral("https://example.com/a.tfc")), &error));
        EXPECT_EQ(error.code(), 0);
    }
    // No main file nor backup: no, without an error; still untitled with a script.
    {
        auto document = std::make_shared<DodudDocument>();
        platform::Error error;
        EXPECT_FALSE(ToonfoldDocuments::readLegacyXMLArchiveFromURL(
            *document, QUrl::fromLocalFile(archiveOf(QStringLiteral("no-main-file"))), &error));
        EXPECT_EQ(error.code(), 0);
        EXPECT_TRUE(document->fileURL().isEmpty());
        EXPECT_TRUE(document->script());
    }
    // Not an archive at all.
    {
        const QString bogus = dir.filePath(QStringLiteral("bogus.tfc"));
        QFile file(bogus);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is no archive");
        file.close();
        auto document = std::make_shared<DodudDocument>();
        platform::Error error;
        EXPECT_FALSE(ToonfoldDocuments::readLegacyXMLArchiveFromURL(*document, QUrl::fromLocalFile(bogus), &error));
        EXPECT_TRUE(log.contains(QStringLiteral("Unable to unarchive legacy file")));
    }
}

}  // namespace
