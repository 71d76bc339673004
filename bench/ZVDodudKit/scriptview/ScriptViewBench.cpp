// The script view on a 300-page script (about 1 MB, bold, italic and underline runs, tab
// stops) in an 800 x 1000 scroll view, offscreen, against a QTextEdit holding the same
// runs (set through QTextCursor):
//
// - OursType / PeerType: one character typed in the middle, key event to repainted view,
// - OursScroll / FloorDrawImage: a 100-point scroll step repainted synchronously, beside
//   a QPainter::drawImage of a view-sized picture (the floor of any frame),
// - OursLoad / PeerLoad: the whole script loaded (ours with the attribute fixing of a
//   new text) and the first screen painted.
//
// Before the rounds, 200 scroll frames are timed one by one for their p95 (goal: 16.7 ms)
// and each is checked for ink. bench/script_view.sh runs it at ratios 1 and 2 and reads
// the peak memory of each side (--memory=ours|peer).
//
//   bench_script_view [--pages=N] [--ratio=2] [--memory=ours|peer] [benchmark flags]

#include <ZVDodudKit/AppKit/ScriptEditing/HVScriptEditorController+Window.h>
#include <ZVDodudKit/AppKit/ScriptEditing/HVScriptView.h>
#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>
#include <ZVDodudKit/Subsystems/ScriptEditing/HVScriptEditorController.h>
#include <ZVDodudKit/ZVDodudKitInitialize.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/FontManager.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextStorage.h>
#include <Platform/Text/TextTab.h>
#include <Platform/UI/Events/Event.h>
#include <Platform/UI/Scrolling/ScrollView.h>

#include <tests/ZVDodudKit/Model/Script/ScriptSamples.h>

#include <bench/support/BenchmarkComparison.h>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Builds one emphasised text and feeds it to two editors, then measures both with the same kinds
// of steps. Flags are read first, because sample() fixes its text on first use and later changes
// of g_pages have no effect. The text reaches one side through ourScript() and Ours::load(), the
// other through fillPeer(). Each side is built on demand and shared by the cases that use it, so
// scroll position and typed letters carry over from one case to the next. A memory run stops after
// building one side; otherwise the scroll frames must show ink before the comparisons start.
int g_pages = 300;

// The sample script with emphasis: every 7th word bold, every 11th italic, every 13th
// underlined; one tab stop at 1.5 inches.
struct Run {
    // Offsets count UTF-16 units of Sample::text, the units of QString, so both sides can use them
    // unchanged.
    qsizetype start, length;
    bool bold, italic, underline;
};
struct Sample {
    QString text;
    std::vector<Run> runs;
};

const Sample& sample()
{
    static const Sample s = [] {
        Sample out;
        // About 50 stanzas a page.
        out.text = scriptsamples::sampleScript(g_pages * 50, 300, 2);
        qsizetype word = 0;
        // Splits at whitespace and numbers the words from 1. Runs therefore come out in text order
        // without overlapping, which fillPeer() relies on.
        for (qsizetype i = 0; i < out.text.size();) {
            while (i < out.text.size() && out.text[i].isSpace())
                ++i;
            const qsizetype start = i;
            while (i < out.text.size() && !out.text[i].isSpace())
                ++i;
            // Whitespace at the end of the text leaves start at the end with nothing after it, and
            // that must not count as a word.
            if (i > start) {
                ++word;
                // The three tests are independent: word 14 is bold only, word 91 (7 x 13) is bold
                // and underlined in one run, and word 15 gets no run at all.
                const bool bold = word % 7 == 0, italic = word % 11 == 0, underline = word % 13 == 0;
                if (bold || italic || underline)
                    out.runs.push_back({start, i - start, bold, italic, underline});
            }
        }
        return out;
    }();
    return s;
}

// Both editors take their font from here, so that neither side lays out a different face or size.
Font scriptFont()
{
    return Font::fromValue(Script::defaultScriptTypingAttributes().value(NSFontAttributeName)).withSize(12);
}

// Lays the font and tab stop over the whole text first, then replaces the font or adds the
// underline run by run; the paragraph style stays as it was set.
AttributedString ourScript()
{
    const Sample& s = sample();
    ParagraphStyle style = ParagraphStyle::defaultParagraphStyle();
    style.tabStops = {TextTab(NSLeftTabStopType, 108)};
    const Font font = scriptFont();
    // The base attributes cover all of the text, so the words between the runs need no pass of
    // their own.
    AttributedString text(s.text, {{NSFontAttributeName, font.toValue()}, {NSParagraphStyleAttributeName, style.toValue()}});
    FontManager& fonts = FontManager::sharedFontManager();
    const Font bold = fonts.convertFontToHaveTrait(font, BoldFontMask);
    const Font italic = fonts.convertFontToHaveTrait(font, ItalicFontMask);
    for (const Run& run : s.runs) {
        const Range r(std::uint64_t(run.start), std::uint64_t(run.length));
        if (run.bold)
            text.addAttribute(NSFontAttributeName, bold.toValue(), r);
        else if (run.italic)
            text.addAttribute(NSFontAttributeName, italic.toValue(), r);
        if (run.underline)
            text.addAttribute(NSUnderlineStyleAttributeName, Value(qint64(NSUnderlineStyleSingle)), r);
    }
    return text;
}

// Rebuilds the document from alternating plain and emphasised pieces. It clears the old text
// first, so PeerLoad can call it again and again on the same widget.
void fillPeer(QTextEdit& edit)
{
    const Sample& s = sample();
    edit.clear();
    QTextCursor cursor(edit.document());
    QTextCharFormat plain;
    plain.setFont(scriptFont().qfont());
    QTextBlockFormat block;
    QTextOption option;
    block.setTabPositions({QTextOption::Tab(108, QTextOption::LeftTab)});
    // Set while the document is one empty block: the blocks that insertText() makes at line breaks
    // take over this format, and with it the tab stop.
    cursor.setBlockFormat(block);
    qsizetype at = 0;
    for (const Run& run : s.runs) {
        // The plain text between two runs. With at = 20 and a run of 5 at 30, this inserts 10
        // plain characters, the run follows, and at becomes 35.
        cursor.insertText(s.text.mid(at, run.start - at), plain);
        QTextCharFormat f = plain;
        f.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(run.italic);
        f.setFontUnderline(run.underline);
        cursor.insertText(s.text.mid(run.start, run.length), f);
        at = run.start + run.length;
    }
    // The tail after the last run, or the whole text when there are no runs.
    cursor.insertText(s.text.mid(at), plain);
}

// Our editor in its window. The members have their values before the constructor body runs, so
// load() finds text ready; window is declared first and so is destroyed last, after the
// controller.
struct Ours {
    Ours()
    {
        window.resize(800, 1000);
        scroll = new ScrollView(&window);
        scroll->setGeometry(0, 0, 800, 1000);
        view = new HVScriptView();
        view->resize(760, 100);
        ZVDodudKit::awakeScriptEditorFromNib(*controller, *view, *scroll);
        controller->setScriptMetaData(script->metaData());
        window.show();
        load();
    }
    // Replaces the whole text and paints the top of it. The constructor uses it for the first load
    // and OursLoad for the timed one, so both take the same path.
    void load()
    {
        TextStorage& storage = *controller->textStorage();
        storage.beginEditing();
        storage.setAttributedString(text);
        storage.endEditing();
        // Puts the caret back at the start, since OursType leaves it in the middle of the text.
        view->setSelectedRange(Range(0, 0));
        QCoreApplication::processEvents();   // the view takes the new text's height
        scroll->scrollToPoint(QPointF(0, 0));
        // Painting at once keeps the first screen inside the measured time instead of leaving it
        // to a later event.
        view->repaint();
    }
    QWidget window;
    std::shared_ptr<Script> script = std::make_shared<Script>();
    std::shared_ptr<HVScriptEditorController> controller = std::make_shared<HVScriptEditorController>();
    ScrollView* scroll = nullptr;
    HVScriptView* view = nullptr;
    // Built once and kept, so a timed load does not include making the attributed text.
    AttributedString text = ourScript();
};

struct Peer {
    Peer()
    {
        edit.resize(800, 1000);
        edit.show();
        fillPeer(edit);
        edit.viewport()->repaint();
    }
    QTextEdit edit;
};

// Made on first use and freed before the application goes.
std::unique_ptr<Ours> g_ours;
std::unique_ptr<Peer> g_peer;

// Built on demand so that a memory run for the peer never creates this side, and the other way
// round.
Ours& ours()
{
    if (!g_ours)
        g_ours = std::make_unique<Ours>();
    return *g_ours;
}

Peer& peer()
{
    if (!g_peer)
        g_peer = std::make_unique<Peer>();
    return *g_peer;
}

// Samples every third pixel in both directions and stops at the first dark, nearly opaque one. The
// alpha test is needed because a fully transparent pixel has grey value 0 and would pass as black.
// An empty image has no ink.
bool inked(const QImage& image)
{
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (qGray(image.pixel(x, y)) < 100 && qAlpha(image.pixel(x, y)) > 200)
                return true;
    return false;
}

// A 100-point step (back to the top at the end). `full`: the whole view repainted
// synchronously; else what Qt asks for once the step is made (the part that came in
// view, the rest moved on screen).
void scrollStep(ScrollView& scroll, QWidget& view, bool full = true)
{
    const double y = scroll.documentVisibleRect().top() + 100;
    // 1000 is the height of the visible part. In a view 2350 high, a step from 1200 goes to 1300
    // (2300 still fits), but one from 1300 would need 2400 and goes back to 0.
    scroll.scrollToPoint(QPointF(0, y + 1000 > view.height() ? 0 : y));
    if (full)
        view.repaint();
    else
        QCoreApplication::processEvents();
}

// The caret is placed and its line painted before timing starts, so an iteration covers only the
// key and the repaint. The selection is empty, so a key inserts and replaces nothing.
void OursType(benchmark::State& state)
{
    Ours& o = ours();
    const std::uint64_t middle = o.view->textLength() / 2;
    o.view->setSelectedRange(Range(middle, 0));
    o.view->scrollRangeToVisible(Range(middle, 1));
    o.view->repaint();
    for (auto _ : state) {
        o.view->eventRouter().dispatch(Event::keyEvent(EventType::KeyDown, QStringLiteral("x"), Qt::Key_X, 0,
                                                       Event::currentTimestamp(), &o.window));
        o.view->repaint();
    }
}

// sendEvent() delivers the key before it returns, so no wait in the event queue is timed. The key
// goes to the editor but the repaint to its viewport, where a QTextEdit paints its text.
void PeerType(benchmark::State& state)
{
    Peer& p = peer();
    QTextCursor cursor(p.edit.document());
    cursor.setPosition(p.edit.document()->characterCount() / 2);
    p.edit.setTextCursor(cursor);
    p.edit.ensureCursorVisible();
    p.edit.viewport()->repaint();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(&p.edit, &press);
        p.edit.viewport()->repaint();
    }
}

void OursScroll(benchmark::State& state)
{
    Ours& o = ours();
    for (auto _ : state)
        scrollStep(*o.scroll, *o.view);
}

void OursScrollExposed(benchmark::State& state)
{
    Ours& o = ours();
    for (auto _ : state)
        scrollStep(*o.scroll, *o.view, false);
}

// Asking ours() for the ratio builds our side if needed, outside the timed loop. At ratio 2 both
// images are 1600 x 2000 pixels with the same device pixel ratio, so the draw copies pixel to
// pixel without scaling.
void FloorDrawImage(benchmark::State& state)
{
    const double ratio = ours().view->devicePixelRatioF();
    QImage source(int(800 * ratio), int(1000 * ratio), QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::white);
    source.setDevicePixelRatio(ratio);
    QImage target(source.size(), QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(ratio);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawImage(QPointF(0, 0), source);
    }
}

// The first ours() call already loads the text once, untimed; the iteration measures a reload over
// existing text.
void OursLoad(benchmark::State& state)
{
    Ours& o = ours();
    for (auto _ : state)
        o.load();
}

void PeerLoad(benchmark::State& state)
{
    Peer& p = peer();
    for (auto _ : state) {
        fillPeer(p.edit);
        p.edit.viewport()->repaint();
    }
}

BENCHMARK(OursType)->Unit(benchmark::kMillisecond);
BENCHMARK(PeerType)->Unit(benchmark::kMillisecond);
BENCHMARK(OursScroll)->Unit(benchmark::kMillisecond);
BENCHMARK(OursScrollExposed)->Unit(benchmark::kMillisecond);
BENCHMARK(FloorDrawImage)->Unit(benchmark::kMillisecond);
// A fixed iteration count adds "/iterations:1" to the benchmark's name, and the comparisons in
// main() must spell it that way.
BENCHMARK(OursLoad)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PeerLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

// The scroll frames one by one; false when a frame shows no ink.
bool timeScrollFrames(int frames, bool full)
{
    Ours& o = ours();
    std::vector<double> ms;
    bool allInked = true;
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        scrollStep(*o.scroll, *o.view, full);
        // The clock is read before the ink check, so reading the pixels does not count towards the
        // frame.
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // A view without a backing context counts as a frame without ink. The loop goes on after a
        // failure, so every such frame is reported.
        if (!o.view->backingContext() || !inked(o.view->backingContext()->image())) {
            std::printf("frame %d at y %.0f shows no ink\n", i, o.scroll->documentVisibleRect().top());
            allInked = false;
        }
    }
    // The figures are picked by index from the sorted times: with 200 frames, the median is entry
    // 100 and the p95 entry 190. At least one frame is required.
    std::sort(ms.begin(), ms.end());
    std::printf("%s scroll frames at ratio %.0f: median %.2f ms, p95 %.2f ms (goal 16.7 ms), max %.2f ms, over %d frames\n",
                full ? "repainted" : "exposed-part", o.view->devicePixelRatioF(), ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back(), frames);
    return allInked;
}

// On Linux ru_maxrss is in kilobytes and is a high-water mark: it does not fall when memory is
// freed.
long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    std::string memory;
    // Starts at 0 so that the program name stays first in rest. Flags not known here are passed on
    // to the benchmark runner.
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--pages=", 8) == 0)
            g_pages = std::max(1, std::atoi(argv[i] + 8));
        else if (std::strncmp(argv[i], "--ratio=", 8) == 0)
            qputenv("QT_SCALE_FACTOR", QByteArray(argv[i] + 8));
        else if (std::strncmp(argv[i], "--memory=", 9) == 0)
            memory = argv[i] + 9;
        else
            rest.push_back(argv[i]);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("FONTCONFIG_FILE").isEmpty())
        qputenv("FONTCONFIG_FILE", TF_FONTCONFIG_FILE);
    if (qgetenv("TF_RESOURCES_DIR").isEmpty())
        qputenv("TF_RESOURCES_DIR", TF_RESOURCES_DIR);
    // QApplication keeps a reference to count and may remove arguments it uses itself, so count
    // must outlive app, and the runner below gets what is left.
    int count = int(rest.size());
    QApplication app(count, rest.data());
    ZVDodudKitInitialize();
    std::printf("%d pages, %lld characters, %zu emphasis runs\n", g_pages, static_cast<long long>(sample().text.size()),
                sample().runs.size());

    if (!memory.empty()) {
        // The sample text was already built for the line printed above, so its memory is part of
        // this first figure.
        const long before = peakResidentKilobytes();
        if (memory == "ours")
            ours();
        else
            peer();
        QCoreApplication::processEvents();
        g_ours.reset();
        g_peer.reset();
        std::printf("peak resident memory after load (%s): %ld KB (%ld KB before the load)\n", memory.c_str(),
                    peakResidentKilobytes(), before);
        return 0;
    }

    // The second pass is skipped when the first has a frame without ink; either failure skips the
    // benchmarks and gives exit status 1.
    const bool inkedFrames = timeScrollFrames(200, true) && timeScrollFrames(200, false);
    const std::vector<benchsupport::Comparison> comparisons = {
        {"OursType / PeerType (goal <= 1)", {"OursType"}, {"PeerType"}},
        {"OursScroll / FloorDrawImage (goal: median <= 2)", {"OursScroll"}, {"FloorDrawImage"}},
        {"OursScrollExposed / FloorDrawImage", {"OursScrollExposed"}, {"FloorDrawImage"}},
        {"OursLoad / PeerLoad (goal <= 1.5)", {"OursLoad/iterations:1"}, {"PeerLoad/iterations:1"}},
    };
    const int status = inkedFrames ? benchsupport::runComparisons(count, rest.data(), comparisons) : 1;
    // The globals would otherwise be destroyed after app, and widgets must not outlive their
    // QApplication.
    g_ours.reset();
    g_peer.reset();
    return status;
}
