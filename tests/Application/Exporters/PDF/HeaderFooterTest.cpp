// Headers and footers of printed sheets, as a reader of the PDF finds them: the five
// header forms, inside the 54-point band, only on script sheets; the copyright footer on
// every sheet.

#include "PrintTestSupport.h"

#include <tests/support/Files.h>
#include <tests/support/TestPaths.h>

#include <Application/Exporters/Printing/PDFPrintOperation.h>
#include <Application/Exporters/Printing/RVPrintView.h>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// US Letter in points, used both as the view's paper and as the print job's. The limits checked
// below come from it: the number's right edge belongs at 612 - 54 = 558, and the lower band runs
// from 738 to 792.
constexpr Size kLetter(612, 792);

// Puts the view into the mode where comic and script sheets take turns, without any real accessory
// panel behind it.
struct Alternate final : tfexport::PrintModeSource {
    std::int64_t printMode() const override { return RVPrintView::Alternate; }
};

// The first line of a page's text that is not blank, its runs of spaces made one.
QString firstLine(const QString& pageText)
{
    for (const QString& line : pageText.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            return line.simplified();
    }
    // A page without text gives an empty string, which matches none of the expected headers, so
    // the comparison fails with a readable message.
    return QString();
}

class HeaderFooterTest : public modeltest::ModelTest {};

}  // namespace

TEST_F(HeaderFooterTest, TheFiveHeaderForms)
{
    // A null string stands for a field left blank; expected is the whole printed line, page number
    // included.
    struct Case {
        QString title, issue, series, author, expected;
    };
    const QString night = QStringLiteral("Night"), two = QStringLiteral("2"), saga = QStringLiteral("Saga"),
                  kay = QStringLiteral("Kay");
    // Without a title the issue and series are dropped too, though both are given, and without an
    // author nothing but the number remains.
    const std::vector<Case> cases = {
        {QString(), two, saga, kay, QStringLiteral("Kay 1")},             // no title
        {night, QString(), saga, kay, QStringLiteral("Night - Kay 1")},   // no issue
        {night, two, QString(), kay, QStringLiteral("Night, 2 - Kay 1")}, // no series
        {night, two, saga, kay, QStringLiteral("Night, 2 | Saga - Kay 1")},
        {night, two, saga, QString(), QStringLiteral("1")},               // no author: the number alone
    };
    // The view is handed this text's address, so it is declared outside the loop and outlives
    // every view and job. With no comic, the script's page is sheet 1.
    const AttributedString script = printtest::scriptText({QStringLiteral("INT. ROOF - NIGHT")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        auto view = std::make_shared<RVPrintView>(nullptr, kLetter, &script,
                                                  printtest::metaData(c.title, c.issue, c.series, c.author));
        // Compares the part before the first tab with the expected line less its last word: "Night
        // - Kay 1" becomes "Night - Kay", and "1" becomes an empty string.
        EXPECT_EQ(view->pageHeader()->string().section(u'\t', 0, 0), c.expected.section(u' ', 0, -2));
        tfexport::PDFPrintOperation job(view, kLetter);
        const QString path = tftest::temporaryPath(QStringLiteral("header.pdf"));
        Error error;
        ASSERT_TRUE(job.runToFile(path, &error)) << error.localizedDescription().toStdString();
        EXPECT_EQ(firstLine(printtest::pdfText(path, 1)), c.expected);

        // In the band above the text, the number's right edge on the tab stop at 54
        // points from the sheet's right edge.
        const QList<printtest::Word> words = printtest::pdfWords(path, 1);
        ASSERT_FALSE(words.isEmpty());
        // Heights count down from the sheet's top, so maxY up to 54 means the header band. Words
        // there must also keep the 54-point left margin, with half a point of tolerance.
        for (const printtest::Word& word : words) {
            if (word.box.maxY() <= 54) {
                EXPECT_GE(word.box.minX(), 54 - 0.5) << word.text.toStdString();
            }
        }
        // (The script's own text begins below the band: "PAGE 1" is not the number.)
        const auto number = std::find_if(words.begin(), words.end(),
                                         [](const auto& w) { return w.text == u"1" && w.box.maxY() <= 54; });
        ASSERT_NE(number, words.end());
        EXPECT_LE(number->box.maxY(), 54);
        EXPECT_GE(number->box.minY(), 0);
        // Inside the loop this name hides the script text above; here it is the first word "PAGE"
        // found on the sheet.
        const auto script = std::find_if(words.begin(), words.end(), [](const auto& w) { return w.text == u"PAGE"; });
        ASSERT_NE(script, words.end());
        EXPECT_GE(script->box.minY(), 54 - 0.5);
        EXPECT_NEAR(number->box.maxX(), kLetter.width - 54, 1.5);
    }
}

TEST_F(HeaderFooterTest, HeadersOnScriptSheetsFootersOnEverySheet)
{
    printtest::BalloonComic sample;
    const AttributedString script = printtest::scriptText(
        {QStringLiteral("PANEL 1: A cat on a ledge.\n\nKAY: Look out below!"), QStringLiteral("PANEL 1: The street.")});
    auto accessory = std::make_shared<Alternate>();
    for (const bool withCopyright : {true, false}) {
        SCOPED_TRACE(withCopyright ? "copyright" : "none");
        const QString copyright = withCopyright ? QStringLiteral("\u00A9 2026 Kay") : QString();
        auto view = std::make_shared<RVPrintView>(sample.comic(), kLetter, &script,
                                                  printtest::metaData(QStringLiteral("Night"), QStringLiteral("2"),
                                                                      QString(), QStringLiteral("Kay"), copyright));
        view->setPrintAccessoryViewController(accessory);
        tfexport::PDFPrintOperation job(view, kLetter);
        const QString path = withCopyright ? tftest::testOutputPath(QStringLiteral("export/script-alternate.pdf"))
                                           : tftest::temporaryPath(QStringLiteral("no-footer.pdf"));
        Error error;
        ASSERT_TRUE(job.runToFile(path, &error)) << error.localizedDescription().toStdString();
        // comic 0, script 0, comic 1, script 1, comic 2
        ASSERT_EQ(printtest::pdfInfo(path, QStringLiteral("Pages")), QStringLiteral("5"));
        for (int sheet = 1; sheet <= 5; ++sheet) {
            SCOPED_TRACE(sheet);
            const QString text = printtest::pdfText(path, sheet);
            // Sheets count from 1, so in comic, script, comic, script, comic the script falls on
            // the even ones.
            const bool scriptSheet = sheet == 2 || sheet == 4;
            EXPECT_EQ(text.contains(QStringLiteral("Night, 2 - Kay")), scriptSheet) << text.toStdString();
            if (scriptSheet) {
                // The number counts sheets of the whole job, not script pages: the second script
                // page is sheet 4 and reads "Night, 2 - Kay 4".
                EXPECT_EQ(firstLine(text), QStringLiteral("Night, 2 - Kay %1").arg(sheet));
            }
            EXPECT_EQ(text.contains(QStringLiteral("\u00A9 2026 Kay")), withCopyright) << text.toStdString();
            if (withCopyright) {
                // Centred in the band below the text.
                const QList<printtest::Word> words = printtest::pdfWords(path, sheet);
                // Searched from the end, because on script sheets the header holds the word "Kay"
                // as well and a forward search could stop there.
                const auto kay = std::find_if(words.rbegin(), words.rend(), [](const auto& w) { return w.text == u"Kay"; });
                ASSERT_NE(kay, words.rend());
                EXPECT_GE(kay->box.minY(), kLetter.height - 54);
                EXPECT_LE(kay->box.maxY(), kLetter.height);
            }
        }
        // Sheet 2 carries the first script page, so its dialogue must be there as readable text
        // with or without a footer.
        EXPECT_TRUE(printtest::pdfText(path, 2).contains(QStringLiteral("KAY: Look out below!")));
    }
}
