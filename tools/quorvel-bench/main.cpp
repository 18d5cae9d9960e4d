// The engine benchmark: renders a fixed passage through the release module as the test host
// does, at 0, 1, 16 and 48 voices, optionally beside a second module (the build before a change);
// and the 48-voice passage with its trace lines going to a pipe nobody reads and to a file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/os/OsModule.h"
#include "tools/quorvel-bench/BenchRun.h"

namespace {

namespace fs = std::filesystem;
using quorvelbench::RunFigures;
using quorvelbench::RunSettings;

constexpr int32_t kVoiceCounts[] = {0, 1, 16, 48};

struct Options {
    std::string modulePath;
    std::string baselinePath;
    bool compare = false;
    bool help = false;
};

struct Module {
    std::string label;
    std::string path;
};

// The best of each run's repetitions: on a shared machine the lowest CPU figure is the one
// least disturbed by other work.
struct Best {
    bool ok = false;
    double cpu = 0.0;
    double audio = 0.0;
    double firstBlock = 0.0;
    double firstBlockCpu = 0.0;
    int64_t peakKiB = 0;
    int64_t onlyReadKiB = -1;
};

std::map<std::pair<std::string, int32_t>, Best> results;

// Every repetition's total and block times, for the scatter between and within repetitions.
struct Repetition {
    double cpu = 0.0;
    double medianBlock = 0.0;
    double blockP999 = 0.0;
    double slowestBlock = 0.0;
    double slowestBlockAt = 0.0;
    double chordBlockMedian = 0.0;
};
std::map<std::pair<std::string, int32_t>, std::vector<Repetition>> repetitions;

// The render with the arpeggiator's trace lines going to a pipe that nobody reads, and to a
// file: the best wall clock of each, and what arrived.
struct TraceBest {
    bool ok = false;
    double wall = 0.0;
    double cpu = 0.0;
    int64_t tracedKeys = 0;
    int64_t droppedLines = 0;
};
constexpr int32_t kTraceVoices = 48;
const char* const kTraceTargets[] = {"unread pipe", "file"};
TraceBest traceResults[2];
std::string compareFolder;

const char* const kUsage =
    "Usage: quorvel-bench [--module PATH] [--baseline PATH] [--compare] [benchmark options]\n"
    "  --module PATH    the module to measure (default: quorvel.so beside this program)\n"
    "  --baseline PATH  a second module rendered in the same run, side by side\n"
    "  --compare        with --baseline: the largest difference of the main outputs per run\n"
    "Google Benchmark's own options follow, e.g. --benchmark_repetitions=3 or\n"
    "--benchmark_filter=voices:16.\n";

std::string outputFile(const std::string& label, int32_t voices)
{
    if (compareFolder.empty())
        return {};
    return compareFolder + "/" + label + "-" + std::to_string(voices) + ".raw";
}

void renderPassage(benchmark::State& state, const Module& module, int32_t voices)
{
    RunSettings settings;
    settings.modulePath = module.path;
    settings.voices = voices;
    settings.outputPath = outputFile(module.label, voices);
    for (auto _ : state) {
        const RunFigures figures = quorvelbench::runInChild(settings);
        if (!figures.ok) {
            state.SkipWithError(figures.error.c_str());
            return;
        }
        state.SetIterationTime(figures.renderCpuSeconds);
        state.counters["cpu_s"] = figures.renderCpuSeconds;
        state.counters["first_block_ms"] = figures.firstBlockSeconds * 1e3;
        state.counters["peak_MiB"] = double(figures.peakRssKiB) / 1024.0;
        state.counters["block_median_us"] = figures.medianBlockSeconds * 1e6;
        state.counters["block_p999_us"] = figures.blockP999Seconds * 1e6;
        state.counters["block_max_us"] = figures.slowestBlockSeconds * 1e6;
        state.counters["chord_block_median_us"] = figures.chordBlockMedianSeconds * 1e6;
        repetitions[{module.label, voices}].push_back(
            {figures.renderCpuSeconds, figures.medianBlockSeconds, figures.blockP999Seconds, figures.slowestBlockSeconds,
             figures.slowestBlockAtSeconds, figures.chordBlockMedianSeconds});
        Best& best = results[{module.label, voices}];
        if (!best.ok || figures.renderCpuSeconds < best.cpu) {
            best.cpu = figures.renderCpuSeconds;
            best.audio = figures.audioSeconds;
        }
        if (!best.ok || figures.firstBlockSeconds < best.firstBlock) {
            best.firstBlock = figures.firstBlockSeconds;
            best.firstBlockCpu = figures.firstBlockCpuSeconds;
        }
        best.peakKiB = best.ok ? std::min(best.peakKiB, figures.peakRssKiB) : figures.peakRssKiB;
        best.onlyReadKiB = best.ok ? std::min(best.onlyReadKiB, figures.onlyReadKiB) : figures.onlyReadKiB;
        best.ok = true;
    }
}

// The init sound runs an arpeggiator, which traces every key it is handed to standard output.
void renderWithTraces(benchmark::State& state, const Module& module, int32_t target)
{
    RunSettings settings;
    settings.modulePath = module.path;
    settings.voices = kTraceVoices;
    if (target == 0) {
        settings.standardOutput = quorvelbench::StandardOutput::kUnreadPipe;
    } else {
        settings.standardOutput = quorvelbench::StandardOutput::kFile;
        const std::string name = "quorvel-bench-stdout-" + std::to_string(getpid());
        settings.standardOutputPath = (fs::temp_directory_path() / name).string();
    }
    for (auto _ : state) {
        const RunFigures figures = quorvelbench::runInChild(settings);
        if (!figures.ok) {
            state.SkipWithError(figures.error.c_str());
            break;
        }
        state.SetIterationTime(figures.renderWallSeconds);
        state.counters["cpu_s"] = figures.renderCpuSeconds;
        state.counters["keys_traced"] = double(figures.tracedKeys);
        state.counters["dropped"] = double(figures.droppedLines);
        TraceBest& best = traceResults[target];
        if (!best.ok || figures.renderWallSeconds < best.wall) {
            best.wall = figures.renderWallSeconds;
            best.cpu = figures.renderCpuSeconds;
        }
        best.tracedKeys = figures.tracedKeys;
        best.droppedLines = figures.droppedLines;
        best.ok = true;
    }
    if (!settings.standardOutputPath.empty()) {
        std::error_code ignored;
        fs::remove(settings.standardOutputPath, ignored);
    }
}

// Per repetition at 16 and 48 voices: the total, and the median, 99.9th percentile and slowest
// block (wall clock, so a block the machine preempted shows too) and the median of the blocks in
// which a chord starts; then the spread of the totals.
void printScatter(const std::vector<Module>& modules)
{
    for (const Module& module : modules)
        for (int32_t voices : {16, 48}) {
            const auto it = repetitions.find({module.label, voices});
            if (it == repetitions.end() || it->second.empty())
                continue;
            std::printf("\n%s, %d voices: CPU s, block median / 99.9 %% / slowest (us, wall), slowest / median, "
                        "slowest block's start (s into the passage), median of the chord blocks (us, wall)\n",
                        module.label.c_str(), voices);
            double lowest = it->second.front().cpu;
            double highest = lowest;
            for (const Repetition& run : it->second) {
                std::printf("  %8.3f  %8.1f %8.1f %8.1f  %6.2f  %7.3f  %8.1f\n", run.cpu, run.medianBlock * 1e6,
                            run.blockP999 * 1e6, run.slowestBlock * 1e6,
                            run.medianBlock > 0.0 ? run.slowestBlock / run.medianBlock : 0.0, run.slowestBlockAt,
                            run.chordBlockMedian * 1e6);
                lowest = std::min(lowest, run.cpu);
                highest = std::max(highest, run.cpu);
            }
            std::printf("  spread of the totals: %.2f times\n", lowest > 0.0 ? highest / lowest : 0.0);
        }
}

void printTraceSummary()
{
    if (!traceResults[0].ok && !traceResults[1].ok)
        return;
    std::printf("\n%d voices with the arpeggiator tracing every key; standard output to:\n", kTraceVoices);
    for (int32_t target = 0; target < 2; ++target) {
        const TraceBest& best = traceResults[target];
        if (!best.ok) {
            std::printf("  %-12s not measured\n", kTraceTargets[target]);
            continue;
        }
        std::printf("  %-12s render %.3f s wall, %.3f s CPU; afterwards %lld key lines arrived, %lld lines dropped\n",
                    kTraceTargets[target], best.wall, best.cpu, static_cast<long long>(best.tracedKeys),
                    static_cast<long long>(best.droppedLines));
    }
}

bool parse(int& argc, char** argv, Options& options)
{
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--module" && hasValue)
            options.modulePath = argv[++i];
        else if (argument == "--baseline" && hasValue)
            options.baselinePath = argv[++i];
        else if (argument == "--compare")
            options.compare = true;
        else if (argument == "--help" || argument == "-h")
            options.help = true;
        else if (argument == "--module" || argument == "--baseline") {
            std::fprintf(stderr, "quorvel-bench: %s needs a path\n", argument.c_str());
            return false;
        } else
            rest.push_back(argv[i]);
    }
    argc = int(rest.size());
    std::copy(rest.begin(), rest.end(), argv);
    argv[argc] = nullptr;
    return true;
}

std::string absolute(const std::string& path)
{
    std::error_code ignored;
    const fs::path result = fs::absolute(path, ignored);
    return result.empty() ? path : result.string();
}

void printPercent(double value, bool known)
{
    if (known)
        std::printf(" %12.4f", value);
    else
        std::printf(" %12s", "-");
}

// Idle and per-voice cost in % of one core, start-up and memory, one column per module.
void printSummary(const std::vector<Module>& modules)
{
    std::printf("\n%-30s", "figure");
    for (const Module& module : modules)
        std::printf(" %12s", module.label.c_str());
    std::printf("\n");
    const auto row = [&](const char* name, auto value) {
        std::printf("%-30s", name);
        for (const Module& module : modules)
            value(module.label);
        std::printf("\n");
    };
    const auto find = [](const std::string& label, int32_t voices) -> const Best* {
        const auto it = results.find({label, voices});
        return it == results.end() || !it->second.ok ? nullptr : &it->second;
    };
    row("idle cost (% of a core)", [&](const std::string& label) {
        const Best* idle = find(label, 0);
        printPercent(idle ? 100.0 * idle->cpu / idle->audio : 0.0, idle != nullptr);
    });
    for (int32_t voices : kVoiceCounts) {
        if (voices == 0)
            continue;
        const std::string name = "per voice at " + std::to_string(voices) + " (% of a core)";
        row(name.c_str(), [&](const std::string& label) {
            const Best* idle = find(label, 0);
            const Best* run = find(label, voices);
            const bool known = idle && run;
            printPercent(known ? 100.0 * (run->cpu - idle->cpu) / (run->audio * voices) : 0.0, known);
        });
    }
    for (int32_t voices : kVoiceCounts) {
        const std::string name = "CPU s, " + std::to_string(voices) + " voices";
        row(name.c_str(), [&](const std::string& label) {
            const Best* run = find(label, voices);
            printPercent(run ? run->cpu : 0.0, run != nullptr);
        });
    }
    row("first block (ms, wall)", [&](const std::string& label) {
        const Best* run = find(label, 0);
        printPercent(run ? run->firstBlock * 1e3 : 0.0, run != nullptr);
    });
    row("first block (ms, CPU)", [&](const std::string& label) {
        const Best* run = find(label, 0);
        printPercent(run ? run->firstBlockCpu * 1e3 : 0.0, run != nullptr);
    });
    for (int32_t voices : kVoiceCounts) {
        const std::string name = "peak memory (MiB), " + std::to_string(voices) + " voices";
        row(name.c_str(), [&](const std::string& label) {
            const Best* run = find(label, voices);
            printPercent(run ? double(run->peakKiB) / 1024.0 : 0.0, run != nullptr);
        });
    }
    // A kernel that answers read faults with a page of its own makes these resident too.
    for (int32_t voices : kVoiceCounts) {
        const std::string name = "pages only read (MiB), " + std::to_string(voices) + " voices";
        row(name.c_str(), [&](const std::string& label) {
            const Best* run = find(label, voices);
            const bool known = run && run->onlyReadKiB >= 0;
            printPercent(known ? double(run->onlyReadKiB) / 1024.0 : 0.0, known);
        });
    }
    if (compareFolder.empty() || modules.size() < 2)
        return;
    std::printf("\nlargest difference of the main outputs, %s against %s:\n", modules[0].label.c_str(),
                modules[1].label.c_str());
    for (int32_t voices : kVoiceCounts) {
        const std::string a = outputFile(modules[0].label, voices);
        const std::string b = outputFile(modules[1].label, voices);
        const double difference = quorvelbench::largestDifference(a, b);
        if (difference < 0.0)
            std::printf("  %2d voices: not compared\n", voices);
        else if (difference == 0.0)
            std::printf("  %2d voices: bit-identical\n", voices);
        else
            std::printf("  %2d voices: %.1f dBFS\n", voices, 20.0 * std::log10(difference));
        std::error_code ignored;
        fs::remove(a, ignored);
        fs::remove(b, ignored);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options))
        return 2;
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (options.modulePath.empty()) {
        const std::string program = os::executablePath();
        options.modulePath = program.empty() ? "quorvel.so" : (fs::path(program).parent_path() / "quorvel.so").string();
    }
    std::vector<Module> modules{{"current", absolute(options.modulePath)}};
    if (!options.baselinePath.empty())
        modules.push_back({"baseline", absolute(options.baselinePath)});
    for (const Module& module : modules) {
        std::error_code code;
        if (!fs::is_regular_file(module.path, code)) {
            std::fprintf(stderr, "quorvel-bench: no module at '%s'\n", module.path.c_str());
            return 1;
        }
    }
    if (options.compare && modules.size() > 1) {
        std::string folder = (fs::temp_directory_path() / "quorvel-bench-XXXXXX").string();
        if (!mkdtemp(folder.data())) {
            std::fprintf(stderr, "quorvel-bench: cannot make a folder for the comparison\n");
            return 1;
        }
        compareFolder = folder;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    // Each voice count runs once per module, the modules in turn, so that a change in the
    // machine's load hits both alike.
    for (int32_t voices : kVoiceCounts)
        for (const Module& module : modules)
            benchmark::RegisterBenchmark(("passage/" + module.label + "/voices:" + std::to_string(voices)).c_str(),
                                         [module, voices](benchmark::State& state) { renderPassage(state, module, voices); })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    for (int32_t target = 0; target < 2; ++target)
        benchmark::RegisterBenchmark(
            ("trace/" + modules[0].label + "/stdout:" + (target == 0 ? "unread-pipe" : "file")).c_str(),
            [module = modules[0], target](benchmark::State& state) { renderWithTraces(state, module, target); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n60 s of audio at 44,100 Hz in blocks of 256; CPU of the whole process while rendering,\n"
                "the best of the repetitions. Other work on the machine inflates every figure.\n");
    printSummary(modules);
    printScatter(modules);
    printTraceSummary();
    if (!compareFolder.empty()) {
        std::error_code ignored;
        fs::remove_all(compareFolder, ignored);
    }
    return 0;
}
