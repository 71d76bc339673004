#pragma once

// Runs a benchmark program's cases the way every side-by-side figure in bench/ is taken
// (see bench/README.md), then prints the ratios of our cases to their peers':
//
// - the cases run in rounds (--rounds, at least 5); each round runs every case once, in
//   a random order (--benchmark_enable_random_interleaving), so that neither side always
//   runs first, on a fresh heap, or on memory the other side has just freed,
// - each case warms up in each round before it is measured (--benchmark_min_warmup_time),
// - each ratio is taken round by round, from the two sides measured seconds apart, and
//   printed as its minimum and median, of real time and of processor time (which a
//   machine shared with other work disturbs less),
// - allocation-heavy programs run once more under transparent huge pages
//   (GLIBC_TUNABLES=glibc.malloc.hugetlb=1), where touching fresh memory costs far less,
//   and print those ratios too.
//
// Flags given on the command line come after the defaults and so override them;
// --huge-pages=no leaves out the second run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace benchsupport {

// One ratio: the summed per-iteration times of `ours` and of `peer`, round by round.
struct Comparison {
    enum class Kind { OursOverPeer, PeerOverOurs };
    std::string label;
    std::vector<std::string> ours;
    std::vector<std::string> peer;
    Kind kind = Kind::OursOverPeer;
    // The peer is a command in processes of its own, whose processor time this one's
    // does not count: its cases time themselves (UseManualTime) with the processor time
    // of their child processes (RUSAGE_CHILDREN), and that is what the processor-time
    // ratio compares ours with. There is no real-time ratio then.
    bool peerTimesItsChildren = false;
};

struct Options {
    bool alsoUnderHugePages = false;
    int rounds = 5;
    double warmupSeconds = 0.5;
};

// The console table (its context once), and the real and processor seconds per
// iteration of each case's runs, by case name and round.
class ComparisonReporter : public benchmark::ConsoleReporter {
public:
    explicit ComparisonReporter(OutputOptions options) : ConsoleReporter(options) {}

    bool ReportContext(const Context& context) override
    {
        if (m_contextShown)
            return true;
        m_contextShown = true;
        return ConsoleReporter::ReportContext(context);
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                for (const bool cpu : {false, true}) {
                    auto& rounds = (cpu ? cpuSeconds : seconds)[run.benchmark_name()];
                    rounds.resize(std::size_t(round) + 1);
                    rounds[std::size_t(round)].push_back((cpu ? run.cpu_accumulated_time : run.real_accumulated_time)
                                                         / double(run.iterations));
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    using Times = std::map<std::string, std::vector<std::vector<double>>>;
    int round = 0;
    Times seconds;
    Times cpuSeconds;

private:
    bool m_contextShown = false;
};

// The console options the library gives its own reporter: colour on a terminal unless
// --benchmark_color says otherwise, tabular counters on request.
inline benchmark::ConsoleReporter::OutputOptions consoleOptions(int argc, char** argv)
{
    std::string color = "auto";
    bool tabular = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--benchmark_color=", 0) == 0)
            color = arg.substr(std::strlen("--benchmark_color="));
        else if (arg == "--benchmark_counters_tabular=true")
            tabular = true;
    }
    const bool colour = color == "auto" ? isatty(STDOUT_FILENO) != 0 : color == "true" || color == "yes" || color == "1";
    int options = benchmark::ConsoleReporter::OO_None;
    if (colour)
        options |= benchmark::ConsoleReporter::OO_Color;
    if (tabular)
        options |= benchmark::ConsoleReporter::OO_Tabular;
    return benchmark::ConsoleReporter::OutputOptions(options);
}

inline bool underHugePages()
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    return tunables && std::strstr(tunables, "glibc.malloc.hugetlb=1");
}

// "always [madvise] never": transparent huge pages can be had on request.
inline bool hugePagesAvailable()
{
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(in, line);
    return line.find("[always]") != std::string::npos || line.find("[madvise]") != std::string::npos;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The summed times of the named cases, one per round and repetition; empty when a
// case is missing or failed.
inline std::vector<double> summedTimes(const ComparisonReporter::Times& times, const std::vector<std::string>& names,
                                       std::size_t rounds)
{
    std::vector<double> total;
    for (std::size_t r = 0; r < rounds; ++r) {
        std::size_t repetitions = SIZE_MAX;
        for (const std::string& name : names) {
            const auto found = times.find(name);
            repetitions = found == times.end() || found->second.size() <= r
                              ? 0 : std::min(repetitions, found->second[r].size());
        }
        for (std::size_t i = 0; i < repetitions && repetitions != SIZE_MAX; ++i) {
            double sum = 0;
            for (const std::string& name : names)
                sum += times.at(name)[r][i];
            total.push_back(sum);
        }
    }
    return total;
}

// The ratio of each round (and repetition); empty when a case is missing or failed.
inline std::vector<double> ratios(const ComparisonReporter::Times& times, const Comparison& c, int rounds,
                                  const ComparisonReporter::Times* peerTimes = nullptr)
{
    const std::vector<double> ours = summedTimes(times, c.ours, std::size_t(rounds));
    const std::vector<double> peer = summedTimes(peerTimes ? *peerTimes : times, c.peer, std::size_t(rounds));
    std::vector<double> r;
    for (std::size_t i = 0; i < std::min(ours.size(), peer.size()); ++i) {
        if (ours[i] > 0 && peer[i] > 0)
            r.push_back(c.kind == Comparison::Kind::OursOverPeer ? ours[i] / peer[i] : peer[i] / ours[i]);
    }
    return r;
}

inline void printRatios(const ComparisonReporter& reporter, const std::vector<Comparison>& comparisons, int rounds)
{
    std::printf("\nratios%s, round by round (min, median):\n", underHugePages() ? " under transparent huge pages" : "");
    for (const Comparison& c : comparisons) {
        if (c.peerTimesItsChildren) {
            // The peer's manual time is its children's processor time.
            const std::vector<double> cpu = ratios(reporter.cpuSeconds, c, rounds, &reporter.seconds);
            if (cpu.empty()) {
                std::printf("  %-48s (not run)\n", c.label.c_str());
                continue;
            }
            std::printf("  %-48s cpu %.3f %.3f  (%zu rounds; median processor times: ours %.4g s, peer's processes %.4g s)\n",
                        c.label.c_str(), *std::min_element(cpu.begin(), cpu.end()), median(cpu), cpu.size(),
                        median(summedTimes(reporter.cpuSeconds, c.ours, std::size_t(rounds))),
                        median(summedTimes(reporter.seconds, c.peer, std::size_t(rounds))));
            continue;
        }
        const std::vector<double> real = ratios(reporter.seconds, c, rounds);
        const std::vector<double> cpu = ratios(reporter.cpuSeconds, c, rounds);
        if (real.empty() || cpu.empty()) {
            std::printf("  %-48s (not run)\n", c.label.c_str());
            continue;
        }
        std::printf("  %-48s real %.3f %.3f  cpu %.3f %.3f  (%zu rounds; median real times: ours %.4g s, peer %.4g s)\n",
                    c.label.c_str(), *std::min_element(real.begin(), real.end()), median(real),
                    *std::min_element(cpu.begin(), cpu.end()), median(cpu), real.size(),
                    median(summedTimes(reporter.seconds, c.ours, std::size_t(rounds))),
                    median(summedTimes(reporter.seconds, c.peer, std::size_t(rounds))));
    }
    std::fflush(stdout);
}

// Runs the same program again with the same flags under transparent huge pages.
inline void runUnderHugePages(int argc, char** argv)
{
    if (!hugePagesAvailable()) {
        std::printf("\n(no second run: transparent huge pages are off on this machine)\n");
        return;
    }
    std::printf("\nagain under transparent huge pages (GLIBC_TUNABLES=glibc.malloc.hugetlb=1):\n\n");
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const char* previous = std::getenv("GLIBC_TUNABLES");
        const std::string tunables = std::string(previous && *previous ? std::string(previous) + ":" : "") + "glibc.malloc.hugetlb=1";
        setenv("GLIBC_TUNABLES", tunables.c_str(), 1);
        std::vector<char*> args(argv, argv + argc);
        std::string no = "--huge-pages=no";
        args.push_back(no.data());
        args.push_back(nullptr);
        execv("/proc/self/exe", args.data());
        std::perror("execv");
        _exit(127);
    }
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
}

// The program's main after its cases are registered.
inline int runComparisons(int argc, char** argv, const std::vector<Comparison>& comparisons, const Options& options = {})
{
    const std::string warmup = "--benchmark_min_warmup_time=" + std::to_string(options.warmupSeconds);
    std::vector<std::string> defaults = {"--benchmark_enable_random_interleaving=true", warmup};
    bool hugePages = options.alsoUnderHugePages && !underHugePages();
    int rounds = options.rounds;
    std::vector<char*> args{argv[0]};
    for (std::string& d : defaults)
        args.push_back(d.data());
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--huge-pages=no") == 0)
            hugePages = false;
        else if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    ComparisonReporter reporter(consoleOptions(argc, argv));
    for (reporter.round = 0; reporter.round < rounds; ++reporter.round)
        benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter, comparisons, rounds);
    benchmark::Shutdown();
    if (hugePages)
        runUnderHugePages(argc, argv);
    return 0;
}

}  // namespace benchsupport
