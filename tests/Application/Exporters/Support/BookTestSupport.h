#pragma once

// What the tests of the book and comic-archive exports share: comics and exports run
// through recorded sheets, the archives' entries, epubcheck, a contact sheet of page pictures, and a read-only
// folder that stays read-only for a test run as root.

#include <tests/Application/Exporters/Support/RecordingExporterSheets.h>
#include <tests/support/ToolRun.h>
#include <tests/support/ZipEntries.h>

#include <Platform/Core/Geometry.h>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Dodud;
class Exporter;

namespace booktest {

// A comic of blank pages of the size (A4 when not given).
std::shared_ptr<Dodud> blankComic(int pageCount, platform::Size pageSize = platform::Size(595.28, 841.89));

// The range fields of the exporter set to `from` … `to` (one-based), the range chosen.
void chooseRange(Exporter& exporter, int from, int to);

// Runs an export to `path` through the recording sheets, the save panel answered with OK;
// `onPump` sees each pump of the progress sheet (to press Cancel).
std::shared_ptr<exportertest::RecordingExporterSheets> runExport(Exporter& exporter, const QString& path,
                                                                 std::function<void(int position)> onPump = {});

// The archive's entries; a failed test when it cannot be read.
tftest::ZipContents zipEntries(const QString& path);
QStringList entryNames(const tftest::ZipContents& zip);
// The text of the entry of that name; empty when there is none.
QByteArray entryData(const tftest::ZipContents& zip, const QString& name);

// The files in the folder, by name.
QStringList folderListing(const QString& folder);

// epubcheck on the book, run through Java (its wrapper needs binfmt_misc).
tftest::ToolResult epubcheck(const QString& path);
// "Messages: 0 fatals / 0 errors / 0 warnings" in its report.
::testing::AssertionResult passesEpubcheck(const QString& path);

// Makes the calling process obey file permissions even as root, by dropping the
// capabilities that override them from its effective set (each test case runs in a
// process of its own). False when they cannot be dropped.
bool obeyFilePermissions();

struct LabelledPicture {
    QString label;
    QByteArray encoded;
};
// The pictures side by side in rows of `columns`, each scaled into a cell and labelled
// below.
QImage contactSheet(const QList<LabelledPicture>& pictures, int columns, int cellWidth = 220);

}  // namespace booktest
