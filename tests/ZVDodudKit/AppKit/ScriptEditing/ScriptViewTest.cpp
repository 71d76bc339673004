// The script view with its controller and rulers in a scroll view, as the document
// window sets it up: the uniform look of pasted text, the deferred parse, stanza
// selection, page stepping, the ruler's tab stops and stanza drags, copying, finding
// and replacing, the font panel's changes, the controller's loading, thumbnail and
// alert, what the view and the stanza ruler draw, and pictures of the editor.

#include <ZVDodudKit/AppKit/ScriptEditing/HVScriptEditorController+Window.h>
#include <ZVDodudKit/AppKit/ScriptEditing/HVScriptEditorVerticalRuler.h>
#include <ZVDodudKit/AppKit/ScriptEditing/HVScriptRulerView.h>
#include <ZVDodudKit/AppKit/ScriptEditing/HVScriptView.h>

#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Script/HVScriptAppKitFragment.h>
#include <ZVDodudKit/Model/Script/HVScriptStanza.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypes.h>
#include <ZVDodudKit/Model/Script/ScriptFragmentTypes.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>
#include <ZVDodudKit/Subsystems/ScriptEditing/HVScriptEditorController.h>

#include <ZVAppKit/Find/ZVFindPanel.h>
#include <ZVFoundation/Services/ZVNotificationCenter.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <Platform/Core/Timers/ManualClock.h>
#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/Color.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/FontManager.h>
#include <Platform/Text/LayoutManager.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/RTFWriter.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextContainer.h>
#include <Platform/Text/TextStorage.h>
#include <Platform/Text/TextTab.h>
#include <Platform/UI/Images/Image.h>
#include <Platform/UI/Panels/AlertSheet.h>
#include <Platform/UI/Pasteboard/Pasteboard.h>
#include <Platform/UI/Rulers/RulerMarker.h>
#include <Platform/UI/Scrolling/ScrollView.h>

#include <tests/support/TestPaths.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace platform;

namespace {

// Tests depend on details of this text. It holds "cat" four times when case is ignored and twice
// in lower case, and the second of those ends the script with no newline after it. JOHN's balloon
// has two continuations, there are three page headings, and a blank line stands between
// paragraphs. Changing it means checking the counts and positions in the find, replace, balloon
// and paging tests.
const QString kScript = QStringLiteral(
    "PAGE 1\n\n"
    "PANEL 1: A rainy street at night.\n\n"
    "CAP: Midnight, and the city sleeps.\n\n"
    "JOHN: Hey! Is anyone there?\n\n"
    "JOHN (CONT): I saw the cat.\n\n"
    "JOHN (CONT): Under the lamp.\n\n"
    "SFX: KRAK\n\n"
    "PAGE 2\n\n"
    "PANEL 1: The alley. A Cat sits on a bin.\n\n"
    "MARY: It is only a CAT.\n\n"
    "PAGE 3\n\n"
    "PANEL 1: Morning.\n\n"
    "CAP: Later that day, the cat");

// Records what the view would only do on a real desktop: beeps and drags.
class ProbeView : public HVScriptView {
public:
    // Takes the place of a real drag, which would need a desktop to drop on. Just the last
    // pasteboard and icon are kept, while the counter shows whether there was more than one drag.
    void dragStanza(RulerView*, const std::shared_ptr<Pasteboard>& pasteboard, const std::shared_ptr<Image>& icon,
                    Point) override
    {
        ++drags;
        dragPasteboard = pasteboard;
        dragIcon = icon;
    }
    void beep() override { ++beeps; }
    int drags = 0;
    int beeps = 0;
    std::shared_ptr<Pasteboard> dragPasteboard;
    std::shared_ptr<Image> dragIcon;
};

// Counts the parses the view asks for, and where they start.
class CountingController : public HVScriptEditorController {
public:
    // Notes the range and then hands it to the real controller, so the script is still parsed and
    // the view gets its stanzas.
    HVScriptMetaDataParser::StanzaList scriptViewDidChangeTextForRange(ZVDodudSubsystems::ScriptEditorView* view,
                                                                      Range range) override
    {
        parses.push_back(range);
        return HVScriptEditorController::scriptViewDidChangeTextForRange(view, range);
    }
    std::vector<Range> parses;
};

// The ratios compared are whole values such as 1 and 2, so exact equality works. Without a
// matching screen the result is null, and tests that need a certain ratio skip on that.
QScreen* screenOfRatio(double ratio)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() == ratio)
            return screen;
    return nullptr;
}

// A script editor as the document window sets it up, shown, with the script parsed.
struct Editor {
    explicit Editor(const QString& text = kScript, double ratio = 1)
    {
        window.resize(820, 620);
        // Without a screen of that ratio the window stays on its default screen, so a test that
        // depends on the ratio checks screenOfRatio before it makes an Editor.
        if (QScreen* screen = screenOfRatio(ratio)) {
            window.setScreen(screen);
            window.move(screen->geometry().topLeft() + QPoint(20, 20));
        }
        scroll = new ScrollView(&window);
        scroll->setGeometry(0, 0, 820, 620);
        view = new ProbeView();
        view->resize(780, 100);
        // The view, the controller and the scroll view are joined before there is any text, so the
        // load below already reaches the view.
        ZVDodudKit::awakeScriptEditorFromNib(*controller, *view, *scroll);
        controller->setScriptMetaData(script->metaData());
        controller->setScriptAsTextData(text.toUtf8());
        // The load leaves its parse to a timer. Moving the manual clock on by the delay lets it
        // run now, without a real wait.
        clock.advance(HVScriptView::ParseDelay);
        window.show();
        QCoreApplication::processEvents();
        scroll->tile();
        // Forgets the parses caused by loading, so a test counts just those it causes itself.
        controller->parses.clear();
    }
    ~Editor() { window.hide(); }

    // Looks at the first place where the words occur and asks for the stanza at their first
    // character. Gives null if the words are not in the text.
    std::shared_ptr<HVScriptStanza> stanzaAt(const QString& words) const
    {
        const qsizetype at = view->string().indexOf(words);
        return at < 0 ? nullptr : view->stanzaForElementInRange(Range(std::uint64_t(at), 1));
    }
    // The words must be in the text. A failed search gives -1, which turns into a huge unsigned
    // location here, whereas stanzaAt checks for it.
    Range rangeOf(const QString& words) const
    {
        const qsizetype at = view->string().indexOf(words);
        return Range(std::uint64_t(at), std::uint64_t(words.size()));
    }
    // The middle of a character's line in view coordinates.
    Point pointOf(std::uint64_t index) const
    {
        // The layout manager answers in the text container's coordinates, so the container's
        // origin in the view is added to both.
        const Rect r = view->layoutManager().rectArrayForCharacterRange(Range(index, 1), &view->textContainer()).front();
        return Point(r.midX() + view->textContainerOrigin().x, r.midY() + view->textContainerOrigin().y);
    }
    // A press and release on a ruler at a point of the ruler.
    void clickRuler(RulerView* ruler, Point p, bool drag = false)
    {
        // The points are given in the ruler's coordinates but events carry window coordinates, so
        // each one is mapped first. Going through the event router needs no real mouse.
        const auto send = [&](EventType type, Point at) {
            const QPoint w = ruler->mapTo(ruler->window(), QPoint(int(at.x), int(at.y)));
            ruler->eventRouter().dispatch(Event::mouseEvent(type, Point(w.x(), w.y()), 0, Event::currentTimestamp(), ruler->window()));
        };
        send(EventType::LeftMouseDown, p);
        if (drag) {
            send(EventType::LeftMouseDragged, Point(p.x + 4, p.y + 3));
            send(EventType::LeftMouseDragged, Point(p.x + 12, p.y + 8));
        }
        // The release lies 12 right and 8 below the press even when nothing is dragged. A press at
        // (10, 50) is let go at (22, 58), and a test of a plain click has to reckon with that.
        send(EventType::LeftMouseUp, Point(p.x + 12, p.y + 8));
    }
    // A ruler point beside a character.
    Point rulerPointBeside(RulerView* ruler, std::uint64_t index) const
    {
        // The ruler and the view are both mapped through the window they share. The height comes
        // from the character's line and the x from the middle of the ruler, so the press lands
        // inside it.
        const Point inView = pointOf(index);
        const QPoint p = ruler->mapFrom(&window, view->mapTo(&window, QPoint(int(inView.x), int(inView.y))));
        return Point(ruler->width() / 2.0, p.y());
    }
    QImage viewPixels()
    {
        // repaint draws at once, so the backing image is up to date when it is read. The copy
        // keeps these pixels even if the view draws again later.
        view->repaint();
        return view->backingContext()->image().copy();
    }

    // Declared first and so destroyed last: the window with its view, and the controller, go while
    // the clock still exists.
    ManualClock clock;
    QWidget window;
    std::shared_ptr<Script> script = std::make_shared<Script>();
    std::shared_ptr<CountingController> controller = std::make_shared<CountingController>();
    // The window owns the scroll view as its child, and the view goes with the scroll view, so
    // neither is deleted here. A test that deletes the scroll view must not use either pointer
    // afterwards.
    ScrollView* scroll = nullptr;
    ProbeView* view = nullptr;
};

// The script's default font at another size, for comparing with what the text received.
Font scriptFont(double size)
{
    return Font::fromValue(Script::defaultScriptTypingAttributes().value(NSFontAttributeName)).withSize(size);
}

}  // namespace

TEST(ScriptView, PastedRunsTakeTheScriptFontAndKeepOnlyTheirEmphasis)
{
    // The traits are taken from the converted font and not written as a constant. If no bold or
    // italic face was found, the value is 0 and the case expects the plain script font.
    struct Case {
        const char* name;
        ValueMap attributes;
        FontTraitMask traits;   // of the script font's face that the run gets
        bool underlined;
    };
    FontManager& fonts = FontManager::sharedFontManager();
    const Font serif = Font::fontWithName(QStringLiteral("DejaVuSerif"), 30);
    const Font bold = fonts.convertFontToHaveTrait(serif, BoldFontMask);
    const Font italic = fonts.convertFontToHaveTrait(Font::fontWithName(QStringLiteral("DejaVuSans"), 9), ItalicFontMask);
    const Case cases[] = {
        {"plain serif in red", {{NSFontAttributeName, serif.toValue()},
                                {NSForegroundColorAttributeName, Color::colorWithCalibratedRed(1, 0, 0).toValue()}}, 0, false},
        {"bold serif", {{NSFontAttributeName, bold.toValue()}}, bold.traits() & BoldFontMask, false},
        {"small italic, underlined", {{NSFontAttributeName, italic.toValue()},
                                      {NSUnderlineStyleAttributeName, Value(qint64(NSUnderlineStyleSingle))}},
         italic.traits() & ItalicFontMask, true},
    };
    for (const Case& c : cases) {
        Editor editor;
        // 13 differs from the pasted sizes 30 and 9, so finding 13 in the text shows that the size
        // came from the view and not from the paste.
        editor.view->setFontSize(13);
        const Range at = editor.rangeOf(QStringLiteral("Midnight"));
        editor.view->setSelectedRange(at);
        ASSERT_TRUE(editor.view->performEdit(at, AttributedString(QStringLiteral("Noon"), c.attributes))) << c.name;
        // One past the start is the second letter of "Noon", which lies inside the replaced text.
        const ValueMap got = editor.view->textStorage().attributesAtIndex(at.location + 1);
        const Font font = Font::fromValue(got.value(NSFontAttributeName));
        EXPECT_EQ(font.familyName(), scriptFont(13).familyName()) << c.name;
        EXPECT_EQ(font.pointSize(), 13) << c.name;
        // Bold and italic stay where the script family has those faces.
        const Font wanted = c.traits ? fonts.convertFontToHaveTrait(scriptFont(13), c.traits) : scriptFont(13);
        // The expected traits come from the same conversion on the script's font. If its family
        // lacks the face, both sides lack the trait and the case still holds.
        EXPECT_EQ(font.traits() & (BoldFontMask | ItalicFontMask), wanted.traits() & (BoldFontMask | ItalicFontMask)) << c.name;
        EXPECT_FALSE(got.contains(NSForegroundColorAttributeName)) << c.name;   // black
        EXPECT_EQ(got.contains(NSUnderlineStyleAttributeName), c.underlined) << c.name;
    }
}

TEST(ScriptView, ABurstOfTypingIsParsedOnceFromTheParagraphBeforeIt)
{
    Editor editor;
    const Range second = editor.rangeOf(QStringLiteral("I saw the cat."));
    // The blank line before the edited paragraph.
    const std::uint64_t paragraphBefore = editor.rangeOf(QStringLiteral("JOHN (CONT): I saw")).location - 1;
    editor.view->setSelectedRange(Range(second.location + 2, 0));
    for (const QString& key : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        editor.view->insertText(key);
        // After the loop 0.6 has passed since the first key but just 0.2 since the last. No parse
        // has run by then, while one runs at 0.2 + 0.31 = 0.51 after the last key, so each key
        // must restart the delay.
        editor.clock.advance(0.2);   // each keystroke well within the delay of the last
    }
    EXPECT_TRUE(editor.controller->parses.empty());
    EXPECT_TRUE(editor.view->parseIsPending());
    editor.clock.advance(0.31);
    ASSERT_EQ(editor.controller->parses.size(), 1u);
    EXPECT_EQ(editor.controller->parses.front().location, paragraphBefore);
    // The parse runs on to the end of the text, because an edit can change how the paragraphs
    // after it are read.
    EXPECT_EQ(editor.controller->parses.front().max(), editor.view->textLength());
    // With the dirty location at the end of the text, nothing is left waiting for a parse.
    EXPECT_EQ(editor.view->dirtyLocation(), editor.view->textLength());
    EXPECT_EQ(editor.stanzaAt(QStringLiteral("I abcsaw"))->character, QStringLiteral("JOHN"));
}

TEST(ScriptView, ATripleClickSelectsABalloonWithItsContinuationsAndDrawsThemAll)
{
    Editor editor;
    const std::uint64_t onFirst = editor.rangeOf(QStringLiteral("anyone")).location;
    const Point p = editor.pointOf(onFirst);
    const QPoint w = editor.view->mapTo(&editor.window, QPoint(int(p.x), int(p.y)));
    // The click count of 3 is carried by the event itself, so one press and release stand for the
    // whole triple click.
    for (EventType type : {EventType::LeftMouseDown, EventType::LeftMouseUp})
        editor.view->eventRouter().dispatch(
            Event::mouseEvent(type, Point(w.x(), w.y()), 0, Event::currentTimestamp(), &editor.window, 3));
    const std::vector<Range> expected = {editor.rangeOf(QStringLiteral("Hey! Is anyone there?")),
                                         editor.rangeOf(QStringLiteral("I saw the cat.")),
                                         editor.rangeOf(QStringLiteral("Under the lamp."))};
    // The ranges cover the spoken words without "JOHN:" or "JOHN (CONT):", and they come in text
    // order.
    EXPECT_EQ(editor.view->selectedRanges(), expected);

    // Each range is drawn with the selection colour behind its text.
    const QImage pixels = editor.viewPixels();
    // Layout positions are in points and the image is in device pixels, so both coordinates are
    // multiplied by the ratio.
    const double ratio = editor.view->devicePixelRatioF();
    for (const Range& range : expected) {
        const Rect r = editor.view->layoutManager().rectArrayForCharacterRange(range, &editor.view->textContainer()).front();
        int selected = 0;
        for (double x = r.minX(); x < r.maxX(); x += 1) {
            const QColor c = pixels.pixelColor(int((x + editor.view->textContainerOrigin().x) * ratio),
                                               int((r.minY() + 1 + editor.view->textContainerOrigin().y) * ratio));
            // The row examined is one point below the top of the line, where few glyphs reach.
            // White is unselected background and dark red values are ink, so what counts is the
            // colour in between.
            selected += c != QColor(Qt::white) && c.red() > 160;   // the selection's light colour, not ink
        }
        // More than half of the width is enough, which leaves room for columns where a letter
        // covers the colour.
        EXPECT_GT(selected, int(r.size.width / 2)) << range.location;
    }
}

TEST(ScriptView, PageSteppingStopsAtTheEndsAndBeepsWithoutOneRange)
{
    Editor editor;
    HVScriptView& view = *editor.view;
    view.setSelectedRange(Range(editor.rangeOf(QStringLiteral("Midnight")).location, 0));
    // The first step goes by action name, as a menu would send it, and the later ones call the
    // methods directly. Both ways have to reach the same stepping.
    view.tryToPerform(QStringLiteral("nextPage:"), nullptr);
    EXPECT_EQ(view.selectedRange(), editor.rangeOf(QStringLiteral("PAGE 2")));
    view.nextPage();
    const Range last = editor.rangeOf(QStringLiteral("PAGE 3"));
    EXPECT_EQ(view.selectedRange(), last);
    view.nextPage();   // from the last heading: nothing
    EXPECT_EQ(view.selectedRange(), last);
    // From "PAGE 3" the first step back selects "PAGE 2" and the second "PAGE 1".
    view.prevPage();
    view.prevPage();
    EXPECT_EQ(view.selectedRange(), editor.rangeOf(QStringLiteral("PAGE 1")));
    // Running out of pages is silent; the beep below is for a selection that has no single place
    // to step from.
    EXPECT_EQ(editor.view->beeps, 0);

    // Two separate ranges give no one starting point, so the step has to beep once and leave both
    // selected.
    view.setSelectedRanges({Range(20, 2), Range(40, 3)}, NSSelectionAffinityDownstream, false);
    view.prevPage();
    EXPECT_EQ(editor.view->beeps, 1);
    EXPECT_EQ(view.selectedRanges().size(), 2u);
}

TEST(ScriptView, ARulerDragTakesOutAStanzaWithItsIconButNeverAHeading)
{
    // A row with 0 drags has no icon and no fragment type. The loop leaves it before those are
    // read, since the probe's pasteboard is still null then.
    struct Case {
        const char* beside;
        int drags;
        const char* icon;
        std::int32_t fragmentType;
    };
    const Case cases[] = {
        {"PAGE 2", 0, nullptr, 0},
        {"Midnight", 1, "script-caption", HVScriptFragmentTypeCaption},
        {"Hey!", 1, "well-balloon-speech-down", HVScriptFragmentTypeBalloon},
    };
    for (const Case& c : cases) {
        Editor editor;
        RulerView* ruler = editor.scroll->verticalRulerView();
        ASSERT_NE(dynamic_cast<HVScriptEditorVerticalRuler*>(ruler), nullptr);
        const std::uint64_t index = editor.rangeOf(QString::fromLatin1(c.beside)).location;
        // The drag starts in the ruler on the line that holds the words, so the ruler has to find
        // the stanza from the height alone.
        editor.clickRuler(ruler, editor.rulerPointBeside(ruler, index), true);
        EXPECT_EQ(editor.view->drags, c.drags) << c.beside;
        if (!c.drags)
            continue;
        // Compares pointers, so the view must use the very image that imageNamed gives for this
        // name.
        EXPECT_EQ(editor.view->dragIcon, Image::imageNamed(QString::fromLatin1(c.icon))) << c.beside;
        const auto fragment =
            HVScriptAppKitFragment::fragmentWithPasteboardPropertyList(editor.view->dragPasteboard->dataForType(HVScriptFragmentUTI));
        ASSERT_NE(fragment, nullptr) << c.beside;
        EXPECT_EQ(fragment->type(), c.fragmentType) << c.beside;
        // The fragment taken from the pasteboard must hold the text the press was beside, and not
        // that of a neighbouring stanza.
        EXPECT_TRUE(fragment->text().string().contains(QString::fromLatin1(c.beside))) << c.beside;
    }
}

TEST(ScriptView, CopyingAWordOfABalloonPutsTextAndItsFragmentOnThePasteboard)
{
    Editor editor;
    editor.view->setSelectedRange(editor.rangeOf(QStringLiteral("anyone")));
    editor.view->tryToPerform(QStringLiteral("copy:"), nullptr);
    const std::shared_ptr<Pasteboard> general = Pasteboard::generalPasteboard();
    EXPECT_EQ(general->stringForType(PasteboardTypeString), QStringLiteral("anyone"));
    const auto fragment = HVScriptAppKitFragment::fragmentWithPasteboardPropertyList(general->dataForType(HVScriptFragmentUTI));
    ASSERT_NE(fragment, nullptr);
    // The plain text is just the selected word, while the fragment is the whole balloon around it.
    // Its text leaves out the speaker, and the two "JOHN (CONT)" paragraphs come along as
    // continuations.
    EXPECT_EQ(fragment->type(), HVScriptFragmentTypeBalloon);
    EXPECT_EQ(fragment->text().string(), QStringLiteral("Hey! Is anyone there?"));
    EXPECT_EQ(fragment->continuations().size(), 2);
}

TEST(ScriptView, FindWrapsForwardAndFindsBackwardUpToTheLastCharacter)
{
    Editor editor;
    HVScriptView& view = *editor.view;
    const QString& text = view.string();
    const std::uint64_t atEnd = std::uint64_t(text.size() - 3);   // "cat" ends the script
    const std::uint64_t first = std::uint64_t(text.indexOf(QStringLiteral("cat")));

    // Forward, case-sensitive: the last match, then a miss, then the first from the top.
    view.setCurrentFindResultRange(Range(atEnd - 1, 0));
    // The search starts one character before the last match, so it must find the match that ends
    // exactly at the end of the text.
    EXPECT_TRUE(view.findPanelFindText(nullptr, QStringLiteral("cat"), 0));
    EXPECT_EQ(view.currentFindResultRange(), Range(atEnd, 3));
    // A search does not wrap in the same call. It first reports a miss at the end, and the next
    // call starts again from the top, so the user notices that the end was passed.
    EXPECT_FALSE(view.findPanelFindText(nullptr, QStringLiteral("cat"), 0));
    EXPECT_TRUE(view.findPanelFindText(nullptr, QStringLiteral("cat"), 0));
    EXPECT_EQ(view.currentFindResultRange(), Range(first, 3));
    EXPECT_EQ(view.selectedRange(), Range(first, 3));

    // Backward from the end, and from a miss: the match that ends the script is found.
    view.setCurrentFindResultRange(Range(view.textLength(), 0));
    // The empty range at the end of the text is the starting point, and the match touching it
    // still counts.
    EXPECT_TRUE(view.findPanelFindText(nullptr, QStringLiteral("cat"), ZVFindBackwardsSearch));
    EXPECT_EQ(view.currentFindResultRange(), Range(atEnd, 3));
    view.setCurrentFindResultRange(Range(first, 3));
    // Nothing before the first match fits, so this is a miss. The next backward search starts from
    // the end of the text and finds the last match again.
    EXPECT_FALSE(view.findPanelFindText(nullptr, QStringLiteral("cat"), ZVFindBackwardsSearch));
    EXPECT_TRUE(view.findPanelFindText(nullptr, QStringLiteral("cat"), ZVFindBackwardsSearch));
    EXPECT_EQ(view.currentFindResultRange(), Range(atEnd, 3));
}

TEST(ScriptView, ReplaceAllIgnoresCaseAndKeepsTheSelectionInTheText)
{
    Editor editor;
    ZVFindPanel panel;
    panel.setFindText(QStringLiteral("cat"));
    // Selects "at" in the closing "cat", so the selection itself lies within text that is about to
    // be replaced.
    editor.view->setSelectedRange(Range(editor.view->textLength() - 2, 2));
    // The four are "cat", "Cat", "CAT" and "cat". A case-sensitive search would have counted two.
    EXPECT_EQ(editor.view->findPanelReplaceAllOccurrencesWithText(&panel, QStringLiteral("dog")), 4u);
    const QString& text = editor.view->string();
    EXPECT_FALSE(text.contains(QStringLiteral("cat"), Qt::CaseInsensitive));
    EXPECT_EQ(text.count(QStringLiteral("dog")), 4);
    // The selection must still end at the end of the text and not point past it or at a stale
    // place.
    EXPECT_EQ(editor.view->selectedRange().max(), editor.view->textLength());
    // The new text keeps the script's look.
    EXPECT_EQ(Font::fromValue(editor.view->textStorage().attribute(NSFontAttributeName, 3)).familyName(),
              scriptFont(12).familyName());
}

TEST(ScriptView, TheFontPanelChangesTheScriptsSizeAndNothingElse)
{
    Editor editor;
    HVScriptView& view = *editor.view;
    EXPECT_EQ(view.validModesForFontPanel(), 259u);
    // Four characters are selected, but the new size has to reach the whole script.
    view.setSelectedRange(Range(3, 4));
    view.changeFont([](const Font& font) { return FontManager::sharedFontManager().convertFontToSize(font, 14); });
    EXPECT_EQ(view.fontSize(), 14);
    // A snapshot of the text with its attributes, so that the second change can be compared with
    // it as a whole.
    const AttributedString after14(view.textStorage());
    // A sample every 17 characters covers the script from start to end without looking at each
    // one.
    for (std::uint64_t i = 0; i < view.textLength(); i += 17)
        EXPECT_EQ(Font::fromValue(view.textStorage().attribute(NSFontAttributeName, i)).pointSize(), 14) << i;
    // The conversion changes the family but not the size. The view takes over only the size, so
    // this must leave the text exactly as it was.
    view.changeFont([](const Font& font) {
        return FontManager::sharedFontManager().convertFontToFamily(font, QStringLiteral("DejaVu Serif"));
    });
    EXPECT_EQ(view.fontSize(), 14);
    EXPECT_TRUE(AttributedString(view.textStorage()) == after14);
}

TEST(ScriptView, ARulerClickAddsALeftTabForTheWholeScriptWithoutAParse)
{
    Editor editor;
    int notices = 0;
    const auto token = ZVNotificationCenter::defaultCenter().addObserverForName(
        ScriptMetaDataChangedNotification, nullptr, nullptr, QStringLiteral("ScriptViewTest"),
        [&](const Notification&) { ++notices; });
    RulerView* ruler = editor.scroll->horizontalRulerView();
    ASSERT_NE(dynamic_cast<HVScriptRulerView*>(ruler), nullptr);
    editor.view->setSelectedRange(Range(10, 0));
    const std::size_t tabsBefore = editor.view->tabStops().size();
    // Lies 90 points to the right of where text starts in the line. The origin and the padding are
    // added because tab stops are measured from the text's start and the ruler from the view.
    const double x = ruler->rulerPositionForClientLocation(
        editor.view->textContainerOrigin().x + editor.view->textContainer().lineFragmentPadding() + 90);
    editor.clickRuler(ruler, Point(x, ruler->height() / 2.0));
    // Moves the clock well past the parse delay, so a parse that the click had asked for would
    // have run before the check for none.
    editor.clock.advance(1);

    const auto hasTab = [](const std::vector<TextTab>& tabs) {
        // The tab belongs where the press is let go: clickRuler releases 12 points further on, so
        // 90 + 12 = 102. Half a point is allowed for rounding to whole pixels.
        return std::any_of(tabs.begin(), tabs.end(),
                           [](const TextTab& t) { return t.tabStopType() == NSLeftTabStopType && std::abs(t.location() - 102) < 0.5; });
    };
    EXPECT_TRUE(hasTab(editor.view->tabStops()));
    // The script's own stop stays, and no default stops join it.
    EXPECT_EQ(editor.view->tabStops().size(), tabsBefore + 1);
    // The ruler shows it where the press let go (the click's release lies 12 points on).
    ASSERT_EQ(ruler->markers().size(), tabsBefore + 1);
    EXPECT_NEAR(ruler->rulerPositionForClientLocation(ruler->markers().front()->markerLocation()), x + 12, 0.5);
    // The first and the last character stand for the whole script, although the caret was at 10
    // when the ruler was clicked.
    for (std::uint64_t index : {std::uint64_t(0), editor.view->textLength() - 1}) {
        const auto style =
            ParagraphStyle::fromValue(editor.view->textStorage().attribute(NSParagraphStyleAttributeName, index));
        ASSERT_NE(style, nullptr) << index;
        EXPECT_TRUE(hasTab(style->tabStops)) << index;
    }
    std::vector<TextTab> stored;
    // The stop must also reach the script's metadata, from where it can be stored, and not just
    // the view's paragraphs.
    for (const Value& v : editor.script->metaData()->tabStops())
        stored.push_back(*TextTab::fromValue(v));
    EXPECT_TRUE(hasTab(stored));
    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(editor.controller->parses.empty());
    // The block refers to the local counter, so it has to be removed before the test returns.
    ZVNotificationCenter::defaultCenter().removeObserver(token.get(), QStringLiteral("ScriptViewTest"));
}

TEST(ScriptEditorWindow, LoadsRTFAtItsSizeAndReparsesEveryScriptOnceForAKeywordChange)
{
    Editor first;
    Editor second;
    AttributedString rtf(QStringLiteral("PAGE 1\nCAP: Big."), {{NSFontAttributeName, scriptFont(18).toValue()}});
    ASSERT_TRUE(first.controller->setScriptAsRTFData(RTFWriter::RTFFromAttributedString(rtf)));
    EXPECT_EQ(first.view->fontSize(), 18);
    EXPECT_EQ(Font::fromValue(first.view->textStorage().attribute(NSFontAttributeName, 9)).pointSize(), 18);
    EXPECT_EQ(first.view->selectedRange(), Range(0, 0));

    // Read after the RTF load, so the parse which that load needed is not counted below.
    const int before1 = first.controller->fullParseCount(), before2 = second.controller->fullParseCount();
    // Only the first script's setting changes, yet both controllers have to parse again. The work
    // waits in the event queue, and exactly one more parse each shows that it is not done twice.
    first.script->metaData()->setMatchCase(!first.script->metaData()->matchCase());
    QCoreApplication::processEvents();
    EXPECT_EQ(first.controller->fullParseCount(), before1 + 1);
    EXPECT_EQ(second.controller->fullParseCount(), before2 + 1);
}

TEST(ScriptEditorWindow, TheThumbnailIsInTheViewsPixelsAndUnreadableTextShowsTheAlert)
{
    // American units give letter paper, whose shape is checked below: 8.5 / 11 is about 0.773, so
    // a height of 512 goes with a width near 396.
    PageFormat::setUnitsFromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    for (double ratio : {1.0, 2.0}) {
        if (!screenOfRatio(ratio))
            GTEST_SKIP() << "no screen of ratio " << ratio;
        Editor editor(kScript, ratio);
        ASSERT_EQ(editor.view->devicePixelRatioF(), ratio);
        const std::shared_ptr<ZVImage> thumbnail = ZVDodudKit::scriptThumbnailForView(*editor.controller, *editor.view);
        ASSERT_NE(thumbnail, nullptr);
        // The height follows the view's ratio: 512 at ratio 1 and 1024 at ratio 2.
        EXPECT_EQ(thumbnail->size().height, 512 * ratio);
        EXPECT_NEAR(thumbnail->size().width / thumbnail->size().height, 8.5 / 11, 0.005);
    }
    // The units are shared by the process, so they are not left American for the tests that
    // follow.
    PageFormat::setUnitsFromLocale(QLocale(QLocale::German, QLocale::Germany));

    Editor editor;
    const QString before = editor.view->string();
    // The length is given because the third byte is zero; a constructor that looks for the end of
    // the string would stop after two.
    const QByteArray undecodable("\xff\xfe\x00\xd8", 4);   // a lone surrogate, no UTF-8
    const std::shared_ptr<AlertSheet> alert = ZVDodudKit::setScriptAsTextData(*editor.controller, *editor.view, undecodable);
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isOpen());
    EXPECT_EQ(alert->messageText(), QStringLiteral("Error reading script file"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("That file is not in a format Toonfold understands"));
    EXPECT_EQ(alert->buttonTitles(), QStringList{QStringLiteral("OK")});
    // A failed load must leave the text that was there untouched.
    EXPECT_EQ(editor.view->string(), before);
    // Closes the alert and lets its events run while the editor it belongs to still exists.
    alert->messageBox()->accept();
    QCoreApplication::processEvents();
}

TEST(ScriptEditorWindow, SeparatorsStandAboveHeadingsAndIconsBesideStanzas)
{
    Editor editor;
    const QImage pixels = editor.viewPixels();
    // The dark line of the separator: a row of equal grey across the view at the top of
    // the heading's line.
    const Range heading = editor.rangeOf(QStringLiteral("PAGE 2"));
    const Rect line = editor.view->layoutManager().rectArrayForCharacterRange(heading, &editor.view->textContainer()).front();
    // The editor has ratio 1 by default, so view coordinates serve directly as pixel positions in
    // the image.
    const int y0 = int(std::round(line.minY() + editor.view->textContainerOrigin().y));
    const QColor dark = pixels.pixelColor(400, y0);
    EXPECT_LT(dark.lightness(), 235);
    // Columns 400 and 600 both lie well to the right of the short heading. The same grey in both
    // means a line across the view and not a piece of a letter.
    EXPECT_EQ(pixels.pixelColor(600, y0), dark);
    const QColor above = pixels.pixelColor(400, y0 - 3);
    EXPECT_EQ(above, QColor(Qt::white));

    // The ruler: the caption's icon beside the caption, nothing beside a blank part.
    auto* ruler = dynamic_cast<HVScriptEditorVerticalRuler*>(editor.scroll->verticalRulerView());
    ASSERT_NE(ruler, nullptr);
    ruler->repaint();
    const QImage rulerPixels = ruler->backingContext()->image().copy();
    const Point beside = editor.rulerPointBeside(ruler, editor.rangeOf(QStringLiteral("Midnight")).location);
    // Counts pixels of the box colour within four rows above and below the middle of the caption's
    // line. A few are enough, since the test asks whether the icon is there and not how it is
    // drawn.
    int yellow = 0;
    for (int x = 0; x < ruler->width() - 2; ++x)
        for (int dy = -4; dy <= 4; ++dy) {
            const QColor c = rulerPixels.pixelColor(x, int(beside.y) + dy);
            yellow += c.red() > 230 && c.green() > 220 && c.blue() < 200;   // the caption box
        }
    EXPECT_GE(yellow, 4);
    // Two points near the bottom, 4 and 10 pixels up, must have the same colour, so no icon is
    // drawn where the ruler stands beside no text.
    const QColor below = rulerPixels.pixelColor(ruler->width() / 2, ruler->height() - 4);
    EXPECT_EQ(below, rulerPixels.pixelColor(ruler->width() / 2, ruler->height() - 10));
}

TEST(ScriptEditorWindow, EitherHalfMayGoFirst)
{
    {
        // The controller goes: the view forgets it, and its pending parse asks no one.
        Editor editor;
        // A weak pointer does not keep the controller alive, so after the reset it tells whether
        // the view or the waiting parse still holds on to it.
        std::weak_ptr<HVScriptEditorController> gone = editor.controller;
        editor.view->setSelectedRange(Range(3, 0));
        editor.view->insertText(QStringLiteral("x"));
        editor.controller.reset();
        EXPECT_TRUE(gone.expired());
        EXPECT_EQ(editor.view->scriptDelegate(), nullptr);
        // The pending parse comes due with the controller gone. Its timer has to find no delegate
        // and leave the typed text as it is.
        editor.clock.advance(1);
        EXPECT_EQ(editor.view->string().mid(3, 1), QStringLiteral("x"));
    }
    {
        // The view goes: the controller's storage no longer lays out for it, and a
        // load still works.
        Editor editor;
        // Counted before the deletion, so the check holds for any number of layout managers and
        // expects just the view's own to be gone.
        const std::size_t managers = editor.controller->textStorage()->layoutManagers().size();
        delete editor.scroll;
        EXPECT_EQ(editor.controller->textStorage()->layoutManagers().size(), managers - 1);
        EXPECT_EQ(editor.controller->textView(), nullptr);
        // The controller owns the text storage, so loading works with no view. The clock is then
        // moved on to let a parse that was asked for run without one.
        EXPECT_TRUE(editor.controller->setScriptAsTextData(QByteArray("PAGE 9\n")));
        editor.clock.advance(1);
    }
}

TEST(ScriptEditorWindow, Screenshots)
{
    // The shared script breaks off at "the cat", and this first piece completes the sentence
    // before more paragraphs follow. The long panel text is there to wrap over more than one line.
    const QString text = kScript + QStringLiteral(" sits alone.\n\n") +
                         QStringLiteral("PANEL 2: The cat jumps down from the bin and runs off along the wet wall, "
                                        "past the shuttered shops.\n\n"
                                        "MARY: Come back!\n\n"
                                        "MARY (CONT): Please.\n\n"
                                        "CAP: It never did.\n\n"
                                        "PAGE 4\n\n"
                                        "PANEL 1: Night again. Rain.\n\n"
                                        "SFX: DRIP\n");
    for (double ratio : {1.0, 2.0}) {
        if (!screenOfRatio(ratio))
            GTEST_SKIP() << "no screen of ratio " << ratio;
        Editor editor(text, ratio);
        editor.script->metaData()->setTabStops({TextTab(NSLeftTabStopType, 144).toValue()});
        // The tab stops were set on the metadata behind the controller's back, so it is told to
        // take up the new attributes before the picture is made.
        editor.controller->resetTypingAttributes();
        editor.view->setSelectedRange(editor.rangeOf(QStringLiteral("anyone")));
        editor.view->setFocus();
        // Gives focus and drawing a moment to settle, so that the picture shows the editor in its
        // active state.
        QTest::qWait(30);
        const QImage shot = editor.window.grab().toImage();
        // The picture is in device pixels: 820 wide at ratio 1 and 1640 at ratio 2.
        EXPECT_EQ(shot.width(), int(820 * ratio));
        EXPECT_TRUE(shot.save(tftest::testOutputPath(ratio == 2 ? QStringLiteral("script/editor@2x.png")
                                                                : QStringLiteral("script/editor@1x.png"))));
    }
}
