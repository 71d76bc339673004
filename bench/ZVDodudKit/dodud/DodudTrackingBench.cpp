// Undo tracking and the element index of a long comic.
//
// Tracking: a comic of 200 pages of 15 panels each, observed by the undo tracking as an
// open document is, takes 10,000 edits (moves, resizes, style values) in undo groups of
// ten; the peer is the same comic taking the same edits with tracking off. The ratio is
// the cost of recording undo. Before the rounds, the time and the memory it takes to
// start observing the comic are printed per element.
//
// Index: 100,000 elements entered in the comic's index and taken out again in a shuffled
// order, through the index's mutators (announced, asking whether to record undo) and
// through the bare index; the peer is a std::unordered_set of the same pointers doing the
// same insertions and erasures.
//
//   taskset -c 6 nice bench_dodud_tracking [--rounds=N]

#include <bench/support/BenchmarkComparison.h>

#include <ZVDodudKit/Logic/HVSmartUndoMonitor.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Dodud/detail/ElementIndex.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVDodudKit/ZVDodudKitInitialize.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>

#include <QGuiApplication>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <unordered_set>

namespace {

constexpr int Pages = 200;
constexpr int PanelsPerPage = 15;
constexpr int Edits = 10000;
constexpr int IndexSize = 100000;

std::shared_ptr<Dodud> longComic()
{
    auto comic = Dodud::newDodud();
    comic->setMasterPage(comic->newPage());
    const auto style = comic->stylesheet()->styleWithName(StyleNameDefault, "Panel");
    for (int p = 0; p < Pages; ++p) {
        auto page = comic->newPage();
        comic->addPage(page);
        for (int i = 0; i < PanelsPerPage; ++i) {
            auto panel = std::make_shared<Panel>(platform::Size(100, 80), style);
            panel->setCenter(platform::Point(60 + 30 * i, 60 + 40 * i));
            comic->addElementToElement(panel, page);
        }
    }
    return comic;
}

// A comic with its undo manager, tracked or not.
struct Document {
    explicit Document(bool tracked) : comic(longComic()), monitor(std::make_shared<HVSmartUndoMonitor>(comic))
    {
        freshUndoManager();
        if (tracked)
            monitor->beginMonitoring();
    }
    void freshUndoManager()
    {
        undo = std::make_shared<ZVCoalescingUndoManager>();
        undo->setGroupsByEvent(false);
        comic->setUndoManager(undo);
    }
    std::shared_ptr<Dodud> comic;
    std::shared_ptr<HVSmartUndoMonitor> monitor;
    std::shared_ptr<ZVCoalescingUndoManager> undo;
};

void edit(Document& document, int round)
{
    const auto& elements = document.comic->elements();
    const std::size_t n = elements.size();
    for (int k = 0; k < Edits; ++k) {
        if (k % 10 == 0)
            document.undo->beginUndoGrouping();
        Element& e = *elements[(std::size_t(k) * 7919u + std::size_t(round)) % n];
        switch (k % 3) {
        case 0: e.moveToPoint(platform::Point(k % 500, (k + round) % 700)); break;
        case 1: e.resizeToSize(platform::Size(50 + k % 100, 40 + (k + round) % 90)); break;
        default: e.setValueForKey(platform::Value(float(k % 100) / 100.0f), StyleFillOpacity); break;
        }
        if (k % 10 == 9)
            document.undo->endUndoGrouping();
    }
}

template <bool Tracked>
void Changes(benchmark::State& state)
{
    static Document document(Tracked);
    int round = 0;
    for (auto _ : state) {
        edit(document, ++round);
        state.PauseTiming();
        document.freshUndoManager();   // what the edits recorded goes with it
        state.ResumeTiming();
    }
}
void TrackedChanges(benchmark::State& state) { Changes<true>(state); }
void UntrackedChanges(benchmark::State& state) { Changes<false>(state); }

struct IndexInput {
    std::vector<std::shared_ptr<Element>> elements;
    std::vector<std::size_t> removalOrder;
};

const IndexInput& indexInput()
{
    static const IndexInput input = [] {
        IndexInput in;
        for (int i = 0; i < IndexSize; ++i)
            in.elements.push_back(std::make_shared<Element>(platform::Size(1, 1), nullptr));
        for (int i = 0; i < IndexSize; ++i)
            in.removalOrder.push_back(std::size_t(i));
        std::shuffle(in.removalOrder.begin(), in.removalOrder.end(), std::mt19937(35));
        return in;
    }();
    return input;
}

void ComicIndex(benchmark::State& state)
{
    const IndexInput& in = indexInput();
    for (auto _ : state) {
        auto comic = std::make_shared<Dodud>();
        for (const auto& e : in.elements)
            comic->insertObjectInElementsAtIndex(e, comic->countOfElements());
        for (std::size_t i : in.removalOrder)
            comic->removeObjectFromElementsAtIndex(comic->indexOfElement(*in.elements[i]));
        benchmark::DoNotOptimize(comic->countOfElements());
    }
}

void BareIndex(benchmark::State& state)
{
    const IndexInput& in = indexInput();
    for (auto _ : state) {
        ZVDodudModel::ElementIndex index;
        for (const auto& e : in.elements)
            index.append(e);
        for (std::size_t i : in.removalOrder)
            index.removeAt(index.indexOf(in.elements[i].get()));
        benchmark::DoNotOptimize(index.size());
    }
}

void PeerSet(benchmark::State& state)
{
    const IndexInput& in = indexInput();
    for (auto _ : state) {
        std::unordered_set<const Element*> set;
        for (const auto& e : in.elements)
            set.insert(e.get());
        for (std::size_t i : in.removalOrder)
            set.erase(in.elements[i].get());
        benchmark::DoNotOptimize(set.size());
    }
}

BENCHMARK(TrackedChanges)->Unit(benchmark::kMillisecond);
BENCHMARK(UntrackedChanges)->Unit(benchmark::kMillisecond);
BENCHMARK(ComicIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BareIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(PeerSet)->Unit(benchmark::kMillisecond);

// Starting (and ending) the tracking of a fresh long comic, per element.
void printStartCost()
{
    Document document(false);
    const std::size_t elements = document.comic->countOfElements() + std::size_t(Pages) + 1;   // pages and master page too
    malloc_trim(0);
    const std::size_t before = mallinfo2().uordblks;
    const auto start = std::chrono::steady_clock::now();
    document.monitor->beginMonitoring();
    const auto started = std::chrono::steady_clock::now();
    const std::size_t after = mallinfo2().uordblks;
    document.monitor->endMonitoring();
    const auto ended = std::chrono::steady_clock::now();
    const auto us = [](auto d) { return std::chrono::duration<double, std::micro>(d).count(); };
    std::printf("tracking %zu elements (%d keys a panel): start %.2f us and %.0f bytes per element, end %.2f us per element\n",
                elements, int(Dodud::trackedKeysOfClass(Panel::staticClassInfo()).size()), us(started - start) / double(elements),
                double(after - before) / double(elements), us(ended - started) / double(elements));
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ZVDodudKitInitialize();
    printStartCost();
    using Kind = benchsupport::Comparison::Kind;
    return benchsupport::runComparisons(argc, argv,
                                        {{"tracking: tracked / untracked (goal under 3)", {"TrackedChanges"}, {"UntrackedChanges"},
                                          Kind::OursOverPeer},
                                         {"index:    comic's mutators / unordered_set (goal under 2)", {"ComicIndex"}, {"PeerSet"},
                                          Kind::OursOverPeer},
                                         {"index:    bare index / unordered_set", {"BareIndex"}, {"PeerSet"}, Kind::OursOverPeer}},
                                        {.alsoUnderHugePages = true});
}
