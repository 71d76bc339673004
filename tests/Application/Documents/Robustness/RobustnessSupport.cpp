/*
 * Prepares the surroundings in which documents are opened and saved repeatably, and turns models
 * into XML that can be compared. The fixture class fixes the comic's clock for each test and hands
 * out private copies of the stored documents. Encoding goes through the archiver and then through
 * the removal of save dates, which can also be applied alone to XML read from a file. The memory
 * figures come from Linux's /proc.
 */
#include "RobustnessSupport.h"

#include <tests/support/TestPaths.h>
#include <tests/support/ToolRun.h>

#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Dodud/DodudClock.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

namespace robustness {

void DocumentTest::SetUp()
{
    documenttest::DocumentFilesTest::SetUp();
    ZVDodudModel::DodudClock::setFixedDate(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 0), QTimeZone::utc()));
    defaults->setBool(ToonfoldDocuments::NewDocumentSaveAsPackageKey, true);
}

void DocumentTest::TearDown()
{
    // The base class tidies up while the clock is still fixed. The clock is shared by the whole
    // process, so without the release the next test would inherit the date.
    documenttest::DocumentFilesTest::TearDown();
    ZVDodudModel::DodudClock::setFixedDate(std::nullopt);
}

QString DocumentTest::copyOfFixture(const QString& fixture, const QString& folder)
{
    const QString into = in(folder);
    EXPECT_TRUE(QDir().mkpath(into + QStringLiteral("/outside-folder")));
    QFile outside(into + QStringLiteral("/outside.jpg"));
    EXPECT_TRUE(outside.open(QIODevice::WriteOnly) && outside.write("outside the package\n") > 0);
    outside.close();
    QFile keep(into + QStringLiteral("/outside-folder/keep.txt"));
    EXPECT_TRUE(keep.open(QIODevice::WriteOnly) && keep.write("kept\n") > 0);
    keep.close();
    const QString copy = QDir(into).filePath(QFileInfo(fixture).fileName());
    // If `copy` already existed as a folder, cp would put the fixture inside it, so a test that
    // copies the same fixture twice needs two folders.
    EXPECT_TRUE(tftest::runTool(QStringLiteral("cp"), {QStringLiteral("-a"), tftest::sourcePath(QStringLiteral("tests/fixtures/") + fixture), copy})
                    .succeeded())
        << fixture.toStdString();
    return copy;
}

QByteArray withoutSaveDates(QByteArray xml)
{
    static const QByteArray open = QByteArrayLiteral("<tf:revisionHistory>"), close = QByteArrayLiteral("</tf:revisionHistory>");
    // Only the first history goes, tags included; without both tags the text stays as it is. With
    // `from` 100 and `to` 150, the closing tag's 21 bytes make it 71 bytes removed.
    if (const qsizetype from = xml.indexOf(open); from >= 0)
        if (const qsizetype to = xml.indexOf(close, from); to >= 0)
            xml.remove(from, to + close.size() - from);
    static const QByteArray attribute = QByteArrayLiteral(" zv:app_build_date=\"");
    // Just the value is cut out: the attribute stays, with empty quotes.
    if (const qsizetype at = xml.indexOf(attribute); at >= 0)
        if (const qsizetype end = xml.indexOf('"', at + attribute.size()); end >= 0)
            xml.remove(at + attribute.size(), end - at - attribute.size());
    return xml;
}

QByteArray encodedWithoutSaveDates(const platform::Value& root)
{
    ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
    archiver.encodeRootObject(root);
    return withoutSaveDates(archiver.xmlData());
}

std::string firstDifference(const QByteArray& a, const QByteArray& b)
{
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a.at(i) == b.at(i))
        ++i;
    // Shows up to 200 bytes before the difference and 200 from it on: at byte 350 the excerpt
    // starts at 150, at byte 50 it starts at 0.
    const qsizetype from = std::max<qsizetype>(0, i - 200);
    return "first difference at byte " + std::to_string(i) + " of " + std::to_string(a.size()) + " and "
        + std::to_string(b.size()) + "\n  A: ..." + a.mid(from, 400).toStdString() + "\n  B: ..." + b.mid(from, 400).toStdString();
}

namespace {

long statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmRSS:   12345 kB" loses the field name and the padding, and the part before
    // the next space gives 12345.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return 0;
}

}  // namespace

long residentKiB()
{
    return statusKiB("VmRSS:");
}

long peakResidentKiB()
{
    return statusKiB("VmHWM:");
}

bool resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

}  // namespace robustness
