// Import conversion: which files need it, EPS and PostScript through the real converter
// program, its failures and its time limit, ICNS icons, reserved names, and the removal
// of converted files.

#include "PDFTestSupport.h"

#include <tests/support/Files.h>
#include <tests/support/Pixels.h>
#include <tests/support/TestPaths.h>
#include <tests/support/ToolRun.h>

#include <ZVGraphicsKit/Images/ZVImage.h>

#include <Platform/Graphics/BitmapContext.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <thread>
#include <vector>

using namespace pdftest;
using namespace tftest;

namespace {

const QString kStar = tftest::sourcePath(QStringLiteral("tests/fixtures/vectorsmith/star.eps"));
// TF_AUXILIARY_DIR names the folder in which the converter program is looked up, so the path of
// the built program is cut down to its folder.
const QString kConverterFolder = QFileInfo(tftest::buildPath(QStringLiteral("bin/Vectorsmith"))).absolutePath();

// Each test gets a temporary folder of its own, so that what the conversion leaves
// there can be counted.
class FileConversionTest : public ::testing::Test {
protected:
    // The folder `root` is a member and exists before TMPDIR is changed, so it lies outside the
    // folder that is counted. Inputs go to "in" and results to "tmp"; in one folder the inputs
    // would show up in temporaryItems().
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("tmp")) && QDir(root.path()).mkpath(QStringLiteral("in")));
        savedTemporaryFolder = qgetenv("TMPDIR");
        qputenv("TMPDIR", temporaryFolder().toUtf8());
        qputenv("TF_AUXILIARY_DIR", kConverterFolder.toUtf8());
    }
    void TearDown() override
    {
        // Environment variables belong to the whole process, so a value left here would steer the
        // tests that run later.
        qputenv("TMPDIR", savedTemporaryFolder);
        qunsetenv("TF_AUXILIARY_DIR");
    }
    QString temporaryFolder() const { return root.filePath(QStringLiteral("tmp")); }
    QString input(const QString& name) const { return root.filePath(QStringLiteral("in/") + name); }
    QStringList temporaryItems() const
    {
        // Hidden entries count too, and the sorted order lets a test compare the answer with a
        // fixed list.
        return QDir(temporaryFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir root;
    QByteArray savedTemporaryFolder;
};

// An ICNS file of one square icon per size and colour, made with Qt's ICNS writer: the
// elements of the single-icon files Qt writes, under one header.
QByteArray icnsFile(const std::vector<std::pair<int, QRgb>>& icons)
{
    QByteArray elements;
    for (const auto& [size, colour] : icons) {
        QImage icon(size, size, QImage::Format_ARGB32);
        icon.fill(colour);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "icns");
        if (!writer.write(icon))
            return {};
        const QByteArray one = buffer.data();
        // An ICNS file has an 8-byte header, then elements that each begin with a 4-byte type and
        // a big-endian length. That length counts those 8 bytes too, so adding it to `at` leads to
        // the next element.
        for (qsizetype at = 8; at + 8 <= one.size();) {
            const quint32 length = qFromBigEndian<quint32>(one.constData() + at + 4);
            // A length of 0 would keep `at` in place and the loop would never end; one that runs
            // past the buffer would make mid() cut the element short.
            if (length < 8 || at + length > quint32(one.size()))
                return {};
            // A table of contents describes the single-icon file it came from and would be wrong
            // for the joined one.
            if (one.mid(at, 4) != "TOC ")
                elements.append(one.mid(at, length));
            at += length;
        }
    }
    QByteArray file("icns");
    // The length covers the header as well: 100 bytes of elements give 108. It is put into
    // big-endian order before its bytes are copied.
    const quint32 total = qToBigEndian(quint32(8 + elements.size()));
    file.append(reinterpret_cast<const char*>(&total), 4);
    return file + elements;
}

}  // namespace

TEST_F(FileConversionTest, FindsFilesThatNeedConversionByNameAndHeader)
{
    const QByteArray png = [] {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImage(2, 2, QImage::Format_RGB32).save(&buffer, "PNG");
        return buffer.data();
    }();
    // The extensions EPS and PS count in capitals, small letters or a mix, and outweigh the
    // content even when the file is missing. Other names are judged by the header, for which the
    // four bytes "%!PS" are too few. Icons go by a lower-case "icns" at the end of the name, with
    // or without a dot.
    const struct {
        const char* name;
        QByteArray content;   // null: no file
        bool eps;
        bool needsConversion;
    } cases[] = {
        {"picture.EPS", png, true, true},
        {"picture.Ps", png, true, true},
        {"missing.eps", {}, true, true},
        {"dos-eps", QByteArray("\xC5\xD0\xD3\xC6\x1E\x00", 6), true, true},
        {"adobe", "%!PS-Adobe-3.0 EPSF-3.0\n", true, true},
        {"four-bytes", "%!PS", false, false},
        {"photo.png", png, false, false},
        {"no-header", png, false, false},
        {"missing", {}, false, false},
        {"app.icns", png, false, true},
        {"APP.ICNS", png, false, false},
        {"icons", png, false, false},
        {"picns", png, false, true},
        {"drawing.ICNS", "%!PS-Adobe-3.0\n", true, true},
    };
    for (const auto& c : cases) {
        const QString file = input(QString::fromLatin1(c.name));
        if (!c.content.isNull()) {
            ASSERT_TRUE(writeFile(file, c.content));
        }
        EXPECT_EQ(ZVImage::isEPSFile(file), c.eps) << c.name;
        EXPECT_EQ(ZVImage::fileNeedsConversion(file), c.needsConversion) << c.name;
    }
    // A file that needs no conversion comes back under its own path, and no copy of it is made in
    // the temporary folder.
    EXPECT_EQ(ZVImage::convertFileAtPath(input(QStringLiteral("photo.png"))), input(QStringLiteral("photo.png")));
    EXPECT_TRUE(temporaryItems().isEmpty());
}

TEST_F(FileConversionTest, ConvertsEPSAndPostScriptIntoNewPDFFiles)
{
    const QByteArray star = [] {
        QFile f(kStar);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(star.isEmpty());
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"logo.eps", "logo.pdf"},
        {"logo.eps", "logo 1.pdf"},        // the first name is taken now
        {"drawing", "drawing.pdf"},        // PostScript by its header
        {"-dNOSAFER étoile 星.eps", "-dNOSAFER étoile 星.pdf"},   // taken literally
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = input(QString::fromUtf8(c.name));
        // The second logo.eps finds its input in place, so the same file is converted twice and
        // only the name of the result differs.
        if (!QFile::exists(file)) {
            ASSERT_TRUE(writeFile(file, star));
        }
        const QString pdf = ZVImage::convertFileAtPath(file);
        EXPECT_EQ(pdf, QDir(temporaryFolder()).filePath(QString::fromUtf8(c.expected)));
        ASSERT_FALSE(pdf.isEmpty());
        EXPECT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}).exitCode, 0);
        // The import goes on with a vector picture of the EPS's bounding box.
        const auto image = ZVImage::initWithContentsOfFile(pdf);
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->isVector());
        EXPECT_EQ(image->size(), platform::Size(120, 80));
        auto context = platform::BitmapContext::create(120, 80);
        {
            platform::GraphicsContext::CurrentScope scope(context.get());
            image->drawInRect(platform::Rect(0, 0, 120, 80), {});
        }
        // Image rows count from the top, the star's y from the bottom: its point (15, 15) is in
        // row 65 and (60, 45) in row 35.
        EXPECT_TRUE(rgbNear(context->image().pixel(15, 80 - 15), qRgb(255, 0, 0), 8));
        EXPECT_TRUE(rgbNear(context->image().pixel(60, 80 - 45), qRgb(0, 0, 255), 8));
    }
    // Nothing but the converted files: the converter's own scratch folder is gone.
    EXPECT_EQ(temporaryItems(), QStringList({QStringLiteral("-dNOSAFER étoile 星.pdf"), QStringLiteral("drawing.pdf"),
                                             QStringLiteral("logo 1.pdf"), QStringLiteral("logo.pdf")}));
}

TEST_F(FileConversionTest, FailedConversionsAnswerNullAndLeaveNoFile)
{
    const QString empty = root.filePath(QStringLiteral("no-converter"));
    const QString notExecutable = root.filePath(QStringLiteral("not-executable"));
    ASSERT_TRUE(QDir().mkpath(empty) && QDir().mkpath(notExecutable));
    ASSERT_TRUE(writeFile(notExecutable + QStringLiteral("/Vectorsmith"), "#!/bin/sh\nexit 0\n"));
    // The rows fail for different reasons: an operator PostScript does not know, an input that was
    // never written, an empty converter folder, and one where a plain script file has the
    // program's name.
    const struct {
        const char* name;
        QByteArray content;
        QString converterFolder;
    } cases[] = {
        {"undefined.ps", "%!PS\nthisoperatordoesnotexist\nshowpage\n", kConverterFolder},
        {"unreadable.eps", {}, kConverterFolder},
        {"star.eps", "%!PS-Adobe-3.0 EPSF-3.0\n", empty},
        {"star.eps", "%!PS-Adobe-3.0 EPSF-3.0\n", notExecutable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("TF_AUXILIARY_DIR", c.converterFolder.toUtf8());
        const QString file = input(QString::fromLatin1(c.name));
        // Two rows share the name star.eps, so what an earlier row wrote is taken away first.
        QFile::remove(file);
        if (!c.content.isNull()) {
            ASSERT_TRUE(writeFile(file, c.content));
        }
        EXPECT_TRUE(ZVImage::convertFileAtPath(file).isNull());
        EXPECT_TRUE(temporaryItems().isEmpty()) << temporaryItems().join(u' ').toStdString();
    }
}

TEST_F(FileConversionTest, LoopingPostScriptIsStoppedAtTheTimeLimit)
{
    const QString file = input(QStringLiteral("forever.ps"));
    ASSERT_TRUE(writeFile(file, "%!PS\n{} loop\n"));
    ZVImage::setEPSConversionTimeLimit(2000);
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(ZVImage::convertFileAtPath(file).isNull());
    const qint64 elapsed = timer.elapsed();
    // Ending before 2000 ms would mean that the converter failed by itself and not through the
    // limit. The upper bound leaves 13 seconds for starting the program, stopping it and clearing
    // up.
    EXPECT_GE(elapsed, 2000);
    EXPECT_LT(elapsed, 15000);
    EXPECT_TRUE(temporaryItems().isEmpty()) << temporaryItems().join(u' ').toStdString();
    // No converter is left running on the file.
    QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        QFile commandLine(processes.next() + QStringLiteral("/cmdline"));
        // Opening fails for a process that has ended since it was listed, and it is passed over.
        // The input lies in this test's own folder, so its path in a command line points to the
        // converter started above.
        if (commandLine.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(commandLine.readAll().contains(file.toUtf8())) << processes.filePath().toStdString();
        }
    }
}

TEST_F(FileConversionTest, ConvertsTheLargestIconIntoTIFF)
{
    // The largest icon stands in the middle and each size has a colour of its own, so taking the
    // first or the last element would give the wrong size and colour.
    const QByteArray icns = icnsFile({{16, qRgb(0, 0, 255)}, {128, qRgb(0, 255, 0)}, {32, qRgb(255, 0, 0)}});
    ASSERT_FALSE(icns.isEmpty()) << "Qt's ICNS plugin writes no ICNS";
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"app.icns", "app.tiff"},
        {"app.icns", "app 1.tiff"},
        {"picns", "picns.tiff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = input(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeFile(file, icns));
        const QString tiff = ZVImage::convertFileAtPath(file);
        // The ending is replaced where there is one and added where there is none: app.icns
        // becomes app.tiff and "picns" becomes picns.tiff. The second app.icns finds app.tiff
        // taken and gets a number.
        ASSERT_EQ(tiff, QDir(temporaryFolder()).filePath(QString::fromLatin1(c.expected)));
        QImageReader reader(tiff);
        EXPECT_EQ(reader.format(), "tiff");
        const QImage image = reader.read();
        EXPECT_EQ(image.size(), QSize(128, 128));
        EXPECT_TRUE(rgbNear(image.pixel(64, 64), qRgb(0, 255, 0), 8));
    }
}

TEST_F(FileConversionTest, UnreadableIconsAnswerNullAndLeaveNoFile)
{
    const struct {
        const char* name;
        QByteArray content;   // null: no file
    } cases[] = {
        {"broken.icns", "icns\x00\x00\x00\x10garbage!"},
        {"empty.icns", ""},
        {"missing.icns", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = input(QString::fromLatin1(c.name));
        if (!c.content.isNull()) {
            ASSERT_TRUE(writeFile(file, c.content));
        }
        EXPECT_TRUE(ZVImage::convertFileAtPath(file).isNull());
        EXPECT_TRUE(temporaryItems().isEmpty()) << temporaryItems().join(u' ').toStdString();
    }
}

TEST_F(FileConversionTest, ReservedNamesAreDistinctWhenReservedAtOnce)
{
    constexpr int kThreads = 8, kEach = 16;
    // Each thread appends to a list of its own, and the vector has its full size before the first
    // thread starts, so the lists need no lock.
    std::vector<QStringList> names(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                names[t].append(ZVImage::_safeFileNameForFile(QStringLiteral("/elsewhere/logo.pdf"), temporaryFolder()));
        });
    for (std::thread& thread : threads)
        thread.join();
    std::set<QString> distinct;
    for (const QStringList& list : names)
        for (const QString& name : list) {
            // The reservation is the empty file itself: it has to exist when the name is answered,
            // or another caller could get the same one.
            EXPECT_TRUE(QFileInfo(name).isFile()) << name.toStdString();
            EXPECT_EQ(QFileInfo(name).size(), 0);
            distinct.insert(name);
        }
    // A set drops repeats, so 8 × 16 = 128 entries mean that no name was given twice. The first is
    // logo.pdf without a number, which makes "logo 127.pdf" the last.
    EXPECT_EQ(distinct.size(), std::size_t(kThreads * kEach));
    EXPECT_TRUE(distinct.count(QDir(temporaryFolder()).filePath(QStringLiteral("logo.pdf"))));
    EXPECT_TRUE(distinct.count(QDir(temporaryFolder()).filePath(QStringLiteral("logo 1.pdf"))));
    EXPECT_TRUE(distinct.count(QDir(temporaryFolder()).filePath(QStringLiteral("logo %1.pdf").arg(kThreads * kEach - 1))));
}

// The test program runs itself a second time to convert a file, and looks for the file
// after that run has ended.
TEST_F(FileConversionTest, ConvertedFilesAreRemovedWhenTheProgramEnds)
{
    // The variable is set only for the second run, so it tells the two roles apart; the child
    // leaves at the return below and starts no further program.
    const QByteArray child = qgetenv("ZV_CONVERSION_CHILD_INPUT");
    if (!child.isEmpty()) {
        // The child's SetUp has pointed TMPDIR at a folder of its own, which disappears with its
        // fixture. In the parent's folder a missing file can only be the work of the conversion's
        // clean-up.
        qputenv("TMPDIR", qgetenv("ZV_CONVERSION_CHILD_TMPDIR"));
        const QString tiff = ZVImage::convertFileAtPath(QString::fromUtf8(child));
        ASSERT_TRUE(QFileInfo(tiff).isFile());
        // The parent searches the output for this line as proof that the file existed; without it,
        // a conversion that made nothing would pass too.
        std::printf("converted: %s\n", tiff.toUtf8().constData());
        return;
    }
    const QString file = input(QStringLiteral("app.icns"));
    ASSERT_TRUE(writeFile(file, icnsFile({{32, qRgb(255, 0, 0)}})));
    const ToolResult run = runTool(QCoreApplication::applicationFilePath(),
                                   {QStringLiteral("--gtest_filter=FileConversionTest.ConvertedFilesAreRemovedWhenTheProgramEnds")},
                                   {.environment = {QStringLiteral("ZV_CONVERSION_CHILD_INPUT=") + file,
                                                    QStringLiteral("ZV_CONVERSION_CHILD_TMPDIR=") + temporaryFolder(),
                                                    // the child's own test folder goes there
                                                    QStringLiteral("TMPDIR=") + root.path()}});
    ASSERT_TRUE(run.ran);
    const QByteArray output = run.output;
    EXPECT_EQ(run.exitCode, 0) << output.constData();
    const QString expected = QDir(temporaryFolder()).filePath(QStringLiteral("app.tiff"));
    EXPECT_TRUE(output.contains("converted: " + expected.toUtf8())) << output.constData();
    EXPECT_FALSE(QFile::exists(expected));
    EXPECT_TRUE(temporaryItems().isEmpty()) << temporaryItems().join(u' ').toStdString();
}
