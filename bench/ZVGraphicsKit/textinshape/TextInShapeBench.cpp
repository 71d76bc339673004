// Laying out 10,000 balloon-sized texts: in ellipses through the shape text container
// and the vertical layout manager (as every balloon and caption does), and through the
// plain layout manager in rectangles, against bare QTextLayout breaking the same texts
// into lines of the same width in the same run. Prints each time ratio to bare
// QTextLayout, then the same under transparent huge pages (each layout makes objects).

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
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>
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

BENCHMARK(QtLayoutInRectangles)->Unit(benchmark::kMillisecond);
BENCHMARK(LayoutManagerInRectangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BalloonsFirstLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BalloonsRelayout)->Unit(benchmark::kMillisecond);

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
    std::vector<benchsupport::Comparison> comparisons;
    for (const char* name : {"LayoutManagerInRectangles", "BalloonsFirstLayout", "BalloonsRelayout"})
        comparisons.push_back({std::string(name) + " / QtLayoutInRectangles", {name}, {"QtLayoutInRectangles"}});
    return benchsupport::runComparisons(argc, argv, comparisons, {.alsoUnderHugePages = true});
}
