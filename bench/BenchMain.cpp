#include "Support/OwnProcess.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

constexpr char kChildVariable[] = "TARROW_BENCH_CHILD";

/// Collects the names of the selected benchmarks in place of running them.
std::vector<std::string> ListBenchmarks(std::vector<char*> arguments)
{
    char szList[] = "--benchmark_list_tests=true";
    arguments.push_back(szList);
    int iCount = static_cast<int>(arguments.size());
    benchmark::Initialize(&iCount, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(iCount, arguments.data()))
        std::exit(EXIT_FAILURE);

    std::stringstream listing;
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&listing);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::vector<std::string> names;
    for (std::string name; std::getline(listing, name);)
        names.push_back(name);
    return names;
}

/// Prints only the figures, so that the lines of many processes make one table.
class RowReporter : public benchmark::ConsoleReporter {
public:
    RowReporter() : ConsoleReporter(OO_None) { name_field_width_ = 36; }

    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            PrintRunData(run);
            mbFailed |= run.error_occurred;
        }
    }

    bool mbFailed = false;
};

} // namespace

/// The console is switched on once in a program's life, so each benchmark gets its own process.
int main(int argc, char** argv)
{
    if (std::getenv(kChildVariable)) {
        benchmark::Initialize(&argc, argv);
        RowReporter reporter;
        const bool bRan = benchmark::RunSpecifiedBenchmarks(&reporter) > 0;
        return bRan && !reporter.mbFailed ? EXIT_SUCCESS : EXIT_FAILURE;
    }

    const std::vector<std::string> names = ListBenchmarks({argv, argv + argc});
    setenv(kChildVariable, "1", 1);
    std::printf("%-36s %13s %15s %12s\n", "Benchmark", "Time", "CPU", "Iterations");

    bool bAllRan = true;
    for (const std::string& name : names) {
        std::vector<std::string> arguments(argv + 1, argv + argc);
        arguments.push_back("--benchmark_filter=^" + name + "$");
        if (!RunInOwnProcess(arguments)) {
            std::printf("FAILED: %s\n", name.c_str());
            bAllRan = false;
        }
    }
    return bAllRan ? EXIT_SUCCESS : EXIT_FAILURE;
}
