// A comic saved as one file and opened again: the bytes peers see, the save bar, the
// private temporary folders, a cut-off archive (of this format and of the first
// version), and the desktop thumbnail an archive of a comic leaves behind.

#include <tests/Application/Documents/DocumentFilesFixture.h>

#include <Application/Documents/Files/DodudDocument+LegacyFileFormats.h>
#include <Application/Documents/Files/SaveProgress.h>
#include <Application/Documents/Files/ThumbnailCacheEntry.h>
#include <Application/Documents/Window/DodudWindowController.h>

#include <tests/support/Files.h>
#include <tests/support/LogCapture.h>
#include <tests/support/TestPaths.h>
#include <tests/support/ToolRun.h>
#include <tests/support/ZVLoggingLevelScope.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVFoundation/Archive/ZVTarchive.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {

using namespace ToonfoldDocuments;

// The save bar as the document window shows it.
class ProgressWindow : public DodudWindowController {
public:
    SaveProgress saveProgress() override
    {
        SaveProgress progress;
        progress.setMaximum = [this](double m) { events << QStringLiteral("max %1").arg(m); };
        progress.setValue = [this](double v) {
            if (failAtValue >= 0 && v >= failAtValue)
                throw std::runtime_error("the disk went away");
            values.push_back(v);
            events << QStringLiteral("value");
        };
        progress.setText = [this](const QString& text) { events << text; };
        progress.finalizeSave = [this] { events << FinalizingSaveText; };
        return progress;
    }
    QStringList events;
    std::vector<double> values;
    double failAtValue = -1;
};

QStringList tarListing(const QString& archive, bool verbose)
{
    QByteArray listing;
    const QString command = QStringLiteral("tail -c +9 \"$1\" | bsdtar -t%1f -").arg(verbose ? QStringLiteral("v") : QString());
    EXPECT_TRUE(tftest::ranSuccessfully(tftest::runTool(QStringLiteral("sh"), {QStringLiteral("-c"), command, QStringLiteral("sh"), archive}),
                                        &listing));
    return QString::fromUtf8(listing).split(u'\n', Qt::SkipEmptyParts);
}

// The archive's entry order: folder by folder, in each folder its files, then its
// folders, each in name order.
QStringList packageOrder(const QString& folder, const QString& prefix = QString())
{
    QStringList order;
    const QDir dir(folder);
    for (const QString& file : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        order << prefix + file;
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        order << prefix + sub + u'/';
        order << packageOrder(dir.filePath(sub), prefix + sub + u'/');
    }
    return order;
}

// The archive cut inside its last entry's data.
void cutInsideLastEntry(const QString& archive)
{
    const QStringList entries = tarListing(archive, false);
    ASSERT_FALSE(entries.isEmpty());
    const QByteArray bytes = tftest::readFile(archive);
    const qsizetype name = bytes.lastIndexOf(entries.last().toUtf8());
    ASSERT_GT(name, 8);
    const qsizetype header = 8 + ((name - 8) / 512) * 512;
    ASSERT_LT(header + 512 + 200, bytes.size());
    ASSERT_TRUE(tftest::writeFile(archive, bytes.left(header + 512 + 200)));
}

QMap<QString, QString> pngTexts(const QString& png)
{
    QByteArray out;
    EXPECT_TRUE(tftest::ranSuccessfully(tftest::runTool(QStringLiteral("pngcheck"), {QStringLiteral("-t"), png}), &out));
    QMap<QString, QString> texts;
    // pngcheck prints each key on a line of its own and the text indented below it.
    const QStringList lines = QString::fromUtf8(out).split(u'\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QString key = lines[i].trimmed();
        if (key.startsWith(QStringLiteral("Thumb::")) && key.endsWith(u':'))
            texts.insert(key.chopped(1), lines[i + 1].trimmed());
    }
    return texts;
}

mode_t modeOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

class ArchiveTest : public documenttest::DocumentFilesTest {};

// The 6-page sample saved as an archive: the magic, the package in its order for bsdtar,
// the comic back as it was, and its desktop thumbnail named and labelled for the file.
TEST_F(ArchiveTest, TheSampleArchiveAndItsThumbnail)
{
    auto document = documentWith(6);
    QStringList sounds;
    DodudDocument::setSoundPlayer([&](const QString& name) { sounds << name; });
    const QString archive = tftest::testOutputPath(QStringLiteral("files/sample-archive"));
    QFile::remove(archive);
    platform::Error error;
    ASSERT_TRUE(saveAs(*document, archive, TFArchiveUTIType, &error)) << error.localizedFailureReason().toStdString();
    EXPECT_EQ(sounds, QStringList{QStringLiteral("savedsound3")});

    EXPECT_EQ(tftest::readFile(archive).left(8), QByteArray("dFnT0011"));
    const QStringList verbose = tarListing(archive, true);
    ASSERT_FALSE(verbose.isEmpty());
    EXPECT_TRUE(verbose.first().startsWith(u'-') || verbose.first().startsWith(u'd')) << verbose.first().toStdString();
    // The same document saved as a package holds the same files in the order the
    // archive lists them.
    const QString package = in(QStringLiteral("same.toonfold"));
    ASSERT_TRUE(document->saveToURL(QUrl::fromLocalFile(package), TFDocumentUTIType, platform::Document::SaveOperation::SaveTo, &error));
    QStringList entries = tarListing(archive, false);
    EXPECT_EQ(entries, packageOrder(package));
    for (const char* name : {"Info.plist", "index.xml.gz", "QuickLook/Thumbnail.png", "Thumbnails/Page-006.jpg"})
        EXPECT_TRUE(entries.contains(QLatin1StringView(name))) << name;

    auto reopened = open(archive, &error);
    ASSERT_TRUE(reopened) << error.localizedFailureReason().toStdString();
    ASSERT_TRUE(reopened->dodud());
    EXPECT_EQ(reopened->dodud()->pages().size(), 6u);
    EXPECT_TRUE(reopened->isArchiveDoc());
    EXPECT_EQ(reopened->fileURL(), QUrl::fromLocalFile(archive));
    EXPECT_EQ(reopened->fileType(), TFArchiveUTIType);
    EXPECT_TRUE(asked.empty());

    // The desktop's thumbnail of the file, in both sizes.
    const QByteArray uri = QUrl::fromLocalFile(archive).toEncoded();
    const QString name = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) + QStringLiteral(".png");
    const QString thumbnails = in(QStringLiteral("xdg-cache/thumbnails"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(archive).constData(), &info), 0);
    for (const auto& [folder, side] : {std::pair{QStringLiteral("x-large"), 512}, std::pair{QStringLiteral("large"), 256}}) {
        SCOPED_TRACE(folder.toStdString());
        const QString png = QDir(thumbnails).filePath(folder + u'/' + name);
        ASSERT_TRUE(QFileInfo(png).isFile()) << png.toStdString();
        const QMap<QString, QString> texts = pngTexts(png);
        EXPECT_EQ(texts.value(QStringLiteral("Thumb::URI")), QString::fromLatin1(uri));
        EXPECT_EQ(texts.value(QStringLiteral("Thumb::MTime")), QString::number(info.st_mtim.tv_sec));
        EXPECT_EQ(texts.value(QStringLiteral("Thumb::Size")), QString::number(info.st_size));
        EXPECT_EQ(texts.value(QStringLiteral("Thumb::Mimetype")), QStringLiteral("application/x-toonfold-archive"));
        EXPECT_EQ(QImage(png).size(), QSize(side, side));
        EXPECT_EQ(modeOf(png), mode_t(0600));
        EXPECT_EQ(modeOf(QFileInfo(png).absolutePath()), mode_t(0700));
        // Nothing else is left in the folder (no temporary file).
        EXPECT_EQ(QDir(QFileInfo(png).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
    EXPECT_EQ(modeOf(thumbnails), mode_t(0700));
    const QImage icon(QDir(thumbnails).filePath(QStringLiteral("x-large/") + name));
    // A clear background around the page, the page itself opaque, the corner cut away.
    EXPECT_EQ(qAlpha(icon.pixel(2, 256)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(256, 256)), 255);
    icon.save(tftest::contactSheetPath(QStringLiteral("archive-thumbnail.png")));
}

// Saving again: the entries follow the file (its new size and time) while an unchanged
// first page keeps its picture, taken from the last save; a changed one gets a new one.
TEST_F(ArchiveTest, SavingAgainKeepsTheEntriesCurrent)
{
    auto document = documentWith(3);
    const QString archive = in(QStringLiteral("again.dodud"));
    platform::Error error;
    ASSERT_TRUE(saveAs(*document, archive, TFArchiveUTIType, &error)) << error.localizedFailureReason().toStdString();
    const QByteArray uri = QUrl::fromLocalFile(archive).toEncoded();
    const QString entry = in(QStringLiteral("xdg-cache/thumbnails/x-large/"))
        + QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) + QStringLiteral(".png");
    const QImage first(entry);
    ASSERT_FALSE(first.isNull());
    const auto expectCurrent = [&](const char* when) {
        SCOPED_TRACE(when);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(archive).constData(), &info), 0);
        const QMap<QString, QString> texts = pngTexts(entry);
        EXPECT_EQ(texts.value(QStringLiteral("Thumb::MTime")), QString::number(info.st_mtim.tv_sec));
        EXPECT_EQ(texts.value(QStringLiteral("Thumb::Size")), QString::number(info.st_size));
    };

    // The script grows: another file size, the same first page.
    document->setScriptData(QByteArray("{\\rtf1\\ansi PAGE 1 and a much longer script than before}"));
    ASSERT_TRUE(document->saveToURL(QUrl::fromLocalFile(archive), TFArchiveUTIType, platform::Document::SaveOperation::Save, &error))
        << error.localizedFailureReason().toStdString();
    expectCurrent("unchanged first page");
    EXPECT_TRUE(QImage(entry) == first);

    const std::shared_ptr<Page> page = document->dodud()->pages().front();
    document->dodud()->removeElementsFromOwners(Element::ElementList(page->elements()));
    document->markDirtyPagesFrom(0, 1);
    ASSERT_TRUE(document->saveToURL(QUrl::fromLocalFile(archive), TFArchiveUTIType, platform::Document::SaveOperation::Save, &error))
        << error.localizedFailureReason().toStdString();
    expectCurrent("emptied first page");
    EXPECT_FALSE(QImage(entry) == first) << "the icon shows the page as it is now";
}

// A 10-page save: the bar's maximum is twice the page count, the thumbnails fill the
// first half, packing the second, and the save ends with the finalizing text.
TEST_F(ArchiveTest, PackingMovesTheSecondHalfOfTheSaveBar)
{
    auto document = documentWith(10);
    auto window = std::make_shared<ProgressWindow>();
    document->setWindowController(window);
    platform::Error error;
    ASSERT_TRUE(saveAs(*document, in(QStringLiteral("ten.dodud")), TFArchiveUTIType, &error)) << error.localizedFailureReason().toStdString();
    ASSERT_FALSE(window->events.isEmpty());
    EXPECT_EQ(window->events.first(), QStringLiteral("max 20"));
    EXPECT_EQ(window->events.last(), FinalizingSaveText);
    const qsizetype archiving = window->events.indexOf(ArchivingDodudText);
    ASSERT_GE(archiving, 0);
    ASSERT_GE(window->values.size(), 12u);
    // After the thumbnails the value is 10; packing moves it on from 10 towards 20.
    EXPECT_EQ(window->values[9], 10);
    for (std::size_t i = 10; i < window->values.size(); ++i) {
        EXPECT_GE(window->values[i], window->values[i - 1]);
        EXPECT_GE(window->values[i], 10);
        EXPECT_LE(window->values[i], 20);
    }
    EXPECT_GT(window->values.back(), 15);
    document->setWindowController(nullptr);
}

// Each save writes its package into a fresh private folder of the per-user cache, and
// the folder goes when the save ends, after a failed write too; a failed save leaves
// the last archive as it was.
TEST_F(ArchiveTest, EverySaveHasItsOwnPrivateFolderAndRemovesIt)
{
    auto document = documentWith(2);
    const QString archive = in(QStringLiteral("twice.dodud"));
    QStringList folders;
    tftest::LogCapture log;
    tftest::ZVLoggingLevelScope info(ZVLogLevelInfo);
    platform::Error error;
    const QString archiving = in(QStringLiteral("cache/com.zorvane.toonfold/Archiving"));
    // Packing has just finished when the sound plays: the folder is still there.
    DodudDocument::setSoundPlayer([&](const QString&) {
        const QStringList inside = QDir(archiving).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_EQ(inside.size(), 1);
        folders << QDir(archiving).filePath(inside.first());
        EXPECT_EQ(modeOf(folders.last()), mode_t(0700));
    });
    ASSERT_TRUE(saveAs(*document, archive, TFArchiveUTIType, &error));
    ASSERT_TRUE(document->save(&error));
    ASSERT_EQ(folders.size(), 2);
    EXPECT_NE(folders[0], folders[1]);
    EXPECT_TRUE(QFileInfo(folders[0]).fileName().startsWith(QStringLiteral("twice-")));
    for (const QString& folder : folders) {
        EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Creating temp storage at path: ") + folder));
    }
    EXPECT_EQ(modeOf(archiving), mode_t(0700));

    // The package write fails half-way: the folder goes all the same and the archive
    // stays as the last save left it.
    const QByteArray before = tftest::readFile(archive);
    auto window = std::make_shared<ProgressWindow>();
    window->failAtValue = 1;
    document->setWindowController(window);
    document->markDirtyPagesFrom(0, 2);
    EXPECT_FALSE(document->save(&error));
    document->setWindowController(nullptr);
    EXPECT_TRUE(QDir(archiving).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(tftest::readFile(archive), before);
    EXPECT_EQ(QDir(in(QString())).entryList({QStringLiteral("*twice*")}, QDir::Files | QDir::Hidden), QStringList{QStringLiteral("twice.dodud")});
}

// An archive cut inside its last entry asks; "OK" opens what was extracted, "Cancel"
// fails the open. The first version's archives ask the same question.
TEST_F(ArchiveTest, ACutOffArchiveAsksWhetherToKeepWhatCameBefore)
{
    auto document = documentWith(3);
    const QString archive = in(QStringLiteral("cut.dodud"));
    platform::Error error;
    ASSERT_TRUE(saveAs(*document, archive, TFArchiveUTIType, &error));
    cutInsideLastEntry(archive);
    tftest::LogCapture log;

    answers = {0};
    auto kept = open(archive, &error);
    ASSERT_TRUE(kept) << error.localizedFailureReason().toStdString();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Your file was unexpectedly short."));
    EXPECT_EQ(asked[0].message, QStringLiteral("Toonfold will attempt to display as much content from the file as possible"));
    EXPECT_EQ(asked[0].buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
    EXPECT_EQ(asked[0].defaultButton, 0);
    ASSERT_TRUE(kept->dodud());
    EXPECT_EQ(kept->dodud()->pages().size(), 3u);

    answers = {1};
    error = platform::Error();
    EXPECT_FALSE(open(archive, &error));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_FALSE(error.domain().isEmpty());

    // Without a presenter (no window) the default button answers: the open goes on.
    DodudDocument::setQuestionPresenter(nullptr);
    EXPECT_TRUE(open(archive, &error));

    // A first-version archive cut the same way goes through the same step.
    const QString legacy = in(QStringLiteral("old.tfc"));
    ASSERT_TRUE(ZVTarchive::archivePath(tftest::sourcePath(QStringLiteral("tests/fixtures/legacy/comic")), legacy, nullptr, nullptr, &error));
    cutInsideLastEntry(legacy);
    std::vector<DocumentQuestion> legacyQuestions;
    DodudDocument::setQuestionPresenter([&](const DocumentQuestion& question, const DodudDocument&) {
        legacyQuestions.push_back(question);
        return 1;
    });
    auto old = std::make_shared<DodudDocument>();
    opened.push_back(old);
    EXPECT_FALSE(readLegacyXMLArchiveFromURL(*old, QUrl::fromLocalFile(legacy), &error));
    ASSERT_EQ(legacyQuestions.size(), 1u);
    EXPECT_EQ(legacyQuestions[0].title, QStringLiteral("Your file was unexpectedly short."));
}

// A document of a script alone saves and reopens as an archive, with no thumbnail.
TEST_F(ArchiveTest, AScriptOnlyArchiveGetsNoThumbnail)
{
    auto document = std::make_shared<DodudDocument>();
    opened.push_back(document);
    document->setDocumentController(controller);
    document->setScript(std::make_shared<Script>());
    document->setScriptData(QByteArray("{\\rtf1\\ansi INT. HARBOUR - NIGHT}"));
    const QString archive = in(QStringLiteral("script.dodud"));
    platform::Error error;
    ASSERT_TRUE(saveAs(*document, archive, TFArchiveUTIType, &error)) << error.localizedFailureReason().toStdString();
    EXPECT_FALSE(QFileInfo::exists(in(QStringLiteral("xdg-cache/thumbnails"))));
    auto reopened = open(archive, &error);
    ASSERT_TRUE(reopened) << error.localizedFailureReason().toStdString();
    EXPECT_FALSE(reopened->dodud());
    EXPECT_EQ(reopened->scriptData(), document->scriptData());
}

}  // namespace
