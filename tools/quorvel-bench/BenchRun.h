#pragma once

#include <cstdint>
#include <string>

namespace quorvelbench {

// What one render of the passage cost, measured in a process of its own so that each run
// starts from a cold module and its peak memory is its own.
struct RunFigures {
    bool ok = false;
    double renderCpuSeconds = 0.0;   // CPU of the whole process (every thread) while rendering
    double firstBlockSeconds = 0.0;  // wall clock from dlopen to the end of the first block
    double firstBlockCpuSeconds = 0.0;
    int64_t peakRssKiB = 0;  // the process's peak resident set at the end
    // Pages read and never written, after the first block or at the end, whichever is more;
    // -1 when the kernel hides page frames.
    int64_t onlyReadKiB = -1;
    double audioSeconds = 0.0;
    double renderWallSeconds = 0.0;  // wall clock of the same span as renderCpuSeconds
    // Wall clock of single blocks after the first: the median, the 99.9th percentile and the slowest.
    double medianBlockSeconds = 0.0;
    double blockP999Seconds = 0.0;
    double slowestBlockSeconds = 0.0;
    double slowestBlockAtSeconds = 0.0;  // where in the passage the slowest block starts
    double chordBlockMedianSeconds = 0.0;  // the median of the blocks in which notes start (after the first)
    // With a standard output of the run's own: the lines that reached it ("note on at: ..."
    // of the arpeggiator's keys) and the count of the "... N trace lines dropped" lines.
    int64_t tracedKeys = -1;
    int64_t droppedLines = 0;
    std::string error;
};

// Where the child's standard output goes.
enum class StandardOutput {
    kInherited,
    kUnreadPipe,  // a pipe of one page that nobody reads until the render has ended
    kFile,        // standardOutputPath
};

struct RunSettings {
    std::string modulePath;
    int32_t voices = 0;
    double sampleRate = 44100.0;
    int32_t blockSize = 256;
    // Where the main pair is written as raw floats for comparison; empty: not written.
    std::string outputPath;
    StandardOutput standardOutput = StandardOutput::kInherited;
    std::string standardOutputPath;
};

// Forks, loads the module in the child as the test host does, renders the passage and
// reports the figures back through a pipe.
RunFigures runInChild(const RunSettings& settings);

// Largest absolute difference between two raw float files of equal length; negative when
// they cannot be compared.
double largestDifference(const std::string& a, const std::string& b);

}  // namespace quorvelbench
