/*
 * Takes a test from a page count to a checked archive: it builds a blank comic, drives an exporter
 * through recorded sheets and reads back what was written. A test usually makes the comic, may
 * narrow the exporter to a range, runs the export, and then looks at the entries or hands the book
 * to epubcheck. The helpers share no state of their own, but giving up capabilities lasts beyond
 * the call and should come before the folder access it is meant to affect.
 */
#include <tests/Application/Exporters/Support/BookTestSupport.h>

#include <Application/Exporters/Base/Exporter.h>

#include <tests/support/Files.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Pages/Page.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace booktest {

std::shared_ptr<Dodud> blankComic(int pageCount, platform::Size pageSize)
{
    PageFormat format;
    format.setSize(pageSize);
    auto comic = Dodud::newDodudWithPageFormat(format);
    // Whatever number of pages a new comic starts with, at most one of the two loops runs.
    // pageCount must be zero or more, since back() needs a page to return.
    while (int(comic->pages().size()) > pageCount)
        comic->deletePage(comic->pages().back());
    while (int(comic->pages().size()) < pageCount)
        comic->addPage(comic->newPage());
    return comic;
}

void chooseRange(Exporter& exporter, int from, int to)
{
    exporter.choosePagesMode(Exporter::PageMode::Range);
    exporter.controlTextDidChange(Exporter::PageField::From, QString::number(from));
    exporter.controlTextDidChange(Exporter::PageField::To, QString::number(to));
}

std::shared_ptr<exportertest::RecordingExporterSheets> runExport(Exporter& exporter, const QString& path,
                                                                 std::function<void(int position)> onPump)
{
    auto sheets = std::make_shared<exportertest::RecordingExporterSheets>();
    // The answer has to be in place before the export starts: the recording sheets call the
    // completion from within beginSavePanel, and without an answer they only store it.
    sheets->savePanelAnswer = ExporterSheets::SavePanelResult{1, path, QFileInfo(path).absolutePath()};
    sheets->onPump = std::move(onPump);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; the
    // caller gets the recorded sheets even when the export is refused.
    EXPECT_TRUE(exporter.exportInWindow(sheets));
    return sheets;
}

tftest::ZipContents zipEntries(const QString& path)
{
    tftest::ZipContents zip = tftest::readZipEntries(tftest::readFile(path));
    EXPECT_TRUE(zip.problem.isEmpty()) << path.toStdString() << ": " << zip.problem.toStdString();
    return zip;
}

QStringList entryNames(const tftest::ZipContents& zip)
{
    QStringList names;
    for (const tftest::ZipEntry& e : zip.entries)
        names.append(e.name);
    return names;
}

QByteArray entryData(const tftest::ZipContents& zip, const QString& name)
{
    // The first entry of that name wins. An empty result does not tell a missing entry from one
    // without content; entryNames does.
    for (const tftest::ZipEntry& e : zip.entries)
        if (e.name == name)
            return e.data;
    return {};
}

QStringList folderListing(const QString& folder)
{
    // Hidden and system entries are listed too, so that a temporary file left beside the export
    // shows up.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

tftest::ToolResult epubcheck(const QString& path)
{
    tftest::ToolOptions options;
    options.timeoutMs = 180000;
    options.mergeOutput = true;
    // The quick compiler alone and the serial collector halve the start of a short run.
    return tftest::runTool(QStringLiteral("java"),
                           {QStringLiteral("-XX:TieredStopAtLevel=1"), QStringLiteral("-XX:+UseSerialGC"), QStringLiteral("-jar"),
                            QStringLiteral("/usr/share/java/epubcheck.jar"), path},
                           options);
}

::testing::AssertionResult passesEpubcheck(const QString& path)
{
    const tftest::ToolResult result = epubcheck(path);
    // The message line is required besides the exit status, so a single warning is enough to fail
    // the book.
    if (result.succeeded() && result.output.contains("Messages: 0 fatals / 0 errors / 0 warnings"))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "epubcheck " << path.toStdString() << " (exit " << result.exitCode << "):\n"
                                         << result.output.toStdString();
}

bool obeyFilePermissions()
{
    if (geteuid() != 0)
        return true;
    // Version 3 of the interface splits the sets into 32-bit halves, hence the array. The pid 0
    // stands for the calling thread, so threads already running keep their capabilities.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    const unsigned overriding = 1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH | 1u << CAP_FOWNER;
    // The three capabilities have numbers below 32, so their bits are all in the first half.
    // Starting from the sets just read leaves the other bits as they were.
    data[0].effective &= ~overriding;
    return syscall(SYS_capset, &header, data) == 0;
}

QImage contactSheet(const QList<LabelledPicture>& pictures, int columns, int cellWidth)
{
    const int margin = 12, labelHeight = 22;
    const int cellHeight = cellWidth * 3 / 2;
    // Rounds up, so a last row that is not full still counts: 5 pictures in 2 columns give (5 + 1)
    // / 2 = 3 rows. With cells 220 wide and 330 high the sheet is then 476 by 1104. columns must
    // not be zero.
    const int rows = int((pictures.size() + columns - 1) / columns);
    QImage sheet(margin + columns * (cellWidth + margin), margin + rows * (cellHeight + labelHeight + margin),
                 QImage::Format_RGB32);
    sheet.fill(QColor(70, 70, 76));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const int x = margin + int(i % columns) * (cellWidth + margin);
        const int y = margin + int(i / columns) * (cellHeight + labelHeight + margin);
        QImage picture = QImage::fromData(pictures[i].encoded);
        if (!picture.isNull()) {
            picture = picture.scaled(cellWidth, cellHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            painter.drawImage(x + (cellWidth - picture.width()) / 2, y + (cellHeight - picture.height()) / 2, picture);
        } else {
            // A picture that does not decode leaves a red cell with its label, so it stands out
            // and the others keep their places.
            painter.fillRect(x, y, cellWidth, cellHeight, Qt::red);
        }
        painter.setPen(Qt::white);
        painter.drawText(QRect(x, y + cellHeight, cellWidth, labelHeight), Qt::AlignCenter, pictures[i].label);
    }
    return sheet;
}

}  // namespace booktest
