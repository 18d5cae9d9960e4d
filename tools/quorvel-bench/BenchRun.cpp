#include "tools/quorvel-bench/BenchRun.h"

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
#include <vector>

#include "tools/quorvel-bench/BenchPassage.h"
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
    char error[256];
};

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

Message renderHere(const RunSettings& settings)
{
    Message message{};
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = processCpuSeconds();
    quorvelhost::VstHost host;
    if (!host.load(settings.modulePath)) {
        std::snprintf(message.error, sizeof(message.error), "%s", host.getError().c_str());
        return message;
    }
    const BenchPassage passage(settings.voices, settings.sampleRate);
    std::FILE* output = settings.outputPath.empty() ? nullptr : std::fopen(settings.outputPath.c_str(), "wb");
    if (!settings.outputPath.empty() && !output) {
        std::snprintf(message.error, sizeof(message.error), "cannot write '%s'", settings.outputPath.c_str());
        return message;
    }

    host.start(settings.sampleRate, settings.blockSize);
    std::vector<quorvelhost::BlockMidiEvent> events;
    std::vector<float> interleaved(size_t(2 * settings.blockSize));
    double renderCpuStart = 0.0;
    for (int64_t start = 0; start < passage.lengthFrames(); start += settings.blockSize) {
        const auto frames = int32_t(std::min<int64_t>(settings.blockSize, passage.lengthFrames() - start));
        passage.eventsInBlock(start, frames, events);
        host.processBlock(events, frames);
        if (start == 0) {
            message.firstBlockSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
            message.firstBlockCpuSeconds = processCpuSeconds() - cpuStart;
            message.onlyReadKiB = zeroPageMappedKiB();
            renderCpuStart = processCpuSeconds();
        }
        if (output && host.outputCount() >= 2) {
            for (int32_t i = 0; i < frames; ++i) {
                interleaved[size_t(2 * i)] = host.outputs()[0][i];
                interleaved[size_t(2 * i + 1)] = host.outputs()[1][i];
            }
            std::fwrite(interleaved.data(), sizeof(float), size_t(2 * frames), output);
        }
    }
    // The first block is start-up, not steady rendering.
    message.renderCpuSeconds = processCpuSeconds() - renderCpuStart;
    message.onlyReadKiB = std::max(message.onlyReadKiB, zeroPageMappedKiB());
    message.audioSeconds = double(passage.lengthFrames() - settings.blockSize) / settings.sampleRate;
    host.stop();
    if (output && std::fclose(output) != 0) {
        std::snprintf(message.error, sizeof(message.error), "cannot write '%s'", settings.outputPath.c_str());
        return message;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    message.peakRssKiB = usage.ru_maxrss;
    message.ok = 1;
    return message;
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
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        figures.error = "cannot fork";
        return figures;
    }
    if (child == 0) {
        close(channel[0]);
        const Message message = renderHere(settings);
        const ssize_t written = write(channel[1], &message, sizeof(message));
        close(channel[1]);
        _exit(written == ssize_t(sizeof(message)) ? 0 : 1);
    }
    close(channel[1]);
    Message message{};
    const bool received = readAll(channel[0], &message, sizeof(message));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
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
