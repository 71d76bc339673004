#pragma once

// Runs a benchmark program's cases the way every side-by-side figure in bench/ is taken
// (see bench/README.md), then prints the ratios of our cases to their peers':
//
// - each case warms up before it is measured (--benchmark_min_warmup_time),
// - the repetitions of all cases run in a random interleaved order
//   (--benchmark_enable_random_interleaving), so that neither side always runs first, on
//   a fresh heap, or after the other side has grown it,
// - at least five repetitions (--benchmark_repetitions); the ratio is taken repetition by
//   repetition and printed as its minimum and median,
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

// One ratio: the summed per-iteration times of `ours` and of `peer`, each repetition.
struct Comparison {
    enum class Kind { OursOverPeer, PeerOverOurs };
    std::string label;
    std::vector<std::string> ours;
    std::vector<std::string> peer;
    Kind kind = Kind::OursOverPeer;
};

struct Options {
    bool alsoUnderHugePages = false;
    int repetitions = 5;
    double warmupSeconds = 0.5;
};

// The console table, and each repetition's real seconds per iteration by case name.
class ComparisonReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
                seconds[run.benchmark_name()].push_back(run.real_accumulated_time / double(run.iterations));
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, std::vector<double>> seconds;
};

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

// The ratio of each repetition; empty when a case is missing or failed.
inline std::vector<double> ratios(const ComparisonReporter& reporter, const Comparison& comparison)
{
    auto summed = [&](const std::vector<std::string>& names) {
        std::vector<double> total;
        for (const std::string& name : names) {
            const auto found = reporter.seconds.find(name);
            if (found == reporter.seconds.end())
                return std::vector<double>();
            total.resize(std::max(total.size(), found->second.size()), 0.0);
            for (std::size_t i = 0; i < found->second.size(); ++i)
                total[i] += found->second[i];
        }
        return total;
    };
    const std::vector<double> ours = summed(comparison.ours), peer = summed(comparison.peer);
    std::vector<double> result;
    for (std::size_t i = 0; i < std::min(ours.size(), peer.size()); ++i) {
        if (ours[i] > 0 && peer[i] > 0)
            result.push_back(comparison.kind == Comparison::Kind::OursOverPeer ? ours[i] / peer[i] : peer[i] / ours[i]);
    }
    return result;
}

inline void printRatios(const ComparisonReporter& reporter, const std::vector<Comparison>& comparisons)
{
    std::printf("\nratios%s, repetition by repetition:\n", underHugePages() ? " under transparent huge pages" : "");
    for (const Comparison& c : comparisons) {
        const std::vector<double> r = ratios(reporter, c);
        if (r.empty()) {
            std::printf("  %-44s (not run)\n", c.label.c_str());
            continue;
        }
        std::printf("  %-44s min %.3f  median %.3f  (%zu repetitions)\n", c.label.c_str(),
                    *std::min_element(r.begin(), r.end()), median(r), r.size());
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
    const std::string repetitions = "--benchmark_repetitions=" + std::to_string(options.repetitions);
    const std::string warmup = "--benchmark_min_warmup_time=" + std::to_string(options.warmupSeconds);
    std::vector<std::string> defaults = {repetitions, "--benchmark_enable_random_interleaving=true", warmup};
    bool hugePages = options.alsoUnderHugePages && !underHugePages();
    std::vector<char*> args{argv[0]};
    for (std::string& d : defaults)
        args.push_back(d.data());
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--huge-pages=no") == 0)
            hugePages = false;
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    ComparisonReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter, comparisons);
    benchmark::Shutdown();
    if (hugePages)
        runUnderHugePages(argc, argv);
    return 0;
}

}  // namespace benchsupport
