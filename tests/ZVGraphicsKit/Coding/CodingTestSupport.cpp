/*
 * Writes values as XML documents into a temporary folder and reads them back for the coding tests.
 * Documents hold a list, and roundTrip and readBody return its first member, or an empty value
 * when the list has none. readBody bypasses the archiver, so a test can also read text that the
 * archiver would not write.
 */
#include "CodingTestSupport.h"

#include <tests/support/Files.h>
#include <tests/support/ToolRun.h>

#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVGraphicsKit/Coding/ZVXMLGraphicsCoding.h>


namespace codingtest {

using platform::Value;

void CodingTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
}

QString CodingTest::write(const Value& root, const QString& name)
{
    const QString file = path(name);
    platform::Error error;
    // A failed write is recorded without ending the test, so the path is returned in any case.
    EXPECT_TRUE(ZVXMLArchiver::archiveRootObject(root, file, QString(), QString(), &error)) << error.localizedDescription().toStdString();
    return file;
}

Value CodingTest::read(const QString& file, QList<ZVXMLUnarchiver::Warning>* warnings)
{
    QList<ZVXMLUnarchiver::Warning> list;
    Value root = ZVXMLUnarchiver::unarchiveObjectWithFile(file, QString(), QString(), &list);
    // The caller's list is replaced, not extended, so it can be reused between reads.
    if (warnings)
        *warnings = list;
    return root;
}

Value CodingTest::roundTrip(const Value& value, QList<ZVXMLUnarchiver::Warning>* warnings)
{
    return read(write(Value(platform::ValueList{value})), warnings).toList().value(0);
}

Value CodingTest::readBody(const QByteArray& body, QList<ZVXMLUnarchiver::Warning>* warnings)
{
    const QByteArray text = "<?xml version=\"1.0\"?>\n<zv:array xmlns:zv=\"http://www.zorvane.com/xml/zv\" "
                            "xmlns:zva=\"http://www.zorvane.com/xml/zva\">" + body + "</zv:array>";
    const QString file = path(QStringLiteral("written-by-hand.xml"));
    tftest::writeFile(file, text);
    return read(file, warnings).toList().value(0);
}

QString CodingTest::xmllintProblems(const QString& file)
{
    // xmllint reports problems on its error stream, so both streams are merged to get them into
    // the result.
    const tftest::ToolResult xmllint =
        tftest::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}, {.mergeOutput = true});
    if (!xmllint.ran)
        return QStringLiteral("xmllint did not finish");
    const QString output = QString::fromUtf8(xmllint.output);
    if (xmllint.exitCode != 0)
        return QStringLiteral("exit %1: %2").arg(xmllint.exitCode).arg(output);
    return output;
}

QStringList CodingTest::warningTypes(const QList<ZVXMLUnarchiver::Warning>& warnings)
{
    QStringList types;
    for (const ZVXMLUnarchiver::Warning& w : warnings)
        types << w.value(QStringLiteral("type")).toString();
    return types;
}

}  // namespace codingtest
