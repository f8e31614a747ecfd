#pragma once
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// How the benchmarks time: one call per repetition, and the spread over the repetitions.
namespace bench {

inline double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

inline double median(std::vector<double> v) { return percentile(std::move(v), 0.5); }

// Seconds a call takes by the clock.
template <class F>
double timed(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One repetition is one call; the report gives the median and the 95th percentile.
template <class B>
B* timedCalls(B* b, int repetitions)
{
    return b->Iterations(1)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("p95", [](const std::vector<double>& v) { return percentile(v, 0.95); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}


// The console report, then the ratio of the medians of each named pair that ran, so that a
// figure stands beside its anchor of the same run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs) : m_pairs(std::move(pairs)) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.aggregate_name == "median") m_median[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [a, b] : m_pairs) {
            const auto x = m_median.find(a), y = m_median.find(b);
            if (x != m_median.end() && y != m_median.end() && y->second > 0)
                std::printf("ratio of the medians, %s / %s: %.2f\n", a.c_str(), b.c_str(), x->second / y->second);
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
    std::map<std::string, double> m_median;
};

}
