#include "Support/OwnProcess.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string_view>
#include <unistd.h>

namespace {

/// Set in a child: the format of its table and the file it writes the table to.
constexpr char kChildFormatVariable[] = "TARROW_BENCH_CHILD_FORMAT";
constexpr char kChildTableVariable[] = "TARROW_BENCH_CHILD_TABLE";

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
        for (Run run : runs) {
            // A cost per item ("ns/bone") names its unit itself; the table would add an "s" for
            // the seconds of an inverted rate, and make it read as seconds.
            for (auto& [name, counter] : run.counters) {
                if ((counter.flags & benchmark::Counter::kInvert) && name.find('/') != name.npos)
                    counter.flags = benchmark::Counter::kDefaults;
            }
            PrintRunData(run);
        }
    }
};

std::unique_ptr<benchmark::BenchmarkReporter> MakeReporter(std::string_view format)
{
    if (format == "json")
        return std::make_unique<benchmark::JSONReporter>();
    if (format == "csv") {
        // Google Benchmark marks its CSV writer deprecated, but it is what --benchmark_format=csv
        // asks for.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        return std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
    }
    return std::make_unique<RowReporter>();
}

/// Passes every call on, and remembers whether a run failed.
class FailureWatch : public benchmark::BenchmarkReporter {
public:
    explicit FailureWatch(benchmark::BenchmarkReporter& inner) : mInner(inner) {}

    bool ReportContext(const Context& context) override { return mInner.ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            mbFailed |= run.error_occurred;
        mInner.ReportRuns(runs);
    }
    void Finalize() override { mInner.Finalize(); }

    bool mbFailed = false;

private:
    benchmark::BenchmarkReporter& mInner;
};

/// One benchmark, in a child process: its table goes to the file that the parent named, and what
/// the code under measurement prints goes nowhere.
int RunChild(int argc, char** argv, std::string_view format, const char* szTablePath)
{
    benchmark::Initialize(&argc, argv);
    std::ofstream table(szTablePath);
    std::ostream discard(nullptr);
    const std::unique_ptr<benchmark::BenchmarkReporter> pReporter = MakeReporter(format);
    pReporter->SetOutputStream(&table);
    pReporter->SetErrorStream(&discard);
    FailureWatch watch(*pReporter);
    const bool bRan = benchmark::RunSpecifiedBenchmarks(&watch) > 0;
    return bRan && !watch.mbFailed ? EXIT_SUCCESS : EXIT_FAILURE;
}

/// Where an option's value starts in an argument, or npos when the argument is another option.
std::size_t ValueOf(std::string_view argument, std::string_view option)
{
    return argument.size() > option.size() + 1 && argument.starts_with(option) &&
                   argument[option.size()] == '='
               ? option.size() + 1
               : std::string_view::npos;
}

/// The options that say where and how the parent prints; the children get all others.
struct OutputOptions {
    std::string displayFormat = "console";
    std::string outPath;
    std::string outFormat = "json";
    bool bListOnly = false;
    std::vector<std::string> childArguments;
};

/// Whether a flag of Google Benchmark's is set: bare, or with a value that it reads as true.
bool IsSet(std::string_view argument, std::string_view flag)
{
    if (argument == flag)
        return true;
    const std::size_t at = ValueOf(argument, flag);
    if (at == argument.npos)
        return false;
    const std::string_view value = argument.substr(at);
    return value != "false" && value != "0" && value != "no" && value != "n" && value != "f";
}

OutputOptions SplitArguments(int argc, char** argv)
{
    OutputOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (const std::size_t at = ValueOf(argument, "--benchmark_format"); at != argument.npos)
            options.displayFormat = argument.substr(at);
        else if (const std::size_t at2 = ValueOf(argument, "--benchmark_out"); at2 != argument.npos)
            options.outPath = argument.substr(at2);
        else if (const std::size_t at3 = ValueOf(argument, "--benchmark_out_format");
                 at3 != argument.npos)
            options.outFormat = argument.substr(at3);
        else if (argument.starts_with("--benchmark_list_tests"))
            options.bListOnly = IsSet(argument, "--benchmark_list_tests");
        else
            options.childArguments.emplace_back(argument);
    }
    return options;
}

std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Joins the tables of the children into one, as one process would have written it: one JSON
/// document with the first child's context, one CSV header, or the rows under one heading.
class TableJoiner {
public:
    explicit TableJoiner(std::string format) : mFormat(std::move(format)) {}

    void Add(const std::string& table)
    {
        if (mFormat == "json")
            AddJson(table);
        else if (mFormat == "csv")
            mJoined += mbFirst ? table : CsvRows(table);
        else
            mJoined += table;
        mbFirst &= table.empty();
    }

    [[nodiscard]] std::string Finish() const
    {
        if (mFormat != "json")
            return mJoined;
        return mJoined.empty() ? std::string() : mJoined + "\n  ]\n}\n";
    }

private:
    // A child's CSV file may begin with the context, as lines of text; its heading is the line
    // that starts with "name,", and its rows follow.
    static std::string CsvRows(const std::string& table)
    {
        const std::size_t heading = table.starts_with("name,") ? 0 : table.find("\nname,");
        if (heading == std::string::npos)
            return {};
        const std::size_t rows = table.find('\n', heading + 1);
        return rows == std::string::npos ? std::string() : table.substr(rows + 1);
    }

    // A child's document is its context, then `"benchmarks": [`, its runs and `]}`.
    void AddJson(const std::string& table)
    {
        static constexpr std::string_view kRunsStart = "\"benchmarks\": [\n";
        const std::size_t start = table.find(kRunsStart);
        const std::size_t end = table.rfind(']');
        if (start == std::string::npos || end == std::string::npos || end < start)
            return;
        const std::size_t runsStart = start + kRunsStart.size();
        std::string runs = table.substr(runsStart, end - runsStart);
        while (!runs.empty() && (runs.back() == '\n' || runs.back() == ' '))
            runs.pop_back();
        if (runs.empty())
            return;
        if (mJoined.empty())
            mJoined = table.substr(0, runsStart) + runs;
        else
            mJoined += ",\n" + runs;
    }

    std::string mFormat;
    std::string mJoined;
    bool mbFirst = true;
};

} // namespace

/// The console is switched on once in a program's life, so each benchmark gets its own process.
int main(int argc, char** argv)
{
    if (const char* szFormat = std::getenv(kChildFormatVariable))
        return RunChild(argc, argv, szFormat, std::getenv(kChildTableVariable));

    const OutputOptions options = SplitArguments(argc, argv);
    std::vector<char*> listArguments{argv[0]};
    for (const std::string& argument : options.childArguments)
        listArguments.push_back(const_cast<char*>(argument.c_str()));
    const std::vector<std::string> names = ListBenchmarks(listArguments);
    // A listing runs nothing, so it needs no children.
    if (options.bListOnly) {
        for (const std::string& name : names)
            std::printf("%s\n", name.c_str());
        return EXIT_SUCCESS;
    }

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tarrow-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path tablePath = folder / "table";
    const std::filesystem::path outPath = folder / "out";
    setenv(kChildFormatVariable, options.displayFormat.c_str(), 1);
    setenv(kChildTableVariable, tablePath.c_str(), 1);

    const bool bConsole = options.displayFormat != "json" && options.displayFormat != "csv";
    if (bConsole)
        std::printf("%-36s %13s %15s %12s\n", "Benchmark", "Time", "CPU", "Iterations");
    TableJoiner display(options.displayFormat);
    TableJoiner file(options.outFormat);

    bool bAllRan = true;
    for (const std::string& name : names) {
        std::vector<std::string> arguments = options.childArguments;
        arguments.push_back("--benchmark_filter=^" + name + "$");
        if (!options.outPath.empty()) {
            arguments.push_back("--benchmark_out=" + outPath.string());
            arguments.push_back("--benchmark_out_format=" + options.outFormat);
        }
        const bool bRan = RunInOwnProcess(arguments, "/dev/null");
        const std::string table = ReadWhole(tablePath);
        if (bConsole) {
            std::fputs(table.c_str(), stdout);
            std::fflush(stdout);
        } else {
            display.Add(table);
        }
        if (!options.outPath.empty())
            file.Add(ReadWhole(outPath));
        if (!bRan) {
            std::fprintf(bConsole ? stdout : stderr, "FAILED: %s\n", name.c_str());
            bAllRan = false;
        }
    }
    if (!bConsole)
        std::fputs(display.Finish().c_str(), stdout);
    if (!options.outPath.empty())
        std::ofstream(options.outPath) << file.Finish();
    std::filesystem::remove_all(folder);
    return bAllRan ? EXIT_SUCCESS : EXIT_FAILURE;
}
