#include "tools/quorvel-bench/BenchRun.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/quorvel-bench/BenchPassage.h"
#include "tools/quorvel-bench/OutputRecorder.h"
#include "tools/quorvel-bench/ZeroPageReads.h"
#include "tools/quorvel-host/VstHost.h"

namespace quorvelbench {

namespace {

// The record that crosses the pipe.
struct Message {
    int32_t ok;
    double renderCpuSeconds;
    double firstBlockSeconds;
    double firstBlockCpuSeconds;
    int64_t peakRssKiB;
    int64_t onlyReadKiB;
    double audioSeconds;
    double renderWallSeconds;
    double medianBlockSeconds;
    double blockP999Seconds;
    double slowestBlockSeconds;
    double slowestBlockAtSeconds;
    double chordBlockMedianSeconds;
    char error[256];
};

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The median, the 99.9th percentile and the largest of the block times, and where in the
// passage the slowest block starts (times[i] is the block after the first i + 1); sorts them.
void blockTimeFigures(std::vector<double>& times, double blockSeconds, Message& message)
{
    if (times.empty())
        return;
    const auto slowest = std::max_element(times.begin(), times.end());
    message.slowestBlockAtSeconds = double(slowest - times.begin() + 1) * blockSeconds;
    std::sort(times.begin(), times.end());
    const auto at = [&](double fraction) { return times[size_t(fraction * double(times.size() - 1) + 0.5)]; };
    message.medianBlockSeconds = at(0.5);
    message.blockP999Seconds = at(0.999);
    message.slowestBlockSeconds = times.back();
}

double median(std::vector<double>& times)
{
    if (times.empty())
        return 0.0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool startsANote(const std::vector<quorvelhost::BlockMidiEvent>& events)
{
    return std::any_of(events.begin(), events.end(), [](const quorvelhost::BlockMidiEvent& event) {
        return (event.bytes[0] & 0xF0) == 0x90 && event.bytes[2] != 0;
    });
}

bool sendMessage(int fd, const Message& message)
{
    return write(fd, &message, sizeof(message)) == ssize_t(sizeof(message));
}

// Reports through reportFd as soon as the render has ended, before the module is unloaded:
// unloading waits for the module's trace lines to be written, and a standard output that
// nobody reads before the report would hold that up. sent tells whether it did.
Message renderHere(const RunSettings& settings, int reportFd, bool& sent)
{
    Message message{};
    // Before the module: the recorder's buffer is resident through the whole run.
    OutputRecorder output(settings.outputPath, settings.blockSize);
    if (output.failed()) {
        std::snprintf(message.error, sizeof(message.error), "cannot write '%s'", settings.outputPath.c_str());
        return message;
    }
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = processCpuSeconds();
    quorvelhost::VstHost host;
    if (!host.load(settings.modulePath)) {
        std::snprintf(message.error, sizeof(message.error), "%s", host.getError().c_str());
        return message;
    }
    const BenchPassage passage(settings.voices, settings.sampleRate);

    host.start(settings.sampleRate, settings.blockSize);
    std::vector<quorvelhost::BlockMidiEvent> events;
    std::vector<double> blockTimes;
    blockTimes.reserve(size_t(passage.lengthFrames() / settings.blockSize + 1));
    std::vector<double> chordBlockTimes;
    chordBlockTimes.reserve(size_t(BenchPassage::kSeconds / BenchPassage::kChordSpacing + 1));
    double renderCpuStart = 0.0;
    double writeWallBefore = 0.0;
    auto renderWallStart = std::chrono::steady_clock::now();
    for (int64_t start = 0; start < passage.lengthFrames(); start += settings.blockSize) {
        const auto frames = int32_t(std::min<int64_t>(settings.blockSize, passage.lengthFrames() - start));
        passage.eventsInBlock(start, frames, events);
        // Wall clock: the CPU clocks are system calls that would cost more than an idle block.
        const auto blockStart = std::chrono::steady_clock::now();
        host.processBlock(events, frames);
        if (start > 0) {
            blockTimes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - blockStart).count());
            if (startsANote(events))
                chordBlockTimes.push_back(blockTimes.back());
        }
        if (start == 0) {
            message.firstBlockSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
            message.firstBlockCpuSeconds = processCpuSeconds() - cpuStart;
            message.onlyReadKiB = zeroPageMappedKiB();
            renderCpuStart = processCpuSeconds() - output.writeCpuSeconds();
            renderWallStart = std::chrono::steady_clock::now();
            writeWallBefore = output.writeWallSeconds();
        }
        if (output.isOpen() && host.outputCount() >= 2)
            output.add(host.outputs()[0], host.outputs()[1], frames);
    }
    // The first block is start-up, not steady rendering; writing the outputs is the
    // benchmark's own work.
    message.renderCpuSeconds = processCpuSeconds() - output.writeCpuSeconds() - renderCpuStart;
    message.renderWallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - renderWallStart).count() -
        (output.writeWallSeconds() - writeWallBefore);
    message.onlyReadKiB = std::max(message.onlyReadKiB, zeroPageMappedKiB());
    message.audioSeconds = double(passage.lengthFrames() - settings.blockSize) / settings.sampleRate;
    blockTimeFigures(blockTimes, double(settings.blockSize) / settings.sampleRate, message);
    message.chordBlockMedianSeconds = median(chordBlockTimes);
    host.stop();
    if (!output.finish()) {
        std::snprintf(message.error, sizeof(message.error), "cannot write '%s'", settings.outputPath.c_str());
        return message;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    message.peakRssKiB = usage.ru_maxrss - output.bufferKiB();
    message.ok = 1;
    sent = sendMessage(reportFd, message);
    return message;
}

// Counts the arpeggiator's key lines and the dropped lines a standard output received.
void countTraceLines(const std::string& text, RunFigures& figures)
{
    figures.tracedKeys = 0;
    figures.droppedLines = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        unsigned long long dropped = 0;
        if (line.rfind("note on at: ", 0) == 0)
            ++figures.tracedKeys;
        else if (std::sscanf(line.c_str(), "... %llu trace lines dropped", &dropped) == 1)
            figures.droppedLines += int64_t(dropped);
        at = end + 1;
    }
}

std::string readToEnd(int fd)
{
    std::string text;
    char buffer[65536];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(got));
    return text;
}

bool readAll(int fd, void* data, size_t size)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = read(fd, bytes, size);
        if (got <= 0)
            return false;
        bytes += got;
        size -= size_t(got);
    }
    return true;
}

}  // namespace

RunFigures runInChild(const RunSettings& settings)
{
    RunFigures figures;
    int channel[2];
    if (pipe(channel) != 0) {
        figures.error = "cannot make a pipe";
        return figures;
    }
    int output[2] = {-1, -1};
    if (settings.standardOutput == StandardOutput::kUnreadPipe) {
        if (pipe(output) != 0) {
            close(channel[0]);
            close(channel[1]);
            figures.error = "cannot make a pipe";
            return figures;
        }
        // One page: the lines of a minute fill it many times over.
        fcntl(output[1], F_SETPIPE_SZ, 4096);
    } else if (settings.standardOutput == StandardOutput::kFile) {
        output[1] = open(settings.standardOutputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (output[1] < 0) {
            close(channel[0]);
            close(channel[1]);
            figures.error = "cannot write '" + settings.standardOutputPath + "'";
            return figures;
        }
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        for (int fd : {channel[0], channel[1], output[0], output[1]})
            if (fd >= 0)
                close(fd);
        figures.error = "cannot fork";
        return figures;
    }
    if (child == 0) {
        close(channel[0]);
        if (output[1] >= 0) {
            if (output[0] >= 0)
                close(output[0]);
            dup2(output[1], STDOUT_FILENO);
            close(output[1]);
        }
        bool sent = false;
        const Message message = renderHere(settings, channel[1], sent);
        if (!sent)
            sent = sendMessage(channel[1], message);
        close(channel[1]);
        std::fflush(stdout);
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    if (output[1] >= 0)
        close(output[1]);
    Message message{};
    const bool received = readAll(channel[0], &message, sizeof(message));
    close(channel[0]);
    // The render has ended: only now is the pipe read, until the child has gone.
    std::string printed;
    if (output[0] >= 0) {
        printed = readToEnd(output[0]);
        close(output[0]);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (settings.standardOutput == StandardOutput::kFile) {
        std::ifstream file(settings.standardOutputPath, std::ios::binary);
        printed.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    if (settings.standardOutput != StandardOutput::kInherited)
        countTraceLines(printed, figures);
    if (!received) {
        figures.error = WIFSIGNALED(status) ? "the render crashed (signal " + std::to_string(WTERMSIG(status)) + ")"
                                            : std::string("the render reported nothing");
        return figures;
    }
    message.error[sizeof(message.error) - 1] = 0;
    figures.ok = message.ok != 0;
    figures.error = message.error;
    figures.renderCpuSeconds = message.renderCpuSeconds;
    figures.firstBlockSeconds = message.firstBlockSeconds;
    figures.firstBlockCpuSeconds = message.firstBlockCpuSeconds;
    figures.peakRssKiB = message.peakRssKiB;
    figures.onlyReadKiB = message.onlyReadKiB;
    figures.audioSeconds = message.audioSeconds;
    figures.renderWallSeconds = message.renderWallSeconds;
    figures.medianBlockSeconds = message.medianBlockSeconds;
    figures.blockP999Seconds = message.blockP999Seconds;
    figures.slowestBlockSeconds = message.slowestBlockSeconds;
    figures.slowestBlockAtSeconds = message.slowestBlockAtSeconds;
    figures.chordBlockMedianSeconds = message.chordBlockMedianSeconds;
    return figures;
}

double largestDifference(const std::string& a, const std::string& b)
{
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    if (!first || !second)
        return -1.0;
    double largest = 0.0;
    std::vector<float> x(8192);
    std::vector<float> y(8192);
    for (;;) {
        first.read(reinterpret_cast<char*>(x.data()), std::streamsize(x.size() * sizeof(float)));
        second.read(reinterpret_cast<char*>(y.data()), std::streamsize(y.size() * sizeof(float)));
        if (first.gcount() != second.gcount())
            return -1.0;
        const auto count = size_t(first.gcount()) / sizeof(float);
        for (size_t i = 0; i < count; ++i) {
            const double d = std::fabs(double(x[i]) - double(y[i]));
            if (!(d <= largest))  // a NaN on one side counts as the largest difference
                largest = std::isnan(d) ? INFINITY : d;
        }
        if (count < x.size())
            return largest;
    }
}

}  // namespace quorvelbench
