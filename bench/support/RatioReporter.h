#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace resident::bench {

// Keeps each benchmark's real time per iteration and its counters, so that a
// program can print its result as a ratio against the peer it ran beside.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double time = 0;
        double cpuTime = 0;
        std::map<std::string, double> counters;
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            Figures figures{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime(), {}};
            for (const auto& [name, counter] : run.counters) figures.counters[name] = counter.value;
            byName_[run.benchmark_name()] = figures;
            byName_[run.run_name.function_name] = figures;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // By full name ("BM_Post/8") or by function name ("BM_Decode").
    const Figures* Find(const std::string& name) const {
        auto it = byName_.find(name);
        return it == byName_.end() ? nullptr : &it->second;
    }

    // Prints "<label> = <ours / peer>" when both ran.
    bool PrintRatio(const std::string& label, const std::string& ours, const std::string& peer,
                    const char* format = "%.2f") const {
        const Figures* a = Find(ours);
        const Figures* b = Find(peer);
        if (!a || !b || b->time <= 0) return false;
        std::printf("%s = ", label.c_str());
        std::printf(format, a->time / b->time);
        std::printf("\n");
        return true;
    }

private:
    std::map<std::string, Figures> byName_;
};

// Runs the registered benchmarks with a RatioReporter, then `report`.
inline int RunWithRatios(int argc, char** argv, const std::function<void(const RatioReporter&)>& report) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report(reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace resident::bench
