// A first-version comic opened from its unpacked folder: settings, styles, every element
// kind, pictures and thumbnails; the folder's failures.

#include "LegacyTestSupport.h"

#include <Application/Model/Dodud/Dodud+XMLAdditions.h>

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVDodudKit/Model/Balloons/Tail.h>
#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Formats/ViewSettings.h>
#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Lettering/Lettering.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVDodudKit/Model/Text/Caption.h>
#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLFile.h>
#include <ZVFoundation/XML/ZVXMLUnarchiver.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVGraphicsKit/Colour/ZVColorStop.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Images/ZVImage.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Graphics/Color.h>

#include <tests/support/LogCapture.h>
#include <tests/support/TestPaths.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

using namespace legacytest;

namespace {

class LegacyFolderTest : public LegacyTest {
protected:
    // A style is found by its name and type together: "default" is asked for below with both
    // Balloon and Image.
    std::shared_ptr<StyleDef> style(const Dodud& dodud, const char* name, const char* type)
    {
        return dodud.stylesheet()->styleWithName(QString::fromLatin1(name), QString::fromLatin1(type));
    }
};

TEST_F(LegacyFolderTest, TheComicFixtureOpensWithItsSettingsStylesAndEveryElementKind)
{
    // The capture starts before the open, because the message about the lost picture is logged
    // while the comic is being read.
    tftest::LogCapture log;
    // A copy is opened, so nothing done to the folder during the test can reach the fixture
    // itself.
    const QString folder = copyOfFixture(QStringLiteral("comic"));
    const Opened opened = openFolder(folder);
    ASSERT_TRUE(opened.dodud) << opened.error.localizedDescription().toStdString();
    const Dodud& dodud = *opened.dodud;

    // Settings.
    EXPECT_EQ(dodud.pages().size(), 2u);
    EXPECT_EQ(dodud.pageFormat()->name(), QStringLiteral("A4"));
    EXPECT_TRUE(modeltest::near(dodud.pageFormat()->size(), platform::Size(595, 842)));
    EXPECT_FLOAT_EQ(dodud.viewSettings()->majorGridSpacing(), 40);
    EXPECT_EQ(dodud.viewSettings()->minorGridSteps(), 4);
    EXPECT_TRUE(dodud.viewSettings()->showGrid());
    EXPECT_FALSE(dodud.importImages());
    EXPECT_FLOAT_EQ(dodud.leftMargin(), 18);
    EXPECT_FLOAT_EQ(dodud.bottomMargin(), 18);
    ASSERT_EQ(dodud.revisionHistory().size(), 1);
    EXPECT_EQ(dodud.revisionHistory().front().toMap().value(QStringLiteral("Version")).toString(), QStringLiteral("1.X"));
    ASSERT_TRUE(dodud.masterPage());

    // Styles: shadow offsets times 20, a lone background colour as a single-colour fill,
    // the join style of balloons and lettering, the gradient of a gradient setting.
    EXPECT_FLOAT_EQ(style(dodud, "default", "Balloon")->floatValueForKey(u"shadow_yOffset"), 10);
    // With the factor of 20, stored offsets of 0.2 and 0.3 come out as 4 and 6.
    EXPECT_FLOAT_EQ(style(dodud, "default", "Image")->floatValueForKey(u"shadow_xOffset"), 4);
    EXPECT_FLOAT_EQ(style(dodud, "default", "Image")->floatValueForKey(u"shadow_yOffset"), 6);
    EXPECT_EQ(style(dodud, "default", "Balloon")->intValueForKey(u"stroke_joinStyle"), 1);
    EXPECT_FLOAT_EQ(style(dodud, "Boom", "Lettering")->floatValueForKey(u"stroke_width"), 2);
    const auto red = style(dodud, "Red cell", "Panel")->valueForKey(u"fill_gradient").objectAs<ZVGradient>();
    ASSERT_TRUE(red);
    // A plain colour is still a gradient object here, with the colour in its first stop; the
    // assertion guards the index in the next line.
    ASSERT_TRUE(red->isSingleColorGradient());
    EXPECT_EQ(red->colorStops()[0]->color(), platform::Color::colorWithCalibratedRed(1, 0, 0, 1));
    const auto sky = style(dodud, "Sky cell", "Panel")->valueForKey(u"fill_gradient").objectAs<ZVGradient>();
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->countOfColorStops(), 2u);
    EXPECT_FLOAT_EQ(sky->angle(), 90);
    // The remembered two-colour gradient is gone from every style.
    for (const auto& list : dodud.stylesheet()->styles())
        for (const auto& each : list)
            EXPECT_FALSE(each->keys().contains(QStringLiteral("tmpTF1Gradient"))) << each->name().toStdString();

    // Elements.
    const auto panels = all<Panel>(dodud);
    ASSERT_EQ(panels.size(), 2u);
    // Does not rely on the order of the two panels. If neither has a shape of its own, the second
    // is taken and the next expectation fails.
    const auto irregular = panels[0]->hasUserShape() ? panels[0] : panels[1];
    EXPECT_TRUE(irregular->hasUserShape());
    EXPECT_EQ(irregular->styleDef()->name(), QStringLiteral("Sky cell"));

    const auto images = all<Image>(dodud);
    ASSERT_EQ(images.size(), 2u);
    // Compares the pointers, so the picture must refer to the very panel on the page and not to an
    // equal one.
    EXPECT_EQ(images[0]->panel(), irregular);
    EXPECT_TRUE(images[0]->shouldClip());
    ASSERT_TRUE(images[0]->imageHandle());
    EXPECT_EQ(images[0]->imageHandle()->name(), QStringLiteral("harbour.jpg"));
    EXPECT_FLOAT_EQ(images[0]->brightness(), 0.1f);
    // A picture that is neither in "Images" nor at its path shows the question mark.
    ASSERT_TRUE(images[1]->imageHandle());
    EXPECT_TRUE(images[1]->imageHandle()->isBundledImage());
    EXPECT_TRUE(log.contains(QStringLiteral("unable to reconnect legacy image: 'lost.jpg'")));

    const auto captions = all<Caption>(dodud);
    ASSERT_EQ(captions.size(), 2u);
    // The caption expects 5 and the balloon below 2; MarginsOfTheCaptionAndTheBalloon shows that
    // the same stored margin of 2 leads to both.
    EXPECT_FLOAT_EQ(captions[0]->floatValueForKey(u"text_margin"), 5);
    EXPECT_EQ(captions[0]->string().string(), QStringLiteral("Meanwhile, at the harbour..."));

    // The bubble listed before its balloon ends up inside it, not on the page.
    const auto balloons = all<Balloon>(dodud);
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_FLOAT_EQ(balloons[0]->floatValueForKey(u"text_margin"), 2);
    ASSERT_EQ(balloons[0]->bubbles().size(), 1u);
    ASSERT_EQ(balloons[0]->tails().size(), 1u);
    EXPECT_EQ(balloons[0]->bubbles()[0]->string().string(), QStringLiteral("Where is everyone?"));
    // elements() is the page's own list. A cast that gives null means the element is of another
    // kind, so a bubble or tail left outside its balloon fails here.
    for (const auto& element : dodud.pages()[0]->elements()) {
        EXPECT_FALSE(dynamic_cast<Bubble*>(element.get()));
        EXPECT_FALSE(dynamic_cast<Tail*>(element.get()));
    }
    EXPECT_TRUE(modeltest::near(balloons[0]->tails()[0]->startPoint(), balloons[0]->bubbles()[0]->center()));

    const auto letterings = all<Lettering>(dodud);
    ASSERT_EQ(letterings.size(), 1u);
    EXPECT_EQ(letterings[0]->string(), QStringLiteral("BOOM!"));
    EXPECT_FLOAT_EQ(letterings[0]->angle(), 10);
    EXPECT_EQ(letterings[0]->styleDef()->name(), QStringLiteral("Boom"));
}

TEST_F(LegacyFolderTest, ThumbnailsAreTurnedUprightAndAMissingOneLeavesThePageWithout)
{
    const QString folder = copyOfFixture(QStringLiteral("comic"));
    // The result of mkdir needs no check of its own: without the folder the save below fails and
    // stops the test.
    QDir(folder).mkdir(QStringLiteral("Thumbnails"));
    // Stored upside down: what shows at the top of the page is at the bottom of the file.
    QImage stored(20, 30, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    for (int y = 15; y < 30; ++y)
        for (int x = 0; x < 20; ++x)
            stored.setPixelColor(x, y, Qt::red);
    // The number in the file name counts from one, so Page_1 belongs to pages()[0].
    ASSERT_TRUE(stored.save(folder + QStringLiteral("/Thumbnails/Page_1.tif"), "TIFF"));

    const Opened opened = openFolder(folder);
    ASSERT_TRUE(opened.dodud);
    const auto thumbnail = opened.dodud->pages()[0]->thumbnail();
    ASSERT_TRUE(thumbnail);
    // Brought to one known pixel format, so that the size and colours are compared whatever format
    // the thumbnail came back in.
    const QImage upright = thumbnail->CGImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(upright.size(), QSize(20, 30));
    // Row r of the upright picture is row 29 - r of the stored one: row 2 comes from row 27, which
    // is red, and row 27 from row 2, which is blue. Both lie well away from the colour border at
    // row 15, so blurring there would not matter.
    EXPECT_EQ(upright.pixelColor(10, 2), QColor(Qt::red));
    EXPECT_EQ(upright.pixelColor(10, 27), QColor(Qt::blue));
    // The second page has no file in the folder; that gives it a null thumbnail and does not fail
    // the open.
    EXPECT_FALSE(opened.dodud->pages()[1]->thumbnail());
}

TEST_F(LegacyFolderTest, OnlyTheBackupOpensWithAWarning)
{
    tftest::LogCapture log;
    const Opened opened = openFolder(copyOfFixture(QStringLiteral("backup-only")));
    ASSERT_TRUE(opened.dodud);
    // The comic opens normally, so the log is where this test can see that the backup was used.
    EXPECT_TRUE(log.contains(QStringLiteral("main DodudData.tfc not found - looking for backup...")));
    ASSERT_EQ(all<Caption>(*opened.dodud).size(), 1u);
    EXPECT_EQ(all<Caption>(*opened.dodud)[0]->string().string(), QStringLiteral("Saved from the backup"));
}

TEST_F(LegacyFolderTest, NoMainFileNorBackupFailsWithoutAnError)
{
    tftest::LogCapture log;
    const Opened opened = openFolder(copyOfFixture(QStringLiteral("no-main-file")));
    EXPECT_FALSE(opened.dodud);
    // The error stays empty in this case, so a caller has to look at the missing flag; an error
    // code of 0 alone does not mean that a comic was opened.
    EXPECT_TRUE(opened.missing);
    EXPECT_EQ(opened.error.code(), 0);
    EXPECT_TRUE(opened.error.domain().isEmpty());
}

TEST_F(LegacyFolderTest, XMLThatDoesNotParseIsADamagedFile)
{
    tftest::LogCapture log;
    // Unclosed elements, plain text and an empty file all end in the same error. An empty main
    // file counts as damaged and not as missing, which keeps this case apart from the one above.
    for (const QByteArray& xml : {QByteArray("<dodud><pages>"), QByteArray("not xml at all"), QByteArray("")}) {
        const Opened opened = openXML(xml);
        EXPECT_FALSE(opened.dodud) << xml.constData();
        EXPECT_FALSE(opened.missing);
        EXPECT_EQ(opened.error.domain(), ZVFileIOErrorDomain);
        EXPECT_EQ(opened.error.code(), ZVFileIODamagedData);
        EXPECT_EQ(opened.error.localizedDescription(), QStringLiteral("Unable to open Comic.tfc\nbecause the file is damaged"));
    }
}

TEST_F(LegacyFolderTest, DontImportImagesIsOffOnlyForOne)
{
    // The setting is the negative of the property, and only the value 1 turns importing off: 2
    // gives the same as 0.
    const struct {
        const char* value;
        bool importImages;
    } cases[] = {{"0", true}, {"1", false}, {"2", true}};
    for (const auto& c : cases) {
        // The first literal is wrapped in a QByteArray so that + joins text; two plain character
        // pointers cannot be added.
        const Opened opened =
            openXML(comic(page(""), {}, QByteArray("<setting name=\"dontImportImages\">") + c.value + "</setting>"));
        ASSERT_TRUE(opened.dodud);
        EXPECT_EQ(opened.dodud->importImages(), c.importImages) << c.value;
    }
}

TEST_F(LegacyFolderTest, MarginsOfTheCaptionAndTheBalloon)
{
    // A caption's margin of 2 is read as 5 while its 9.5 stays as written; a balloon keeps its 2.
    // The balloon row shows that the change is bound to the element type.
    const struct {
        const char* type;
        const char* margin;
        float expected;
    } cases[] = {{"caption", "2", 5}, {"caption", "9.5", 9.5f}, {"balloon", "2", 2}};
    for (const auto& c : cases) {
        const Opened opened = openXML(comic(page(QByteArray("<element type=\"") + c.type
                                                 + "\" oid=\"e\" x=\"10\" y=\"10\" w=\"100\" h=\"50\"><attributes>"
                                                   "<setting name=\"hmargin\">"
                                                 + c.margin + "</setting></attributes></element>")));
        ASSERT_TRUE(opened.dodud);
        // Stops here when the element was not read, since the next line takes the first one.
        ASSERT_FALSE(opened.dodud->pages()[0]->elements().empty());
        EXPECT_FLOAT_EQ(opened.dodud->pages()[0]->elements()[0]->floatValueForKey(u"text_margin"), c.expected)
            << c.type << " " << c.margin;
    }
}

// A read balloon's centre and size are the bounds of its parts' outlines as the merged
// tails give them, to the last bit, though the open works them out without merging:
// thought balloons of long and short tails (whose circles meet), one of two bubbles, a
// speech balloon, a balloon clipped by its panel. The tips lie off the merge's 0.01 grid,
// so that circles not rebuilt on it would show.
TEST_F(LegacyFolderTest, ReadBalloonsHaveTheGeometryOfTheirMergedParts)
{
    // A bubble names its balloon by oid in the "master" setting, and that is the only link between
    // the two; neither is nested in the other.
    const auto bubble = [](const QByteArray& id, const QByteArray& balloon, double x, double y, const char* type) {
        return "<element type=\"subballoon\" oid=\"" + id + "\" x=\"" + QByteArray::number(x) + "\" y=\""
            + QByteArray::number(y) + "\" w=\"150\" h=\"80\"><attributes><setting name=\"master\">" + balloon
            + "</setting><setting name=\"type\">" + type + "</setting></attributes><text><tspan>Hm</tspan></text></element>";
    };
    // The balloon has no position or size of its own, so what the test measures has to come from
    // its parts. Its type is speech throughout; the type that varies is the bubbles'.
    const auto balloon = [](const QByteArray& id, const QByteArray& extra = {}) {
        return "<element type=\"balloon\" oid=\"" + id + "\"><attributes><setting name=\"type\">speech</setting>" + extra
            + "</attributes></element>";
    };
    // The oid is made from the balloon's, so this gives unique ids for one tail per balloon.
    // QByteArray::number writes six significant digits, enough to keep a tip such as 205.537
    // whole.
    const auto tail = [](const QByteArray& balloon, double x, double y) {
        return "<element type=\"balloontail\" oid=\"t" + balloon + "\" x=\"" + QByteArray::number(x) + "\" y=\""
            + QByteArray::number(y) + "\"><attributes><setting name=\"master\">" + balloon + "</setting></attributes></element>";
    };
    // Parts come both before and after their balloon: b1 precedes B1, b5 follows B4, and B3 stands
    // between its two bubbles. The reader therefore cannot count on the owner being known already.
    const QByteArray elements =
        "<element type=\"panel\" oid=\"c\" x=\"20\" y=\"20\" w=\"300\" h=\"300\"/>"
        + bubble("b1", "B1", 330, 300, "thought") + balloon("B1") + tail("B1", 205.537, 250.291)
        + bubble("b2", "B2", 40, 600, "thought") + balloon("B2") + tail("B2", 100.123, 655.877)
        + bubble("b3", "B3", 330, 560, "speech") + balloon("B3") + bubble("b4", "B3", 380, 470, "thought")
        + tail("B3", 320.041, 450.063)
        + balloon("B4", "<setting name=\"clipSource\">c</setting><setting name=\"clip\">1</setting>")
        + bubble("b5", "B4", 60, 60, "thought") + tail("B4", 40.219, 230.457) + bubble("b6", "B5", 100, 700, "speech") + balloon("B5")
        + tail("B5", 330.313, 760.771);
    const Opened opened = openXML(comic(page(elements)));
    ASSERT_TRUE(opened.dodud);
    const auto balloons = all<Balloon>(*opened.dodud);
    ASSERT_EQ(balloons.size(), 5u);
    int thought = 0;
    for (const auto& b : balloons) {
        SCOPED_TRACE(b->description().toStdString());
        ASSERT_FALSE(b->tails().empty());
        // The bool adds 0 or 1. Four of the five are expected, as B5 is the one balloon without a
        // thought bubble.
        thought += b->tails().front()->isThoughtTail();
        const platform::Rect merged = b->outlinePathSimple(true)->bounds();
        // Exact comparison of the doubles is intended; a tolerance would hide the small difference
        // between the merged outline and a shortcut that does not match it.
        EXPECT_EQ(b->center().x, merged.midX());
        EXPECT_EQ(b->center().y, merged.midY());
        EXPECT_EQ(b->size().width, merged.size.width);
        EXPECT_EQ(b->size().height, merged.size.height);
    }
    EXPECT_EQ(thought, 4);
}

TEST_F(LegacyFolderTest, AnElementOverrideTakesTheMissingColourFromItsStyle)
{
    // The style remembers both colours; the element's override changes the end colour only.
    const QByteArray styles =
        "<styles name=\"Cell\"><style name=\"Dusk\">"
        "<setting name=\"Cell.BackgroundColor\"><color r=\"0\" g=\"0\" b=\"1\" a=\"1\"/></setting>"
        "<setting name=\"Cell.GradientFillColor\"><color r=\"1\" g=\"1\" b=\"0\" a=\"1\"/></setting>"
        "<setting name=\"Cell.DrawGradient\">0</setting></style></styles>";
    // The style is blue with yellow remembered as its end colour and the gradient switched off.
    // The element switches the gradient on and gives red as the end colour, but names no start
    // colour.
    const Opened opened = openXML(comic(page("<element type=\"panel\" oid=\"c\" x=\"0\" y=\"0\" w=\"100\" h=\"100\">"
                                             "<style name=\"Dusk\"><setting name=\"Cell.DrawGradient\">1</setting>"
                                             "<setting name=\"Cell.GradientFillColor\"><color r=\"1\" g=\"0\" b=\"0\" a=\"1\"/></setting>"
                                             "</style></element>"),
                                        styles));
    ASSERT_TRUE(opened.dodud);
    const auto panels = all<Panel>(*opened.dodud);
    ASSERT_EQ(panels.size(), 1u);
    const auto style = panels[0]->styleDef()->valueForKey(u"fill_gradient").objectAs<ZVGradient>();
    // The style itself must still be one plain colour: the element's override may not leak into
    // the style it uses.
    ASSERT_TRUE(style && style->isSingleColorGradient());
    const auto fill = panels[0]->valueForKey(u"fill_gradient").objectAs<ZVGradient>();
    ASSERT_TRUE(fill);
    ASSERT_EQ(fill->countOfColorStops(), 2u);
    // Blue can only have come from the style, and red in the second stop shows that the element's
    // own colour won over the remembered yellow.
    EXPECT_EQ(fill->colorStops()[0]->color(), platform::Color::colorWithCalibratedRed(0, 0, 1, 1));
    EXPECT_EQ(fill->colorStops()[1]->color(), platform::Color::colorWithCalibratedRed(1, 0, 0, 1));
}

TEST_F(LegacyFolderTest, TheConvertedComicWritesAndReadsBackTheSame)
{
    const Opened opened = openFolder(copyOfFixture(QStringLiteral("comic")));
    ASSERT_TRUE(opened.dodud);
    // Matches a timestamp with its spaces written as %20. Two writes may fall in different
    // seconds, so each one is replaced by a fixed word before the texts are compared.
    static const QRegularExpression date(QStringLiteral("\\d{4}-\\d\\d-\\d\\d%20\\d\\d:\\d\\d:\\d\\d%20\\+0000"));
    const auto write = [](const std::shared_ptr<Dodud>& comic) {
        ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
        archiver.encodeRootObject(platform::Value(comic));
        return QString::fromUtf8(archiver.xmlData()).replace(date, QStringLiteral("DATE"));
    };
    const QString first = write(opened.dodud);
    // Saved as a package (its index and pictures) and opened again. The document's test
    // leaves the package its save writes in the build folder.
    const QString index = newFolder() + QStringLiteral("/index.xml.gz");
    // The package is the folder that holds the index, so the pictures go in beside it.
    const QString package = QFileInfo(index).path();
    platform::Error error;
    // What is stored is the text after the replacement, so the index on disk holds the word DATE
    // where the timestamps were.
    ASSERT_TRUE(ZVXMLFile::write(index, first.toUtf8(), false, &error)) << error.localizedDescription().toStdString();
    // The index holds no picture files; they have to be copied before the package is opened.
    ASSERT_TRUE(opened.dodud->imageManager()->copyImagesToPath(package, &error)) << error.localizedDescription().toStdString();
    EXPECT_TRUE(QFileInfo(package + QStringLiteral("/Images/harbour.jpg")).isFile());
    QList<platform::ValueMap> warnings;
    const auto back = Dodud::dodudWithContentsOfFile(package, &warnings, &error);
    ASSERT_TRUE(back) << error.localizedDescription().toStdString();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.size();
    EXPECT_EQ(back->pages().size(), 2u);
    EXPECT_EQ(back->elements().size(), opened.dodud->elements().size());
    // The second save adds its own revision entry before the first one's.
    ASSERT_EQ(back->revisionHistory().size(), 2);
    // Keeps the older entry, at the back. With both, the second text would differ from the first
    // by the added entry.
    back->setRevisionHistory({back->revisionHistory().back()});
    // Geometry is stored with six significant digits, and a balloon recomputes its
    // bubbles' outlines from the stored numbers: the last digit may move once.
    const auto rounded = [](QString xml) {
        // Matches an attribute whose whole value is one decimal number. Whole numbers, and values
        // that hold several numbers, stay as they are and must agree exactly.
        static const QRegularExpression number(QStringLiteral("=\"(-?\\d+\\.\\d+)\""));
        QString out;
        qsizetype last = 0;
        for (auto it = number.globalMatch(xml); it.hasNext();) {
            const auto match = it.next();
            // Copies the text up to the number, then the number with four significant digits, and
            // goes on at the closing quote: ="123.456" becomes ="123.5".
            out += xml.mid(last, match.capturedStart(1) - last);
            out += QString::number(match.captured(1).toDouble(), 'g', 4);
            last = match.capturedEnd(1);
        }
        return out + xml.mid(last);
    };
    const QString second = rounded(write(back));
    // Both texts go through the same rounding, or every shortened number would count as a
    // difference.
    const QString firstRounded = rounded(first);
    qsizetype at = 0;
    // Finds the first place where the texts part, so that a failure can show 400 characters from
    // around it instead of two whole documents.
    while (at < std::min(firstRounded.size(), second.size()) && firstRounded[at] == second[at])
        ++at;
    // The position reaches the length of the first text only when the second begins with all of
    // it. The excerpts start up to 200 characters earlier, and max keeps that start from going
    // below zero.
    EXPECT_EQ(at, firstRounded.size()) << "first:  " << firstRounded.mid(std::max<qsizetype>(0, at - 200), 400).toStdString()
                                << "\nsecond: " << second.mid(std::max<qsizetype>(0, at - 200), 400).toStdString();
}

}  // namespace
