// The round trip of every document of the corpus (tests/fixtures/roundtrip), with the
// comic's clock fixed: open, save (A), open A, save (B). Every file of B but the index is
// the same bytes as in A; B's inflated index is A's with one more revision entry at the
// head of the history, and nothing else. The program runs again under C and de_DE.UTF-8
// (tests/Application/Documents/RoundTrip/CMakeLists.txt). The same through the other form
// (package to archive and back, archive to package and back). A template saved as a
// template keeps even its index's bytes.

#include "RoundTripSupport.h"

#include <Application/Documents/Files/TFDocumentTypes.h>

#include <tests/support/Files.h>
#include <tests/support/TestPaths.h>
#include <tests/support/ToolRun.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>

#include <clocale>

namespace {

using namespace ToonfoldDocuments;

// The index without the first entry of its revision history (an element of the list
// "<tf:revisionHistory><zv:array>", up to its matching end); empty when there is none.
QByteArray withoutNewestRevision(const QByteArray& xml)
{
    const QByteArray list("<tf:revisionHistory><zv:array>");
    const qsizetype entry = xml.indexOf(list);
    if (entry < 0 || xml.mid(entry + list.size(), 2) == "</")
        return QByteArray();
    const qsizetype first = entry + list.size();
    const qsizetype nameEnd = xml.indexOf(' ', first);
    const QByteArray name = xml.mid(first + 1, nameEnd - first - 1);   // "zv:property-map"
    const QByteArray open = '<' + name, close = "</" + name + '>';
    int depth = 0;
    qsizetype at = first;
    do {
        const qsizetype nextOpen = xml.indexOf(open, at), nextClose = xml.indexOf(close, at);
        if (nextClose < 0)
            return QByteArray();
        if (nextOpen >= 0 && nextOpen < nextClose) {
            const qsizetype tagEnd = xml.indexOf('>', nextOpen);
            if (xml.at(tagEnd - 1) != '/')   // an empty map opens nothing
                ++depth;
            at = tagEnd + 1;
        } else {
            --depth;
            at = nextClose + close.size();
        }
    } while (depth > 0);
    return QByteArray(xml).remove(first, at - first);
}

// The XML text without the writer's build date (the compiler's day, which a fixture
// written by an earlier build does not share).
QByteArray withoutBuildDate(const QByteArray& xml)
{
    static const QByteArray attribute = QByteArrayLiteral(" zv:app_build_date=\"");
    const qsizetype at = xml.indexOf(attribute);
    if (at < 0)
        return xml;
    const qsizetype end = xml.indexOf('"', at + attribute.size());
    return end < 0 ? xml : QByteArray(xml).remove(at + attribute.size(), end - at - attribute.size());
}

// Where two byte strings first differ, with some context, for a failure message.
std::string firstDifference(const QByteArray& a, const QByteArray& b)
{
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a.at(i) == b.at(i))
        ++i;
    const qsizetype from = std::max<qsizetype>(0, i - 200);
    return "first difference at byte " + std::to_string(i) + "\n  A: ..." + a.mid(from, 400).toStdString() + "\n  B: ..."
        + b.mid(from, 400).toStdString();
}

class RoundTrip : public roundtrip::DocumentTest {
protected:
    void SetUp() override
    {
        roundtrip::DocumentTest::SetUp();
        const QByteArray wanted = qgetenv("LC_ALL");
        const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
        if (!wanted.isEmpty() && wanted != "C" && !QByteArray(numeric).startsWith(wanted.left(5)))
            GTEST_SKIP() << "the locale " << wanted.constData() << " is not installed (locale -a)";
    }

    // Opens `from` and saves it as `to` in `type`.
    void openAndSave(const QString& from, const QString& to, const QString& type)
    {
        platform::Error error;
        const auto document = open(from, &error);
        ASSERT_TRUE(document) << from.toStdString() << ": " << error.localizedFailureReason().toStdString();
        ASSERT_TRUE(saveAs(*document, to, type, &error)) << to.toStdString() << ": " << error.localizedFailureReason().toStdString();
    }

    // The package an archive holds (8 bytes of header, then a tar of the package's
    // files), unpacked into a fresh folder of that name.
    QString unpacked(const QString& archive, const QString& name)
    {
        const QString folder = in(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(tftest::runTool(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("tail -c +9 \"$1\" | bsdtar -xf - -C \"$2\""),
                                                            QStringLiteral("sh"), archive, folder})
                        .succeeded())
            << archive.toStdString();
        return folder;
    }

    // Opens the template `from` (a new untitled comic) and saves it as the template `to`.
    void openAndSaveAsTemplate(const QString& from, const QString& to)
    {
        platform::Error error;
        const auto document = open(from, &error);
        ASSERT_TRUE(document) << from.toStdString() << ": " << error.localizedFailureReason().toStdString();
        ASSERT_TRUE(document->_doSaveDodudAsTemplateToPath(to)) << to.toStdString();
    }

    // The rule between two saves of packages, the second made from the first. A template
    // keeps no revision history: its index is the same bytes too.
    void expectSecondSaveAddsOnlyARevision(const QString& a, const QString& b, bool isTemplate = false)
    {
        const QStringList files = tftest::filesBelow(a);
        EXPECT_EQ(tftest::filesBelow(b), files);
        for (const QString& file : files) {
            if (file == QStringLiteral("index.xml.gz"))
                continue;
            QByteArray first = tftest::readFile(a + u'/' + file), second = tftest::readFile(b + u'/' + file);
            if (file.endsWith(QStringLiteral(".xml"))) {
                first = withoutBuildDate(first);
                second = withoutBuildDate(second);
            }
            EXPECT_TRUE(first == second) << file.toStdString() << " differs: " << firstDifference(first, second);
        }
        if (!files.contains(QStringLiteral("index.xml.gz")))
            return;
        const QByteArray first = withoutBuildDate(tftest::gunzipped(a + QStringLiteral("/index.xml.gz")));
        const QByteArray second = withoutBuildDate(tftest::gunzipped(b + QStringLiteral("/index.xml.gz")));
        if (isTemplate) {
            EXPECT_FALSE(second.contains("revisionHistory"));
            EXPECT_TRUE(second == first) << "index.xml.gz differs: " << firstDifference(first, second);
            return;
        }
        const QByteArray stripped = withoutNewestRevision(second);
        ASSERT_FALSE(stripped.isEmpty()) << "B has a revision entry";
        EXPECT_TRUE(stripped == first) << firstDifference(first, stripped);
        EXPECT_TRUE(second.contains("2026-12-17%2009:30:00%20+0000")) << "the entry carries the fixed clock's date";
    }
};

class RoundTripTest : public RoundTrip, public ::testing::WithParamInterface<QString> {};

TEST_P(RoundTripTest, SavingAnOpenedDocumentAgainChangesNothingButItsHistory)
{
    const QString member = GetParam();
    const QString source = tftest::sourcePath(QStringLiteral("tests/fixtures/roundtrip/") + member);
    ASSERT_TRUE(QFileInfo::exists(source)) << source.toStdString();
    // A copy, so that no save links into the source tree.
    const QString copy = in(QStringLiteral("source-") + member);
    ASSERT_TRUE(tftest::runTool(QStringLiteral("cp"), {QStringLiteral("-r"), source, copy}).succeeded());
    // Each save in the member's own form; an archive's package is compared unpacked.
    const bool archive = member.endsWith(QStringLiteral(".dodud"));
    const QString type = archive ? TFArchiveUTIType : TFDocumentUTIType;
    const QString extension = archive ? QStringLiteral(".dodud") : QStringLiteral(".toonfold");
    const QString a = in(QStringLiteral("A") + extension), b = in(QStringLiteral("B") + extension);
    openAndSave(copy, a, type);
    openAndSave(a, b, type);
    const auto package = [&](const QString& saved, const QString& name) { return archive ? unpacked(saved, name) : saved; };
    const QString packageA = package(a, QStringLiteral("A-unpacked"));
    expectSecondSaveAddsOnlyARevision(packageA, package(b, QStringLiteral("B-unpacked")));
    // The corpus was written the same way under C: there A is its next save. (Elsewhere
    // date tokens and the pictures that show them follow the user's locale.)
    if (QLocale().name() == QLocale(QLocale::C).name())
        expectSecondSaveAddsOnlyARevision(package(copy, QStringLiteral("source-unpacked")), packageA);
}

// Package, then archive, then package again (an archive: archive, package, archive): the
// other form holds the next save, and the form made from it the save after that.
TEST_P(RoundTripTest, ThroughTheOtherFormAndBack)
{
    const QString member = GetParam();
    const QString copy = in(QStringLiteral("source-") + member);
    ASSERT_TRUE(tftest::runTool(QStringLiteral("cp"), {QStringLiteral("-r"), tftest::sourcePath(QStringLiteral("tests/fixtures/roundtrip/") + member), copy})
                    .succeeded());
    const bool archive = member.endsWith(QStringLiteral(".dodud"));
    const QString own = archive ? TFArchiveUTIType : TFDocumentUTIType, other = archive ? TFDocumentUTIType : TFArchiveUTIType;
    const QString ownExtension = archive ? QStringLiteral(".dodud") : QStringLiteral(".toonfold");
    const QString otherExtension = archive ? QStringLiteral(".toonfold") : QStringLiteral(".dodud");
    const QString a = in(QStringLiteral("A") + ownExtension), x = in(QStringLiteral("X") + otherExtension),
                  y = in(QStringLiteral("Y") + ownExtension);
    openAndSave(copy, a, own);
    openAndSave(a, x, other);
    openAndSave(x, y, own);
    const auto package = [&](const QString& saved, const QString& type, const QString& name) {
        return type == TFArchiveUTIType ? unpacked(saved, name) : saved;
    };
    const QString inside = package(x, other, QStringLiteral("X-unpacked"));
    expectSecondSaveAddsOnlyARevision(package(a, own, QStringLiteral("A-unpacked")), inside);
    expectSecondSaveAddsOnlyARevision(inside, package(y, own, QStringLiteral("Y-unpacked")));
}

// A template opened (a new untitled comic) and saved as a template, twice: its
// template-page thumbnails, held in memory after opening, keep their files' bytes.
TEST_F(RoundTrip, ATemplateSavedAsATemplateAgainKeepsEveryFile)
{
    const QString copy = in(QStringLiteral("source-template.tftemplate"));
    ASSERT_TRUE(tftest::runTool(QStringLiteral("cp"), {QStringLiteral("-r"), tftest::sourcePath(QStringLiteral("tests/fixtures/roundtrip/template.tftemplate")), copy})
                    .succeeded());
    ASSERT_TRUE(QFileInfo::exists(copy + QStringLiteral("/Thumbnails/TemplatePage-001.jpg")));
    const QString a = in(QStringLiteral("A.tftemplate")), b = in(QStringLiteral("B.tftemplate"));
    openAndSaveAsTemplate(copy, a);
    openAndSaveAsTemplate(a, b);
    expectSecondSaveAddsOnlyARevision(a, b, true);
    if (QLocale().name() == QLocale(QLocale::C).name())
        expectSecondSaveAddsOnlyARevision(copy, a, true);
}

INSTANTIATE_TEST_SUITE_P(Corpus, RoundTripTest,
                         ::testing::Values(QStringLiteral("every-element-kind.toonfold"), QStringLiteral("tokens.toonfold"),
                                           QStringLiteral("scripts.toonfold"), QStringLiteral("script-only.toonfold"),
                                           QStringLiteral("version-1.toonfold"), QStringLiteral("archive.dodud")),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             QString name = info.param.section(u'.', 0, 0);
                             name.replace(u'-', u'_');
                             return name.toStdString();
                         });

}  // namespace
