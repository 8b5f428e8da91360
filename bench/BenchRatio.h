#pragma once
// Runs a program's benchmarks side by side and prints each figure as
//     BENCH <name> ratio=<r> limit=<l>
// where r is the mean real time of the measured benchmark divided by that of
// its reference in the same run. scripts/bench collects these lines.
// With GANTRO_BENCH_SMOKE set (the test tree's brief runs, bench/smoke-run)
// a figure over its limit does not fail the program; a missing one does.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace gantro_bench {

inline bool smokeRun()
{
    const char* smoke = std::getenv("GANTRO_BENCH_SMOKE");
    return smoke && *smoke && std::string(smoke) != "0";
}

struct Figure {
    std::string name;       // as printed after BENCH
    std::string measured;   // benchmark name
    std::string reference;  // benchmark name
    double limit = 1.0;
};

class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                times[r.benchmark_name()].push_back(r.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
    double mean(const std::string& name) const
    {
        auto it = times.find(name);
        if (it == times.end() || it->second.empty())
            return -1;
        double sum = 0;
        for (double t : it->second)
            sum += t;
        return sum / double(it->second.size());
    }
    std::map<std::string, std::vector<double>> times;
};

// Returns 0 when every figure was measured and within its limit.
inline int runAndReport(int argc, char** argv, const std::vector<Figure>& figures)
{
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    int status = 0;
    for (const Figure& f : figures) {
        const double m = reporter.mean(f.measured), r = reporter.mean(f.reference);
        if (m < 0 || r <= 0) {
            std::printf("BENCH %s ratio=nan limit=%.2f\n", f.name.c_str(), f.limit);
            status = 1;
            continue;
        }
        const double ratio = m / r;
        std::printf("BENCH %s ratio=%.3f limit=%.2f\n", f.name.c_str(), ratio, f.limit);
        if (ratio > f.limit && !smokeRun())
            status = 1;
    }
    std::fflush(stdout);
    return status;
}

// Prints a figure measured otherwise than by time (memory, say) in the same
// form; 0 when it is within its limit.
inline int reportFigure(const char* name, double ratio, double limit)
{
    std::printf("BENCH %s ratio=%.3f limit=%.2f\n", name, ratio, limit);
    std::fflush(stdout);
    return ratio <= limit || smokeRun() ? 0 : 1;
}

} // namespace gantro_bench
