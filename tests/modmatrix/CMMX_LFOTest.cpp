/*
 * Drives a standalone LFO block by block, with no engine or matrix, and checks its outputs, its
 * generators and its saved state. A test stores parameters through set, fires one of the note or
 * voice triggers where the mode calls for it, then renders and compares. Timing is read in blocks
 * of 64 samples, so expected times carry a tolerance of about one block. The state tests go
 * through a data store: savedLfoBytes writes the LFO out, patchRecord alters single records in
 * those bytes, and loadBytes reads them back.
 */
#include "source/modmatrix/CMMX_LFO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "source/modmatrix/CCustomLFOShape.h"
#include "source/modmatrix/LFORateLaw.h"
#include "source/presets/ModuleParameterBlock.h"

namespace {

constexpr int32_t kLfoBlock = 64;
constexpr double kLfoRate = 44100.0;

// Shape list entries.
constexpr float kSine = 1.0f;
constexpr float kRampUp = 4.0f;
constexpr float kSquare = 10.0f;
constexpr float kCustom2 = 18.0f;

// Turns an index of the twelve-entry division list into the normalized value Rate stores while
// synced: index 7, a quarter note, becomes 7/11. At 120 BPM that is 2 Hz.
float divisionValue(int32_t d) { return float(d) / 11.0f; }

// A standalone LFO on three shapes of its own, reset to its initial parameters.
class MMXLFO : public testing::Test {
protected:
    MMXLFO()
    {
        // The LFO is handed each shape's table rather than a copy of its levels, so later edits to
        // a shape reach the output without another call here.
        for (int32_t i = 0; i < 3; ++i)
            lfo.setCustomShape(i, shapes[i].getShapeTable());
        lfo.resetToDefaults();
    }
    // Stores a plain value and applies it.
    void set(int32_t k, float plain)
    {
        // The stored value alone changes nothing that is derived from it; applyParameter
        // recomputes lengths, rates and modes from it.
        lfo.getParameterValues()[k] = CMMX_LFO::descriptorTable()[k].toNormalized(plain);
        lfo.applyParameter(k);
    }
    // Advances the whole LFO by one block, so each call moves time on for every output, although
    // just output 0 is returned.
    float render(int32_t frames = kLfoBlock)
    {
        lfo.process(frames);
        return out(0);
    }
    float out(int32_t v) const { return lfo.getOutputs()[v]; }
    // Seconds between the last two rising zero crossings of output 0 over the given blocks.
    double measuredPeriod(int32_t blocks)
    {
        std::vector<int32_t> rises;
        float last = render();
        for (int32_t b = 1; b < blocks; ++b) {
            const float now = render();
            if (last < 0.0f && now >= 0.0f)
                rises.push_back(b);
            last = now;
        }
        // With fewer than two rises there is no period, and the index below would wrap around. The
        // 0 returned makes the caller's comparison fail.
        if (rises.size() < 2)
            return 0.0;
        return double(rises.back() - rises[rises.size() - 2]) * kLfoBlock / kLfoRate;
    }

    // Declared before the LFO so that the tables are built first and outlive it.
    CCustomLFOShape::envelope_t shapes[3];
    CMMX_LFO lfo{0, nullptr};
};

TEST_F(MMXLFO, InitialParametersOutputZero)
{
    EXPECT_EQ(lfo.getTriggerMode(), kModulationMode_FirstNote);
    lfo.triggerOnFirstNote(0);
    for (int32_t b = 0; b < 200; ++b) {
        lfo.process(kLfoBlock);
        for (int32_t v = 0; v < CMMX_LFO::kNumOutputs; ++v)
            ASSERT_EQ(out(v), 0.0f) << "block " << b << " voice " << v;
    }
}

TEST_F(MMXLFO, FreeAndSyncedRatesOnTheOutput)
{
    // Sync 0 reads Rate as a free value, 100 Hz times its cube, so 0.5 gives 12.5 Hz. Sync 1 reads
    // it as a note division and Sync 2 as its triplet, half as fast again: 2 Hz becomes 3 Hz. The
    // block counts leave room for two rises; at 0.5 Hz a cycle takes 1378 blocks, hence 2800.
    const struct {
        const char* name;
        float sync, rate, tempo;
        double hz;
        int32_t blocks;
    } kCases[] = {
        {"free 0.5", 0, 0.5f, 120, 12.5, 600},
        {"free 1", 0, 1.0f, 120, 100.0, 100},
        {"1/1 at 120", 1, 0.5f, 120, 0.5, 2800},
        {"1/4 at 120", 1, divisionValue(7), 120, 2.0, 1000},
        {"1/4T at 120", 2, divisionValue(7), 120, 3.0, 1000},
        {"1/4 at 90", 1, divisionValue(7), 90, 1.5, 2500},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        lfo.resetToDefaults();
        lfo.setTempo(c.tempo);
        set(CMMX_LFO::kShape, kSine);
        set(CMMX_LFO::kMode, kModulationMode_Free);
        // The Sync row applies the stored Rate at once; a Rate changed while synced would wait
        // for its cycle.
        set(CMMX_LFO::kRate, c.rate);
        set(CMMX_LFO::kSync, c.sync);
        // Crossings are found to one block.
        EXPECT_NEAR(measuredPeriod(c.blocks), 1.0 / c.hz, 1.5 * kLfoBlock / kLfoRate);
    }
}

TEST_F(MMXLFO, ADelayHoldsZeroThenStartsAtTheStartValue)
{
    set(CMMX_LFO::kShape, kSquare);
    set(CMMX_LFO::kRate, 0.5f);
    set(CMMX_LFO::kDelay, 100.0f);
    // 100 ms at 44100 Hz.
    EXPECT_EQ(lfo.getDelayLength(), 4410);
    lfo.triggerOnFirstNote(0);
    const float start = lfo.getGenerator(0).valueAtStart();
    ASSERT_NE(start, 0.0f);
    // 4410 samples are 68 whole blocks and 58 samples more, so 68 blocks are silent and the 69th
    // contains the end of the delay. That block already outputs the start value.
    for (int32_t b = 0; b < 4410 / kLfoBlock; ++b)
        ASSERT_EQ(render(), 0.0f) << "block " << b << " lies within the delay";
    EXPECT_EQ(render(), start) << "the block the delay ends in";

    set(CMMX_LFO::kFadeIn, 50.0f);
    lfo.triggerOnFirstNote(0);
    bool settled = false;
    for (int32_t b = 0; b < 2000; ++b) {
        render();
        const CMMX_LFO::VoiceSlot& slot = lfo.getSlot(0);
        ASSERT_GE(slot.delayRemaining, 0);
        ASSERT_GE(slot.fadeRemaining, 0);
        // Checked from the block after both counts first reach 0, so the remaining blocks prove
        // that neither count goes negative or starts again. Delay and fade together last about 104
        // blocks, far fewer than the 2000 rendered.
        if (settled) {
            ASSERT_EQ(slot.delayRemaining, 0);
            ASSERT_EQ(slot.fadeRemaining, 0);
        }
        settled = settled || (slot.delayRemaining == 0 && slot.fadeRemaining == 0);
    }
    EXPECT_TRUE(settled) << "both counts reach 0 and stay there";
}

TEST_F(MMXLFO, FadeInStartsSilentUnlessItIsOff)
{
    // The sync switch decides which of the two fade settings counts. With it on, the 500 ms of the
    // second row is ignored and index 0 means no fade; with it off, the time in milliseconds
    // rules.
    const struct {
        const char* name;
        float syncOn, fadeMs, syncIndex;
        bool faded;
    } kCases[] = {
        {"0 ms", 0, 0, 0, false},
        {"sync index OFF", 1, 500, 0, false},
        {"100 ms", 0, 100, 0, true},
        {"sync 1/4", 1, 0, 8, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        lfo.resetToDefaults();
        set(CMMX_LFO::kShape, kSquare);
        set(CMMX_LFO::kRate, 0.5f);
        set(CMMX_LFO::kFadeSyncEnable, c.syncOn);
        set(CMMX_LFO::kFadeIn, c.fadeMs);
        set(CMMX_LFO::kFadeInSync, c.syncIndex);
        lfo.triggerOnFirstNote(0);
        const float start = lfo.getGenerator(0).valueAtStart();
        const float first = render();
        // A block outputs the gain at its start, so a fade of any length begins with exactly 0 and
        // no fade gives the shape's start value unchanged.
        if (c.faded)
            EXPECT_EQ(first, 0.0f);
        else
            EXPECT_EQ(first, start);
    }
}

TEST_F(MMXLFO, TheFadeCurveBendsTheRise)
{
    // Halfway through a 100 ms fade on a square held high: the gain is 1 - A(t = 0.5).
    const struct {
        // Curve 4 holds the gain back to about 0.167 at the midpoint, curve -4 lifts it to about
        // 0.833, and 0 is a straight line.
        float curve;
        float gain;
    } kCases[] = {{0.0f, 0.5f}, {4.0f, 1.0f - 5.0f * 0.5f / 3.0f}, {-4.0f, 0.5f * 5.0f / 3.0f}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.curve);
        lfo.resetToDefaults();
        set(CMMX_LFO::kShape, kSquare);
        set(CMMX_LFO::kRate, 0.2f);  // 0.8 Hz: the square stays high through the fade
        set(CMMX_LFO::kFadeIn, 100.0f * 2.0f * kLfoBlock * 10 / 4410.0f);  // 20 blocks
        set(CMMX_LFO::kFadeInCurve, c.curve);
        lfo.triggerOnFirstNote(0);
        float v = 0.0f;
        // Eleven renders, because each outputs the value at its block's start: the eleventh begins
        // after 10 of the 20 blocks, which is t = 0.5.
        for (int32_t b = 0; b <= 10; ++b)
            v = render();
        // The fade length is whole samples of a rounded time.
        EXPECT_NEAR(v, c.gain, 0.01f);
    }
}

TEST_F(MMXLFO, ATempoChangeMovesSyncedRatesButNotSyncedLengths)
{
    set(CMMX_LFO::kShape, kSine);
    set(CMMX_LFO::kMode, kModulationMode_Free);
    set(CMMX_LFO::kSync, 1);
    set(CMMX_LFO::kRate, divisionValue(7));  // "1/4"
    set(CMMX_LFO::kDelaySyncEnable, 1);
    set(CMMX_LFO::kDelaySync, 8);  // "1/4"
    set(CMMX_LFO::kFadeSyncEnable, 1);
    set(CMMX_LFO::kFadeInSync, 7);  // "1/2"
    // The delay and fade lists have OFF at index 0, so their divisions sit one place later than in
    // the Rate list: "1/4" is 8 here and 7 there. At 120 BPM a quarter is 0.5 s, or 22050 samples.
    EXPECT_EQ(lfo.getDelayLength(), 22050);
    EXPECT_EQ(lfo.getFadeLength(), 44100);
    lfo.setTempo(60.0f);
    EXPECT_NEAR(measuredPeriod(2500), 1.0, 1.5 * kLfoBlock / kLfoRate) << "1 Hz at once";
    EXPECT_EQ(lfo.getDelayLength(), 22050);
    EXPECT_EQ(lfo.getFadeLength(), 44100);
    // Lengths are converted to samples when their parameter is applied, with the tempo of that
    // moment. At 60 BPM the quarter is 1 s, so applying it again doubles the count.
    lfo.applyParameter(CMMX_LFO::kDelaySync);
    EXPECT_EQ(lfo.getDelayLength(), 44100) << "until applied again";
    // A tempo that is zero, negative or not finite is ignored and the last valid one stays.
    for (float bad : {0.0f, -10.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        lfo.setTempo(bad);
        EXPECT_EQ(lfo.getTempo(), 60.0f);
    }
}

TEST_F(MMXLFO, NotesRestartAsTheTriggerModeSays)
{
    const struct {
        const char* name;
        int32_t mode;
        bool firstRestarts, laterRestarts;
    } kCases[] = {
        {"first note", kModulationMode_FirstNote, true, false},
        {"last note", kModulationMode_LastNote, true, true},
        {"free", kModulationMode_Free, false, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        lfo.resetToDefaults();
        set(CMMX_LFO::kShape, kRampUp);
        set(CMMX_LFO::kMode, float(c.mode));
        set(CMMX_LFO::kRate, 0.5f);
        const float start = lfo.getGenerator(0).valueAtStart();
        // Runs ten blocks to move away from the start, plays a note and reports whether the next
        // block is back at the start value. A ramp passes a given value once a cycle, and a cycle
        // at 12.5 Hz is 55 blocks, so equality means a restart.
        auto note = [&](bool first) {
            for (int32_t b = 0; b < 10; ++b)
                render();
            // The dispatcher's note-on: the first-note trigger for a phrase's first key, then
            // the every-note trigger.
            if (first)
                lfo.triggerOnFirstNote(0);
            // Sent for every note, the first included; the LFO itself decides by its mode which of
            // the two triggers to obey.
            lfo.triggerOnLastNote(0);
            return render() == start;
        };
        EXPECT_EQ(note(true), c.firstRestarts);
        EXPECT_EQ(note(false), c.laterRestarts);
        lfo.triggerVoice(3, 0);
        EXPECT_EQ(lfo.getNumActiveSlots(), 0) << "voice starts leave these modes alone";
    }
}

TEST_F(MMXLFO, SharedOutputsAreOneValuePerVoiceOutputsKeepTheirPhases)
{
    set(CMMX_LFO::kShape, kSine);
    set(CMMX_LFO::kRate, 0.5f);
    set(CMMX_LFO::kMode, kModulationMode_LastNote);
    lfo.triggerOnLastNote(0);
    for (int32_t b = 0; b < 7; ++b)
        render();
    // In the shared modes one generator feeds every voice's output, so they must match exactly,
    // not just closely.
    for (int32_t v = 1; v < CMMX_LFO::kNumVoices; ++v)
        ASSERT_EQ(out(v), out(0)) << v;
    ASSERT_NE(out(0), 0.0f);

    set(CMMX_LFO::kMode, kModulationMode_Oscillator);
    EXPECT_EQ(out(0), 0.0f) << "a mode change clears the outputs";
    std::vector<float> first, second;
    lfo.triggerVoice(3, 0);
    // Voice 5 starts 13 blocks after voice 3, about 0.24 of a cycle. Its block i must therefore
    // equal voice 3's block i counted from voice 3's own start, which is why second is filled from
    // block 13 on.
    for (int32_t b = 0; b < 40; ++b) {
        if (b == 13)
            lfo.triggerVoice(5, 0);
        lfo.process(kLfoBlock);
        first.push_back(out(3));
        if (b >= 13)
            second.push_back(out(5));
    }
    EXPECT_EQ(lfo.getNumActiveSlots(), 2);
    EXPECT_EQ(lfo.getReferenceVoice(), 5) << "the newest voice stands for the LFO";
    EXPECT_NE(out(3), out(5)) << "started apart, apart in phase";
    for (size_t i = 0; i < second.size(); ++i)
        ASSERT_EQ(second[i], first[i]) << "each voice runs its own cycle from its start, block " << i;
    // Removing a voice frees its slot and zeroes its output, so a target reading that voice gets
    // no stale value.
    lfo.removeActiveVoice(3);
    EXPECT_EQ(out(3), 0.0f);
    EXPECT_EQ(lfo.getNumActiveSlots(), 1);
}

TEST_F(MMXLFO, PerVoiceModulationReadsEachVoicesAmount)
{
    set(CMMX_LFO::kMode, kModulationMode_Oscillator);
    set(CMMX_LFO::kShape, kSquare);
    set(CMMX_LFO::kRate, 0.5f);
    // Each voice has its own entry in scaled; the parameter is applied after the write so that
    // voice 7's amount is in place before the voices start.
    CMMX_LFO::ParameterTarget& offset = lfo.getParameterTarget(CMMX_LFO::kOffset);
    offset.scaled[7] = 1.0f;  // voice 7 moved to the top of the range: offset +1
    lfo.applyParameter(CMMX_LFO::kOffset);
    lfo.triggerVoice(2, 0);
    lfo.triggerVoice(7, 0);
    lfo.process(kLfoBlock);
    EXPECT_EQ(out(2), 1.0f);
    // Offset +1 moves the range to 0..1: the high square reads 1, and its low half 0.
    EXPECT_EQ(out(7), 1.0f);
    // Both outputs read 1 while the square is high, so the output can't tell the voices apart
    // here. The generators' level offsets can: 0.5 for voice 7 and 0 for voice 2.
    EXPECT_EQ(lfo.getGenerator(7).getLevelOffset(), 0.5f);
    EXPECT_EQ(lfo.getGenerator(2).getLevelOffset(), 0.0f);
}

TEST_F(MMXLFO, SyncedModulationWaitsForTheFirstCycleOfAGroup)
{
    set(CMMX_LFO::kShape, kSine);
    set(CMMX_LFO::kMode, kModulationMode_Free);
    set(CMMX_LFO::kSync, 1);
    set(CMMX_LFO::kRate, divisionValue(9));  // "1/16": 8 Hz at 120, groups of 4 cycles
    set(CMMX_LFO::kSyncMod, 1);
    CLFOGenerator& g = lfo.getGenerator(0);
    // Moves to the middle of the second cycle of a group, so that a change made now has about 2.5
    // cycles, some 215 blocks, to wait.
    while (std::fmod(g.getCyclesSinceRestart(), 4.0) < 1.5)
        render();
    set(CMMX_LFO::kRate, divisionValue(10));  // "1/32"
    // Read after the new Rate is set: the change is still pending, so this is the old 8 Hz.
    const float before = g.getRate();
    int32_t waited = 0;
    double cyclesAtChange = -1.0;
    while (waited < 2000) {
        // The count is taken before rendering, as the block that applies the change also moves the
        // cycle count on. The limit of 2000 blocks ends the loop if the change never comes.
        const double cycles = g.getCyclesSinceRestart();
        render();
        ++waited;
        if (g.getRate() != before) {
            cyclesAtChange = cycles;
            break;
        }
    }
    ASSERT_GE(cyclesAtChange, 0.0) << "the change applies at last";
    EXPECT_LT(std::fmod(cyclesAtChange, 4.0), 1.0) << "at the first cycle of a group";
    // The bound comes to 21 blocks, a quarter of a cycle at 8 Hz, which rules out a change applied
    // at once.
    EXPECT_GT(waited, 2 * 5512 / 8 / kLfoBlock) << "not before the group ends";
    EXPECT_NEAR(g.getRate(), 16.0f, 1e-3f);
    EXPECT_FALSE(lfo.isRateChanged(0));
}

TEST_F(MMXLFO, WithoutSyncedModulationAChangeWaitsForTheCycleEnd)
{
    set(CMMX_LFO::kShape, kSine);
    set(CMMX_LFO::kMode, kModulationMode_Free);
    set(CMMX_LFO::kSync, 1);
    set(CMMX_LFO::kRate, divisionValue(7));  // 2 Hz
    set(CMMX_LFO::kSyncMod, 0);
    CLFOGenerator& g = lfo.getGenerator(0);
    // One block is 0.003 of a cycle at 2 Hz, so this stops just past 0.92, close to the wrap but
    // before it.
    while (g.sampleState().phase < 0.92)
        render();
    set(CMMX_LFO::kRate, divisionValue(8));  // 4 Hz
    // The phase drops below 0.5 only by wrapping, so the loop ends right after the block that
    // holds the wrap, and the new rate must already be in force.
    while (g.sampleState().phase > 0.5)
        render();
    EXPECT_NEAR(g.getRate(), 4.0f, 1e-4f) << "the block holding the wrap applies it";
    EXPECT_FALSE(lfo.isRateChanged(0));
}

TEST_F(MMXLFO, CustomShapesFollowTheirEditsAtOnce)
{
    set(CMMX_LFO::kShape, kCustom2);
    set(CMMX_LFO::kMode, kModulationMode_Free);
    set(CMMX_LFO::kRate, 0.5f);
    // Makes custom shape 2 a constant by giving the start and the first point the same level. The
    // points have to be updated before the table, which is built from them.
    auto flat = [&](float level) {
        CCustomLFOShape::envelope_t& s = shapes[1];
        s.startLevel = level;
        s.getPoint(0)->level = level;
        s.updateAllPoints();
        s.updateShapeTable();
    };
    flat(1.0f);
    EXPECT_EQ(render(), 1.0f);
    // Levels of 0 to 1 map to outputs of -1 to 1, so 0.25 gives 2 * 0.25 - 1 = -0.5.
    flat(0.25f);
    EXPECT_EQ(render(), -0.5f);
    lfo.setCustomShape(1, nullptr);
    lfo.applyParameter(CMMX_LFO::kShape);
    EXPECT_EQ(render(), 0.0f) << "a shape without a table is silent";
}

// ---- State ---------------------------------------------------------------------------------

std::vector<uint8_t> savedLfoBytes(CMMX_LFO& lfo)
{
    // The folder and the parameter count are set up before saveState, which adds the LFO's own
    // folder, lfo0, below the current one.
    Core::CDataStore store(0);
    store.set_folder("mmx lfo");
    const uint8_t count[4] = {15, 0, 0, 0};
    store.set_data("num_params_per_lfo", count, 4);
    lfo.saveState(&store);
    void* data = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&data, &size);
    // The result is a copy, so it doesn't depend on the store, which ends with this function.
    return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

void loadBytes(CMMX_LFO& lfo, const std::vector<uint8_t>& bytes)
{
    Core::CDataStore store(0);
    store.load_from_memory(bytes.data(), uint32_t(bytes.size()));
    lfo.loadState(&store, 0, 0);
}

// Rewrites a stored parameter record's maximum and value.
std::vector<uint8_t> patchRecord(const std::vector<uint8_t>& saved, int32_t k, float maximum, float value,
                                 int32_t selection)
{
    Core::CDataStore store(0);
    store.load_from_memory(saved.data(), uint32_t(saved.size()));
    store.set_folder("mmx lfo/lfo0/parameters");
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data("param_data", &data, &size);
    // The records are edited in a copy and then put back with update_data.
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    char name[64];
    formatParamRecordName(name, &CMMX_LFO::descriptorTable()[k], 0, 0);
    // Records have a fixed size and are found by name: the maximum is at byte 4, the value at 8
    // and the name at 12. An incomplete record at the end is skipped, and a name that isn't found
    // leaves the parameters as they were.
    for (size_t at = 0; at + kParamRecordSize <= bytes.size(); at += kParamRecordSize)
        if (std::strncmp(reinterpret_cast<const char*>(&bytes[at + 12]), name, 64) == 0) {
            std::memcpy(&bytes[at + 4], &maximum, 4);
            std::memcpy(&bytes[at + 8], &value, 4);
        }
    store.update_data("param_data", bytes.data(), uint32_t(bytes.size()));
    uint8_t word[4];
    // A selection of -1 is stored as four bytes of FF.
    Core::write_le32(word, uint32_t(selection));
    store.update_data("triggering_module", word, 4);
    void* out = nullptr;
    uint32_t outSize = 0;
    store.save_to_memory(&out, &outSize);
    return std::vector<uint8_t>(static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + outSize);
}

TEST_F(MMXLFO, SaveLoadSaveGivesTheSameBytes)
{
    set(CMMX_LFO::kShape, 13.0f);
    set(CMMX_LFO::kMode, kModulationMode_Oscillator);
    lfo.selectSource(3);
    set(CMMX_LFO::kSync, 2);
    set(CMMX_LFO::kRate, 0.3f);
    set(CMMX_LFO::kDelay, 250.0f);
    set(CMMX_LFO::kFadeInCurve, -3.0f);
    const std::vector<uint8_t> first = savedLfoBytes(lfo);
    CMMX_LFO other{0, nullptr};
    loadBytes(other, first);
    // Comparing the bytes covers every stored field, while the getters below show that the values
    // were also applied: 250 ms is 11025 samples.
    EXPECT_EQ(savedLfoBytes(other), first);
    EXPECT_EQ(other.getTriggerMode(), kModulationMode_Oscillator);
    EXPECT_EQ(other.getSelectedSource(), 3);
    EXPECT_EQ(other.getRateMode(), 2);
    EXPECT_EQ(other.getDelayLength(), 11025);
}

TEST_F(MMXLFO, StoredModesOfOlderListsAreConverted)
{
    const struct {
        // The stored maximum tells which mode list a value was saved with. With 8, entry 7 becomes
        // 5 and 2 stays 2; with 3, entry 0 becomes 6; with 6, 3 stays 3.
        float maximum, stored, mode;
    } kCases[] = {{8, 7, 5}, {8, 5, 4}, {8, 8, 6}, {8, 2, 2}, {3, 0, 6}, {3, 1, 0}, {3, 3, 4}, {6, 3, 3}};
    const param_descriptor_t* mode = &CMMX_LFO::descriptorTable()[CMMX_LFO::kMode];
    const param_descriptor_t* shape = &CMMX_LFO::descriptorTable()[CMMX_LFO::kShape];
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.stored << " of " << c.maximum);
        EXPECT_EQ(CMMX_LFO::convertLfoModeValue(mode, c.stored, 0, c.maximum, 1, nullptr), c.mode);
        // The converter looks at the descriptor too: values of parameters other than the mode,
        // such as the shape here, come back unchanged.
        EXPECT_EQ(CMMX_LFO::convertLfoModeValue(shape, c.stored, 0, c.maximum, 1, nullptr), c.stored);
    }
    loadBytes(lfo, patchRecord(savedLfoBytes(lfo), CMMX_LFO::kMode, 8.0f, 7.0f, -1));
    EXPECT_EQ(lfo.getTriggerMode(), kModulationMode_Drums) << "EACH BD loads as DRUM";
}

TEST_F(MMXLFO, HostileStatesLoadSafely)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        int32_t k;
        float maximum, value;
        int32_t selection;
    } kCases[] = {
        {"mode far beyond", CMMX_LFO::kMode, 1e9f, 1e9f, 99},
        {"shape far beyond", CMMX_LFO::kShape, 1e9f, 1e9f, -7},
        {"shape NaN", CMMX_LFO::kShape, 19.0f, nan, 99},
        {"rate NaN range", CMMX_LFO::kRate, nan, nan, 2},
        {"delay huge", CMMX_LFO::kDelay, 1e30f, 1e30f, 99},
    };
    // Saved once before the loop, so each case alters the same starting state and not the result
    // of the case before.
    const std::vector<uint8_t> saved = savedLfoBytes(lfo);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        loadBytes(lfo, patchRecord(saved, c.k, c.maximum, c.value, c.selection));
        EXPECT_GE(lfo.getTriggerMode(), 0);
        EXPECT_LE(lfo.getTriggerMode(), kModulationMode_Free);
        EXPECT_GE(lfo.getSelectedSource(), -1);
        EXPECT_LT(lfo.getSelectedSource(), 12);
        // The mode that results from a load differs by case, so all three triggers are fired to
        // start the LFO whichever one it obeys.
        lfo.triggerOnFirstNote(0);
        lfo.triggerOnLastNote(0);
        lfo.triggerVoice(4, 0);
        for (int32_t b = 0; b < 8; ++b) {
            lfo.process(kLfoBlock);
            for (int32_t v = 0; v < CMMX_LFO::kNumOutputs; ++v)
                ASSERT_TRUE(std::isfinite(out(v))) << v;
        }
    }
}

TEST_F(MMXLFO, CopyTakesEveryParameter)
{
    CMMX_LFO other{1, nullptr};
    other.resetToDefaults();
    // These are normalized values, and they are not applied on the source. The lengths and modes
    // checked on the copy must therefore come from copyFrom applying what it copied: 1.0 is the
    // last Sync entry, 3, and 0.5 is a delay of 500 ms.
    other.getParameterValues()[CMMX_LFO::kSync] = 1.0f;
    other.getParameterValues()[CMMX_LFO::kDelay] = 0.5f;
    lfo.copyFrom(&other);
    EXPECT_EQ(lfo.getRateMode(), 3);
    EXPECT_EQ(lfo.getDelayLength(), 22050);
    for (int32_t k = 0; k < CMMX_LFO::kNumParams; ++k)
        EXPECT_EQ(lfo.getParameterValues()[k], other.getParameterValues()[k]) << k;
}

}  // namespace
