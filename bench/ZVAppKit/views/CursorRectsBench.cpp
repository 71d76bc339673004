// Choosing the cursor at a mouse move over a zoom view with 500 cursor rectangles (20 to
// 100 points square, scattered over a 1000 × 800 document, four cursors), at 64 places
// of the pointer of which about half lie in no rectangle (the whole list is searched):
//
// - OursCursorAtPoint: the view's choice of the front rectangle under a document point,
// - OursMouseMove: a whole Qt mouse move sent to the viewport (coordinates, the choice,
//   setting the cursor when it changes, the router's dispatch to the view),
// - BareLoop (the floor): a loop from the back of a plain array of the same rectangles
//   with the containment test written out.
//
// The goal: a mouse move under 0.2 ms. Ratios to the floor are printed at the end.

#include <ZVAppKit/Views/ZVZoomView.h>

#include <bench/support/BenchmarkComparison.h>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

#include <array>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

using platform::Point;
using platform::Rect;

namespace {

constexpr int kRects = 500;
constexpr int kPlaces = 64;

struct BareRect {
    double x, y, w, h;
    const QCursor* cursor;
};

const std::array<QCursor, 4>& cursors()
{
    static const std::array<QCursor, 4> all{QCursor(Qt::CrossCursor), QCursor(Qt::PointingHandCursor),
                                            QCursor(Qt::SizeAllCursor), QCursor(Qt::IBeamCursor)};
    return all;
}

std::vector<BareRect>& plainRects()
{
    static std::vector<BareRect> rects = [] {
        std::mt19937 random(90);
        std::uniform_real_distribution<double> x(0, 900), y(0, 700), side(20, 100);
        std::vector<BareRect> r;
        for (int i = 0; i < kRects; ++i)
            r.push_back({x(random), y(random), side(random), side(random), &cursors()[std::size_t(i) % 4]});
        return r;
    }();
    return rects;
}

class RectsView : public ZVZoomView {
public:
    RectsView() : ZVZoomView(Rect(0, 0, 1000, 800))
    {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        resize(1000, 800);
        show();
    }
    bool isFlipped() const override { return true; }
    void resetCursorRects() override
    {
        for (const BareRect& p : plainRects())
            addCursorRect(Rect(p.x, p.y, p.w, p.h), p.cursor);
    }
};

RectsView& view()
{
    static RectsView* v = [] {
        auto* made = new RectsView;
        const QPointF p(1, 1);
        QMouseEvent e(QEvent::MouseMove, p, made->viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(made->viewport(), &e);   // builds the list
        return made;
    }();
    return *v;
}

// Places of the pointer, half of them in no rectangle where the document allows.
const std::vector<Point>& places()
{
    static const std::vector<Point> all = [] {
        std::mt19937 random(7);
        std::uniform_real_distribution<double> x(0, 1000), y(0, 800);
        std::vector<Point> in, out;
        while (in.size() + out.size() < std::size_t(kPlaces) * 20 && (in.size() < kPlaces / 2 || out.size() < kPlaces / 2)) {
            const Point p(x(random), y(random));
            (view().cursorAtPoint(p) ? in : out).push_back(p);
        }
        std::vector<Point> mixed;
        for (std::size_t i = 0; mixed.size() < std::size_t(kPlaces); ++i) {
            if (i < in.size())
                mixed.push_back(in[i]);
            if (i < out.size() && mixed.size() < std::size_t(kPlaces))
                mixed.push_back(out[i]);
        }
        return mixed;
    }();
    return all;
}

void OursCursorAtPoint(benchmark::State& state)
{
    const RectsView& v = view();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(v.cursorAtPoint(places()[i]));
        i = (i + 1) % places().size();
    }
}

void OursMouseMove(benchmark::State& state)
{
    RectsView& v = view();
    std::vector<QPointF> at;
    for (const Point& p : places())
        at.push_back(v.convertPointToViewport(p));
    std::size_t i = 0;
    for (auto _ : state) {
        QMouseEvent e(QEvent::MouseMove, at[i], at[i], Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(v.viewport(), &e);
        i = (i + 1) % at.size();
    }
}

void BareLoop(benchmark::State& state)
{
    const std::vector<BareRect>& rects = plainRects();
    std::size_t i = 0;
    for (auto _ : state) {
        const Point p = places()[i];
        const QCursor* found = nullptr;
        for (auto it = rects.rbegin(); it != rects.rend(); ++it) {
            if (p.x >= it->x && p.x < it->x + it->w && p.y >= it->y && p.y < it->y + it->h) {
                found = it->cursor;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
        i = (i + 1) % places().size();
    }
}

BENCHMARK(OursCursorAtPoint)->Unit(benchmark::kMicrosecond);
BENCHMARK(OursMouseMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("%zu cursor rectangles, %zu places of the pointer\n", view().cursorRectCount(), places().size());
    const std::vector<benchsupport::Comparison> comparisons = {
        {"OursCursorAtPoint / BareLoop", {"OursCursorAtPoint"}, {"BareLoop"}},
        {"OursMouseMove / BareLoop (goal: a move under 0.2 ms)", {"OursMouseMove"}, {"BareLoop"}},
    };
    return benchsupport::runComparisons(argc, argv, comparisons);
}
