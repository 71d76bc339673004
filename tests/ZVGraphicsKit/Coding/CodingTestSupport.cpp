#include "CodingTestSupport.h"

#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVGraphicsKit/Coding/ZVXMLGraphicsCoding.h>

#include <QFile>
#include <QProcess>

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
    EXPECT_TRUE(ZVXMLArchiver::archiveRootObject(root, file, QString(), QString(), &error)) << error.localizedDescription().toStdString();
    return file;
}

Value CodingTest::read(const QString& file, QList<ZVXMLUnarchiver::Warning>* warnings)
{
    QList<ZVXMLUnarchiver::Warning> list;
    Value root = ZVXMLUnarchiver::unarchiveObjectWithFile(file, QString(), QString(), &list);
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
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    out.close();
    return read(file, warnings).toList().value(0);
}

QByteArray CodingTest::contents(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

QString CodingTest::xmllintProblems(const QString& file)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("xmllint did not finish");
    }
    const QString output = QString::fromUtf8(process.readAll());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("exit %1: %2").arg(process.exitCode()).arg(output);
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
