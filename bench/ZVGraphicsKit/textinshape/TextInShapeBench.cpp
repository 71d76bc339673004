// Laying out 10,000 balloon-sized texts: in ellipses through the shape text container
// and the vertical layout manager (as every balloon and caption does), and through the
// plain layout manager in rectangles, against bare QTextLayout breaking the same texts
// into lines of the same width in the same run. The balloons are also measured against
// the same vertical search and line search driven over bare QTextLayout lines here (the
// balloon's own container cutting the fragments), which does the balloons' work without
// the layout manager: that ratio is the cost of the layout machinery itself. Prints each
// time ratio, then the same under transparent huge pages (each layout makes objects).

#include <Platform/Text/Font.h>
#include <Platform/Text/LayoutManager.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextContainer.h>
#include <Platform/Text/TextStorage.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Text/ZVShapeTextContainer.h>
#include <ZVGraphicsKit/Text/ZVVerticalLayoutManager.h>
#include <bench/support/BenchmarkComparison.h>

#include <QGuiApplication>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace platform;

namespace {

struct BalloonText {
    QString text;
    Rect ellipse;       // the balloon's text outline, at the container's origin
    double lineWidth;   // the rectangle of the comparison: the ellipse's inscribed width
};

const Font& font()
{
    static const Font f = Font::fontWithName(QStringLiteral("ComicNeue-Regular"), 12);
    return f;
}

const std::vector<BalloonText>& balloons()
{
    static const std::vector<BalloonText> all = [] {
        const QStringList words = QStringLiteral(
            "the a I you we it is was not what where why how now then never always here there old new mill "
            "attic cat dog thunder storm night morning sound bigger smaller running away home again wait stop "
            "look listen something nothing everything somebody nobody finally really quite strange wonderful "
            "Hey! Oh, No! Wow! Quick, run! Really? Don't! Help! Hmm... careful! watch out!")
                                      .split(u' ');
        std::mt19937 generator(20240612u);
        std::vector<BalloonText> result(10000);
        for (BalloonText& b : result) {
            const int count = 6 + int(generator() % 23);
            QStringList picked;
            for (int i = 0; i < count; ++i)
                picked << words[int(generator() % std::uint32_t(words.size()))];
            b.text = picked.join(u' ');
            // Room for the words: an ellipse of about 2.2 times their area, 1.6 times as wide as high.
            const double area = b.text.size() * 6.5 * 15 * 2.2 * 4 / M_PI;
            const double height = std::sqrt(area / 1.6);
            b.ellipse = Rect(0, 0, std::round(height * 1.6), std::round(height));
            b.lineWidth = b.ellipse.size.width / std::sqrt(2.0);
        }
        return result;
    }();
    return all;
}

ValueMap attributes()
{
    ParagraphStyle centred;
    centred.alignment = NSCenterTextAlignment;
    return {{NSFontAttributeName, font().toValue()}, {NSParagraphStyleAttributeName, centred.toValue()}};
}

// Bare QTextLayout: shape and break each text into lines of the rectangle's width.
void QtLayoutInRectangles(benchmark::State& state)
{
    const QFont qfont = font().qfont();
    QTextOption option;
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(Qt::AlignHCenter);
    for (auto _ : state) {
        for (const BalloonText& b : balloons()) {
            QTextLayout layout(b.text, qfont, Font::pointPaintDevice());
            layout.setTextOption(option);
            layout.beginLayout();
            double y = 0;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLeadingIncluded(true);
                line.setLineWidth(b.lineWidth);
                line.setPosition(QPointF(0, y));
                y += line.height();
            }
            layout.endLayout();
            benchmark::DoNotOptimize(y);
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(balloons().size()));
}

// The plain layout manager in the same rectangles.
void LayoutManagerInRectangles(benchmark::State& state)
{
    const ValueMap attrs = attributes();
    for (auto _ : state) {
        for (const BalloonText& b : balloons()) {
            auto storage = std::make_shared<TextStorage>(b.text, attrs);
            auto layoutManager = std::make_shared<LayoutManager>();
            auto container = std::make_shared<TextContainer>(Size(b.lineWidth, 1e7));
            container->setLineFragmentPadding(0);
            layoutManager->addTextContainer(container);
            storage->addLayoutManager(layoutManager);
            benchmark::DoNotOptimize(layoutManager->glyphRangeForTextContainer(container.get()));
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(balloons().size()));
}

struct Balloon {
    std::shared_ptr<TextStorage> storage;
    std::shared_ptr<ZVVerticalLayoutManager> layoutManager;
    std::shared_ptr<ZVShapeTextContainer> container;
};

// A balloon's text system, as a text element sets it up.
Balloon makeBalloon(const BalloonText& b, const ValueMap& attrs)
{
    Balloon balloon{std::make_shared<TextStorage>(b.text, attrs), std::make_shared<ZVVerticalLayoutManager>(),
                    std::make_shared<ZVShapeTextContainer>(Size(FLT_MAX, FLT_MAX))};
    balloon.container->setWidthTracksTextView(true);
    balloon.container->setHeightTracksTextView(true);
    balloon.layoutManager->addTextContainer(balloon.container);
    balloon.storage->addLayoutManager(balloon.layoutManager);
    balloon.container->setShape(ZVBezierPath::bezierPathWithOvalInRect(b.ellipse));
    balloon.container->setMargin(4);
    balloon.layoutManager->setJustification(1);
    return balloon;
}

// First layout of each balloon: objects made, outline set, text centred in the ellipse.
void BalloonsFirstLayout(benchmark::State& state)
{
    const ValueMap attrs = attributes();
    std::int64_t fitted = 0;
    for (auto _ : state) {
        fitted = 0;
        for (const BalloonText& b : balloons()) {
            Balloon balloon = makeBalloon(b, attrs);
            const Range glyphs = balloon.layoutManager->glyphRangeForTextContainer(balloon.container.get());
            fitted += glyphs.max() == std::uint64_t(b.text.size()) ? 1 : 0;
        }
    }
    state.counters["fitted"] = double(fitted);
    state.SetItemsProcessed(state.iterations() * std::int64_t(balloons().size()));
}

// A redraw: every question for the glyph range repeats the vertical search (the text
// is shaped already).
void BalloonsRelayout(benchmark::State& state)
{
    const ValueMap attrs = attributes();
    std::vector<Balloon> made;
    made.reserve(balloons().size());
    for (const BalloonText& b : balloons()) {
        made.push_back(makeBalloon(b, attrs));
        made.back().layoutManager->glyphRangeForTextContainer(made.back().container.get());
    }
    for (auto _ : state)
        for (Balloon& balloon : made)
            benchmark::DoNotOptimize(balloon.layoutManager->glyphRangeForTextContainer(balloon.container.get()));
    state.SetItemsProcessed(state.iterations() * std::int64_t(balloons().size()));
}

// The balloons' work over bare QTextLayout lines: the text shaped once and broken into
// lines of the fragments the balloon's container cuts, words kept whole where a fragment
// is too narrow for them, and the vertical search of the balloon's layout manager that
// centres the text. Only what the layout manager adds is left out (text storage, glyph
// bookkeeping, typesetter, paragraph objects).
class BareBalloon {
public:
    BareBalloon(const BalloonText& b, const QFont& font, const QTextOption& option)
        : m_layout(b.text, font, Font::pointPaintDevice()),
          m_container(std::make_shared<ZVShapeTextContainer>(Size(FLT_MAX, FLT_MAX)))
    {
        m_layout.setTextOption(option);
        m_layout.setCacheEnabled(true);
        m_container->setShape(ZVBezierPath::bezierPathWithOvalInRect(b.ellipse));
        m_container->setMargin(4);
    }

    // The vertical search, from the first layout at the top on.
    void centre()
    {
        m_laid = false;
        layOutAt(0);
        const Size size = m_container->containerSize();
        const double centreY = size.height * 0.5;
        Size previous(0, 0);
        std::set<float> tried;
        float yOffset = 0;
        for (int pass = 0; pass < 4; ++pass) {
            layOutAt(yOffset);
            const Rect used = m_used;
            if (used.size.width == previous.width && used.size.height == previous.height)
                break;
            float offset = float(std::round(centreY - used.size.height * 0.5));
            // Whether the text fits is asked of the layout as it stands, then of each
            // offset tried.
            while (offset >= 1 && !m_fits) {
                offset -= 2;
                yOffset = offset;
                layOutAt(yOffset);
            }
            if (offset < 0)
                offset = 0;
            if (offset == yOffset)
                break;
            if (tried.count(std::trunc(offset)))
                offset = float(std::round((double(yOffset) + offset) * 0.5));
            yOffset = offset;
            tried.insert(std::trunc(offset));
            previous = used.size;
        }
        layOutAt(yOffset);
        m_offset = yOffset;
    }

    float yOffset() const { return m_offset; }
    bool fits() const { return m_fits; }
    const std::vector<int>& lineStarts() const { return m_lineStarts; }

private:
    // Lays the lines out below `offset`, unless they are laid out there already.
    void layOutAt(float offset)
    {
        if (m_laid && m_laidOffset == offset)
            return;
        m_laid = true;
        m_laidOffset = offset;
        if (m_shaped) {
            m_layout.clearLayout();   // keeps the shaped glyphs
        } else {
            m_layout.beginLayout();
            m_shaped = true;
        }
        const Size size = m_container->containerSize();
        const double padding = m_container->lineFragmentPadding();
        const double fullWidth = std::clamp(std::min(size.width, 1.0e7) - 2 * padding, 0.0, 1.0e7);
        const int length = m_layout.text().size();
        double y = 0, lastHeight = -1;
        bool any = false;
        m_used = RectZero;
        m_fits = true;
        m_lineStarts.clear();
        for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
            line.setLeadingIncluded(true);
            double brokenTo = std::numeric_limits<double>::quiet_NaN();
            const auto breakTo = [&](double width) {
                if (!(width == brokenTo)) {
                    line.setLineWidth(width);
                    brokenTo = width;
                }
            };
            double height = lastHeight;
            if (height < 0) {
                breakTo(fullWidth);
                height = line.height();
            }
            const bool firstLine = m_lineStarts.empty();
            bool keepWordsWhole = true;
            double top = y;
            std::optional<double> firstCut;
            int skipped = 0;
            Rect fragment;
            for (int attempt = 0;; ++attempt) {
                Rect remaining;
                fragment = m_container->lineFragmentRectForProposedRect(
                    Rect(0, firstLine ? std::max(top, double(offset)) : top, size.width, height),
                    std::uint64_t(line.textStart()), NSWritingDirectionLeftToRight, &remaining);
                if (!(fragment.size.width > 0 && fragment.size.height > 0)) {
                    if (!firstCut)
                        break;
                    top = *firstCut;   // no fragment below holds the word: cut it where it came
                    firstCut.reset();
                    keepWordsWhole = false;
                    attempt = -1;
                    continue;
                }
                const double width = std::clamp(fragment.size.width - 2 * padding, 0.0, 1.0e7);
                breakTo(width);
                if (keepWordsWhole && cutsWord(line)) {
                    breakTo(fullWidth);
                    if (!cutsWord(line) && fragment.maxY() > top && skipped < 256) {
                        if (!firstCut)
                            firstCut = top;
                        top = fragment.maxY();
                        ++skipped;
                        attempt = -1;
                        continue;
                    }
                    keepWordsWhole = false;
                    breakTo(width);
                }
                if (std::abs(line.height() - height) >= 1e-6 && attempt < 3) {
                    height = line.height();
                    continue;
                }
                break;
            }
            if (!(fragment.size.width > 0 && fragment.size.height > 0)) {
                m_fits = false;   // no room for this line and the rest
                break;
            }
            line.setPosition(QPointF(0, 0));
            const QRectF natural = line.naturalTextRect();
            const Rect used(fragment.origin.x + natural.x(), fragment.origin.y, natural.width() + 2 * padding,
                            fragment.size.height);
            if (!any) {
                m_used = used;
                any = true;
            } else {
                const double x0 = std::min(m_used.minX(), used.minX()), y0 = std::min(m_used.minY(), used.minY());
                const double x1 = std::max(m_used.maxX(), used.maxX()), y1 = std::max(m_used.maxY(), used.maxY());
                m_used = Rect(x0, y0, x1 - x0, y1 - y0);
            }
            m_lineStarts.push_back(line.textStart());
            lastHeight = line.height();
            y = std::max(fragment.maxY(), y);
            if (line.textStart() + line.textLength() >= length)
                break;
        }
        m_layout.endLayout();
    }

    // Whether the line ends inside a word (Qt found no break within the width).
    bool cutsWord(const QTextLine& line)
    {
        const int end = line.textStart() + line.textLength();
        if (line.textLength() <= 0 || end >= m_layout.text().size())
            return false;
        if (!m_breaks)
            m_breaks = std::make_unique<QTextBoundaryFinder>(QTextBoundaryFinder::Line, m_layout.text());
        m_breaks->setPosition(end);
        return !m_breaks->isAtBoundary();
    }

    QTextLayout m_layout;
    std::shared_ptr<ZVShapeTextContainer> m_container;
    std::unique_ptr<QTextBoundaryFinder> m_breaks;
    bool m_shaped = false;
    bool m_laid = false;
    float m_laidOffset = 0;
    float m_offset = 0;
    Rect m_used = RectZero;
    bool m_fits = true;
    std::vector<int> m_lineStarts;
};

QTextOption bareBalloonOption()
{
    QTextOption option;
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(Qt::AlignHCenter);
    option.setTextDirection(Qt::LeftToRight);
    return option;
}

// The same first layout over bare QTextLayout lines.
void BareBalloonsFirstLayout(benchmark::State& state)
{
    const QFont qfont = font().qfont();
    const QTextOption option = bareBalloonOption();
    std::int64_t fitted = 0;
    for (auto _ : state) {
        fitted = 0;
        for (const BalloonText& b : balloons()) {
            BareBalloon balloon(b, qfont, option);
            balloon.centre();
            fitted += balloon.fits() ? 1 : 0;
        }
    }
    state.counters["fitted"] = double(fitted);
    state.SetItemsProcessed(state.iterations() * std::int64_t(balloons().size()));
}

// The same redraw over bare QTextLayout lines: the vertical search again on shaped text.
void BareBalloonsRelayout(benchmark::State& state)
{
    const QFont qfont = font().qfont();
    const QTextOption option = bareBalloonOption();
    std::vector<std::unique_ptr<BareBalloon>> made;
    made.reserve(balloons().size());
    for (const BalloonText& b : balloons()) {
        made.push_back(std::make_unique<BareBalloon>(b, qfont, option));
        made.back()->centre();
    }
    for (auto _ : state)
        for (auto& balloon : made) {
            balloon->centre();
            benchmark::DoNotOptimize(balloon->yOffset());
        }
    state.SetItemsProcessed(state.iterations() * std::int64_t(balloons().size()));
}

// The balloons where the bare peer ends with another offset or other lines than the
// layout manager: it would not be doing the same work there.
int peerDisagreements()
{
    const ValueMap attrs = attributes();
    const QFont qfont = font().qfont();
    const QTextOption option = bareBalloonOption();
    int disagreements = 0;
    for (const BalloonText& b : balloons()) {
        Balloon balloon = makeBalloon(b, attrs);
        const Range glyphs = balloon.layoutManager->glyphRangeForTextContainer(balloon.container.get());
        std::vector<int> starts;
        for (std::uint64_t g = glyphs.location; g < glyphs.max();) {
            Range line;
            balloon.layoutManager->lineFragmentRectForGlyphAtIndex(g, &line);
            if (line.length == 0)
                break;
            starts.push_back(int(line.location));
            g = line.max();
        }
        BareBalloon bare(b, qfont, option);
        bare.centre();
        if (bare.yOffset() != balloon.layoutManager->yOffset() || bare.lineStarts() != starts)
            ++disagreements;
    }
    return disagreements;
}

BENCHMARK(QtLayoutInRectangles)->Unit(benchmark::kMillisecond);
BENCHMARK(LayoutManagerInRectangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BalloonsFirstLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BalloonsRelayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BareBalloonsFirstLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BareBalloonsRelayout)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Offscreen fonts from the tests' private configuration: the same faces everywhere.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("FONTCONFIG_FILE").isEmpty())
        qputenv("FONTCONFIG_FILE", TF_FONTCONFIG_FILE);
    QGuiApplication app(argc, argv);
    if (!font()) {
        std::fprintf(stderr, "Comic Neue is not installed\n");
        return 1;
    }
    if (const int disagreements = peerDisagreements()) {
        std::fprintf(stderr, "the bare balloons differ from the layout manager's in %d balloons\n", disagreements);
        return 1;
    }
    std::vector<benchsupport::Comparison> comparisons;
    for (const char* name : {"LayoutManagerInRectangles", "BalloonsFirstLayout", "BalloonsRelayout"})
        comparisons.push_back({std::string(name) + " / QtLayoutInRectangles", {name}, {"QtLayoutInRectangles"}});
    for (const char* name : {"BalloonsFirstLayout", "BalloonsRelayout"})
        comparisons.push_back({std::string(name) + " / Bare" + name, {name}, {std::string("Bare") + name}});
    return benchsupport::runComparisons(argc, argv, comparisons, {.alsoUnderHugePages = true});
}
