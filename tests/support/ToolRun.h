#pragma once

// Running a peer tool (or the test program itself) from a test: never through a shell,
// always with a time limit.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace tftest {

struct ToolOptions {
    QByteArray input;               // written to the tool's standard input, which is then closed
    int timeoutMs = 60000;          // the tool is killed after this
    bool mergeOutput = false;       // standard error into `output`
    QString workingDirectory;       // empty: the test's own
    QStringList environment;        // "NAME=value" entries added to the test's environment
};

struct ToolResult {
    QString program;
    bool ran = false;               // started and finished within the time limit
    int exitCode = -1;              // -1 when it did not run or did not exit normally
    QByteArray output;
    QByteArray error;

    bool succeeded() const { return ran && exitCode == 0; }
};

ToolResult runTool(const QString& program, const QStringList& arguments, const ToolOptions& options = {});

// The path of an installed program, or an empty string (tests that need it skip).
QString installedTool(const QString& name);
// runTool for a peer tool that is optional: nothing when it is not installed.
std::optional<ToolResult> runInstalledTool(const QString& program, const QStringList& arguments,
                                           const ToolOptions& options = {});

// The PDF in qpdf's uncompressed, editable form (--qdf, no object streams), for tests
// that look at its content streams; empty, and a failed test, when qpdf fails.
QByteArray uncompressedPDF(const QByteArray& pdf);

// Success when the tool ran and exited with 0 (its output then goes to `output` when
// given); otherwise a failure that names the tool and shows what it printed.
::testing::AssertionResult ranSuccessfully(const ToolResult& result, QByteArray* output = nullptr);

}  // namespace tftest
