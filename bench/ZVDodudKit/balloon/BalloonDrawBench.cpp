// A page of 20 balloons of 3 bubbles and 2 tails each, drawn twice into one bitmap:
// the time of each draw and the merges each one made. The second draw should merge
// nothing and take well under a third of the first.
//
//   bench_balloon_draw [rounds]     (default 7; medians printed)

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVDodudKit/Model/Balloons/MergedOutlineStore.h>
#include <ZVDodudKit/Model/Balloons/Tail.h>
#include <ZVDodudKit/Model/Drawing/PlainDrawingContext.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>

#include <Platform/Graphics/BitmapContext.h>

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using platform::Point;
using platform::Size;

namespace {

// Builds a page of balloons and measures what drawing it a second time saves over the first. Each
// round takes newly built balloons, empties the shared outline store, then draws them all twice
// through one context, reading the clock and the running merge counter around each pass. Two
// further timed passes draw the outlines and the text separately. The figures gathered over the
// rounds are printed as medians, and the exit status reports whether the second draw was free of
// merges.
std::vector<std::shared_ptr<Balloon>> page()
{
    std::vector<std::shared_ptr<Balloon>> balloons;
    for (int i = 0; i < 20; ++i) {
        // Four columns, with integer division giving the row: i = 6 lands at (380, 250), and the
        // last, i = 19, at (530, 760), inside the 700 by 900 bitmap.
        const Point at(80 + (i % 4) * 150, 80 + (i / 4) * 170);
        auto style = Stylesheet::defaultStyleForType(QStringLiteral("Balloon"));
        auto balloon = Balloon::balloonWithTypeStyleAndText(i % 12, style, QStringLiteral("What was that noise?"));
        balloon->moveToPoint(at);
        for (int j = 1; j < 3; ++j) {
            auto bubble = std::make_shared<Bubble>(Size(80, 40), balloon->type(), balloon);
            balloon->addElement(bubble);
            bubble->setString(platform::AttributedString(QStringLiteral("Over there.")));
            bubble->updateStringFromStyle();
            bubble->moveToPoint(Point(at.x + 25 * j, at.y + 45 * j));
        }
        auto tail = std::make_shared<Tail>(Point(at.x + 60, at.y - 60), balloon);
        balloon->addElement(tail);
        balloon->updateTails();
        balloons.push_back(balloon);
    }
    return balloons;
}

// Takes a copy, so sorting leaves the caller's order of rounds alone. The vector must not be
// empty; for an even count this is the upper of the two middle values, index 2 of 4.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is constructed, so this has to be
    // set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ZVDodudModelInitialize();
    // At least one round, which keeps the medians' vectors filled; atoi gives 0 for text that is
    // no number, and that becomes 1.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::vector<double> first, second, ratio, outlines, text;
    std::uint64_t firstMerges = 0, secondMerges = 0;
    for (int round = 0; round < rounds; ++round) {
        const std::vector<std::shared_ptr<Balloon>> balloons = page();
        // Each round's first draw merges: nothing kept from the round before.
        MergedOutlineStore::shared().clear();
        const std::unique_ptr<platform::BitmapContext> bitmap = platform::BitmapContext::create(700, 900, 1, true);
        ZVDodudModel::PlainDrawingContext context(bitmap.get());
        double times[2];
        std::uint64_t merges[2];
        for (int pass = 0; pass < 2; ++pass) {
            const std::uint64_t before = Balloon::mergeCount();
            const auto start = std::chrono::steady_clock::now();
            for (const auto& balloon : balloons)
                balloon->drawWithContext(context);
            times[pass] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            // The counter keeps running across passes and rounds, so only its difference belongs
            // to this pass.
            merges[pass] = Balloon::mergeCount() - before;
        }
        // Where the second draw's time goes: the outlines (fill, stroke) and the text.
        const auto timed = [&](auto&& draw) {
            const auto start = std::chrono::steady_clock::now();
            for (const auto& balloon : balloons)
                draw(*balloon);
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        };
        // These draws come after both counted passes, so they add nothing to the merges reported,
        // and their two times need not sum exactly to the second draw's.
        outlines.push_back(timed([&](Balloon& b) { b.drawCachableAspectsWithContext(context); }));
        text.push_back(timed([&](Balloon& b) { b.drawUncachableAspectsWithContext(context); }));
        first.push_back(times[0]);
        second.push_back(times[1]);
        // Divided within the round, so the printed ratio can differ from that of the printed
        // medians: rounds of 10 and 2, 20 and 5, 30 and 3 ms give 0.2, not 3 / 20 = 0.15.
        ratio.push_back(times[1] / times[0]);
        firstMerges = merges[0];
        secondMerges = merges[1];
    }
    std::printf("first draw   %8.2f ms, %llu merges\n", median(first), (unsigned long long)firstMerges);
    std::printf("second draw  %8.2f ms, %llu merges\n", median(second), (unsigned long long)secondMerges);
    std::printf("  of which outlines %8.2f ms, text %8.2f ms\n", median(outlines), median(text));
    std::printf("second / first (median of rounds) %.3f\n", median(ratio));
    // Only the last round's merges decide the status; the time ratio is printed but does not
    // affect it.
    return secondMerges == 0 ? 0 : 1;
}
