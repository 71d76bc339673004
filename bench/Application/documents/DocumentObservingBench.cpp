// What an open document costs while its comic is edited.
//
// Two standard comics of 200 pages take the same 10,000 element changes (moves, resizes,
// style values, in undo groups of ten, as in bench_dodud_tracking): one is the comic of
// a DodudDocument, which hears every element change and marks the changed page in its
// dirty list, the other belongs to no document. Both have a ZVCoalescingUndoManager and
// no undo tracking, so the ratio is the document's observing alone. The dirty list is
// emptied between iterations (untimed), as the thumbnail timer empties it, so that every
// iteration marks pages afresh.
//
// The edits themselves cost most (a bubble's move rebuilds its balloon's outlines), so
// the document's own handler is also timed alone and printed per change.
//
//   taskset -c 6 nice bench_document_observing [--rounds=N]

#include <bench/support/BenchmarkComparison.h>
#include <bench/support/StandardComic/StandardComic.h>

#include <Application/Documents/DodudDocument.h>
#include <Application/Documents/ToonfoldDocumentsInitialize.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Elements/ElementNotifications.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int Edits = 10000;

struct Edited {
    explicit Edited(bool observed) : comic(tfbench::makeStandardComic())
    {
        if (observed)
            document = DodudDocument::documentWithDodud(comic);
        freshUndoManager();
    }
    void freshUndoManager()
    {
        undo = std::make_shared<ZVCoalescingUndoManager>();
        undo->setGroupsByEvent(false);
        comic->setUndoManager(undo);
    }
    std::shared_ptr<Dodud> comic;
    std::shared_ptr<DodudDocument> document;
    std::shared_ptr<ZVCoalescingUndoManager> undo;
};

void edit(Edited& edited, int round)
{
    const auto& elements = edited.comic->elements();
    const std::size_t n = elements.size();
    for (int k = 0; k < Edits; ++k) {
        if (k % 10 == 0)
            edited.undo->beginUndoGrouping();
        Element& e = *elements[(std::size_t(k) * 7919u + std::size_t(round)) % n];
        switch (k % 3) {
        case 0: e.moveToPoint(platform::Point(k % 500, (k + round) % 700)); break;
        case 1: e.resizeToSize(platform::Size(50 + k % 100, 40 + (k + round) % 90)); break;
        default: e.setValueForKey(platform::Value(float(k % 100) / 100.0f), StyleFillOpacity); break;
        }
        if (k % 10 == 9)
            edited.undo->endUndoGrouping();
    }
}

template <bool Observed>
void Changes(benchmark::State& state)
{
    static Edited edited(Observed);
    int round = 0;
    std::size_t marked = 0;
    for (auto _ : state) {
        edit(edited, ++round);
        state.PauseTiming();
        if (edited.document) {
            marked = edited.document->dirtyPages().size();
            edited.document->dirtyPages().clear();
        }
        edited.freshUndoManager();
        state.ResumeTiming();
    }
    state.counters["pages marked"] = double(marked);
}
void DocumentObserving(benchmark::State& state) { Changes<true>(state); }
void NoDocument(benchmark::State& state) { Changes<false>(state); }

// The document's share alone, printed before the rounds: its handler of element changes
// called with the notifications of 10,000 changes spread over the comic (each page
// marked at its first change, then found in the list), per change.
void printHandlerCost()
{
    Edited edited(true);
    const auto& elements = edited.comic->elements();
    std::vector<platform::Notification> notifications;
    for (int k = 0; k < Edits; ++k)
        notifications.emplace_back(ElementChangedNotification, elements[(std::size_t(k) * 7919u) % elements.size()],
                                   platform::ValueMap{{ElementChangedNotificationDetails, platform::Value(QStringLiteral("center"))}});
    double best = 1e9;
    for (int repeat = 0; repeat < 20; ++repeat) {
        edited.document->dirtyPages().clear();
        const auto start = std::chrono::steady_clock::now();
        for (const platform::Notification& notification : notifications)
            edited.document->elementChanged(notification);
        const auto end = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::micro>(end - start).count() / double(Edits));
    }
    std::printf("the document's handler: %.3f us per element change (best of 20 runs of %d; %zu pages marked)\n", best, Edits,
                edited.document->dirtyPages().size());
}

BENCHMARK(DocumentObserving)->Unit(benchmark::kMillisecond);
BENCHMARK(NoDocument)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    tfbench::useStandardComicEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ToonfoldDocumentsInitialize();
    printHandlerCost();
    using Kind = benchsupport::Comparison::Kind;
    return benchsupport::runComparisons(
        argc, argv,
        {{"observing: document / no document (goal at most 1.2)", {"DocumentObserving"}, {"NoDocument"}, Kind::OursOverPeer}},
        {.alsoUnderHugePages = true});
}
