#pragma once

// What the tests of damaged, odd and very large documents share: the document files'
// environment (tests/Application/Documents/DocumentFilesFixture.h) with the comic's clock
// fixed, copies of the fixtures (tests/fixtures), and the model's XML as a save writes it,
// the dates of saves aside.

#include <tests/Application/Documents/DocumentFilesFixture.h>

#include <Platform/Core/Value.h>

#include <QByteArray>
#include <QString>

namespace robustness {

class DocumentTest : public documenttest::DocumentFilesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A copy of the fixture (a path below tests/fixtures) in the test's folder, links kept
    // as links, under its own name inside `folder`; what it names outside itself
    // ("outside.jpg" and "outside-folder/keep.txt" beside it) is made there too.
    QString copyOfFixture(const QString& fixture, const QString& folder = QStringLiteral("copy"));
};

// The object graph's XML as the writer makes it, without its revision history (the
// dates of saves) and without the writer's build date.
QByteArray encodedWithoutSaveDates(const platform::Value& root);
QByteArray withoutSaveDates(QByteArray xml);

// Where two byte strings first differ, with some context, for a failure message.
std::string firstDifference(const QByteArray& a, const QByteArray& b);

// The process's resident size and its peak since the last reset, in KiB (0 when
// /proc cannot tell); resetting makes the peak the resident size now.
long residentKiB();
long peakResidentKiB();
bool resetPeakResident();

}  // namespace robustness
