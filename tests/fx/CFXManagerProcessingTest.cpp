/*
 * Drives CFXManager::processBuses directly and checks what reaches the output channels, what the
 * bus records count and which effects ran. Sound goes in through bus inputs, direct pairs, send
 * inputs and drum route buffers; the fixture's process clears the outputs, runs one pass and
 * leaves the result in storage. Probe effects log their process and trigger calls, which makes
 * split blocks and skipped effects visible. The gain, solo and bus routing tests run one pass
 * before they measure, because a slot ramps its gain in its first pass. Two tests compare an idle
 * manager with one that is fed zeros.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/FXTestEffects.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/fx/CFXManager.h"

namespace {

using fxtest::placeEffect;
using fxtest::ProbeEffect;

constexpr int32_t kFrames = 64;

// The manager as the dispatcher builds it, driven directly with 34 output channels.
class CFXManagerProcessingTest : public ::testing::Test {
protected:
    // The channel pointers point into the vectors, so no vector in storage may be resized
    // afterwards; process only overwrites their samples.
    CFXManagerProcessingTest() : storage(CFXManager::kNumChannels, std::vector<float>(kFrames, 0.0f))
    {
        for (int32_t c = 0; c < CFXManager::kNumChannels; ++c)
            channels[c] = storage[size_t(c)].data();
    }

    CFXManager& fx() { return *core.getDispatcher()->getFXManager(); }
    // A factor of 1 passes the signal at its level and 0.5 halves it. The returned pointer serves
    // to read the probe's log and set its tail flag, and is valid only while the effect is still
    // held, so read the log before emptying the slot.
    ProbeEffect* put(int32_t bus, int32_t slot, float factor = 1.0f)
    {
        auto* probe = new ProbeEffect(factor);
        placeEffect(fx(), bus, slot, probe, 32);
        return probe;
    }
    void fill(float** pair, float value, int32_t frames = kFrames)
    {
        for (int32_t i = 0; i < frames; ++i) {
            pair[0][i] = value;
            pair[1][i] = value;
        }
    }
    // The outputs are zeroed first because a pass with nothing to play leaves them as they are;
    // sound from the pass before would otherwise be taken for new output.
    void process(int32_t frames = kFrames)
    {
        for (auto& channel : storage)
            std::fill(channel.begin(), channel.end(), 0.0f);
        fx().processBuses(channels, frames);
    }
    // Compares exactly, so it suits only expected values that the arithmetic reaches without
    // rounding error. A NaN in the channel fails for every value.
    bool allEqual(int32_t channel, float value)
    {
        for (float x : storage[size_t(channel)])
            if (x != value)
                return false;
        return true;
    }
    // A negative zero passes as zero, a NaN does not.
    static bool isZero(const float* buffer, int32_t frames = kFrames)
    {
        for (int32_t i = 0; i < frames; ++i)
            if (buffer[i] != 0.0f)
                return false;
        return true;
    }

    CQuorvel core{nullptr};
    std::vector<std::vector<float>> storage;
    float* channels[CFXManager::kNumChannels] = {};
};

TEST_F(CFXManagerProcessingTest, ZeroFramesRunsNothingAndClearsEveryDirectPairMark)
{
    ProbeEffect* probe = put(0, 0);
    // With a sounding tail the probe would run even on silence, so an empty log can only come from
    // the frame count of zero.
    probe->tailActive = true;
    std::vector<float> left(kFrames, 0.5f), right(kFrames, 0.5f);
    float* voice[2] = {left.data(), right.data()};
    for (int32_t b : {0, 3, 6})
        fx().mixVoiceIntoBus(b, voice, kFrames);
    process(0);
    EXPECT_TRUE(probe->calls.empty());
    // The direct marks drop on every bus although no frame was processed. A drum route's mark
    // behaves the other way and survives such a call, as a later test checks.
    for (int32_t b = 0; b < CFXManager::kNumBuses; ++b)
        EXPECT_FALSE(fx().getBusRecord(b)->directUsed) << b;
    for (int32_t c = 0; c < CFXManager::kNumChannels; ++c)
        EXPECT_TRUE(allEqual(c, 0.0f)) << c;
}

TEST_F(CFXManagerProcessingTest, AnEffectRunsWhereverASwapOrMovePutsItAndNotOnceRemoved)
{
    for (int32_t bus : {0, CFXManager::kSendRack}) {
        SCOPED_TRACE(bus);
        ProbeEffect* probe = put(bus, 0);
        probe->tailActive = true;
        // Returns the calls that one pass adds. Exactly 1 shows that the effect was not lost on
        // its way to the new slot and does not run a second time from the old one.
        auto runs = [&] {
            const size_t before = probe->calls.size();
            process();
            return probe->calls.size() - before;
        };
        EXPECT_EQ(runs(), 1u);
        fx().swapSlots(bus, 0, 5);
        ASSERT_EQ(fx().getEffect(bus, 5), probe);
        EXPECT_EQ(runs(), 1u) << "swapped to slot 5";
        // The last argument is not the slot the effect lands in: moving slot 5 with argument 1
        // puts it in slot 2.
        fx().moveSlot(bus, 5, 1);
        ASSERT_EQ(fx().getEffect(bus, 2), probe);
        EXPECT_EQ(runs(), 1u) << "moved to slot 2";
        fx().swapSlots(bus, 2, 7);
        EXPECT_EQ(runs(), 1u) << "swapped to the last slot";
        fx().removeEffect(bus, 7);
        // The lambda is not used after the removal, since it reads the probe's log and the probe
        // may be gone; the test looks at the slot instead.
        process();
        EXPECT_EQ(fx().getEffect(bus, 7), nullptr);
    }
}

TEST_F(CFXManagerProcessingTest, ARetriggerSplitsTheBlockAndTriggersTheActiveBuses)
{
    struct Row {
        const char* name;
        int32_t countdown;
        std::string calls;  // process frames and triggers in order
        std::vector<int32_t> offsets;
        int32_t after;
    };
    // The countdown falls by the frames processed and by one more at the trigger. From 10: 10
    // frames bring it to 0, the trigger to -1, the other 54 frames to -55. From 0: the trigger
    // comes first, then 64 frames give -65. From 64 it ends at 0 without a trigger, which is left
    // to the next block. From -999990 it would reach -1000054, but stops at the floor.
    const Row rows[] = {
        {"a note 10 frames in", 10, "p10 t p54", {0, 10}, -55},
        {"a note beyond the block", 100, "p64", {0}, 36},
        {"a note at the very end", 64, "p64", {0}, 0},
        {"a note at the first frame", 0, "t p64", {0}, -65},
        {"hours after the last note", -999990, "p64", {0}, CFXManager::kRetriggerFloor},
    };
    // At 120 beats per minute a beat lasts half a second, or 22,050 frames at 44,100 Hz, so song
    // position 2.0 is sample 44,100.
    fx().setTempo(120.0f);
    fx().setSongPosition(2.0);
    fx().setPlaying(1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProbeEffect* active = put(0, 0);
        ProbeEffect* inactive = put(2, 0);
        active->tailActive = inactive->tailActive = true;
        // Set anew for every row, because each pass moves both the running beat and the countdown
        // on; the beat check below counts from 4.0.
        fx().setRunState(1, 4.0);
        fx().setRetriggerNote(row.countdown);
        process();

        std::string calls;
        std::vector<int32_t> offsets;
        for (const ProbeEffect::Call& call : active->calls) {
            calls += (calls.empty() ? "" : " ") + std::string(1, call.kind);
            // A trigger adds only its letter; the frame count and transport values below are
            // checked for process calls.
            if (call.kind == 't')
                continue;
            calls += std::to_string(call.frames);
            offsets.push_back(call.transport.blockOffset);
            EXPECT_EQ(call.transport.samplePosition, 44100.0) << "half a second per beat at 120, two beats in";
            EXPECT_EQ(call.transport.beatPosition, 2.0);
            EXPECT_EQ(call.transport.tempo, 120.0f);
            EXPECT_EQ(call.transport.playing, 1);
            EXPECT_EQ(call.runState, 1);
            // After a split the second part starts at 4.0 + 10 / 22050, about 4.00045. Only this
            // running beat moves inside the block: the transport's sample and beat positions stay
            // at the start of the block, and blockOffset tells how far in the part lies.
            EXPECT_DOUBLE_EQ(call.beat, 4.0 + call.transport.blockOffset / 22050.0);
        }
        EXPECT_EQ(calls, row.calls);
        EXPECT_EQ(offsets, row.offsets);
        EXPECT_EQ(fx().getRetriggerCountdown(), row.after);
        EXPECT_TRUE(inactive->calls.empty()) << "an inactive bus neither runs nor hears the trigger";
        fx().removeEffect(0, 0);
        fx().removeEffect(2, 0);
    }
}

TEST_F(CFXManagerProcessingTest, DrumRoutesSoundThroughEveryInnerBlock)
{
    // As written, the first inner block cleared the route's mark and the rest of it never went
    // out.
    float** pair = fx().getRouteBuffer(4);
    // The countdown of 10 splits the pass into 10 and 54 frames. With one value in all 64 frames,
    // a gap in channels 18 and 19 from frame 10 on would show that the second part had lost the
    // route.
    fill(pair, 0.25f);
    fx().markRouteUsed(4);
    fx().setRetriggerNote(10);
    process();
    EXPECT_TRUE(allEqual(10 + 2 * 4, 0.25f));
    EXPECT_TRUE(allEqual(11 + 2 * 4, 0.25f));
    EXPECT_TRUE(isZero(pair[0]) && isZero(pair[1]));
    EXPECT_FALSE(fx().getRouteRecord(4)->used);
}

TEST_F(CFXManagerProcessingTest, ARouteFedBeforeACallWithoutFramesGoesOutInTheNextPass)
{
    float** pair = fx().getRouteBuffer(2);
    fill(pair, 0.5f);
    fx().markRouteUsed(2);
    process(0);
    // The mark must outlast the empty call, since it is what tells the next pass that the buffer
    // holds sound to send out.
    EXPECT_TRUE(fx().getRouteRecord(2)->used);
    process();
    EXPECT_TRUE(allEqual(10 + 2 * 2, 0.5f));
    EXPECT_FALSE(fx().getRouteRecord(2)->used);
    // The sound goes out once: a further pass without new feeding must leave the channel silent.
    process();
    EXPECT_TRUE(allEqual(10 + 2 * 2, 0.0f));
}

TEST_F(CFXManagerProcessingTest, SilenceStopsEffectsWithoutATailAfterASecond)
{
    ProbeEffect* tail = put(0, 0);
    ProbeEffect* plain = put(1, 0);
    tail->tailActive = true;
    const int32_t blocks = (44100 + kFrames - 1) / kFrames;  // 690 blocks, 44,160 frames
    // Each pass adds its 64 frames to the silent count before deciding whether the effect runs.
    // Pass 689 brings the count to 44,096, still below 44,100, so the effect runs; pass 690
    // reaches 44,160 and it rests. That gives 44100 / 64 = 689 calls in 690 passes.
    for (int32_t b = 0; b < blocks; ++b) {
        fx().getBusInputBuffer(1);  // fed with zeros: the walk runs over real buffers
        process();
    }
    EXPECT_EQ(tail->processCalls(), blocks) << "an effect whose tail sounds always runs";
    EXPECT_EQ(plain->processCalls(), 44100 / kFrames) << "runs while fewer than 44,100 frames were silent";
    EXPECT_EQ(fx().getBusRecord(1)->silentSamples, blocks * kFrames);
    EXPECT_FALSE(fx().getBusRecord(1)->processed);

    // The sounding sample sits in the last frame of the right side, where a check that stops early
    // or looks at the left side alone would miss it. One such sample brings the resting effect
    // back in the same pass.
    float** input = fx().getBusInputBuffer(1);
    input[1][kFrames - 1] = 1e-9f;  // a sounding frame anywhere ends the silence
    process();
    EXPECT_EQ(plain->processCalls(), 44100 / kFrames + 1);
    EXPECT_TRUE(fx().getBusRecord(1)->processed);
}

// Silence is a magnitude of at most 1e-10 on both sides of every frame; anything louder, of
// either sign and on either side, and a NaN, sound.
TEST_F(CFXManagerProcessingTest, SilenceIsAtMostTheThresholdOnEveryFrameAndANaNSounds)
{
    struct Row {
        const char* name;
        int32_t channel, frame;
        float value;
        bool sounds;
    };
    // Any ordered comparison with a NaN is false, so a test for "louder than the threshold" would
    // count it as silence. The check has to ask whether the sample is at most the threshold and
    // treat everything else as sound.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Row rows[] = {
        {"threshold", 0, 3, 1e-10f, false},         {"negative threshold", 1, 0, -1e-10f, false},
        {"denormal", 0, 7, 1e-40f, false},           {"just above", 0, 5, 1.0000001e-10f, true},
        {"negative, last frame", 1, kFrames - 1, -2e-10f, true}, {"NaN", 1, 9, nan, true},
        {"infinity", 0, 0, -std::numeric_limits<float>::infinity(), true},
    };
    put(1, 0);
    FXBusRecord* bus = fx().getBusRecord(1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starting from 1000 keeps the two outcomes apart: a sounding block resets the count to 0,
        // a silent one takes it to 1,064.
        bus->silentSamples = 1000;
        float** input = fx().getBusInputBuffer(1);
        // The pass before cleared the buffer, so this is the one sample in it that differs from
        // zero.
        input[row.channel][row.frame] = row.value;
        process();
        EXPECT_EQ(bus->silentSamples, row.sounds ? 0 : 1000 + kFrames);
    }
}

TEST_F(CFXManagerProcessingTest, LongSilenceAndAZeroTempoKeepTheCountsSound)
{
    // Counted on, the silent frames of about 13.5 hours would wrap a 32-bit count into a
    // negative one, and the bus would count as sounding again.
    ProbeEffect* plain = put(1, 0);
    FXBusRecord* bus = fx().getBusRecord(1);
    // Ten frames below the cap, a block of 64 would overshoot it by 54. The count must stop at 1
    // << 30 and stay there, still far above the 44,100 at which effects without a tail rest.
    bus->silentSamples = (1 << 30) - 10;
    fx().getBusInputBuffer(1);
    process();
    EXPECT_EQ(bus->silentSamples, 1 << 30);
    process();
    EXPECT_EQ(bus->silentSamples, 1 << 30);
    EXPECT_EQ(plain->processCalls(), 0);

    // A host that reports no tempo leaves the song position where it is.
    plain->tailActive = true;
    fx().setTempo(0.0f);
    fx().setSongPosition(3.0);
    fx().setRunState(0, 8.0);
    process();
    ASSERT_EQ(plain->processCalls(), 1);
    // Turning beats into samples divides by the tempo, which is impossible at 0. The sample
    // position is then 0.0 although the song stands at beat 3.0, and the running beat stays at
    // 8.0.
    EXPECT_EQ(plain->calls.back().transport.samplePosition, 0.0);
    EXPECT_EQ(fx().getRunningBeatPosition(), 8.0);
}

TEST_F(CFXManagerProcessingTest, ABypassedSlotPassesTheSignalUnchanged)
{
    // The factor of 0.5 makes a mistaken run plain in the output as well as in the call count.
    ProbeEffect* halver = put(0, 0, 0.5f);
    fx().setSlotBypass(0, 0, true);
    float** input = fx().getBusInputBuffer(0);
    for (int32_t i = 0; i < kFrames; ++i) {
        input[0][i] = 0.3f * std::sin(0.2f * float(i));
        input[1][i] = -0.7f + 0.01f * float(i);
    }
    // Copied before the pass, because processing clears the input buffers. The vectors are then
    // compared sample by sample without a tolerance.
    std::vector<float> left(input[0], input[0] + kFrames), right(input[1], input[1] + kFrames);
    process();
    EXPECT_EQ(halver->processCalls(), 0);
    EXPECT_EQ(storage[0], left);
    EXPECT_EQ(storage[1], right);
}

TEST_F(CFXManagerProcessingTest, SlotGainHoldsBitExactAtZeroDecibelsAndRampsWhenChanged)
{
    put(0, 0);
    std::vector<float> x(kFrames);
    for (int32_t i = 0; i < kFrames; ++i)
        x[size_t(i)] = 0.25f + 0.37f * std::sin(0.3f * float(i));
    auto feed = [&] {
        float** input = fx().getBusInputBuffer(0);
        std::copy(x.begin(), x.end(), input[0]);
        std::copy(x.begin(), x.end(), input[1]);
    };
    // Fed afresh before every pass, since each one clears the input it has used.
    feed();
    process();  // a slot starts its first ramp at the gain field's own number
    feed();
    process();
    EXPECT_EQ(storage[0], x) << "0.5 is 0 dB: the samples pass untouched";
    EXPECT_EQ(storage[1], x);

    struct Row {
        const char* name;
        float gain, amount, offset;
        float from, to;
    };
    // The gain field maps 0 to 1 onto -12 to +12 dB, so 0.75 gives +6 dB. A positive amount takes
    // that share of the way to 1: 0.5 + 0.5 * (1 - 0.5) = 0.75. A negative one scales the field
    // down: 0.5 - 0.5 * 0.5 = 0.25, or -6 dB. An offset of 0.9 would make 1.4, which is clamped to
    // 1, or +12 dB.
    const float up6 = std::pow(10.0f, 6.0f / 20.0f);
    const Row rows[] = {
        {"the gain field to +6 dB", 0.75f, 0.0f, 0.0f, 1.0f, up6},
        {"positive depth takes the share towards the top", 0.5f, 0.5f, 0.0f, up6, up6},
        {"negative depth scales it down", 0.5f, -0.5f, 0.0f, up6, std::pow(10.0f, -6.0f / 20.0f)},
        {"the offset is added and clamped", 0.5f, 0.0f, 0.9f, std::pow(10.0f, -6.0f / 20.0f), std::pow(10.0f, 12.0f / 20.0f)},
    };
    // The rows form a chain: each one's "from" is the gain the row before ended on, so they cannot
    // be reordered or removed singly.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fx().setSlotGain(0, 0, row.gain);
        fx().getBusRecord(0)->modAmount[0] = row.amount;
        fx().getBusRecord(0)->modOffset[0] = row.offset;
        feed();
        process();
        for (int32_t i = 0; i < kFrames; ++i) {
            // The ramp starts at the old gain and would reach the new one in frame 64, the first
            // of the next block. In the first row frame 0 still has gain 1.0 and frame 32 has
            // about 1.498, halfway to 1.995.
            const float expected = row.from + (row.to - row.from) * float(i) / float(kFrames);
            // Relative: the ramp and the product round once each.
            EXPECT_NEAR(storage[0][size_t(i)], x[size_t(i)] * expected, 2e-6f * std::fabs(row.to) + 1e-7f) << i;
        }
        // The second pass has no change left to ramp, so every frame must have the full new gain.
        feed();
        process();
        for (int32_t i = 0; i < kFrames; ++i)
            EXPECT_NEAR(storage[1][size_t(i)], x[size_t(i)] * row.to, 2e-6f * std::fabs(row.to) + 1e-7f) << i;
    }
}

TEST_F(CFXManagerProcessingTest, ASoloedSendAloneReachesTheMainPair)
{
    // Each send gets its own level, so the output tells which one was heard. Send 3 holds 0.01f *
    // 4, which is exactly 0.04f because a multiplication by 4 does not round.
    for (int32_t k = 0; k < CFXManager::kNumSends; ++k) {
        put(CFXManager::kSendRack, k);
        fill(fx().getSendInputBuffer(k), 0.01f * float(k + 1));
    }
    fx().setBusRoute(CFXManager::kSendRack, 10);  // the rack would reach AUX 1
    process();  // the slots' first ramps
    for (int32_t k = 0; k < CFXManager::kNumSends; ++k)
        fill(fx().getSendInputBuffer(k), 0.01f * float(k + 1));
    // A bus input, a direct pair and a drum route are fed as well, so that the solo has sound from
    // every kind of source to hold back.
    fill(fx().getBusInputBuffer(0), 0.5f);
    std::vector<float> voiceLeft(kFrames, 0.25f), voiceRight(kFrames, 0.25f);
    float* voice[2] = {voiceLeft.data(), voiceRight.data()};
    fx().mixVoiceIntoBus(1, voice, kFrames);
    fill(fx().getRouteBuffer(2), 0.125f);
    fx().markRouteUsed(2);

    // The mask has one bit for each send, bit 3 for send 3. While it is not zero, the main pair
    // takes the soloed send even though the rack is routed elsewhere.
    fx().setSoloMask(1 << 3);
    process();
    EXPECT_TRUE(allEqual(0, 0.04f)) << "send 3 alone, on the main pair";
    EXPECT_TRUE(allEqual(1, 0.04f));
    for (int32_t c = 2; c < CFXManager::kNumChannels; ++c)
        EXPECT_TRUE(allEqual(c, 0.0f)) << c;
    // Sends that are not soloed keep running, two calls each over the two passes, and their
    // buffers are cleared. Their sound is held back from the output only, and nothing old is left
    // to burst out when the solo ends.
    for (int32_t k = 0; k < CFXManager::kNumSends; ++k) {
        EXPECT_EQ(static_cast<ProbeEffect*>(fx().getEffect(CFXManager::kSendRack, k))->processCalls(), 2) << k;
        EXPECT_TRUE(isZero(fx().getSendInputBuffer(k)[0])) << k;
    }
    EXPECT_TRUE(isZero(fx().getBusRecord(0)->inputLeft)) << "processed and cleared";
    EXPECT_TRUE(isZero(fx().getBusRecord(1)->directLeft));
    EXPECT_TRUE(isZero(fx().getRouteBuffer(2)[0]));
}

TEST_F(CFXManagerProcessingTest, ABusRoutedIntoAnotherReachesItsEffectsInTheSameBlock)
{
    // Both buses are switched on first: an inactive bus does not run, as the retrigger test shows
    // for bus 2.
    fx().getBusModule(2)->setActive(true);
    fx().getBusModule(3)->setActive(true);
    fx().setBusRoute(2, 3);
    ProbeEffect* halver = put(3, 0, 0.5f);
    // This pass has no input, but the bus has not yet been silent for a second, so the halver runs
    // and counts its first call.
    process();  // the slot's first ramp
    fill(fx().getBusInputBuffer(2), 0.8f);
    process();
    // 0.8f halved is exactly 0.4f. The sound has to pass both buses within one call; if bus 3 ran
    // before bus 2 had handed over its output, this block would still be silent.
    EXPECT_TRUE(allEqual(0, 0.4f)) << "bus 2 into bus 3's halver, then the master bus, in one pass";
    EXPECT_TRUE(allEqual(1, 0.4f));
    EXPECT_EQ(halver->processCalls(), 2);
}

// With nothing in the section to process, a pass leaves every counter, mark and position as a
// pass that hands its zeros from bus to bus does, and leaves the output pairs alone. The rows
// change both managers in turn, each on top of the last.
TEST_F(CFXManagerProcessingTest, AnEmptyPassMovesTheCountsAsAPassOfZeros)
{
    // A row's change must do the same to either manager it is given, since the test compares the
    // two afterwards.
    struct Row {
        const char* name;
        std::function<void(CFXManager&)> change;
    };
    const Row rows[] = {
        {"the init routing", [](CFXManager&) {}},
        {"a note at the first frame", [](CFXManager& m) { m.setRetriggerNote(0); }},
        {"a note hours ago", [](CFXManager& m) { m.setRetriggerNote(CFXManager::kRetriggerFloor + 5); }},
        {"a soloed send into a bus that does not run",
         [](CFXManager& m) {
             m.setBusRoute(CFXManager::kSendRack, 4);
             m.setSoloMask(1 << 2);
         }},
        {"a bus into one that does not run", [](CFXManager& m) { m.setBusRoute(6, 3); }},
        {"no tempo", [](CFXManager& m) { m.setTempo(0.0f); }},
        {"a pass that ran an effect before", [](CFXManager& m) { m.getBusRecord(1)->processed = true; }},
    };
    CQuorvel other{nullptr};
    CFXManager* managers[2] = {&fx(), other.getDispatcher()->getFXManager()};  // empty, fed zeros
    std::vector<std::vector<float>> outputs[2];
    for (CFXManager* m : managers) {
        m->setTempo(132.0f);
        m->setRunState(1, 3.0);
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (int32_t k = 0; k < 2; ++k) {
            CFXManager& m = *managers[k];
            row.change(m);
            // Filled with 0.25 rather than zeros, so that a pass which overwrites or clears the
            // outputs is caught as well as one that adds sound to them.
            outputs[k].assign(CFXManager::kNumChannels, std::vector<float>(kFrames, 0.25f));
            float* pointers[CFXManager::kNumChannels];
            for (int32_t c = 0; c < CFXManager::kNumChannels; ++c)
                pointers[c] = outputs[k][size_t(c)].data();
            for (int32_t pass = 0; pass < 3; ++pass) {
                // Asking for the input buffer is enough to count as feeding the bus. The second
                // manager therefore walks through its buses with zeros, while the first has
                // nothing to do.
                if (k == 1)
                    m.getBusInputBuffer(1);
                m.processBuses(pointers, kFrames);
            }
        }
        const CFXManager& a = *managers[0];
        const CFXManager& b = *managers[1];
        EXPECT_EQ(a.getRunningBeatPosition(), b.getRunningBeatPosition());
        EXPECT_EQ(a.getRetriggerCountdown(), b.getRetriggerCountdown());
        for (int32_t bus = 0; bus < CFXManager::kNumBuses; ++bus) {
            SCOPED_TRACE(bus);
            const FXBusRecord& x = *managers[0]->getBusRecord(bus);
            const FXBusRecord& y = *managers[1]->getBusRecord(bus);
            // The marks are compared along with the counts because a later pass acts on them: one
            // left standing in only one manager would make the two differ from then on.
            EXPECT_EQ(x.silentSamples, y.silentSamples);
            EXPECT_EQ(x.inputUsed, y.inputUsed);
            EXPECT_EQ(x.directUsed, y.directUsed);
            EXPECT_EQ(x.processed, y.processed);
        }
        EXPECT_EQ(outputs[0], outputs[1]);
        // Equal outputs alone would also pass if both managers had cleared them; this sample shows
        // that the fill value is still there.
        EXPECT_EQ(outputs[0][0][0], 0.25f);
    }
}

// An idle section repeats its last silent pass. Whatever changes during such a run is taken up
// by the next pass as by a manager whose every pass handed zeros from bus to bus: its counters,
// the effects it runs and, once fed, its output.
TEST_F(CFXManagerProcessingTest, AChangeDuringRepeatedSilentPassesIsTakenUpAtTheNextPass)
{
    struct Row {
        const char* name;
        std::function<ProbeEffect*(CFXManager&)> change;  // the probe placed, if any
        int32_t fedBus;
        bool heard;  // the fed bus reaches an output
    };
    // The returned lambda copies bus and active, because it runs from the rows long after this
    // call has ended.
    auto activate = [](int32_t bus, bool active) {
        return [=](CFXManager& m) -> ProbeEffect* {
            m.getBusModule(bus)->setActive(active);
            return nullptr;
        };
    };
    // The changes add up from row to row: the route from bus 2 into bus 3 stays in place, so when
    // bus 2 is fed after the effects are taken out, its sound still goes through bus 3. Reordering
    // the rows changes what they test.
    const Row rows[] = {
        {"a bus activated", activate(2, true), 2, true},
        {"the bus deactivated", activate(2, false), 0, true},
        {"the bus activated again", activate(2, true), 2, true},
        {"a bus routed into another", [](CFXManager& m) {
             m.getBusModule(3)->setActive(true);
             m.setBusRoute(2, 3);
             return nullptr;
         }, 2, true},
        {"an effect whose tail sounds", [](CFXManager& m) {
             auto* probe = new ProbeEffect(0.5f);
             probe->tailActive = true;
             placeEffect(m, 3, 0, probe, 32);
             return probe;
         }, 3, true},
        {"an effect without a tail on a bus silent for over a second", [](CFXManager& m) {
             auto* probe = new ProbeEffect(0.25f);
             placeEffect(m, 6, 0, probe, 32);
             return probe;
         }, 6, true},
        {"the effects taken out again", [](CFXManager& m) {
             m.removeEffect(3, 0);
             m.removeEffect(6, 0);
             return nullptr;
         }, 2, true},
        {"a soloed send", [](CFXManager& m) {
             m.setSoloMask(1 << 1);
             return nullptr;
         }, 0, false},
        {"the solo lifted", [](CFXManager& m) {
             m.setSoloMask(0);
             return nullptr;
         }, 0, true},
    };
    CQuorvel other{nullptr};
    CFXManager* managers[2] = {&fx(), other.getDispatcher()->getFXManager()};  // idle, fed zeros
    std::vector<std::vector<float>> outputs[2];
    float* pointers[2][CFXManager::kNumChannels];
    for (int32_t k = 0; k < 2; ++k) {
        outputs[k].assign(CFXManager::kNumChannels, std::vector<float>(kFrames, 0.0f));
        for (int32_t c = 0; c < CFXManager::kNumChannels; ++c)
            pointers[k][c] = outputs[k][size_t(c)].data();
        managers[k]->setTempo(120.0f);
    }
    // Only the second manager has its input buffer requested, which makes each of its passes a
    // full one over zeros; the first is left to repeat its silent pass.
    auto pass = [&](int32_t k) {
        for (auto& channel : outputs[k])
            std::fill(channel.begin(), channel.end(), 0.0f);
        if (k == 1)
            managers[k]->getBusInputBuffer(0);
        managers[k]->processBuses(pointers[k], kFrames);
    };
    // 44100 / 64 + 1 = 690 passes, or 44,160 silent frames, so that an effect without a tail that
    // is placed later finds its bus already at rest.
    const int32_t silentPasses = 44100 / kFrames + 1;  // past a second: effects without a tail rest
    for (int32_t k = 0; k < 2; ++k)
        for (int32_t p = 0; p < silentPasses; ++p)
            pass(k);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProbeEffect* probes[2] = {};
        for (int32_t k = 0; k < 2; ++k) {
            probes[k] = row.change(*managers[k]);
            // Three passes follow the change before anything is fed, so the counters are compared
            // while both managers are still silent.
            for (int32_t p = 0; p < 3; ++p)
                pass(k);
        }
        for (int32_t bus = 0; bus < CFXManager::kNumBuses; ++bus) {
            SCOPED_TRACE(bus);
            EXPECT_EQ(managers[0]->getBusRecord(bus)->silentSamples, managers[1]->getBusRecord(bus)->silentSamples);
            EXPECT_EQ(managers[0]->getBusRecord(bus)->processed, managers[1]->getBusRecord(bus)->processed);
        }
        if (probes[0]) {
            EXPECT_EQ(probes[0]->processCalls(), probes[1]->processCalls());
            // A sounding tail runs the new effect in all three passes. Without one it does not run
            // at all, because the bus had been silent for over a second before the effect was
            // placed.
            EXPECT_EQ(probes[0]->processCalls(), probes[0]->tailActive ? 3 : 0);
        }
        EXPECT_EQ(managers[0]->getRunningBeatPosition(), managers[1]->getRunningBeatPosition());
        for (int32_t k = 0; k < 2; ++k) {
            // From here both managers get the same sound, so their outputs must match to the last
            // bit.
            fill(managers[k]->getBusInputBuffer(row.fedBus), 0.5f);
            pass(k);
        }
        EXPECT_EQ(outputs[0], outputs[1]);
        float loudest = 0.0f;
        for (const auto& channel : outputs[0])
            for (float x : channel)
                loudest = std::max(loudest, std::abs(x));
        // Matching outputs could both be silent. The loudest sample shows whether sound really
        // came through, and for the soloed send that it did not.
        EXPECT_EQ(loudest > 0.0f, row.heard);
        // Lets both managers fall silent again, so that the next row's change also arrives during
        // a run of silent passes.
        for (int32_t k = 0; k < 2; ++k)
            for (int32_t p = 0; p < 3; ++p)
                pass(k);
    }
}

// A delay line that still holds sound lets it out in the passes after the last feed, though no
// bus holds an effect any more.
TEST_F(CFXManagerProcessingTest, ADelayedTailComesOutWhenNothingIsFed)
{
    struct Row {
        const char* name;
        std::function<void(FXBusRecord&)> delay;
    };
    // The alignment row sets both the record's alignment number and the delay line's length, as
    // the record keeps the two apart; the input delay has only its line.
    const Row rows[] = {
        {"the input delay", [](FXBusRecord& bus) { bus.inputDelay.setDelay(16); }},
        {"the alignment delay",
         [](FXBusRecord& bus) {
             bus.alignment = 16;
             bus.alignDelay.setDelay(16);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FXBusRecord& bus = *fx().getBusRecord(6);
        row.delay(bus);
        // With a delay of 16, the 64 fed frames come out at frames 16 to 79. The first pass is
        // silent up to frame 15 and the second, which is fed nothing, still plays its frames 0 to
        // 15. A manager that took the unfed pass for an idle one would cut off this tail.
        fill(fx().getBusInputBuffer(6), 0.5f);
        process();
        EXPECT_EQ(storage[0][15], 0.0f);
        EXPECT_EQ(storage[0][16], 0.5f);
        process();
        EXPECT_EQ(storage[0][0], 0.5f) << "the tail";
        EXPECT_EQ(storage[1][15], 0.5f);
        EXPECT_EQ(storage[1][16], 0.0f);
        // The rows share the fixture's bus 6, so the delays go back to zero; otherwise the second
        // row would add its 16 frames to the first row's.
        bus.inputDelay.setDelay(0);
        bus.alignment = 0;
        bus.alignDelay.setDelay(0);
    }
}

// Buses without effects still pass on what they are fed; a send the rack has no effect for is
// dropped and its buffer cleared.
TEST_F(CFXManagerProcessingTest, BusesWithoutEffectsPassOnWhatTheyAreFed)
{
    std::vector<float> half(kFrames, 0.5f);
    float* voice[2] = {half.data(), half.data()};
    struct Row {
        const char* name;
        std::function<float**(CFXManager&)> feed;
        // The level expected on the main pair. Zero for the send means that sound without an
        // effect to process it must not leak through dry.
        float main;
    };
    const Row rows[] = {
        {"a bus input", [&](CFXManager& m) {
             float** input = m.getBusInputBuffer(1);
             fill(input, 0.5f);
             return input;
         }, 0.5f},
        {"a direct pair", [&](CFXManager& m) {
             m.mixVoiceIntoBus(6, voice, kFrames);
             FXBusRecord* bus = m.getBusRecord(6);
             return bus->directPair;
         }, 0.5f},
        {"a send without an effect", [&](CFXManager& m) {
             float** send = m.getSendInputBuffer(2);
             fill(send, 0.5f);
             return send;
         }, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each feed returns the pair it wrote to, so that the last check can look into that buffer
        // after the pass and find it cleared.
        float** fed = row.feed(fx());
        process();
        EXPECT_TRUE(allEqual(0, row.main));
        EXPECT_TRUE(allEqual(1, row.main));
        EXPECT_TRUE(isZero(fed[0]) && isZero(fed[1])) << "cleared for the next block";
    }
}

TEST_F(CFXManagerProcessingTest, RouteBuffersExistForTheTwelveDrumRoutesOnly)
{
    struct Row {
        int32_t route;
        bool exists;
    };
    // 0 and 11 are the ends of the valid range. If a number were cut to its low byte, 256 would
    // turn into 0 and 267 into 11, both valid routes; these rows make sure that they give null
    // instead.
    for (const Row& row : {Row{0, true}, Row{11, true}, Row{12, false}, Row{255, false}, Row{256, false},
                           Row{267, false}, Row{-1, false}}) {
        SCOPED_TRACE(row.route);
        float** pair = fx().getRouteBuffer(row.route);
        EXPECT_EQ(pair != nullptr, row.exists);
        if (pair) {
            EXPECT_EQ(pair[0], fx().getRouteRecord(row.route)->left);
        }
    }
    // Route 11 goes to channels 10 + 2 * 11 = 32 and 33, the last of the 34 outputs.
    EXPECT_EQ(fx().getRouteBuffer(11)[1], fx().getRouteRecord(11)->right) << "11 is the last pair";
}

}  // namespace
