#pragma once

// A fresh diagnostic-reports folder, application log and user defaults for each test,
// and a stand-in journalctl on the PATH, so that no test reads the machine's journal.

#include <crash-reporter/Reporter/zvCrashReporter.h>

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace crashtest {

// A report in the layout the handler writes, with the given "Date/Time:" text and
// version line.
QString reportText(const QString& dateTime, const QString& version);
// The running bundle's version line ("3.0.0 (3.0.0)").
QString currentVersion();
// The "Date/Time:" text the reporter stores for a report of reportText().
QString dateTimeEntry(const QString& dateTime);


class ReporterTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString reportsFolder() const;
    // Writes a report file into the reports folder; answers its path.
    QString addReport(const QString& relativePath, const QString& text);
    // The names below the reports folder (sub-folders included), sorted.
    QStringList folderContents() const;
    // The application's log, with one line stamped an hour ago.
    void writeApplicationLog();
    QString applicationLogExcerpt() const;
    // Closes the reporter's window, if one is open, and waits until it let go of itself.
    void closeReporter(std::shared_ptr<zvCrashReporter>& reporter);

    QTemporaryDir m_home;
    QByteArray m_savedPath;
    QString m_stampedLine;
};

}  // namespace crashtest
