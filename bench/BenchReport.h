#pragma once

// What the benchmarks share: their default flags (several repetitions of each benchmark) and a
// console reporter that keeps the time of every repetition, so a run can end with medians and
// with ratios computed from those medians.
//
// Each benchmark runs all its repetitions on its own, one benchmark after the other: a floor is
// not alternated with the path measured against it (the measured path leaves the caches and the
// page cache in a state that slows the floor and flatters the ratio). A figure of one repetition
// is worth little on a busy machine; the summaries use the medians.

#include <benchmark/benchmark.h>

#include <sched.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace BenchReport {

// The machine a run measures on: cores online, the cores this process may run on (fewer under
// taskset) and the load average, printed before the figures.
inline void printMachine() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int usable = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : -1;
    double load[3] = {0, 0, 0};
    const int loads = getloadavg(load, 3);
    std::printf(
        "machine: %ld cores online (nproc), %d usable by this run; load average %.2f %.2f "
        "%.2f%s\n",
        sysconf(_SC_NPROCESSORS_ONLN), usable, load[0], load[1], load[2],
        loads == 3 ? "" : " (unknown)");
    std::fflush(stdout);
}

// Repetitions unless the command line says otherwise (given flags come after these and win).
inline constexpr int kDefaultRepetitions = 7;

// argv with the default flags put in front of the given ones.
inline std::vector<char*> withDefaultFlags(int argc, char** argv) {
    static std::string repetitions =
        "--benchmark_repetitions=" + std::to_string(kDefaultRepetitions);
    std::vector<char*> args;
    args.push_back(argv[0]);
    args.push_back(repetitions.data());
    for (int i = 1; i < argc; ++i) {
        args.push_back(argv[i]);
    }
    args.push_back(nullptr);
    return args;
}

// "100000,1000000" → {100000, 1000000}; parts that are not positive numbers are left out.
inline std::vector<int> parseSizes(const char* list) {
    std::vector<int> sizes;
    const char* p = list;
    while (*p != '\0') {
        char* end = nullptr;
        const long n = std::strtol(p, &end, 10);
        if (end == p) {
            ++p;
            continue;
        }
        if (n > 0 && n <= 100000000) {
            sizes.push_back(static_cast<int>(n));
        }
        p = end;
    }
    return sizes;
}

// A command line with this program's "--records=…" taken out: the sizes it gave (or the
// defaults) and the other arguments, null-terminated, for the application and the library.
struct Arguments {
    std::vector<int> sizes;
    std::vector<char*> rest;
    int count = 0;  // of rest, without the terminating null
    char** data() { return rest.data(); }
};

inline Arguments takeRecords(int argc, char** argv, std::vector<int> defaults) {
    Arguments arguments{std::move(defaults), {}, 0};
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--records=", 10) == 0) {
            arguments.sizes = parseSizes(argv[i] + 10);
        } else {
            arguments.rest.push_back(argv[i]);
        }
    }
    arguments.count = static_cast<int>(arguments.rest.size());
    arguments.rest.push_back(nullptr);
    return arguments;
}

// Milliseconds per iteration, one figure per repetition.
struct Times {
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
};

inline double median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    return v.size() % 2 == 1 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

// "median ms (min–max)": the range says how noisy the repetitions were.
inline std::string medianText(const std::vector<double>& v) {
    if (v.empty()) {
        return "-";
    }
    char text[96];
    std::snprintf(text, sizeof text, "%.1f ms (%.1f-%.1f, %zu reps)", median(v),
                  *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()),
                  v.size());
    return text;
}

// Shows the aggregates (median, mean, stddev, cv) as the console reporter does, and keeps every
// repetition's time under the benchmark's registered name.
class Reporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, as the library's own reporter does.
    Reporter() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                if (!run.error_occurred) {
                    const double toMs = 1000.0 / benchmark::GetTimeUnitMultiplier(run.time_unit);
                    Times& times = m_times[run.run_name.function_name];
                    times.wallMs.push_back(run.GetAdjustedRealTime() * toMs);
                    times.cpuMs.push_back(run.GetAdjustedCPUTime() * toMs);
                }
                // A single repetition has no aggregates: show the run itself.
                if (run.repetitions <= 1 || run.error_occurred) {
                    shown.push_back(run);
                }
            } else {
                shown.push_back(run);
            }
        }
        if (!shown.empty()) {
            ConsoleReporter::ReportRuns(shown);
        }
    }

    // The repetitions of a benchmark by its registered name; empty when it did not run.
    Times times(const std::string& name) const {
        const auto found = m_times.find(name);
        return found != m_times.end() ? found->second : Times{};
    }

private:
    std::map<std::string, Times> m_times;
};

// "a / b" of two medians, or 0 when either is missing.
inline double ratio(const std::vector<double>& a, const std::vector<double>& b) {
    const double below = median(b);
    return a.empty() || b.empty() || below <= 0 ? 0.0 : median(a) / below;
}

// Registers a benchmark timed in wall and whole-process CPU time, in milliseconds, with a fixed
// number of iterations per repetition.
template <typename Fn>
inline void registerTimed(const std::string& name, int iterations, Fn fn) {
    benchmark::RegisterBenchmark(name.c_str(), std::move(fn))
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime();
}

// Initialises Google Benchmark with the default flags and runs every registered benchmark through
// the reporter; false on an argument it does not know.
inline bool runAll(int argc, char** argv, Reporter& reporter) {
    std::vector<char*> args = withDefaultFlags(argc, argv);
    int benchArgc = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&benchArgc, args.data());
    if (benchmark::ReportUnrecognizedArguments(benchArgc, args.data())) {
        return false;
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return true;
}

}  // namespace BenchReport
