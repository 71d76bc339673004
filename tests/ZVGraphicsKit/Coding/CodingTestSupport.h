#pragma once

// A folder per test, into which graphics values are written as documents and read back
// with the graphics coders installed.

#include <tests/support/Printers.h>
#include <Platform/Core/Value.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <ostream>

namespace codingtest {

class CodingTest : public ::testing::Test {
protected:
    void SetUp() override;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Writes `root` to the file `name` of the test's folder and returns its path.
    QString write(const platform::Value& root, const QString& name = QStringLiteral("doc.xml"));
    // Reads the file back; the warnings go to `warnings` when given.
    platform::Value read(const QString& file, QList<ZVXMLUnarchiver::Warning>* warnings = nullptr);
    // `value` as the only member of a list, written and read back (nil when it did not
    // come back).
    platform::Value roundTrip(const platform::Value& value, QList<ZVXMLUnarchiver::Warning>* warnings = nullptr);
    // A document made of the format's root with `body` as the only member of a list.
    platform::Value readBody(const QByteArray& body, QList<ZVXMLUnarchiver::Warning>* warnings = nullptr);

    // What xmllint --noout says about the file; empty when it is well-formed.
    static QString xmllintProblems(const QString& file);
    // The type of each warning.
    static QStringList warningTypes(const QList<ZVXMLUnarchiver::Warning>& warnings);

private:
    QTemporaryDir m_dir;
};

}  // namespace codingtest
