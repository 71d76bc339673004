/*
 * Writes, reads, lists and unpacks a test's files, and strips the dates from PDFs so that they
 * compare. Temporary names share one folder for the whole program, and a failed write or gzip run
 * is recorded as a GoogleTest expectation, so the calling test carries on.
 */
#include <tests/support/Files.h>

#include <tests/support/ToolRun.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tftest {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    EXPECT_TRUE(written) << "cannot write " << path.toStdString();
    return written;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

namespace {

QTemporaryDir& programFolder()
{
    // Made on first use and removed by its destructor at program exit; tests in one run share it,
    // so equal names overwrite each other.
    static QTemporaryDir dir;
    return dir;
}

}  // namespace

QString temporaryPath(const QString& name)
{
    return programFolder().filePath(name);
}

QString writeTemporaryFile(const QString& name, const QByteArray& bytes)
{
    const QString path = temporaryPath(name);
    writeFile(path, bytes);
    return path;
}

QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

QByteArray gunzipped(const QString& path)
{
    QByteArray out;
    EXPECT_TRUE(ranSuccessfully(runTool(QStringLiteral("gzip"), {QStringLiteral("-dc"), path}), &out)) << path.toStdString();
    return out;
}

QByteArray withoutPDFDates(const QByteArray& pdf)
{
    static const QRegularExpression dates(QStringLiteral("/(CreationDate|ModDate) \\([^)]*\\)"));
    // Latin-1 maps each byte to one character and back, so binary data survives the trip through
    // QString.
    return QString::fromLatin1(pdf).replace(dates, QString()).toLatin1();
}

}  // namespace tftest
