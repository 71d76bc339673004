// Importing the pages of other comics: pictures and pages copied in, the question about
// a different page layout, Cancel between files taking back what was added, the files
// that cannot be imported, and the autoflow's random numbers.

#include <tests/Application/Documents/DocumentFilesFixture.h>

#include <Application/Documents/Import/DodudImporter.h>

#include <tests/support/Files.h>
#include <tests/support/LogCapture.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Script/Script.h>

#include <QFileInfo>

#include <cmath>
#include <set>

namespace {

using namespace ToonfoldDocuments;

// The progress sheet: what it shows, and a Cancel pressed while a given file is read.
class RecordingSheet : public DodudImporter::Sheet {
public:
    void showProgressSheet() override { events << QStringLiteral("show"); }
    void endProgressSheet() override { events << QStringLiteral("end"); }
    void setDodudProgressTotal(int v) override { events << QStringLiteral("comics %1").arg(v); }
    void setCurrentDodudProgress(int v) override
    {
        events << QStringLiteral("comic %1").arg(v);
        if (v == cancelAtComic && importer)
            importer->cancelImport();
    }
    void setPageProgressTotal(int v) override { events << QStringLiteral("pages %1").arg(v); }
    void setCurrentPageProgress(int v) override { events << QStringLiteral("page %1").arg(v); }
    void runModalSessionOnce() override { events << QStringLiteral("session"); }
    QStringList events;
    int cancelAtComic = -1;
    DodudImporter* importer = nullptr;
};

class ImportTest : public documenttest::DocumentFilesTest {
protected:
    // The standard comic of that many pages saved as a package.
    QString comicFile(const QString& name, int pages)
    {
        auto document = documentWith(pages, TFDocumentUTIType);
        const QString path = in(name + QStringLiteral(".toonfold"));
        platform::Error error;
        EXPECT_TRUE(saveAs(*document, path, TFDocumentUTIType, &error)) << error.localizedFailureReason().toStdString();
        return path;
    }
    // A square comic of one page, portrait or landscape (the same size either way).
    std::shared_ptr<DodudDocument> squareDocument(bool portrait)
    {
        auto format = platform::copyOf(*PageFormat::pageFormatWithName(QStringLiteral("A4")));
        format->setSize(platform::Size(600, 600));
        format->setPortrait(portrait);
        auto document = std::make_shared<DodudDocument>();
        document->setDocumentController(controller);
        opened.push_back(document);
        auto comic = Dodud::newDodudWithPageFormat(*format);
        document->setDodud(comic);
        comic->addPage(comic->newPage());
        return document;
    }
    // A new comic from the default template (an A4 page, as the standard comic's): its
    // pictures live in its own working storage, so imports copy into that.
    std::shared_ptr<DodudDocument> newDocument()
    {
        auto document = std::static_pointer_cast<DodudDocument>(controller->makeUntitledDocumentOfType(TFArchiveUTIType, nullptr));
        opened.push_back(document);
        return document;
    }
    std::unique_ptr<DodudImporter> importerFor(DodudDocument& document, std::shared_ptr<RecordingSheet> sheet = nullptr)
    {
        auto importer = std::make_unique<DodudImporter>();
        importer->setDodudDocument(&document);
        importer->setTempFolder(document.workingStorage());
        if (sheet) {
            sheet->importer = importer.get();
            importer->setSheet(sheet);
        }
        return importer;
    }
};

// A comic's pictures and pages come in at the end of the open comic and are its own:
// saved and opened again they are all there, with their pictures.
TEST_F(ImportTest, PicturesAndPagesAreCopiedIn)
{
    const QString source = comicFile(QStringLiteral("source"), 3);
    auto document = newDocument();
    auto sheet = std::make_shared<RecordingSheet>();
    auto importer = importerFor(*document, sheet);
    ASSERT_TRUE(importer->importComics({source}));
    EXPECT_EQ(sheet->events, (QStringList{QStringLiteral("comics 1"), QStringLiteral("show"), QStringLiteral("comic 1"),
                                          QStringLiteral("pages 3"), QStringLiteral("page 1"), QStringLiteral("page 2"),
                                          QStringLiteral("page 3"), QStringLiteral("page 4"), QStringLiteral("page 1"),
                                          QStringLiteral("session"), QStringLiteral("end")}));
    const std::shared_ptr<Dodud>& dodud = document->dodud();
    ASSERT_EQ(asked.size(), 0u);
    ASSERT_EQ(dodud->pages().size(), 4u);
    ASSERT_EQ(importer->pagesAdded().size(), 3u);
    EXPECT_EQ(importer->pagesAdded()[0], dodud->pages()[1]);
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(dodud->pages()[i]->dodud(), dodud);
    // Every picture the new pages show is a file in this comic's working storage.
    const auto handles = dodud->imageManager()->handlesOfImagesUsedByElements(dodud->pages()[3]->elements());
    ASSERT_FALSE(handles.empty());
    for (const auto& handle : handles) {
        const QString file = dodud->imageManager()->imagePathForID(handle->imageID());
        EXPECT_TRUE(file.startsWith(document->workingStorage() + u'/')) << file.toStdString();
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
    }
    EXPECT_TRUE(presenter->errors.empty());

    const QString saved = in(QStringLiteral("both.toonfold"));
    platform::Error error;
    ASSERT_TRUE(saveAs(*document, saved, TFDocumentUTIType, &error)) << error.localizedFailureReason().toStdString();
    auto reopened = open(saved, &error);
    ASSERT_TRUE(reopened && reopened->dodud());
    EXPECT_EQ(reopened->dodud()->pages().size(), 4u);
    for (const auto& warning : reopened->documentWarnings())
        ADD_FAILURE() << warning.toMap().value(QStringLiteral("description")).toString().toStdString();
}

// Three files, Cancel pressed while the second is read: the third is not read and the
// pages of the first and the second are taken back.
TEST_F(ImportTest, CancelTakesBackEveryPageAdded)
{
    const QStringList files = {comicFile(QStringLiteral("one"), 1), comicFile(QStringLiteral("two"), 2), comicFile(QStringLiteral("three"), 1)};
    auto document = newDocument();
    const Dodud::PageList before = document->dodud()->pages();
    auto sheet = std::make_shared<RecordingSheet>();
    sheet->cancelAtComic = 2;
    auto importer = importerFor(*document, sheet);
    EXPECT_FALSE(importer->importComics(files));
    EXPECT_EQ(document->dodud()->pages(), before);
    EXPECT_TRUE(importer->pagesAdded().empty());
    EXPECT_FALSE(sheet->events.contains(QStringLiteral("comic 3")));
    EXPECT_EQ(sheet->events.count(QStringLiteral("session")), 2);
    EXPECT_EQ(sheet->events.last(), QStringLiteral("end"));
}

// A comic of the same size in the other orientation asks first: "Skip" adds nothing
// and says nothing more, "Continue" imports it.
TEST_F(ImportTest, ADifferentOrientationAsksFirst)
{
    auto landscape = squareDocument(false);
    const QString path = in(QStringLiteral("Wide Square.toonfold"));
    platform::Error error;
    ASSERT_TRUE(saveAs(*landscape, path, TFDocumentUTIType, &error));
    auto document = squareDocument(true);
    ASSERT_EQ(document->dodud()->pageFormat()->size(), landscape->dodud()->pageFormat()->size());

    answers = {1, 0};
    auto importer = importerFor(*document);
    EXPECT_TRUE(importer->importComics({path}));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("The comic's page size or orientation are different."));
    EXPECT_EQ(asked[0].message, QStringLiteral("The comic \"Wide Square.toonfold\" has a different page size or orientation to the "
                                               "current comic. Do you still want to import this comic?"));
    EXPECT_EQ(asked[0].buttons, (QStringList{QStringLiteral("Continue"), QStringLiteral("Skip")}));
    EXPECT_EQ(document->dodud()->pages().size(), 1u);
    EXPECT_TRUE(presenter->errors.empty());

    EXPECT_TRUE(importer->importComics({path}));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(document->dodud()->pages().size(), 2u);

    // A comic of the same layout is not asked about.
    auto same = squareDocument(true);
    const QString samePath = in(QStringLiteral("Square.toonfold"));
    ASSERT_TRUE(saveAs(*same, samePath, TFDocumentUTIType, &error));
    EXPECT_TRUE(importer->importComics({samePath}));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(document->dodud()->pages().size(), 3u);
}

// Files that cannot be imported are skipped, each with what the user is told: a script
// alone, a file of no comic type, and a comic whose pictures cannot be copied in.
TEST_F(ImportTest, FilesThatCannotBeImported)
{
    tftest::LogCapture log;
    auto scriptOnly = std::make_shared<DodudDocument>();
    scriptOnly->setDocumentController(controller);
    opened.push_back(scriptOnly);
    scriptOnly->setScript(std::make_shared<Script>());
    const QString scriptPath = in(QStringLiteral("Screenplay.toonfold"));
    platform::Error error;
    ASSERT_TRUE(saveAs(*scriptOnly, scriptPath, TFDocumentUTIType, &error));
    const QString notes = in(QStringLiteral("notes.txt"));
    ASSERT_TRUE(tftest::writeFile(notes, "not a comic"));
    const QString source = comicFile(QStringLiteral("pictures"), 1);

    auto document = newDocument();
    auto importer = importerFor(*document);
    // The script alone: the alert, no error.
    EXPECT_FALSE(importer->importDodudAtPath(scriptPath, &error));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Could not open comic for import."));
    EXPECT_EQ(asked[0].message, QStringLiteral("Toonfold could not open the file Screenplay.toonfold in order to import it."));
    EXPECT_EQ(asked[0].buttons, QStringList{QStringLiteral("OK")});
    // No type: its error.
    platform::Error typeError;
    EXPECT_FALSE(importer->importDodudAtPath(notes, &typeError));
    EXPECT_FALSE(typeError.domain().isEmpty());

    // The pictures cannot be copied: the comic is skipped with that error, presented.
    const QString images = document->dodud()->imageManager()->workingImageDir();
    ASSERT_TRUE(images.startsWith(document->workingStorage() + u'/')) << images.toStdString();
    ASSERT_TRUE(QDir(images).removeRecursively());
    ASSERT_TRUE(tftest::writeFile(images, "in the way"));
    EXPECT_TRUE(importer->importComics({scriptPath, notes, source}));
    EXPECT_EQ(document->dodud()->pages().size(), 1u);
    EXPECT_TRUE(importer->pagesAdded().empty());
    ASSERT_EQ(presenter->errors.size(), 2u);   // the type, the pictures; the script only alerts
    EXPECT_EQ(asked.size(), 2u);
}

// randomFloatBetween(2, 4): exactly the 100 values 2, 2.02, ..., 3.98.
TEST(RandomFloatBetween, OneOfAHundredEvenlySpacedValues)
{
    ::srandom(7);
    std::set<int> steps;
    for (int i = 0; i < 20000; ++i) {
        const float value = randomFloatBetween(2, 4);
        ASSERT_GE(value, 2.0f);
        ASSERT_LT(value, 4.0f);
        const int step = int(std::lround((double(value) - 2.0) / 0.02));
        ASSERT_NEAR(double(value), 2.0 + 0.02 * step, 1e-6);
        steps.insert(step);
    }
    EXPECT_EQ(steps.size(), 100u);
    EXPECT_EQ(*steps.begin(), 0);
    EXPECT_EQ(*steps.rbegin(), 99);
}

}  // namespace
