#include "source/engine/oscillator/COscillator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "framework/IProcessContext.h"
#include "framework/MidiRecord.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/SampleZones.h"

// The editor changes oscillator 0's sample stack while the host plays notes on it: the slot
// operations wait for the processing lock the render holds, so a render never meets a
// half-changed stack, and the sanitizers see no race or freed zone.
namespace {

constexpr int32_t kBlock = 128;

std::unique_ptr<CMultiSample> makeSine(int32_t root, int32_t low, int32_t high)
{
    const double hz = 13.75 * std::exp2((root - 9) / 12.0);
    std::vector<float> data(4410);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = float(0.5 * std::sin(2.0 * M_PI * hz * double(i) / 44100.0));
    return enginetest::makeMultiSample(
        {enginetest::ZoneSpec(std::move(data)).looping(0, 4410).root(root).keys(low, high)});
}

// The host's audio thread: notes on and off every few blocks, a block rendered each turn.
class NotePlayer {
public:
    explicit NotePlayer(CQuorvel& core) : thread_([this, &core] { run(core); }) {}
    ~NotePlayer() { stop(); }
    void stop()
    {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    int32_t blocks() const { return blocks_.load(); }
    int32_t soundingBlocks() const { return sounding_.load(); }
    int32_t badSamples() const { return badSamples_.load(); }

private:
    void run(CQuorvel& core)
    {
        std::vector<std::vector<float>> buffers(CQuorvel::kNumChannels, std::vector<float>(kBlock));
        std::vector<float*> pointers;
        for (auto& buffer : buffers)
            pointers.push_back(buffer.data());
        for (int32_t b = 0; !done_.load(); ++b) {
            if (b % 4 == 0) {
                const uint8_t key = uint8_t(48 + (b / 4) % 24);
                Ostra::MidiList notes;
                Ostra::MidiRecord on;
                on.bytes[0] = 0x90;
                on.bytes[1] = key;
                on.bytes[2] = 100;
                notes.push_back(on);
                Ostra::MidiRecord off = on;
                off.bytes[0] = 0x80;
                off.bytes[1] = uint8_t(key - 3);
                notes.push_back(off);
                core.processMidi(notes);
            }
            Ostra::CProcessContext context(nullptr, 0, pointers.data(), CQuorvel::kNumChannels, nullptr, kBlock);
            core.process(&context);
            bool heard = false;
            for (float sample : buffers[0]) {
                if (!std::isfinite(sample))
                    ++badSamples_;
                heard |= std::fabs(sample) > 1e-4f;
            }
            sounding_ += heard ? 1 : 0;
            ++blocks_;
        }
    }

    std::atomic<bool> done_{false};
    std::atomic<int32_t> blocks_{0};
    std::atomic<int32_t> sounding_{0};
    std::atomic<int32_t> badSamples_{0};
    std::thread thread_;
};

}  // namespace

TEST(SampleStackThreads, SlotChangesWhileVoicesRenderAreClean)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setSampleRate(44100.0);
    core.setBlockSize(kBlock);
    COscillator& osc = engine.oscillator(0);
    osc.setGeneratorMode(1);
    for (int32_t row = 0; row < COscillator::kNumParameters; ++row)
        engine.dispatcher().setOscillatorParam(0, row);
    const auto low = makeSine(57, 0, 63);
    const auto high = makeSine(69, 0, 127);
    osc.setStackSample(0, low.get());

    NotePlayer player(core);
    // Under a sanitizer on a busy machine the render can be slow: each round waits for blocks
    // to pass, and the rounds go on (bounded) until a block has sounded, so the changes meet
    // sounding voices.
    for (int32_t round = 0; round < 40 || (player.soundingBlocks() == 0 && round < 4000); ++round) {
        const int32_t target = player.blocks() + 2;
        osc.setStackSample(1, high.get());
        osc.setStackSample(1, nullptr);
        osc.setStackSample(0, round % 2 ? high.get() : low.get());
        if (round % 5 == 4) {
            osc.clearStackSamples();
            osc.setStackSample(0, low.get());
        }
        while (player.blocks() < target)
            std::this_thread::yield();
    }
    osc.clearStackSamples();
    const int32_t cleared = player.blocks() + 4;
    while (player.blocks() < cleared)
        std::this_thread::yield();
    player.stop();

    EXPECT_EQ(player.badSamples(), 0);
    EXPECT_GT(player.soundingBlocks(), 0) << "the stack sounded while it changed";
    for (int32_t k = 0; k < COscillator::kStackSlots; ++k)
        EXPECT_EQ(osc.slotLayerPlayer(0, 0, 0).getSlotSample(k), nullptr) << k;
    osc.setGeneratorMode(0);
}
