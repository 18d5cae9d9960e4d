// A render is repeatable: every factory preset played with the same notes in a fresh instance
// gives the same output to the bit, the second time after the other presets of its folder have
// rendered in the same process and while another thread keeps the process's one core busy
// during the render. What made renders differ: table rebuilds that landed whenever a worker
// thread got a core, and random draws (start phases, random shapes, pans, offsets) that went on
// from whatever other instances or other work on the thread drew before.
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ImportedFactoryLibrary.h"
#include "framework/IProcessContext.h"
#include "framework/MidiRecord.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CQuorvelPreset.h"
#include "tools/quorvel-factory/FactoryPresetBank.h"

namespace repeatablerendertest {

namespace fs = std::filesystem;

constexpr int32_t kBlock = 256;
constexpr double kTempo = 120.0;
constexpr double kRate = 44100.0;
// Short, so that every preset renders twice in a sanitizer build: the chord sounds for 0.2 s,
// then 0.1 s of its release.
constexpr int32_t kHeldBlocks = 35;
constexpr int32_t kReleaseBlocks = 17;

// The threads of this process, by their ids.
std::vector<pid_t> processThreads()
{
    std::vector<pid_t> threads;
    std::error_code failed;
    for (fs::directory_iterator it("/proc/self/task", failed), end; !failed && it != end; it.increment(failed))
        threads.push_back(pid_t(std::stol(it->path().filename().string())));
    return threads;
}

// The whole process on one core, beside a thread that spins on it: any other thread of the
// process gets the core only when the scheduler takes it from the spinner, late, however many
// cores the machine has. The threads a load or a render starts land there too: a new thread
// takes its creator's cores, and the product's threads keep to the main thread's. One spinner
// on one core costs the tests running beside this one no more than that core.
class OneBusyCore {
public:
    OneBusyCore()
    {
        CPU_ZERO(&processCores_);
        sched_getaffinity(0, sizeof processCores_, &processCores_);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(std::max(0, sched_getcpu()), &one);
        for (pid_t thread : processThreads()) {
            cpu_set_t cores;
            CPU_ZERO(&cores);
            if (sched_getaffinity(thread, sizeof cores, &cores) == 0 && sched_setaffinity(thread, sizeof one, &one) == 0)
                pinned_.push_back({thread, cores});
        }
        spinner_ = std::thread([this] {
            uint32_t x = 1;
            while (!stop_.load(std::memory_order_relaxed))
                x = x * 1664525u + 1013904223u;
            sink_.fetch_add(x, std::memory_order_relaxed);
        });
    }
    ~OneBusyCore()
    {
        stop_ = true;
        spinner_.join();
        // The threads started meanwhile get the process's cores back.
        for (pid_t thread : processThreads())
            sched_setaffinity(thread, sizeof processCores_, &processCores_);
        for (const Pinned& was : pinned_)
            sched_setaffinity(was.thread, sizeof was.cores, &was.cores);
    }
    OneBusyCore(const OneBusyCore&) = delete;
    OneBusyCore& operator=(const OneBusyCore&) = delete;

private:
    struct Pinned {
        pid_t thread;
        cpu_set_t cores;
    };
    cpu_set_t processCores_;
    std::vector<Pinned> pinned_;
    std::atomic<bool> stop_{false};
    std::atomic<uint32_t> sink_{0};
    std::thread spinner_;
};

Ostra::MidiList notes(uint8_t status, uint8_t velocity)
{
    Ostra::MidiList list;
    for (uint8_t key : {48, 52, 55, 60}) {
        Ostra::MidiRecord record;
        record.frameOffset = 0;
        record.bytes[0] = status;
        record.bytes[1] = key;
        record.bytes[2] = velocity;
        list.push_back(record);
    }
    return list;
}

enum class Cores { All, OneBusy };

// Every output channel, block after block, as a host that plays from the start hears them. With
// Cores::OneBusy the render runs beside the spinner from the end of the load on: the work the
// render hands to other threads gets the core late, and the spinner, whose core time is the
// time it spins, no longer doubles the loads' time.
std::vector<float> renderChord(const fs::path& preset, Cores cores)
{
    auto core = std::make_unique<CQuorvel>(nullptr);
    EXPECT_TRUE(core->getPresetHolder()->loadPresetFile(preset.string().c_str())) << preset;
    core->getPresetHolder()->waitForPendingLoad();
    std::optional<OneBusyCore> busy;
    if (cores == Cores::OneBusy)
        busy.emplace();
    std::vector<std::vector<float>> buffers(CQuorvel::kNumChannels, std::vector<float>(kBlock));
    std::vector<float*> pointers;
    for (auto& buffer : buffers)
        pointers.push_back(buffer.data());
    std::vector<float> out;
    for (int32_t block = 0; block < kHeldBlocks + kReleaseBlocks; ++block) {
        Ostra::MidiList midi;
        if (block == 0)
            midi = notes(0x90, 100);
        else if (block == kHeldBlocks)
            midi = notes(0x80, 0);
        if (!midi.empty())
            core->processMidi(midi);
        Ostra::CProcessContext context(nullptr, 0, pointers.data(), CQuorvel::kNumChannels, nullptr, kBlock);
        context.tempo = kTempo;
        context.samplePosition = double(block) * kBlock;
        context.ppqPosition = double(block) * kBlock / kRate * kTempo / 60.0;
        core->process(&context);
        for (const auto& buffer : buffers)
            out.insert(out.end(), buffer.begin(), buffer.end());
    }
    return out;
}

// Empty when the bits are the same; else where they first differ and the largest difference.
std::string difference(const std::vector<float>& reference, const std::vector<float>& again)
{
    if (again.size() != reference.size())
        return "a render of another length";
    size_t first = reference.size();
    double largest = 0.0;
    for (size_t n = 0; n < reference.size(); ++n)
        if (std::memcmp(&reference[n], &again[n], sizeof(float)) != 0) {
            first = std::min(first, n);
            largest = std::max(largest, std::fabs(double(reference[n]) - again[n]));
        }
    if (first == reference.size())
        return "";
    const size_t perBlock = size_t(kBlock) * CQuorvel::kNumChannels;
    return "from block " + std::to_string(first / perBlock) + ", channel " +
           std::to_string(first % perBlock / kBlock) + ", by up to " +
           (largest > 0.0 ? std::to_string(factorytest::dbfs(largest)) + " dBFS" : std::string("a sign or NaN"));
}

class RepeatableRenderTest : public factorytest::ImportedFactoryLibrary, public testing::WithParamInterface<std::string> {};

TEST_P(RepeatableRenderTest, EveryPresetGivesTheSameBitsInAFreshInstanceWhateverRanBefore)
{
    const std::vector<fs::path> presets = filesBelow(root / "presets" / GetParam(), ".qrvl");
    ASSERT_FALSE(presets.empty());
    std::vector<std::vector<float>> first;
    for (const fs::path& preset : presets) {
        first.push_back(renderChord(preset, Cores::All));
        const auto loudest = std::max_element(first.back().begin(), first.back().end(),
                                              [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        EXPECT_GT(std::fabs(*loudest), 1e-4f) << preset.filename() << ": the chord sounds";
    }
    // The second pass runs backwards, so that each preset follows another one than the first time.
    for (size_t i = presets.size(); i-- > 0;)
        EXPECT_EQ(difference(first[i], renderChord(presets[i], Cores::OneBusy)), "") << presets[i].filename();
}

INSTANTIATE_TEST_SUITE_P(Folders, RepeatableRenderTest, testing::ValuesIn(factory::presetFolders()),
                         factorytest::folderTestName);

}  // namespace repeatablerendertest
