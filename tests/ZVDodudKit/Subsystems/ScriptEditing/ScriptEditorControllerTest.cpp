// The script editor's text half: loading RTF and plain text, saving RTF, the full
// re-parse on keyword-table changes, and the page thumbnail.

#include <ZVDodudKit/Subsystems/ScriptEditing/HVScriptEditorController.h>

#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Script/HVScriptStanza.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypeMetaData.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypes.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <Platform/Text/Font.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/RTFReader.h>
#include <Platform/Text/RTFWriter.h>
#include <Platform/Text/TextAttributes.h>

#include <tests/ZVDodudKit/Model/Script/ScriptSamples.h>
#include <tests/support/Files.h>
#include <tests/support/Pixels.h>
#include <tests/support/TestPaths.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLocale>
#include <QPainter>

using namespace platform;

namespace {

// A script view that records what the controller tells it.
class RecordingView : public ZVDodudSubsystems::ScriptEditorView {
public:
    void setFontSize(double size) override { fontSize = size; }
    void setTabStops(const std::vector<TextTab>& tabs) override { tabStops = tabs; }
    void setTypingAttributes(const ValueMap& attributes) override { typingAttributes = attributes; }
    void setDefaultParagraphStyle(const ParagraphStyle& style) override { defaultStyle = style; }
    // Keeps the list as handed over and counts the calls, because a second parse with an equal
    // result would not show in the list alone.
    void setStanzas(const HVScriptMetaDataParser::StanzaList& list) override
    {
        stanzas = list;
        ++stanzaUpdates;
    }
    void setSelectedRange(Range range) override { selection = range; }
    void setNeedsDisplay() override { ++displays; }

    double fontSize = 0;
    std::vector<TextTab> tabStops;
    ValueMap typingAttributes;
    ParagraphStyle defaultStyle;
    HVScriptMetaDataParser::StanzaList stanzas;
    int stanzaUpdates = 0;
    // Starts at "not found", so a later Range(0, 0) proves that the controller placed the caret
    // and is no leftover of the initial value.
    Range selection = Range::notFound();
    int displays = 0;
};

// Takes the font out of the script's own default typing attributes and only changes its size, so
// expectations built with it follow the default font instead of naming one.
Font courier(double size)
{
    const Font font = Font::fromValue(Script::defaultScriptTypingAttributes().value(NSFontAttributeName));
    return font.withSize(size);
}

struct Editor {
    // The member initialisers below have already run when this body starts, so controller, view
    // and metadata all exist before they are joined.
    Editor()
    {
        controller->setTextView(view);
        controller->setScriptMetaData(metaData);
    }
    std::shared_ptr<HVScriptEditorController> controller = std::make_shared<HVScriptEditorController>();
    std::shared_ptr<RecordingView> view = std::make_shared<RecordingView>();
    std::shared_ptr<ScriptMetaData> metaData = std::make_shared<ScriptMetaData>();
};

// The user's preference for US Letter for the scope, by the locale that gives it.
struct LetterPreferenceScope {
    explicit LetterPreferenceScope(bool letter)
    {
        PageFormat::setUnitsFromLocale(letter ? QLocale(QLocale::English, QLocale::UnitedStates)
                                              : QLocale(QLocale::German, QLocale::Germany));
    }
    // Ends on the German locale whatever was set before, so these scopes are used one after
    // another and do not nest.
    ~LetterPreferenceScope() { PageFormat::setUnitsFromLocale(QLocale(QLocale::German, QLocale::Germany)); }
};

AttributedString sampleScript()
{
    const Font font = courier(12);
    ParagraphStyle style;
    // RTF measures in twentieths of a point, so a whole number of points such as 144 can come back
    // from a file exactly.
    style.tabStops = {TextTab(NSLeftTabStopType, 144)};
    // RTF has one paragraph mark: a script saved with "\r\n" reads back with "\n".
    const QString text = scriptsamples::sampleScript(80, 7).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    AttributedString script(QStringLiteral("SCRIPT THUMBNAIL TEST\n\n") + text,
                            {{NSFontAttributeName, font.toValue()}, {NSParagraphStyleAttributeName, style.toValue()}});
    // 21 is the length of "SCRIPT THUMBNAIL TEST" (6 + 1 + 9 + 1 + 4), so the underline stops
    // before the line breaks. A change to the title must change this range too.
    script.addAttribute(NSUnderlineStyleAttributeName, Value(qint64(NSUnderlineStyleSingle)), Range(0, 21));
    return script;
}

// The rows (from the top) that hold dark pixels.
std::vector<int> inkedRows(const QImage& image)
{
    // Rows are added from y = 0 downwards, so front() is the topmost inked row and back() the
    // lowest. An empty list means a blank picture, and callers must check for that before using
    // either end.
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                rows.push_back(y);
                // One dark pixel settles the row. Without the break a row would be listed once for
                // each dark pixel in it.
                break;
            }
        }
    }
    return rows;
}

}  // namespace

TEST(ScriptEditorController, UsesCourierPrimeAsTheScriptFont)
{
    const Font font = Font::fromValue(Script::defaultScriptTypingAttributes().value(NSFontAttributeName));
    // Stops the test here, since the checks below would only repeat the failure on a null font.
    ASSERT_FALSE(font.isNull()) << "Courier Prime is not installed (scripts/install-deps.sh)";
    EXPECT_EQ(font.familyName(), QStringLiteral("Courier Prime"));
    EXPECT_EQ(font.pointSize(), 12);
}

TEST(ScriptEditorController, LoadsRTFAndTakesTheSizeOfItsFirstCharacter)
{
    Editor editor;
    // RTF gives font sizes in half points: \fs36 is 18 points and \fs24 is 12. The two sizes
    // differ so that the test can tell the first character's size from that of the later text.
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Helvetica;}}\\f0\\fs36 PAGE 1\\par\\fs24 JOHN: Hi.}";
    ASSERT_TRUE(editor.controller->setScriptAsRTFData(rtf));
    EXPECT_EQ(editor.controller->fontSize(), 18);
    EXPECT_EQ(editor.view->fontSize, 18);
    EXPECT_EQ(editor.controller->textStorage()->string(), QStringLiteral("PAGE 1\nJOHN: Hi."));
    EXPECT_EQ(editor.view->selection, Range(0, 0));
    // The typing attributes: the script font with the metadata's tab stops.
    const auto style = ParagraphStyle::fromValue(editor.view->typingAttributes.value(NSParagraphStyleAttributeName));
    ASSERT_TRUE(style);
    EXPECT_EQ(style->tabStops.size(), editor.metaData->tabStops().size());
    // The typing font stays at 12 points although the loaded text has just set the editor's font
    // size to 18. The two sizes are separate values.
    EXPECT_EQ(editor.view->typingAttributes.value(NSFontAttributeName), courier(12).toValue());
    EXPECT_TRUE(editor.view->defaultStyle.tabStops.empty());

    // Text without a font leaves the size as it was.
    ASSERT_TRUE(editor.controller->setScriptAsTextData("PAGE 2"));
    EXPECT_EQ(editor.controller->fontSize(), 18);
}

TEST(ScriptEditorController, DataInNoKnownFormLeavesTheScriptAsItWas)
{
    // The byte 0xFF never occurs in UTF-8, so the first two rows fall through to UTF-16. There
    // three bytes do not make whole units, and D800 is followed by 0041 instead of a low
    // surrogate. In the big-endian row DC00 comes with no high surrogate before it. The rtf flag
    // picks the loader that gets the data.
    const struct {
        const char* name;
        // Rows with zero bytes pass their length explicitly, because a QByteArray made from a bare
        // C string ends at the first zero.
        QByteArray data;
        bool rtf;
    } cases[] = {
        {"odd length, no UTF-8", QByteArray("\xFF\xFE\x41", 3), false},
        {"UTF-16 with an unpaired surrogate", QByteArray("\xFF\xFE\x00\xD8\x41\x00", 6), false},
        {"UTF-16 with a lone low surrogate", QByteArray("\xFE\xFF\xDC\x00\x00\x41", 6), false},
        {"not RTF", QByteArray("PAGE 1"), true},
        {"RTF nested past the limit", "{\\rtf1 " + QByteArray(400, '{'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Editor editor;
        ASSERT_TRUE(editor.controller->setScriptAsTextData("PAGE 1\nJOHN: Hello."));
        // The saved RTF is compared as well as the string, so a failed load that kept the text but
        // changed its attributes would also be noticed.
        const QByteArray before = editor.controller->scriptAsRTFData();
        Error error;
        const bool loaded = c.rtf ? editor.controller->setScriptAsRTFData(c.data, &error)
                                  : editor.controller->setScriptAsTextData(c.data, &error);
        EXPECT_FALSE(loaded);
        EXPECT_EQ(error.domain(), HVScriptEditorErrorDomain);
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("Error reading script file"));
        EXPECT_EQ(error.localizedFailureReason(), QStringLiteral("That file is not in a format Toonfold understands"));
        EXPECT_EQ(error.userInfo().value(HVScriptEditorAlertButtonKey).toString(), QStringLiteral("OK"));
        EXPECT_EQ(editor.controller->scriptAsRTFData(), before);
        EXPECT_EQ(editor.controller->textStorage()->string(), QStringLiteral("PAGE 1\nJOHN: Hello."));
    }
}

TEST(ScriptEditorController, DecodesTextAsUTF8ThenUTF16)
{
    // A byte-order mark of FF FE or FE FF is invalid UTF-8, which is what sends those rows on to
    // UTF-16. The last row has no mark, but D8 followed by 3D is invalid UTF-8 too, and it is then
    // read as big-endian. Its pair D83D DE00 gives 10000 + 3D * 400 + 200 = 1F600 in hexadecimal,
    // one character outside the basic plane.
    const struct {
        const char* name;
        QByteArray data;
        QString text;
    } cases[] = {
        {"UTF-8", QByteArray("CAP: Caf\xC3\xA9"), QStringLiteral("CAP: Caf\u00E9")},
        {"UTF-8 with a byte-order mark", QByteArray("\xEF\xBB\xBF" "PAGE 1"), QStringLiteral("PAGE 1")},
        {"UTF-16 little-endian", QByteArray("\xFF\xFE" "P\0A\0G\0E\0 \0\xE9\0", 14), QStringLiteral("PAGE \u00E9")},
        {"UTF-16 big-endian", QByteArray("\xFE\xFF\0P\0A\x4E\x2D", 8), QStringLiteral("PA\u4E2D")},
        {"UTF-16 without a mark", QByteArray("\0P\xD8\x3D\xDE\x00", 6), QString::fromUtf8("P\xF0\x9F\x98\x80")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Editor editor;
        ASSERT_TRUE(editor.controller->setScriptAsTextData(c.data));
        // Compared as UTF-8 std::string, a form that gtest can print as text when a row fails.
        EXPECT_EQ(editor.controller->textStorage()->string().toStdString(), c.text.toStdString());
    }
}

TEST(ScriptEditorController, SavesRTFThatReadsBackAsTheScript)
{
    Editor editor;
    AttributedString script = sampleScript();
    ASSERT_TRUE(editor.controller->setScriptAsRTFData(RTFWriter::RTFFromAttributedString(script)));
    // Checks the loading half by itself first. A difference further down then has to come from
    // saving or from reading the saved bytes.
    EXPECT_EQ(AttributedString(*editor.controller->textStorage()), script);
    const QByteArray rtf = editor.controller->scriptAsRTFData();
    EXPECT_EQ(RTFReader::attributedStringWithRTF(rtf).value(), script);
    // The saved RTF carries the text and its attributes only, with no document information group
    // and no paper size.
    EXPECT_FALSE(rtf.contains("\\info"));
    EXPECT_FALSE(rtf.contains("\\paperw"));
    ASSERT_TRUE(tftest::writeFile(tftest::testOutputPath(QStringLiteral("script/script.rtf")), rtf));
}

TEST(ScriptEditorController, AKeywordTableChangeOfAnyScriptReparsesTheWholeScript)
{
    Editor editor;
    ASSERT_TRUE(editor.controller->setScriptAsTextData("PAGE 1\n\nPANEL 1: Rain.\n\nNARRATOR: Meanwhile.\n\nBLURB: Far away."));
    EXPECT_TRUE(editor.controller->stanzas().empty());   // the view's edit handling parses, not loading
    // Remembered after loading, so that only the redraws caused by the table change are counted.
    const int displays = editor.view->displays;

    // "BLURB" becomes a caption keyword of this script: every stanza is parsed again.
    auto captions = std::make_shared<ScriptElementTypeMetaData>(ScriptElementTypeCaption);
    captions->setTags({Value(QStringLiteral("CAP")), Value(QStringLiteral("BLURB"))});
    // The change is made on the metadata alone and nothing is called on the controller. That the
    // stanzas fill up shows that the controller heard of it.
    editor.metaData->setMetaDataForElementType(captions, ScriptElementTypeCaption);
    ASSERT_FALSE(editor.controller->stanzas().empty());
    EXPECT_EQ(editor.view->stanzas, editor.controller->stanzas());
    EXPECT_EQ(editor.view->displays, displays + 1);
    // The BLURB paragraph is the last one in the text, so its stanza is at the back. Its caption
    // type shows that the new keyword took part in the parse.
    const auto& last = editor.controller->stanzas().back();
    EXPECT_EQ(last->type, ScriptElementTypeCaption);
    const std::size_t count = editor.controller->stanzas().size();

    // Another document's change re-parses this script too, once.
    const int updates = editor.view->stanzaUpdates;
    // The count was read before this second editor is built, so the single extra update has to
    // cover its construction as well as its table change.
    Editor other;
    other.metaData->setMatchCase(true);
    EXPECT_EQ(editor.view->stanzaUpdates, updates + 1);
    EXPECT_EQ(editor.controller->stanzas().size(), count);
}

TEST(ScriptEditorController, ThumbnailsOfA4AndUSLetterKeepTheirProportionsWithin512)
{
    Editor editor;
    ASSERT_TRUE(editor.controller->setScriptAsRTFData(RTFWriter::RTFFromAttributedString(sampleScript())));
    QImage pictures[2];
    const struct {
        bool letter;
        Size page;
        // The page is scaled to a height of 512 and the width is rounded: 595 * 512 / 842 = 361.8
        // gives 362, and 612 * 512 / 792 = 395.6 gives 396.
        Size expected;
    } cases[] = {
        {false, Size(595, 842), Size(362, 512)},
        {true, Size(612, 792), Size(396, 512)},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].letter ? "US Letter" : "A4");
        // Must stay alive across the thumbnail() call below, since the paper size follows the
        // locale that is set at that moment.
        LetterPreferenceScope scope(cases[i].letter);
        const std::shared_ptr<ZVImage> thumbnail = editor.controller->thumbnail();
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(thumbnail->size(), cases[i].expected);
        const QImage image = thumbnail->CGImage().convertToFormat(QImage::Format_RGB32);
        // An assertion rather than an expectation, because the pixel positions below are worked
        // out from this size.
        ASSERT_EQ(image.size(), QSize(int(cases[i].expected.width), int(cases[i].expected.height)));
        pictures[i] = image;
        // Upright text from the top margin down, the margins left white.
        const double scale = cases[i].expected.height / cases[i].page.height;
        const std::vector<int> rows = inkedRows(image);
        ASSERT_FALSE(rows.empty());
        // On A4 the scale is 512 / 842 = 0.608. The 36 point margin becomes 21 pixels, so ink may
        // start at row 20 at the earliest, and 36 + 14 points give 30, so at row 31 at the latest.
        // The lowest inked row may be 512 - 21 + 1 = 492. The pixel of play on each side absorbs
        // rounding.
        EXPECT_GE(rows.front(), int(36 * scale) - 1);
        EXPECT_LE(rows.front(), int((36 + 14) * scale) + 1);
        EXPECT_LE(rows.back(), image.height() - int(36 * scale) + 1);
        EXPECT_EQ(qGray(image.pixel(2, 2)), 255);
        // The underlined title line sits above the first text line of the sample.
        EXPECT_LT(rows.front(), image.height() / 10);
    }

    // Both side by side on one sheet, to look at.
    QImage sheet(pictures[0].width() + pictures[1].width() + 48, 512 + 32, QImage::Format_RGB32);
    sheet.fill(QColor(128, 128, 128));
    QPainter painter(&sheet);
    painter.drawImage(16, 16, pictures[0]);
    painter.drawImage(32 + pictures[0].width(), 16, pictures[1]);
    // The painter has to let go of the sheet before the image is saved.
    painter.end();
    const QString path = tftest::contactSheetPath(QStringLiteral("script-thumbnails.png"));
    QByteArray png;
    {
        // The block closes the buffer before the bytes it wrote into png go to the file.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(sheet.save(&buffer, "PNG"));
    }
    ASSERT_TRUE(tftest::writeFile(path, png));
}
