#pragma once
#include <benchmark/benchmark.h>
#include <algorithm>
#include <vector>

// How the benchmarks time: one call per repetition, and the spread over the repetitions.
namespace bench {

inline double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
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

}
