#pragma once

// What the tests of the book and comic-archive exports share: where the build folder
// keeps their samples, epubcheck, a contact sheet of page pictures, and a read-only
// folder that stays read-only for a test run as root.

#include <tests/support/ToolRun.h>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace booktest {

// A path below the build folder (CMAKE_BINARY_DIR), e.g. "test-output/export/sample.epub".
QString buildPath(const QString& relative);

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
