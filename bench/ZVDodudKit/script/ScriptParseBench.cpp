// The stanza parser on a 300-page script of about 1 MB: a parse of the whole text, and
// the re-parse after one keystroke as the editor runs it (the edit marked dirty, the
// new text set, the parse from the edit's location). The peer is the full parse itself:
// the figure that matters is the keystroke's time, which must stay under a millisecond.
//
//   bench_script_parse [rounds]     run it pinned: taskset -c N nice bench_script_parse

#include <ZVDodudKit/Model/Script/HVScriptMetaDataParser.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>
#include <ZVDodudKit/Model/ZVDodudModelInitialize.h>

#include <tests/ZVDodudKit/Model/Script/ScriptSamples.h>

#include <QCoreApplication>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// The processor time of this thread, which preemption on a loaded machine does not add to.
double threadMicroseconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

struct Figures {
    double min;
    double median;
    double p99;
    double max;
};

Figures figures(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return {samples.front(), samples[samples.size() / 2], samples[samples.size() * 99 / 100], samples.back()};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ZVDodudModelInitialize();
    const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 15;

    QString text = scriptsamples::sampleScript(18500, 11, 2);
    const auto metaData = std::make_shared<ScriptMetaData>();
    auto parser = std::make_shared<HVScriptMetaDataParser>();
    parser->setMetaData(metaData);
    parser->setText(text);
    parser->parse();
    std::printf("script: %lld characters (%.2f MB as UTF-8), %zu stanzas, %llu pages\n", static_cast<long long>(text.size()),
                text.toUtf8().size() / 1e6, parser->stanzas().size(),
                static_cast<unsigned long long>(parser->countOfPages()));

    // Full parses, each on a new parser, after one untimed warm-up.
    std::vector<double> full;
    for (int r = 0; r <= rounds; ++r) {
        auto fresh = std::make_shared<HVScriptMetaDataParser>();
        fresh->setMetaData(metaData);
        fresh->setText(text);
        const auto start = Clock::now();
        fresh->parse();
        const auto end = Clock::now();
        if (r > 0)
            full.push_back(microseconds(end - start));
    }

    // Keystrokes at random places: type a letter, later delete it again.
    std::mt19937 random(5);
    std::vector<double> keystrokes;
    std::vector<double> keystrokeCPU;
    const int strokes = rounds * 40;
    for (int k = 0; k <= strokes; ++k) {
        const qsizetype at = qsizetype(random() % std::uint32_t(text.size()));
        const bool typing = k % 2 == 0;
        // The editor's own change of its text is not the parser's time.
        const double cpuDirtyStart = threadMicroseconds();
        const auto dirtyStart = Clock::now();
        parser->dirtyFromLocation(std::uint64_t(at));
        const auto dirtyEnd = Clock::now();
        const double cpuDirtyEnd = threadMicroseconds();
        if (typing)
            text.insert(at, u'e');
        else
            text.remove(at, 1);
        const double cpuStart = threadMicroseconds();
        const auto start = Clock::now();
        parser->setText(text);
        parser->parseFromLocation(std::uint64_t(at));
        const auto end = Clock::now();
        const double cpuEnd = threadMicroseconds();
        if (k > 0) {
            keystrokes.push_back(microseconds(end - start) + microseconds(dirtyEnd - dirtyStart));
            keystrokeCPU.push_back(cpuEnd - cpuStart + cpuDirtyEnd - cpuDirtyStart);
        }
    }
    const Figures f = figures(full);
    const Figures s = figures(keystrokes);
    const Figures c = figures(keystrokeCPU);
    std::printf("full parse:           min %9.1f us  median %9.1f us  99%% %9.1f us  max %9.1f us  (%d rounds)\n", f.min, f.median,
                f.p99, f.max, rounds);
    std::printf("keystroke re-parse:   min %9.1f us  median %9.1f us  99%% %9.1f us  max %9.1f us  (%d keystrokes)\n", s.min,
                s.median, s.p99, s.max, strokes);
    std::printf("keystroke, cpu time:  min %9.1f us  median %9.1f us  99%% %9.1f us  max %9.1f us\n", c.min, c.median, c.p99, c.max);
    std::printf("full / keystroke (median): %.0f\n", f.median / s.median);
    return 0;
}
