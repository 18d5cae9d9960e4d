#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>

#include "CORE/Lock.h"
#include "CoreProcessTestSupport.h"
#include "framework/MidiRecord.h"
#include "libFX/libFXToolSampleRateConverter.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/HeldBlockFade.h"
#include "support/engine/ProcessingLockHolder.h"
#include "source/fx/CFXManager.h"
#include "support/engine/EngineTestHarness.h"
#include "support/editor/RecordingEditorLayer.h"

using enginetest::EngineTestHarness;
using enginetest::HostBlocks;
using enginetest::TestSignalSource;

namespace {

constexpr float kConverterGain = 0.95f;  // the output converters' level at unequal rates

double rmsBetween(const std::vector<float>& samples, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(to - from));
}

// The configuration's default master gain is -3 dB; these tests measure at 0 dB.
class CQuorvelProcessTest : public ::testing::Test {
protected:
    CQuorvelProcessTest() { core().setMasterGain("0dB"); }
    CQuorvel& core() { return engine.core(); }

    EngineTestHarness engine;
    TestSignalSource source;
};

TEST_F(CQuorvelProcessTest, EngineFramesFollowTheHostRateExactlyOverALongRun)
{
    struct Case {
        double hostRate;
        int32_t blockFrames;
    } const cases[] = {{44100.0, 100}, {48000.0, 480}, {96000.0, 333}, {22050.0, 512}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.hostRate);
        EngineTestHarness fresh;
        fresh.core().setSampleRate(row.hostRate);
        fresh.core().setBlockSize(row.blockFrames);
        HostBlocks blocks(row.blockFrames);
        const double ratio = 44100.0 / row.hostRate;
        const int32_t low = int32_t(std::floor(row.blockFrames * ratio));
        int64_t total = 0;
        const int32_t blocksRun = 2000;
        for (int32_t b = 0; b < blocksRun; ++b) {
            blocks.process(fresh.core(), row.blockFrames);
            const int32_t frames = fresh.core().getFramesThisCall();
            // The first block also covers the converter's lead.
            if (b > 0) {
                ASSERT_TRUE(frames == low || frames == low + 1) << "block " << b << " took " << frames;
            }
            total += frames;
        }
        EXPECT_NEAR(double(total), double(blocksRun) * row.blockFrames * ratio, 2.0);
    }
}

TEST_F(CQuorvelProcessTest, HundredFramesAtTheEngineRateRenderTwoSubBlocks)
{
    HostBlocks blocks(100);
    const uint64_t before = *core().getSubBlockCounter();
    blocks.process(core(), 100);
    EXPECT_EQ(*core().getSubBlockCounter() - before, 2u);
    EXPECT_EQ(engine.dispatcher().getTotalFrames(), 100);
}

TEST_F(CQuorvelProcessTest, ABlockLongerThanAnnouncedComesOutWithoutAGap)
{
    source.busInput[1] = 0.5f;
    source.attach(engine);
    core().setSampleRate(48000.0);
    core().setBlockSize(256);
    HostBlocks blocks(4096);
    blocks.process(core(), 4096);  // settles the converters
    blocks.process(core(), 4096);
    const std::vector<float>& left = blocks.channel(0);
    const float expected = 0.5f * kConverterGain;
    for (size_t i = 0; i < 4096; ++i)
        ASSERT_NEAR(left[i], expected, 0.01f) << "frame " << i;
    EXPECT_NEAR(double(core().getFramesThisCall()), 4096.0 * 44100.0 / 48000.0, 1.0);
}

TEST_F(CQuorvelProcessTest, ARateChangeAfterTheBlockSizeKeepsBuffersLargeEnough)
{
    source.busInput[1] = 0.25f;
    source.attach(engine);
    core().setSampleRate(48000.0);
    core().setBlockSize(512);
    core().setSampleRate(22050.0);  // needs twice the engine frames per host frame
    HostBlocks blocks(512);
    for (int32_t b = 0; b < 4; ++b)
        blocks.process(core(), 512);
    EXPECT_EQ(core().getOutputConverter(0)->getMaxBlockSize(), 512);
    EXPECT_GE(core().getOutputConverter(0)->getMaxInnerBlockSize(), 1024 + 32);
    EXPECT_NEAR(blocks.channel(0)[511], 0.25f * kConverterGain, 0.01f);
}

TEST_F(CQuorvelProcessTest, MasterGainIsAppliedOnce)
{
    source.busInput[1] = 0.5f;
    source.attach(engine);
    enginetest::bypassMasterFilter(core());  // exact levels of the pair
    core().setMasterGain("-6dB");
    HostBlocks blocks(256);
    blocks.process(core(), 256);
    const float gain = float(std::pow(10.0, -6.0 / 20.0));
    for (int32_t c = 0; c < 2; ++c)
        EXPECT_NEAR(blocks.channel(c)[200], 0.5f * gain, 1e-5f) << c;
}

TEST_F(CQuorvelProcessTest, DisabledPairsAreZeroAndTheMainPairAlwaysSounds)
{
    source.busInput[1] = 0.5f;
    for (int32_t c = 2; c < 8; ++c)
        source.engineChannel[c] = 0.25f;
    source.attach(engine);
    enginetest::bypassMasterFilter(core());  // exact levels of the pairs
    core().setAuxOutputEnabled(0, true);
    core().setAuxOutputEnabled(1, true);
    HostBlocks blocks(128);
    blocks.process(core(), 128);
    for (int32_t c = 0; c < 2; ++c)
        EXPECT_NEAR(blocks.channel(c)[100], 0.5f, 1e-6f) << c;
    for (int32_t c = 2; c < 6; ++c)
        EXPECT_NEAR(blocks.channel(c)[100], 0.25f, 1e-6f) << c;
    for (int32_t c = 6; c < CQuorvel::kNumChannels; ++c)
        EXPECT_TRUE(std::all_of(blocks.channel(c).begin(), blocks.channel(c).begin() + 128,
                                [](float v) { return v == 0.0f; }))
            << "channel " << c;

    core().setAuxOutputEnabled(0, false);
    core().setAuxOutputEnabled(1, false);
    blocks.process(core(), 128);
    EXPECT_NEAR(blocks.channel(0)[100], 0.5f, 1e-6f) << "with every other pair off";
    EXPECT_EQ(blocks.channel(2)[100], 0.0f);
}

// Every pair beside the main one, the last drum pair included, sounds exactly when it is on,
// whichever others are on with it; the enable mask matches the flags.
TEST_F(CQuorvelProcessTest, EachPairSoundsOnlyWhileItIsOn)
{
    struct Row {
        const char* name;
        std::vector<int32_t> aux;    // 0..3: pairs 1..4
        std::vector<int32_t> drums;  // 0..11: pairs 5..16
    };
    const Row rows[] = {
        {"none", {}, {}},
        {"the last aux pair", {3}, {}},
        {"the last drum pair", {}, {11}},
        {"aux and drums apart", {0, 2}, {0, 6}},
    };
    for (int32_t c = 2; c < CQuorvel::kNumChannels; ++c)
        source.engineChannel[c] = 0.125f * float(1 + c % 4);
    source.attach(engine);
    enginetest::bypassMasterFilter(core());
    HostBlocks blocks(128);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (int32_t n = 0; n < 4; ++n)
            core().setAuxOutputEnabled(n, std::find(row.aux.begin(), row.aux.end(), n) != row.aux.end());
        for (int32_t n = 0; n < 12; ++n)
            core().setDrumOutputEnabled(n, std::find(row.drums.begin(), row.drums.end(), n) != row.drums.end());
        int32_t flags[CQuorvel::kNumOutputPairs] = {};
        core().getOutputEnableFlags(flags);
        const uint32_t mask = core().getOutputEnableMask();
        for (int32_t p = 0; p < CQuorvel::kNumOutputPairs; ++p)
            EXPECT_EQ((mask >> p) & 1u, flags[p] != 0 ? 1u : 0u) << "pair " << p;
        EXPECT_EQ(mask >> CQuorvel::kNumOutputPairs, 0u);

        blocks.process(core(), 128);
        for (int32_t c = 2; c < CQuorvel::kNumChannels; ++c) {
            const int32_t p = c / 2;
            // The pairs' own output stage passes a constant once its first samples are through.
            if (flags[p] != 0)
                EXPECT_NEAR(blocks.channel(c)[100], source.engineChannel[c], 1e-5f) << "channel " << c;
            else
                EXPECT_TRUE(std::all_of(blocks.channel(c).begin(), blocks.channel(c).end(),
                                        [](float v) { return v == 0.0f; }))
                    << "channel " << c;
        }
    }
}

// A pair that is off leaves its converter alone; switched on after blocks of silence at a
// host rate the converters convert, it sounds from its first block, the others staying off.
TEST_F(CQuorvelProcessTest, APairSwitchedOnAfterBlocksOffSoundsFromItsFirstBlockAtAConvertingRate)
{
    for (int32_t c = 2; c < CQuorvel::kNumChannels; ++c)
        source.engineChannel[c] = 0.25f;
    source.attach(engine);
    enginetest::bypassMasterFilter(core());
    core().setSampleRate(48000.0);
    core().setBlockSize(256);
    HostBlocks blocks(256);
    for (int32_t b = 0; b < 8; ++b)
        blocks.process(core(), 256);
    for (const int32_t n : {0, 3}) {
        SCOPED_TRACE(n);
        core().setAuxOutputEnabled(n, true);
        blocks.process(core(), 256);
        for (int32_t c = 2; c < CQuorvel::kNumChannels; ++c) {
            const std::vector<float>& channel = blocks.channel(c);
            if (c / 2 == n + 1) {
                for (size_t i = 128; i < 256; ++i)
                    ASSERT_NEAR(channel[i], 0.25f * kConverterGain, 0.01f) << "channel " << c << " frame " << i;
            } else {
                EXPECT_TRUE(std::all_of(channel.begin(), channel.end(), [](float v) { return v == 0.0f; }))
                    << "channel " << c;
            }
        }
        core().setAuxOutputEnabled(n, false);
        blocks.process(core(), 256);
    }
}

TEST_F(CQuorvelProcessTest, AHostWithFewerPairsGetsOnlyItsOwn)
{
    source.busInput[1] = 0.5f;
    source.attach(engine);
    enginetest::bypassMasterFilter(core());  // the exact level of the pair
    enginetest::settleMasterMixer(core());
    HostBlocks blocks(64);
    blocks.process(core(), 64, 120.0f, 1);
    EXPECT_NEAR(blocks.channel(0)[10], 0.5f, 1e-6f);
    EXPECT_EQ(blocks.channel(2)[10], 7.0f) << "pairs beyond the host's are not touched";
}

TEST_F(CQuorvelProcessTest, SilencingFlagsZeroTheOutputsResetTheConvertersAndSkipTheLock)
{
    source.busInput[1] = 0.5f;
    source.attach(engine);
    // The converters' restart is compared bit for bit; the master filter keeps its state
    // through silencing.
    enginetest::bypassMasterFilter(core());
    core().setSampleRate(48000.0);
    HostBlocks blocks(480);
    blocks.process(core(), 480);
    blocks.process(core(), 480);

    // Another thread holds the processing lock: the silence path must not wait for it. The
    // loading flag is set before that (beginSetChunk itself waits for the lock).
    for (int32_t flag = 0; flag < 2; ++flag) {
        if (flag == 0)
            core().setEngineBusy(true);
        else
            core().beginSetChunk();
        std::promise<void> held;
        std::promise<void> release;
        std::thread holder([&] {
            Core::Threads::lock(*core().getProcessingLock());
            held.set_value();
            release.get_future().wait();
            Core::Threads::unlock(*core().getProcessingLock());
        });
        held.get_future().wait();
        auto silent = std::async(std::launch::async, [&] { blocks.process(core(), 480); });
        ASSERT_EQ(silent.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "flag " << flag;
        release.set_value();
        holder.join();
        for (int32_t c = 0; c < CQuorvel::kNumChannels; ++c)
            ASSERT_TRUE(std::all_of(blocks.channel(c).begin(), blocks.channel(c).begin() + 480,
                                    [](float v) { return v == 0.0f; }))
                << "flag " << flag << " channel " << c;
        if (flag == 0)
            core().setEngineBusy(false);
        else
            core().endSetChunk();
    }
    // The load's reset ended the voice the source rides on.
    EXPECT_EQ(engine.pool().getActiveCount(), 0);
    source.attach(engine);

    // Reset converters start like new ones: the next block equals a fresh core's first block.
    EngineTestHarness fresh;
    TestSignalSource freshSource;
    freshSource.busInput[1] = 0.5f;
    freshSource.attach(fresh);
    enginetest::bypassMasterFilter(fresh.core());
    enginetest::settleMasterMixer(fresh.core());
    fresh.core().setMasterGain("0dB");
    fresh.core().setSampleRate(48000.0);
    HostBlocks freshBlocks(480);
    freshBlocks.process(fresh.core(), 480);
    blocks.process(core(), 480);
    for (size_t i = 0; i < 480; ++i)
        ASSERT_FLOAT_EQ(blocks.channel(0)[i], freshBlocks.channel(0)[i]) << "frame " << i;
}

TEST_F(CQuorvelProcessTest, MainPairConstantDecaysWithTheTenHertzTimeConstant)
{
    source.engineChannel[0] = 1.0f;
    source.engineChannel[1] = 1.0f;
    source.engineChannel[2] = 1.0f;  // aux pair 1: no DC stage of its own
    source.attach(engine);
    core().setAuxOutputEnabled(0, true);
    const int32_t frames = 2048;
    HostBlocks blocks(frames);
    blocks.process(core(), frames);
    const std::vector<float>& left = blocks.channel(0);
    int32_t crossing = -1;
    for (int32_t i = 0; i < frames && crossing < 0; ++i)
        if (left[size_t(i)] < float(std::exp(-1.0)))
            crossing = i;
    const double timeConstant = 44100.0 / (2.0 * M_PI * 10.0);  // 701.9 frames
    EXPECT_NEAR(double(crossing), timeConstant, 0.02 * timeConstant);
    EXPECT_NEAR(blocks.channel(1)[size_t(crossing)], left[size_t(crossing)], 1e-6f);
    EXPECT_NEAR(blocks.channel(2)[size_t(frames - 1)], 1.0f, 1e-6f) << "other pairs unfiltered";
}

TEST_F(CQuorvelProcessTest, OneKilohertzPassesTheDCStage)
{
    source.sineHz = 1000.0;
    source.attach(engine);
    const int32_t frames = 4410 * 2;
    HostBlocks blocks(frames);
    blocks.process(core(), frames);
    const double in = 1.0 / std::sqrt(2.0);
    const double out = rmsBetween(blocks.channel(0), 4410, size_t(frames));
    EXPECT_NEAR(20.0 * std::log10(out / in), 0.0, 0.01);
}

TEST_F(CQuorvelProcessTest, TempoChangesReachTheDispatcher)
{
    HostBlocks blocks(64);
    blocks.process(core(), 64, 140.0f);
    EXPECT_FLOAT_EQ(core().getTempo(), 140.0f);
    EXPECT_FLOAT_EQ(engine.dispatcher().getTempo(), 140.0f);
    EXPECT_DOUBLE_EQ(engine.dispatcher().getBeatsPerSample(), 1.0 / (60.0 / 140.0 * 44100.0));
}

TEST_F(CQuorvelProcessTest, MacroSourcesGlideOncePerStep)
{
    core().setMacroEffectiveValue(1, 1.0f);  // macro knob 1
    HostBlocks blocks(64);
    blocks.process(core(), 64);  // one step of 64 frames
    EXPECT_NEAR(core().getMacroSourceValue(1), 0.05f, 1e-7f);
    blocks.process(core(), 64);
    EXPECT_NEAR(core().getMacroSourceValue(1), 0.05f + 0.95f * 0.05f, 1e-7f);
}

TEST_F(CQuorvelProcessTest, SwitchingAnOutputResetsTheConvertersOnlyOnAChange)
{
    source.busInput[1] = 0.5f;
    source.attach(engine);
    // The converters' restart is compared bit for bit; the master filter keeps its state
    // through silencing.
    core().setSampleRate(48000.0);
    HostBlocks blocks(480);
    blocks.process(core(), 480);
    core().setAuxOutputEnabled(1, true);
    core().setAuxOutputEnabled(1, true);  // no change: no second reset
    blocks.process(core(), 480);
    const float afterSwitch = blocks.channel(0)[0];
    EngineTestHarness fresh;
    TestSignalSource freshSource;
    freshSource.busInput[1] = 0.5f;
    freshSource.attach(fresh);
    fresh.core().setMasterGain("0dB");
    fresh.core().setSampleRate(48000.0);
    HostBlocks freshBlocks(480);
    freshBlocks.process(fresh.core(), 480);
    EXPECT_FLOAT_EQ(afterSwitch, freshBlocks.channel(0)[0]) << "the switch reset the converters";
    core().setAuxOutputEnabled(7, true);  // outside 0..3: nothing
    EXPECT_EQ(core().getOutputEnables()[8], 0);
}

}  // namespace

namespace {

// A game that adds a constant on the left channel only.
class FakeGame : public IMiniGameFeed {
public:
    void mixInto(float** pair, int32_t frames) override
    {
        for (int32_t i = 0; i < frames; ++i)
            pair[0][i] += left;
        ++mixes;
    }
    void setGameVolume(float value) override { volume = value; }
    void sendMidi(const uint8_t* /*bytes*/) override {}

    float left = 0.5f;
    float volume = 0.0f;
    int32_t mixes = 0;
};

TEST_F(CQuorvelProcessTest, TheMiniGameIsMixedIntoTheMainPairAndMeteredPerChannel)
{
    FakeGame game;
    core().setMiniGameWrapper(&game);
    HostBlocks blocks(256);
    blocks.process(core(), 256);
    EXPECT_EQ(game.mixes, 1);
    EXPECT_FLOAT_EQ(game.volume, 0.7943282f);
    EXPECT_NEAR(blocks.channel(0)[100], 0.5f, 1e-6f);
    EXPECT_NEAR(blocks.channel(1)[100], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(core().getGameMeter(0), 0.5f);
    EXPECT_NEAR(core().getGameMeter(1), 0.0f, 1e-9f);

    game.left = 0.25f;
    blocks.process(core(), 256);
    EXPECT_NEAR(core().getGameMeter(0), 0.5f * std::pow(0.9999, 256.0), 1e-6) << "a quieter block decays the meter";

    core().setMiniGameWrapper(nullptr);
    blocks.process(core(), 256);
    EXPECT_EQ(core().getGameMeter(0), 0.0f);
    EXPECT_EQ(game.mixes, 2);
}

TEST_F(CQuorvelProcessTest, TheKeyStateSourceStartsEmpty)
{
    Merra::IMidiNotificationSender& sender = core();
    EXPECT_EQ(sender.getReferenceCount(), 1);
    EXPECT_EQ(sender.getHandlerCount(), 0u);
    int32_t keys[128];
    std::fill(std::begin(keys), std::end(keys), 5);
    sender.getHeldKeys(keys);
    EXPECT_TRUE(std::all_of(std::begin(keys), std::end(keys), [](int32_t k) { return k == 0; }));
    std::fill(std::begin(keys), std::end(keys), 5);
    sender.getActiveKeys(-1, keys);
    EXPECT_TRUE(std::all_of(std::begin(keys), std::end(keys), [](int32_t k) { return k == 0; }));
    EXPECT_EQ(sender.notify(&sender, "Notify:Unknown"), Merra::kMessageUnknown);
}

}  // namespace

namespace {

TEST_F(CQuorvelProcessTest, ATempoChangeTellsAnOpenEditorOnce)
{
    auto tempoNotices = [&] { return testsupport::coreMessages(engine.core()).count("Notify:HostTempoChanged"); };
    HostBlocks blocks(64);
    blocks.process(core(), 64, 130.0f);
    EXPECT_EQ(tempoNotices(), 0) << "a closed editor hears nothing";
    int parentWindow = 0;
    core().getEditor()->open(&parentWindow);
    blocks.process(core(), 64, 140.0f);
    EXPECT_EQ(tempoNotices(), 1);
    blocks.process(core(), 64, 140.0f);
    EXPECT_EQ(tempoNotices(), 1) << "a repeated tempo sends nothing";
    core().getEditor()->close();
}

}  // namespace

namespace {

// A single unit sample at one engine frame: in engine channel 0, or, as a voice sends it, in the
// left input of an effect bus.
struct EngineImpulse {
    int64_t at = 0;
    int64_t framesRendered = 0;
    int32_t bus = -1;

    void render(CModuleDispatcher& dispatcher, int32_t frames)
    {
        const int64_t offset = at - framesRendered;
        if (offset >= 0 && offset < frames) {
            float* channel = bus < 0 ? dispatcher.getChannel(0) : dispatcher.getFXManager()->getBusInputBuffer(bus)[0];
            channel[offset] += 1.0f;
        }
        framesRendered += frames;
    }
};

// Where an engine impulse at 100 ms (sent to the bus, if one is given) comes out of the main pair, in host frames after its own
// place at the host rate; NaN when nothing came through.
double measuredImpulseDelay(EngineTestHarness& engine, double rate, int32_t bus = -1)
{
    EngineImpulse impulse;
    impulse.bus = bus;
    impulse.at = 4410;  // 100 ms in, long after the converters' start
    enginetest::SoundingOscillator oscillator(
        engine, [&impulse](CModuleDispatcher& dispatcher, int32_t frames) { impulse.render(dispatcher, frames); });
    HostBlocks blocks(256);
    std::vector<float> out;
    const int32_t blocksRun = int32_t(0.2 * rate / 256.0);
    for (int32_t b = 0; b < blocksRun; ++b) {
        blocks.process(engine.core(), 256);
        out.insert(out.end(), blocks.channel(0).begin(), blocks.channel(0).begin() + 256);
    }
    const auto peak = size_t(std::max_element(out.begin(), out.end()) - out.begin());
    if (!(out[peak] > 0.1f))
        return std::nan("");
    // The peak's own position, refined by a parabola through its neighbours.
    double position = double(peak);
    if (peak > 0 && peak + 1 < out.size()) {
        const double a = out[peak - 1], b = out[peak], c = out[peak + 1];
        const double curvature = a - 2.0 * b + c;
        if (curvature != 0.0)
            position += 0.5 * (a - c) / curvature;
    }
    return position - double(impulse.at) * rate / 44100.0;
}

TEST(CQuorvelLatencyTest, TheReportedLatencyIsTheMeasuredDelayOfAnImpulse)
{
    // 32 kHz decimates through the converter's low-pass, the others interpolate only.
    for (double rate : {44100.0, 48000.0, 96000.0, 32000.0}) {
        SCOPED_TRACE(rate);
        EngineTestHarness engine;
        engine.core().setMasterGain("0dB");
        engine.core().setSampleRate(rate);
        engine.core().setBlockSize(256);
        const double measured = measuredImpulseDelay(engine, rate);
        ASSERT_FALSE(std::isnan(measured)) << "the impulse came through";
        EXPECT_NEAR(double(engine.core().getLatency()), measured, 1.0) << "measured " << measured << " frames";
        if (rate == 44100.0) {
            EXPECT_EQ(engine.core().getLatency(), 0) << "equal rates pass the engine straight through";
        }
    }
}

// The limiter looks 110 engine frames ahead; on the main bus its delay joins the converters'.
TEST(CQuorvelLatencyTest, AnEffectWithLatencyAddsItsDelayAndTheImpulseArrivesThere)
{
    constexpr int32_t kLimiter = 16;
    constexpr int32_t kLimiterFrames = 110;
    for (double rate : {44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        EngineTestHarness engine;
        engine.core().setMasterGain("0dB");
        engine.core().setSampleRate(rate);
        engine.core().setBlockSize(256);
        CFXManager* effects = engine.dispatcher().getFXManager();
        const int32_t without = engine.core().getLatency();
        effects->assignEffect(0, 0, kLimiter);
        ASSERT_EQ(effects->getOutputLatency(), kLimiterFrames);
        const int32_t with = engine.core().getLatency();
        EXPECT_EQ(with - without, int32_t(std::lround(kLimiterFrames * rate / 44100.0)));
        const double measured = measuredImpulseDelay(engine, rate, 0);
        ASSERT_FALSE(std::isnan(measured)) << "the impulse came through";
        EXPECT_NEAR(double(with), measured, 1.0) << "measured " << measured << " frames";

        effects->setSlotBypass(0, 0, true);
        EXPECT_EQ(engine.core().getLatency(), without) << "a switched-off effect delays nothing";
        effects->setSlotBypass(0, 0, false);
        EXPECT_EQ(engine.core().getLatency(), with);
        effects->assignEffect(0, 0, -1);
        EXPECT_EQ(engine.core().getLatency(), without) << "a removed effect delays nothing";
    }
}


// Another thread holds the processing lock (a load's refresh, an edit between blocks): the
// audio thread does not wait, its block eases to silence, and the block after the hold carries
// on from where the engine stopped, eased in. A twin core that never meets a hold shows where.
TEST_F(CQuorvelProcessTest, AHeldProcessingLockFadesTheBlockToSilenceAndTheRenderResumesWhereItStopped)
{
    constexpr int32_t kFrames = 256;
    constexpr int32_t kRamp = HeldBlockFade::kFadeFrames;
    EngineTestHarness twin;
    TestSignalSource twinSource;
    for (auto* pair : {&source, &twinSource})
        pair->sineHz = 441.0;
    source.attach(engine);
    twinSource.attach(twin);
    twin.core().setMasterGain("0dB");
    HostBlocks blocks(kFrames);
    HostBlocks twinBlocks(kFrames);
    for (int32_t b = 0; b < 4; ++b) {
        blocks.process(core(), kFrames);
        twinBlocks.process(twin.core(), kFrames);
    }
    const float last = blocks.channel(0)[kFrames - 1];
    ASSERT_GT(std::fabs(last), 0.05f) << "the main pair sounds before the hold";

    enginetest::ProcessingLockHolder holder(core());
    // Two held blocks, each returning without the lock.
    for (int32_t b = 0; b < 2; ++b) {
        auto block = std::async(std::launch::async, [&] { blocks.process(core(), kFrames); });
        if (block.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            holder.release();
            FAIL() << "held block " << b << " waited for the holder";
        }
        block.get();
        const std::vector<float>& out = blocks.channel(0);
        if (b == 0) {
            EXPECT_LE(std::fabs(out[0] - last), std::fabs(last) / 16.0f) << "no step into the hold";
            for (int32_t i = 1; i < kRamp; ++i)
                ASSERT_LE(std::fabs(out[size_t(i)] - out[size_t(i - 1)]), std::fabs(last) / 16.0f) << "frame " << i;
        }
        for (int32_t c = 0; c < CQuorvel::kNumChannels; ++c)
            for (int32_t i = b == 0 ? kRamp : 0; i < kFrames; ++i)
                ASSERT_EQ(blocks.channel(c)[size_t(i)], 0.0f) << "held block " << b << " channel " << c << " frame " << i;
    }
    holder.release();

    // The engine's state did not move during the hold: the next block is the twin's next one,
    // eased in over the ramp and the same from there on.
    blocks.process(core(), kFrames);
    twinBlocks.process(twin.core(), kFrames);
    const std::vector<float>& out = blocks.channel(0);
    const std::vector<float>& expected = twinBlocks.channel(0);
    EXPECT_LE(std::fabs(out[0]), std::fabs(expected[0]) / 16.0f) << "no step out of the hold";
    for (int32_t i = 0; i < kRamp; ++i)
        ASSERT_LE(std::fabs(out[size_t(i)]), std::fabs(expected[size_t(i)]) + 1e-7f) << "frame " << i;
    for (int32_t i = kRamp; i < kFrames; ++i)
        ASSERT_EQ(out[size_t(i)], expected[size_t(i)]) << "frame " << i;
    blocks.process(core(), kFrames);
    twinBlocks.process(twin.core(), kFrames);
    for (int32_t i = 0; i < kFrames; ++i)
        ASSERT_EQ(blocks.channel(0)[size_t(i)], twinBlocks.channel(0)[size_t(i)]) << "frame " << i;
}

// A held block eases out from the last samples of every pair that is on; a pair that is off was
// written as zeros, so its held block is silent from the first frame, also right after it was on.
TEST_F(CQuorvelProcessTest, AHeldBlockEasesOutFromThePairsThatAreOnAndKeepsThoseOffSilent)
{
    constexpr int32_t kFrames = 256;
    source.sineHz = 441.0;
    for (int32_t c = 2; c < CQuorvel::kNumChannels; ++c)
        source.engineChannel[c] = 0.25f;
    source.attach(engine);
    enginetest::bypassMasterFilter(core());
    HostBlocks blocks(kFrames);
    auto holdOneBlock = [&] {
        enginetest::ProcessingLockHolder holder(core());
        auto block = std::async(std::launch::async, [&] { blocks.process(core(), kFrames); });
        const bool returned = block.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        holder.release();
        block.get();
        return returned;
    };
    for (const int32_t on : {1, 3}) {
        SCOPED_TRACE(on);
        core().setAuxOutputEnabled(on - 1, true);
        for (int32_t b = 0; b < 4; ++b)
            blocks.process(core(), kFrames);
        float last[CQuorvel::kNumChannels];
        for (int32_t c = 0; c < CQuorvel::kNumChannels; ++c)
            last[c] = blocks.channel(c)[kFrames - 1];
        ASSERT_NE(last[0], 0.0f);
        ASSERT_NE(last[2 * on], 0.0f);
        ASSERT_TRUE(holdOneBlock()) << "the held block waited for the holder";
        for (int32_t c = 0; c < CQuorvel::kNumChannels; ++c) {
            const bool sounds = c / 2 == 0 || c / 2 == on;
            const float first = last[c] * float(HeldBlockFade::kFadeFrames - 1) / float(HeldBlockFade::kFadeFrames);
            EXPECT_EQ(blocks.channel(c)[0], sounds ? first : 0.0f) << "channel " << c;
            if (!sounds)
                EXPECT_TRUE(std::all_of(blocks.channel(c).begin(), blocks.channel(c).begin() + kFrames,
                                        [](float v) { return v == 0.0f; }))
                    << "channel " << c;
        }
        // Off again: its last block was zeros, and so is the next held one.
        core().setAuxOutputEnabled(on - 1, false);
        blocks.process(core(), kFrames);
        ASSERT_TRUE(holdOneBlock()) << "the held block waited for the holder";
        for (int32_t c = 2 * on; c < 2 * on + 2; ++c)
            EXPECT_TRUE(std::all_of(blocks.channel(c).begin(), blocks.channel(c).begin() + kFrames,
                                    [](float v) { return v == 0.0f; }))
                << "channel " << c;
        blocks.process(core(), kFrames);  // eases in again
    }
}

// A key that comes while another thread holds the processing lock: the MIDI intake returns
// without waiting, and the note starts with the first block rendered after the hold.
TEST_F(CQuorvelProcessTest, MidiThatMeetsAHeldProcessingLockPlaysInTheNextRenderedBlock)
{
    HostBlocks blocks(256);
    blocks.process(core(), 256);
    ASSERT_EQ(engine.pool().getActiveCount(), 0);

    enginetest::ProcessingLockHolder holder(core());
    Ostra::MidiList keys(1);
    keys[0].bytes[0] = 0x90;
    keys[0].bytes[1] = 60;
    keys[0].bytes[2] = 100;
    auto intake = std::async(std::launch::async, [&] {
        core().processMidi(keys);
        blocks.process(core(), 256);
    });
    const bool returned = intake.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    const int32_t voicesDuringHold = engine.pool().getActiveCount();
    holder.release();
    intake.get();
    ASSERT_TRUE(returned) << "the MIDI intake or the block waited for the holder";
    EXPECT_EQ(voicesDuringHold, 0) << "nothing reached the engine during the hold";

    blocks.process(core(), 256);
    EXPECT_EQ(engine.pool().getActiveCount(), 1);
    double energy = 0.0;
    for (int32_t c = 0; c < 2; ++c)
        for (float x : blocks.channel(c))
            energy += double(x) * x;
    EXPECT_GT(energy, 1e-6) << "the held key sounds";
}

}  // namespace
