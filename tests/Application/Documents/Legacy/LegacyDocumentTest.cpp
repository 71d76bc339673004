// A first-version archive opened as a document: untitled, of the preferred save type,
// with the comic, its warnings and an empty script; the archive's failures.

#include <Application/Documents/DodudDocument.h>
#include <Application/Documents/Files/DodudDocument+LegacyFileFormats.h>
#include <Application/Documents/Settings/AdministratorSettings.h>
#include <Application/Documents/Settings/DocumentSettings.h>
#include <Application/Documents/Storage/ApplicationStorage.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVFoundation/Archive/ZVTarchive.h>
#include <ZVFoundation/Errors/ZVFileIOError.h>

#include <Platform/Core/UserDefaults.h>

#include <tests/support/LogCapture.h>
#include <tests/support/TestPaths.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using ToonfoldDocuments::AdministratorSettings;
using ToonfoldDocuments::ApplicationStorage;
using ToonfoldDocuments::DocumentSettings;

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
