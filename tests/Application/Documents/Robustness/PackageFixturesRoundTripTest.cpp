// Every comic document the project keeps as a fixture (tests/fixtures, at any depth),
// opened through the document, saved as a new document of its own form and opened again:
// the comic encodes as the same XML before and after, and the script's "script.xml" holds
// what the fixture's holds, the dates of saves aside. And the script's settings of a
// package that sets every one of them are what the document shows.

#include "RobustnessSupport.h"

#include <Application/Documents/Files/TFDocumentTypes.h>

#include <tests/support/Files.h>
#include <tests/support/TestPaths.h>

#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypeMetaData.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>

#include <Platform/Text/TextTab.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

using namespace ToonfoldDocuments;

// The fixtures' comic documents, as paths below tests/fixtures.
QStringList documentFixtures()
{
    // The suffixes are matched as written, so a name ending in ".DODUD" would not be taken. A name
    // with several dots counts by what follows the last one.
    static const QStringList extensions{QStringLiteral("toonfold"), QStringLiteral("dodud"), QStringLiteral("tftemplate"),
                                        QStringLiteral("tf2doc"), QStringLiteral("tf2arc"), QStringLiteral("tf2tpl")};
    const QString root = tftest::sourcePath(QStringLiteral("tests/fixtures"));
    QStringList found;
    // A package is a folder and an archive a single file, so entries of both kinds are listed. The
    // walk also goes on into the packages themselves, and links to folders are not followed.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (extensions.contains(it.fileInfo().suffix()) && !path.contains(QStringLiteral("/fuzz/")))
            found << QDir(root).relativeFilePath(path);
    }
    // The iterator promises no order. Sorting gives a fixture the same number in every run on the
    // same set, so the folder names in a failure can be found again.
    found.sort();
    return found;
}

// The script the fixture's "script.xml" holds, encoded again; null when it has none.
QByteArray storedScript(const QString& package)
{
    const QString file = package + QStringLiteral("/script.xml");
    // A folder that bears the name counts as no script too. The null result tells the caller that
    // there is nothing to compare with.
    if (!QFileInfo(file).isFile())
        return QByteArray();
    QList<ZVXMLUnarchiver::Warning> warnings;
    // The file is decoded and encoded again rather than compared as bytes, so the caller sets two
    // outputs of the same archiver side by side and the layout of the stored XML does not matter.
    const platform::Value root = ZVXMLUnarchiver::unarchiveObjectWithFile(file, ZVDodudModel::DocumentNamespacePrefix,
                                                                          ZVDodudModel::DocumentNamespaceURL, &warnings);
    // A warning means that part of the file was not understood, which the encoding made from it
    // could hide. EXPECT is used because the ASSERT macros cannot stand in a function that returns
    // a value.
    EXPECT_TRUE(warnings.isEmpty()) << file.toStdString();
    EXPECT_TRUE(root.objectAs<Script>()) << file.toStdString() << " holds a script";
    return robustness::encodedWithoutSaveDates(root);
}

class PackageFixturesRoundTrip : public robustness::DocumentTest {};

TEST_F(PackageFixturesRoundTrip, EveryFixtureSavesWhatItOpenedWith)
{
    const QStringList fixtures = documentFixtures();
    // An empty list would let the loop below pass without checking a single document, so one
    // fixture known to exist has to be found first.
    ASSERT_TRUE(fixtures.contains(QStringLiteral("robustness/script-metadata.toonfold"))) << fixtures.join(u' ').toStdString();
    int number = 0;
    for (const QString& fixture : fixtures) {
        SCOPED_TRACE(fixture.toStdString());
        // Each copy gets a folder of its own, as fixtures from different folders may share a file
        // name. The number 3 gives "fixture-3" here and "saved-3" below.
        const QString copy = copyOfFixture(fixture, QStringLiteral("fixture-%1").arg(++number));
        // Only these two suffixes are saved as archives; the rest, templates among them, are saved
        // as ".toonfold" packages. The flag also guards the checks that look for "script.xml" by
        // path, which need a folder.
        const bool archive = copy.endsWith(QStringLiteral(".dodud")) || copy.endsWith(QStringLiteral(".tf2arc"));
        platform::Error error;
        const auto first = open(copy, &error);
        ASSERT_TRUE(first) << error.localizedFailureReason().toStdString();
        // Both encodings are taken before the save, so the later comparisons are with what was
        // opened, even if saving alters the model. A document with a script alone has no comic and
        // leaves this one empty.
        const QByteArray comic = first->dodud() ? robustness::encodedWithoutSaveDates(platform::Value(first->dodud())) : QByteArray();
        const QByteArray script = robustness::encodedWithoutSaveDates(platform::Value(first->script()));
        if (!archive) {
            const QByteArray stored = storedScript(copy);
            if (!stored.isNull())
                EXPECT_TRUE(script == stored) << "the script opened is the stored one: " << robustness::firstDifference(stored, script);
        }

        const QString saved = in(QStringLiteral("saved-%1.%2").arg(number).arg(archive ? QStringLiteral("dodud") : QStringLiteral("toonfold")));
        ASSERT_TRUE(saveAs(*first, saved, archive ? TFArchiveUTIType : TFDocumentUTIType, &error))
            << error.localizedFailureReason().toStdString();
        if (!archive) {
            // Unlike the fixture's script, the saved one is not decoded first: apart from the
            // dates, its bytes must be exactly what the archiver makes of the script in memory.
            const QByteArray written = robustness::withoutSaveDates(tftest::readFile(saved + QStringLiteral("/script.xml")));
            EXPECT_TRUE(written == script) << "script.xml holds the script: " << robustness::firstDifference(script, written);
        }
        const auto second = open(saved, &error);
        ASSERT_TRUE(second) << error.localizedFailureReason().toStdString();
        // A comic must neither vanish nor appear through the save: a document that held only a
        // script has to come back without one.
        ASSERT_EQ(bool(second->dodud()), bool(first->dodud()));
        if (second->dodud()) {
            const QByteArray again = robustness::encodedWithoutSaveDates(platform::Value(second->dodud()));
            EXPECT_TRUE(again == comic) << "the comic reopened: " << robustness::firstDifference(comic, again);
        }
        const QByteArray scriptAgain = robustness::encodedWithoutSaveDates(platform::Value(second->script()));
        EXPECT_TRUE(scriptAgain == script) << "the script reopened: " << robustness::firstDifference(script, scriptAgain);
    }
}

// A package whose "script.xml" sets every setting to something other than a new script's.
TEST_F(PackageFixturesRoundTrip, TheScriptsSettingsAreReadAndKept)
{
    const QString copy = copyOfFixture(QStringLiteral("robustness/script-metadata.toonfold"));
    const QString saved = in(QStringLiteral("saved.toonfold"));
    platform::Error error;
    {
        // The inner scope lets go of this document before the loop opens the same package again.
        const auto document = open(copy, &error);
        ASSERT_TRUE(document) << error.localizedFailureReason().toStdString();
        ASSERT_TRUE(saveAs(*document, saved, TFDocumentUTIType, &error)) << error.localizedFailureReason().toStdString();
    }
    // The same checks run on both packages: on the copy they show that the settings are read, on
    // the saved one that they are also written.
    for (const QString& path : {copy, saved}) {
        SCOPED_TRACE(path.toStdString());
        const auto document = open(path, &error);
        ASSERT_TRUE(document && document->script() && document->script()->metaData());
        const ScriptMetaData& settings = *document->script()->metaData();
        EXPECT_EQ(settings.author(), QStringLiteral("Ana Lima"));
        EXPECT_EQ(settings.title(), QStringLiteral("The Lighthouse Keeper"));
        EXPECT_EQ(settings.issue(), QStringLiteral("3"));
        EXPECT_EQ(settings.series(), QStringLiteral("Night Shift"));
        EXPECT_EQ(settings.copyright(), QStringLiteral("\u00A9 2026 Ana Lima"));
        EXPECT_TRUE(settings.matchCase());
        // This stops the test before at(1), which must not be called on a shorter list.
        ASSERT_EQ(settings.tabStops().size(), 2);
        const platform::TextTab* second = platform::TextTab::fromValue(settings.tabStops().at(1));
        ASSERT_TRUE(second);
        // The half shows that a tab's location is not rounded to a whole number on the way.
        EXPECT_DOUBLE_EQ(second->location(), 252.5);
        const auto page = settings.metaDataForElementType(QStringLiteral("page"));
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->tags().contains(platform::Value(QStringLiteral("SEITE"))));
    }
}

}  // namespace
