// The print view's sheets: comic, script and alternating modes, script pages split over
// as many sheets as their text needs, and pagination that always ends.

#include "PrintTestSupport.h"

#include <tests/support/Files.h>

#include <Application/Exporters/Printing/PDFPrintOperation.h>
#include <Application/Exporters/Printing/RVPrintView.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>

#include <Platform/Text/LayoutManager.h>
#include <Platform/Text/TextContainer.h>
#include <Platform/Text/TextStorage.h>

#include <gtest/gtest.h>

using namespace platform;
using printtest::scriptText;

namespace {

constexpr Size kLetter(612, 792);

struct FixedMode final : tfexport::PrintModeSource {
    explicit FixedMode(std::int64_t m) : mode(m) {}
    std::int64_t printMode() const override { return mode; }
    std::int64_t mode;
};

// A sheet as the tables below write it: 'c' or 's' and the page index.
struct Sheet {
    char type;
    std::uint64_t index;
    friend bool operator==(const Sheet&, const Sheet&) = default;
};
std::ostream& operator<<(std::ostream& os, const Sheet& s) { return os << s.type << s.index; }

std::vector<Sheet> sheetsOf(const RVPrintView& view)
{
    std::vector<Sheet> sheets;
    for (const auto& page : view.pagesToPrint())
        sheets.push_back({page->isDodudPage() ? 'c' : 's', page->index()});
    return sheets;
}

// How many lines of the script font at the size a sheet's text container holds, and how
// many lines the text breaks into at the container's width.
int linesPerContainer(double fontSize, Size sheet)
{
    auto storage = std::make_shared<TextStorage>(AttributedString(QStringLiteral("X"), printtest::scriptAttributes(fontSize)));
    auto layoutManager = std::make_shared<LayoutManager>();
    auto container = std::make_shared<TextContainer>(Size(sheet.width - 108, 10000000));
    layoutManager->addTextContainer(container);
    storage->addLayoutManager(layoutManager);
    const double height = layoutManager->lineFragmentRectForGlyphAtIndex(0).height();
    return int((sheet.height - 108) / height);
}

int lineCount(const AttributedString& text, Size sheet)
{
    auto storage = std::make_shared<TextStorage>(text);
    auto layoutManager = std::make_shared<LayoutManager>();
    auto container = std::make_shared<TextContainer>(Size(sheet.width - 108, 10000000));
    layoutManager->addTextContainer(container);
    storage->addLayoutManager(layoutManager);
    int lines = 0;
    const Range glyphs = layoutManager->glyphRangeForTextContainer(container.get());
    for (std::uint64_t g = glyphs.location; g < glyphs.max(); ++lines) {
        Range line;
        layoutManager->lineFragmentRectForGlyphAtIndex(g, &line);
        g = std::max(line.max(), g + 1);
    }
    return lines;
}

QString numberedLines(int from, int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("Line %1 of the page.").arg(from + i);
    return lines.join(u'\n');
}

class PrintViewTest : public modeltest::ModelTest {};

}  // namespace

TEST_F(PrintViewTest, SheetsByModeAndSplitScriptPages)
{
    printtest::BalloonComic sample;   // 3 pages
    const int perSheet = linesPerContainer(12, kLetter);
    ASSERT_GT(perSheet, 10);

    struct Case {
        const char* name;
        std::shared_ptr<Dodud> comic;
        AttributedString script;
        std::optional<std::int64_t> accessory;
        std::vector<Sheet> expected;
    };
    const AttributedString fiveShort = scriptText({QStringLiteral("One."), QStringLiteral("Two."), QStringLiteral("Three."),
                                                   QStringLiteral("Four."), QStringLiteral("Five.")});
    auto twelve = Dodud::newDodud();
    for (int i = 0; i < 12; ++i)
        twelve->addPage(twelve->newPage());
    std::vector<Sheet> twelveSheets;
    for (std::uint64_t i = 0; i < 12; ++i)
        twelveSheets.push_back({'c', i});
    const AttributedString huge = scriptText({QStringLiteral("Big words on a small page")}, 300);
    const std::vector<Sheet> hugeSheets(std::size_t(lineCount(
        huge.attributedSubstringFromRange(Range(0, std::uint64_t(huge.string().trimmed().size()))), kLetter)), Sheet{'s', 0});
    const std::vector<Case> cases = {
        {"twelve comic pages", twelve, fiveShort, 0, twelveSheets},
        // A 300-point font: one line a sheet, and pagination ends.
        {"300 points", nullptr, huge, std::nullopt, hugeSheets},
        {"alternate", sample.comic(), fiveShort, 2,
         {{'c', 0}, {'s', 0}, {'c', 1}, {'s', 1}, {'c', 2}, {'s', 2}, {'s', 3}, {'s', 4}}},
        {"comic only", sample.comic(), fiveShort, 0, {{'c', 0}, {'c', 1}, {'c', 2}}},
        {"script only", sample.comic(), fiveShort, 1, {{'s', 0}, {'s', 1}, {'s', 2}, {'s', 3}, {'s', 4}}},
        // Without an accessory (PDF export) the comic's pages, whatever mode 2 would say.
        {"no accessory", sample.comic(), fiveShort, std::nullopt, {{'c', 0}, {'c', 1}, {'c', 2}}},
        // Two and a half containers of text: three sheets.
        {"two and a half", nullptr, scriptText({numberedLines(1, perSheet * 5 / 2 - 1)}), std::nullopt,
         {{'s', 0}, {'s', 0}, {'s', 0}}},
        // A rest of nothing but blank lines gives no sheet.
        {"blank rest", nullptr, scriptText({numberedLines(1, perSheet - 1) + QString(40, u'\n') + QStringLiteral("  \t ")}),
         std::nullopt, {{'s', 0}}},
        // An empty page still prints (header and footer only).
        {"empty page", nullptr, AttributedString(QStringLiteral("PAGE 1\n"), printtest::scriptAttributes(12)),
         std::nullopt, {{'s', 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = std::make_shared<RVPrintView>(c.comic, kLetter, &c.script, std::make_shared<ScriptMetaData>());
        std::shared_ptr<FixedMode> accessory = c.accessory ? std::make_shared<FixedMode>(*c.accessory) : nullptr;
        view->setPrintAccessoryViewController(accessory);
        Range range;
        ASSERT_TRUE(view->knowsPageRange(&range));
        EXPECT_EQ(sheetsOf(*view), c.expected);
        EXPECT_EQ(range, Range(1, c.expected.size()));

        // The sheets of one script page follow each other, each beginning at a character
        // that is not blank, and together hold every line of the page.
        const QString& string = c.script.string();
        for (std::size_t i = 1; i < view->pagesToPrint().size(); ++i) {
            const PrintablePage& a = *view->pagesToPrint()[i - 1];
            const PrintablePage& b = *view->pagesToPrint()[i];
            if (!a.isScriptPage() || !b.isScriptPage() || a.index() != b.index())
                continue;
            EXPECT_GE(b.charRange().location, a.charRange().max());
            EXPECT_FALSE(string.at(qsizetype(b.charRange().location)).isSpace());
            EXPECT_TRUE(string.mid(qsizetype(a.charRange().max()), qsizetype(b.charRange().location - a.charRange().max()))
                            .trimmed().isEmpty());
        }
    }
}

TEST_F(PrintViewTest, AContinuationBeginsAtItsFirstCharacter)
{
    // The first sheet is full; the rest begins with blank lines and white space.
    const int perSheet = linesPerContainer(12, kLetter);
    const AttributedString script =
        scriptText({numberedLines(1, perSheet - 1) + QStringLiteral("\n\n\n   \n  After the gap.\nLast line.")});
    RVPrintView view(nullptr, kLetter, &script, std::make_shared<ScriptMetaData>());
    view.knowsPageRange(nullptr);
    ASSERT_EQ(view.pagesToPrint().size(), 2u);
    const Range second = view.pagesToPrint()[1]->charRange();
    EXPECT_EQ(second.location, std::uint64_t(script.string().indexOf(QStringLiteral("After the gap."))));
    EXPECT_EQ(script.string().mid(qsizetype(second.location), qsizetype(second.length)).trimmed(),
              QStringLiteral("After the gap.\nLast line."));
}

TEST_F(PrintViewTest, HugeScriptFontsStillEndWithOneLinePerSheet)
{
    // 300 points: one line a sheet on US Letter. 900 points: not even one line fits, and
    // each sheet takes its first line all the same.
    for (const double size : {300.0, 900.0}) {
        SCOPED_TRACE(size);
        const AttributedString script = scriptText({QStringLiteral("Big words on a small page")}, size);
        RVPrintView view(nullptr, kLetter, &script, std::make_shared<ScriptMetaData>());
        Range range;
        ASSERT_TRUE(view.knowsPageRange(&range));
        // Every line of the text, less the blank lines at its end (they give no sheet).
        const qsizetype inked = script.string().trimmed().size();
        const int lines = lineCount(script.attributedSubstringFromRange(Range(0, std::uint64_t(inked))), kLetter);
        ASSERT_GT(lines, 3);
        EXPECT_EQ(range.length, std::uint64_t(lines));
        std::uint64_t covered = 0;
        for (const auto& sheet : view.pagesToPrint()) {
            EXPECT_GT(sheet->charRange().length, 0u);
            EXPECT_EQ(lineCount(script.attributedSubstringFromRange(sheet->charRange()), kLetter), 1);
            covered = sheet->charRange().max();
        }
        EXPECT_EQ(script.string().mid(qsizetype(covered)).trimmed(), QString());
    }
}

TEST_F(PrintViewTest, ComicModeFramesAndTheViewWithoutAComic)
{
    // Mode 0 with twelve pages gives twelve sheets.
    auto comic = Dodud::newDodud();
    for (int i = 0; i < 12; ++i)
        comic->addPage(comic->newPage());
    RVPrintView view(comic, comic->pageRect().size, nullptr, nullptr);
    EXPECT_EQ(view.printMode(), RVPrintView::DodudOnly);
    Range range;
    view.knowsPageRange(&range);
    EXPECT_EQ(range, Range(1, 12));
    EXPECT_EQ(view.rectForPage(7), Rect(0, 0, comic->pageRect().size.width, comic->pageRect().size.height));

    // Without a comic: the script mode, and the job's paper as its frame and text area.
    const AttributedString script = scriptText({QStringLiteral("Alone.")});
    auto scriptView = std::make_shared<RVPrintView>(nullptr, Size(100, 100), &script, std::make_shared<ScriptMetaData>());
    EXPECT_EQ(scriptView->printMode(), RVPrintView::ScriptOnly);
    tfexport::PDFPrintOperation job(scriptView, Size(420, 595));
    const QString path = tftest::temporaryPath(QStringLiteral("script-alone.pdf"));
    Error error;
    ASSERT_TRUE(job.runToFile(path, &error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(scriptView->frame(), Rect(0, 0, 420, 595));
    EXPECT_TRUE(printtest::pdfInfo(path, QStringLiteral("Page size")).startsWith(QStringLiteral("420 x 595 pts")));
    EXPECT_TRUE(printtest::pdfText(path).contains(QStringLiteral("Alone.")));
}
