/*
 * Exercises the modulation envelope, mostly as a standalone object with its own block counter: a
 * trigger starts a slot, rendering advances it block by block, and the outputs are read per slot.
 * Parameters are written as normalised values and take effect through a change notification.
 * Depending on the trigger mode, voices run slots of their own or share a single one. The later
 * tests save the state to a data store, alter stored fields, and check what loading converts,
 * keeps or resets.
 */
#include "source/modmatrix/CModEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModEnvelopeSpeedText.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/ModuleParameterBlock.h"
#include "source/presets/StoredValue.h"
#include "support/engine/EngineTestHarness.h"

namespace {

constexpr int32_t kEnvelopeBlock = 64;
// 0.2 * 44100 = 8820 samples, or just under 138 blocks of 64.
constexpr float kFallSamples = 0.2f * 44100.0f;  // the fresh envelope's 200 ms

// Normalised values of the parameters' plain values.
float offsetValue(float x) { return (x + 1.0f) / 2.0f; }
// The parameter covers modes 0 to 5, so mode 2 is written as 0.4.
float modeValue(int32_t mode) { return float(mode) / 5.0f; }

// A standalone envelope with its own block counter: every render() is one new block.
class ModEnvelope : public testing::Test {
protected:
    // Writing the array alone leaves the envelope running on its old setting; the notification is
    // what applies the value.
    void set(int32_t parameter, float value)
    {
        envelope.getParameterValues()[parameter] = value;
        envelope.onParameterChanged(parameter);
    }
    void render(int32_t frames = kEnvelopeBlock)
    {
        ++counter;
        envelope.renderBlock(frames);
    }
    // Blocks until at least samples have passed.
    void renderFor(float samples)
    {
        // Rounds up to whole blocks: 4410 samples become 69 blocks, which is 4416 samples. Checks
        // after it have to allow for up to one block too many.
        for (float done = 0.0f; done < samples; done += kEnvelopeBlock)
            render();
    }
    float out(int32_t slot) const { return envelope.getOutputs()[slot]; }

    // The envelope keeps the counter's address, so the counter is declared first and outlives it.
    uint64_t counter = 1;
    CModEnvelope envelope{0, &counter, nullptr, nullptr};
};

TEST_F(ModEnvelope, AFreshEnvelopeFallsFromOneToZeroIn200ms)
{
    ASSERT_FALSE(envelope.isSelectionValid()) << "a fresh envelope runs per voice";
    envelope.noteOn(5, 0);
    // The start level is visible directly after the trigger, before a block has been rendered.
    EXPECT_EQ(out(5), 1.0f);
    renderFor(kFallSamples / 2.0f);
    // One block moves the level by 64 / 8820, about 0.007, so the tolerance absorbs the rounding
    // to whole blocks.
    EXPECT_NEAR(out(5), 0.5f, 0.01f);
    EXPECT_NEAR(envelope.getRawLevels()[5], out(5), 1e-6f) << "Offset 1: the output is the level";
    // The extra block carries the slot past its end, where it is released, and does not leave it
    // just short of that.
    renderFor(kFallSamples / 2.0f + kEnvelopeBlock);
    EXPECT_NEAR(out(5), 0.0f, 1e-4f);
    EXPECT_TRUE(envelope.isIdle(5)) << "a one-shot slot is freed at its end";
    EXPECT_EQ(envelope.getNumActiveVoices(), 0);
}

TEST_F(ModEnvelope, OffsetShiftsAndScalesTheOutput)
{
    struct Case {
        float offset;
        float atStart, atEnd;
        float low, high;  // the range the editor is told
    };
    // The level falls from 1 to 0 in each row and the offset decides where that lands: 1 gives 1
    // to 0, 0 gives 1 to -1, and -1 gives 0 to -1.
    const Case cases[] = {{1.0f, 1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, -1.0f, -1.0f, 1.0f},
                          {-1.0f, 0.0f, -1.0f, -1.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        set(CModEnvelope::kOffset, offsetValue(c.offset));
        envelope.noteOn(2, 0);
        // A single frame moves the level by about 0.0001, so the output still shows the start
        // within the tolerance. The slot ends later in the pass and can be triggered afresh for
        // the next row.
        render(1);
        EXPECT_NEAR(out(2), c.atStart, 1e-3f);
        renderFor(kFallSamples + kEnvelopeBlock);
        EXPECT_NEAR(out(2), c.atEnd, 1e-4f);
        float low = 0.0f, high = 0.0f;
        CModEnvelope::getModEnvelopeOutputRange(c.offset, &low, &high);
        EXPECT_FLOAT_EQ(low, c.low);
        EXPECT_FLOAT_EQ(high, c.high);
    }
}

TEST_F(ModEnvelope, AStartInsideABlockWaitsItsOffset)
{
    // The reference runs the same envelope from a block start over the frames left.
    uint64_t referenceCounter = 0;
    CModEnvelope reference{1, &referenceCounter, nullptr, nullptr};
    // The trigger restarts slot 0, so the helper can be called repeatedly and a call does not
    // depend on the one before it.
    auto referenceAfter = [&](std::initializer_list<int32_t> blocks) {
        reference.noteOn(0, 0);
        for (int32_t frames : blocks) {
            ++referenceCounter;
            reference.renderBlock(frames);
        }
        return reference.getOutputs()[0];
    };

    // The start lies 40 frames into a block of 64, which leaves 24 frames to run in that block.
    envelope.noteOn(0, 40);
    render(64);
    EXPECT_EQ(out(0), 1.0f) << "a segment's first run shows its entry";
    EXPECT_TRUE(envelope.getSlot(0).started);
    render(64);
    EXPECT_FLOAT_EQ(out(0), referenceAfter({24, 64})) << "24 samples advanced in the first block";
    // 24 + 64 = 88 samples have passed, so the level lies below the one for 80. If the part of the
    // first block had been lost, just 64 samples would count and this would fail.
    EXPECT_LT(out(0), 1.0f - 80.0f / kFallSamples);

    // A delay may be longer than a block. 100 - 64 = 36 remain after the first, and in the second
    // the slot waits those 36 and runs 28.
    envelope.noteOn(1, 100);
    render(64);
    EXPECT_FALSE(envelope.getSlot(1).started) << "still waiting";
    EXPECT_EQ(envelope.getSlot(1).startDelay, 36);
    render(64);
    render(64);
    EXPECT_FLOAT_EQ(out(1), referenceAfter({28, 64}));
}

TEST_F(ModEnvelope, SpeedValuesTextsAndRenderedLength)
{
    struct Case {
        float plain;  // -1..1
        float speed;
        const char* text;
    };
    const Case cases[] = {{-1.0f, 0.1f, "1/10"}, {0.0f, 1.0f, "1.00"}, {1.0f, 10.0f, "X10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // speedFromParameter takes the normalised value while formatSpeedText takes the plain one,
        // so both forms of the same setting are needed.
        const float v = (c.plain + 1.0f) / 2.0f;
        EXPECT_NEAR(CModEnvelope::speedFromParameter(v, 0.0f, 0.0f), c.speed, 1e-5f);
        char text[CModEnvelope::kSpeedTextCapacity];
        CModEnvelope::formatSpeed(c.speed, text);
        EXPECT_STREQ(text, c.text);
        char shown[kParamTextCapacity];
        formatSpeedText(shown, nullptr, c.plain, 0);
        EXPECT_STREQ(shown, c.text);
        set(CModEnvelope::kSpeed, v);
        EXPECT_NEAR(envelope.getEnvelope().speed, c.speed, 1e-5f);
    }
    // Speed 10: the fall takes 20 ms.
    envelope.noteOn(0, 0);
    // The last row left the speed at 10. The fall then needs 882 samples, and with one more block
    // the loop renders 15 blocks or 960 samples.
    renderFor(kFallSamples / 10.0f + kEnvelopeBlock);
    EXPECT_TRUE(envelope.isIdle(0));
}

TEST_F(ModEnvelope, SteppySpeedsRoundToWholeFactors)
{
    envelope.setSpeedSteppy(true);
    struct Case {
        float wanted, stepped;
    };
    for (const Case& c : {Case{0.3f, 1.0f / 3.0f}, Case{2.7f, 2.0f}}) {
        // Speeds below 1 are handled as negative reciprocals: 0.3 becomes -3.333, and 2.7 stays
        // 2.7.
        SCOPED_TRACE(c.wanted);
        // The normalised value whose speed is wanted.
        const float t = c.wanted >= 1.0f ? c.wanted : -1.0f / c.wanted;
        // Inverts the speed curve. 2.7 gives (2.7 - 1) / 9 = 0.189 and a normalised 0.594; -3.333
        // gives (-3.333 + 1) / 9 = -0.259 and 0.370.
        const float o = t >= 0.0f ? (t - 1.0f) / 9.0f : (t + 1.0f) / 9.0f;
        set(CModEnvelope::kSpeed, (o + 1.0f) / 2.0f);
        // The speed asked for is kept beside the stepped one. Stepping drops the fraction of the
        // factor: 2.7 becomes 2, and 1 / 0.3 = 3.33 becomes 3, so the speed is 1/3.
        EXPECT_NEAR(envelope.getUnsteppedSpeed(), c.wanted, 1e-4f);
        EXPECT_NEAR(envelope.getEnvelope().speed, c.stepped, 1e-6f);
    }
}

TEST_F(ModEnvelope, SpeedTextsOfFractions)
{
    char text[CModEnvelope::kSpeedTextCapacity];
    CModEnvelope::formatSpeed(1.0f / 7.0f, text);
    EXPECT_STREQ(text, "1/7");
    // 1 / 0.147 is about 6.8, not close to a whole number, so the text falls back to two decimals.
    CModEnvelope::formatSpeed(0.147f, text);
    EXPECT_STREQ(text, "0.15");
    CModEnvelope::formatSpeed(2.999f, text);
    EXPECT_STREQ(text, "X3") << "one below a whole factor";
}

TEST_F(ModEnvelope, ListTexts)
{
    // The text list has seven entries, one more than the modes 0 to 5 that the parameter itself
    // can select.
    const char* modes[] = {"First Midi Note", "Last Midi Note", "Arpeggiators", "Drum SQ", "OSC", "DRUM", "FREE"};
    char text[kParamTextCapacity];
    for (int32_t m = 0; m < 7; ++m) {
        formatTriggerModeText(text, nullptr, float(m), 0);
        EXPECT_STREQ(text, modes[m]);
    }
    for (float outside : {7.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        // A marker goes in first, so the empty result shows that the formatter wrote to the buffer
        // and did not just return.
        std::strcpy(text, "x");
        formatTriggerModeText(text, nullptr, outside, 0);
        EXPECT_STREQ(text, "") << outside;
    }
    formatSyncText(text, nullptr, 1.98f, 0);
    EXPECT_STREQ(text, "Triplet");
    formatSyncText(text, nullptr, 0.0f, 0);
    EXPECT_STREQ(text, "Off");
}

TEST_F(ModEnvelope, ChangingTheModeSilencesEverySlot)
{
    envelope.noteOn(0, 0);
    envelope.noteOn(1, 0);
    render();
    ASSERT_GT(out(0), 0.9f);
    set(CModEnvelope::kMode, modeValue(0));
    EXPECT_EQ(envelope.getTriggerMode(), kModulationMode_FirstNote);
    EXPECT_EQ(envelope.getNumActiveVoices(), 0);
    for (int32_t s = 0; s < CModEnvelope::kNumSlots; ++s)
        ASSERT_EQ(out(s), 0.0f) << s;
    // Rendering on its own must not revive the slots that the mode change cleared.
    render();
    EXPECT_EQ(out(0), 0.0f) << "silent until the next first note";

    envelope.triggerOnFirstNote(0);
    // A quarter of the fall is 2205 samples, rounded up to 35 blocks, so the level is still near
    // 0.75 and clearly moving.
    renderFor(kFallSamples / 4.0f);
    const float running = out(0);
    ASSERT_GT(running, 0.5f);
    set(CModEnvelope::kMode, modeValue(0));
    // Writing a parameter again without a real change must not cut a running envelope; just a
    // different mode clears the slots.
    EXPECT_EQ(out(0), running) << "the same mode again changes nothing";
    EXPECT_TRUE(envelope.getSlot(0).active);
    render();
    EXPECT_LT(out(0), running);
    EXPECT_EQ(out(40), out(0)) << "shared: every slot shows the shared one";
}

TEST_F(ModEnvelope, OutOfRangeModeValuesStayInTheList)
{
    // Values outside 0..1 have to be limited before they become a mode: scaled by 5, the 2.0 would
    // come out as mode 10, and a NaN or infinity has no integer to convert to.
    for (float v : {2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        set(CModEnvelope::kMode, v);
        EXPECT_GE(envelope.getTriggerMode(), 0);
        EXPECT_LE(envelope.getTriggerMode(), 5);
    }
}

TEST_F(ModEnvelope, SyncKeepsTimesInBeats)
{
    // Bound by reference, so the checks below read the point's current time after a tempo change.
    double& time = envelope.getEnvelope().getPoint(0)->timeMs;
    envelope.setTempo(60.0f);
    EXPECT_DOUBLE_EQ(time, 200.0) << "sync off";
    // The tempo is set before sync goes on because it defines the length in beats: 200 ms at 120
    // bpm is 0.4 beats, and 0.4 beats at 60 bpm last 400 ms.
    envelope.setTempo(120.0f);
    set(CModEnvelope::kSync, 0.5f);
    ASSERT_TRUE(envelope.isSynced());
    EXPECT_DOUBLE_EQ(time, 200.0) << "turning sync on changes no time";
    envelope.setTempo(60.0f);
    EXPECT_NEAR(time, 400.0, 1e-3);
    // Times scale with the ratio of two tempos, so a zero, negative or non-finite one must leave
    // both the time and the stored tempo as they are.
    for (float bad : {0.0f, -10.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        envelope.setTempo(bad);
    EXPECT_NEAR(time, 400.0, 1e-3) << "unusable tempos are ignored";
    EXPECT_EQ(envelope.getEnvelopeTempo(), 60.0f);
}

TEST_F(ModEnvelope, DisabledOutputsZeroAndNeverFinishes)
{
    envelope.noteOn(0, 0);
    set(CModEnvelope::kEnabled, 0.0f);
    EXPECT_FALSE(envelope.canFinish());
    EXPECT_EQ(envelope.getStartLevel(0), 0.0f);
    // This is longer than the whole fall, after which an enabled one-shot slot would have been
    // freed. While disabled the slot stays occupied and puts out 0.
    renderFor(kFallSamples + kEnvelopeBlock);
    EXPECT_EQ(out(0), 0.0f);
    EXPECT_FALSE(envelope.isIdle(0));
}

TEST_F(ModEnvelope, CanFinishByPlayMode)
{
    struct Case {
        int32_t mode;
        bool finishes;
    };
    using E = libFX::CNPointEnvelope;
    // The modes with an end or a release can finish; the two plain loops run on without one.
    const Case cases[] = {{E::kModeOneShot, true},      {E::kModeSustain, true},    {E::kModeLoopRelease, true},
                          {E::kModePingPongRelease, true}, {E::kModeSustainReleaseJump, true},
                          {E::kModeLoop, false},        {E::kModePingPong, false}};
    for (const Case& c : cases) {
        envelope.getEnvelope().setMode(c.mode);
        EXPECT_EQ(envelope.canFinish(), c.finishes) << c.mode;
    }
}

TEST_F(ModEnvelope, ARoutedOneShotOutlivesItsVoice)
{
    // The handler is local to the test and is destroyed before the fixture's envelope, whose
    // output array the registered source points to.
    CModHandler handler(nullptr, nullptr);
    envelope.registerAtModMatrix(&handler);
    mod_source_t* source = handler.findSourceByName("MOD_ENV_0");
    ASSERT_NE(source, nullptr);
    EXPECT_STREQ(source->displayName, "MOD Envelope 1");
    EXPECT_EQ(source->values, envelope.getOutputs());
    ASSERT_TRUE(source->firstUseHook && source->lastReleaseHook);

    // The hook is called by hand in place of adding a route. It tells the envelope that its output
    // is in use, which changes what happens when the voice goes away.
    source->firstUseHook(source);
    envelope.noteOn(3, 0);
    render();
    envelope.removeActiveVoice(3);
    EXPECT_FALSE(envelope.isIdle(3)) << "routed: the slot runs on";
    renderFor(kFallSamples + kEnvelopeBlock);
    EXPECT_TRUE(envelope.isIdle(3)) << "freed at its end";

    // With the last use gone, the envelope no longer has a reason to outlast its voice, so slot 4
    // is freed mid-fall.
    source->lastReleaseHook(source);
    envelope.noteOn(4, 0);
    render();
    envelope.removeActiveVoice(4);
    EXPECT_TRUE(envelope.isIdle(4)) << "unrouted: freed with its voice";
}

TEST_F(ModEnvelope, LastMidiNoteReleasesWithTheLastKey)
{
    enginetest::EngineTestHarness engine;
    // The envelope learns from the dispatcher which keys are held. The dispatcher therefore has to
    // hear of a key before the envelope is told about it.
    envelope.setHeldNotes(&engine.dispatcher());
    set(CModEnvelope::kMode, modeValue(1));
    // A mode with a timed release, so a release shows as the pending countdown.
    envelope.getEnvelope().setMode(libFX::CNPointEnvelope::kModeSustain);
    auto pending = [&] { return envelope.getSlot(0).state->releaseCountdown; };
    engine.dispatcher().noteOn(60, 1.0f, 0, 0);
    envelope.triggerOnLastNote(0);
    engine.dispatcher().noteOn(64, 1.0f, 0, 0);
    envelope.triggerOnLastNote(7);
    EXPECT_EQ(envelope.getSlot(0).startDelay, 7) << "every note-on restarts the shared slot";
    // Remembers the countdown as it stands with no release pending, for comparison after the first
    // key goes up.
    const int32_t none = pending();
    engine.dispatcher().noteOff(60, 0, 0);
    // Voice 9 was never started. The call still matters, because in this mode a note-off concerns
    // the shared slot and the held keys, not the voice it names.
    envelope.noteOff(9, 12);
    EXPECT_EQ(pending(), none) << "a key is still held";
    engine.dispatcher().noteOff(64, 0, 0);
    envelope.noteOff(9, 12);
    // The countdown holds the offset 12 passed with the note-off, so the release takes place
    // inside the block.
    EXPECT_EQ(pending(), 12) << "the last key releases the shared slot";
}

// ---- State ---------------------------------------------------------------------------------

std::vector<uint8_t> savedBytes(CModEnvelope& envelope)
{
    Core::CDataStore store(0);
    envelope.saveState(&store);
    void* data = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&data, &size);
    // Copies the bytes out while the store still exists.
    return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// Overwrites a stored 4-byte number in the current folder (set_data would add a second entry).
void replaceWord(Core::CDataStore& store, const char* key, uint32_t word)
{
    uint8_t bytes[4];
    // Numbers are stored in little-endian order, so the bytes are laid out explicitly and do not
    // depend on the host.
    Core::write_le32(bytes, word);
    if (!store.update_data(key, bytes, 4))
        store.set_data(key, bytes, 4);
}
void replaceInt(Core::CDataStore& store, const char* key, int32_t value) { replaceWord(store, key, uint32_t(value)); }
void replaceFloat(Core::CDataStore& store, const char* key, float value)
{
    uint32_t bits;
    // Copying the bits keeps the value as it is, including the NaN that one of the damaged states
    // needs.
    std::memcpy(&bits, &value, 4);
    replaceWord(store, key, bits);
}

// Rewrites the stored Mode record's range maximum and value.
void patchModeRecord(Core::CDataStore& store, float maximum, float value)
{
    // Expects a state already saved for envelope 0, and leaves the store in this folder.
    store.set_folder("mod.envelope0/parameters");
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data("param_data", &data, &size);
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    char name[64];
    formatParamRecordName(name, &CModEnvelope::descriptorTable()[CModEnvelope::kMode], 0, -1);
    // Records have a fixed size, with the range maximum at byte 4, the value at byte 8 and the
    // name from byte 12. The bound skips an incomplete record at the end, so the copies stay
    // inside the buffer.
    for (size_t at = 0; at + kParamRecordSize <= bytes.size(); at += kParamRecordSize)
        if (std::strncmp(reinterpret_cast<const char*>(&bytes[at + 12]), name, 64) == 0) {
            std::memcpy(&bytes[at + 4], &maximum, 4);
            std::memcpy(&bytes[at + 8], &value, 4);
        }
    store.update_data("param_data", bytes.data(), uint32_t(bytes.size()));
}

TEST_F(ModEnvelope, SaveLoadSaveGivesTheSameBytes)
{
    set(CModEnvelope::kOffset, 0.25f);
    set(CModEnvelope::kMode, modeValue(2));
    libFX::NPoint point;
    point.timeMs = 50.0;
    point.level = 0.7f;
    // A fresh envelope has one point, so the second one makes a lost or misread point list
    // visible.
    envelope.getEnvelope().insertPoint(-1, point);
    const std::vector<uint8_t> first = savedBytes(envelope);

    Core::CDataStore store(0);
    store.load_from_memory(first.data(), uint32_t(first.size()));
    uint64_t otherCounter = 0;
    CModEnvelope other{0, &otherCounter, nullptr, nullptr};
    other.loadState(&store, 0, 0);
    // Comparing the bytes of a second save covers the whole stored state, beyond the fields
    // checked one by one below.
    EXPECT_EQ(savedBytes(other), first);
    EXPECT_EQ(other.getEnvelope().numPoints, 2);
    EXPECT_EQ(other.getTriggerMode(), kModulationMode_Arpeggiators);
}

TEST_F(ModEnvelope, StoredModesOfOlderListsAreConverted)
{
    struct Case {
        float maximum, stored;
        int32_t mode;
    };
    // The stored range maximum tells which list the number belongs to. With maximum 2, mode 2
    // becomes 4; with maximum 7, mode 5 becomes 4 and both 6 and 7 become 5. With maximum 5 the
    // number stays as it is, and so does the 3 stored under the unknown maximum 9.
    const Case cases[] = {{2, 2, 4}, {2, 1, 1}, {7, 3, 3}, {7, 5, 4}, {7, 6, 5}, {7, 7, 5}, {5, 3, 3}, {9, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " of " << c.maximum);
        Core::CDataStore store(0);
        // The live mode is changed to 4 after this save. In the rows that expect another mode, a
        // load that ignored the record would be noticed.
        envelope.saveState(&store);
        patchModeRecord(store, c.maximum, c.stored);
        set(CModEnvelope::kMode, modeValue(4));
        envelope.loadState(&store, 0, 0);
        EXPECT_EQ(envelope.getTriggerMode(), c.mode);
    }
}

TEST_F(ModEnvelope, AnotherVersionKeepsPointsAndParameters)
{
    Core::CDataStore store(0);
    envelope.saveState(&store);
    store.set_folder("mod.envelope0");
    replaceInt(store, "version", 99);
    replaceInt(store, "speed_steppy", 1);
    set(CModEnvelope::kOffset, 0.1f);
    envelope.getEnvelope().getPoint(0)->timeMs = 321.0;
    envelope.loadState(&store, 0, 0);
    EXPECT_FLOAT_EQ(envelope.getParameterValues()[CModEnvelope::kOffset], 0.1f);
    EXPECT_DOUBLE_EQ(envelope.getEnvelope().getPoint(0)->timeMs, 321.0);
    EXPECT_TRUE(envelope.isSpeedSteppy()) << "the steppy setting is still taken";
}

TEST_F(ModEnvelope, HostileStatesLoadSafely)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture and have to work on
        // the store they are handed.
        void (*spoil)(Core::CDataStore&);
    };
    const Case cases[] = {
        {"mode far beyond", [](Core::CDataStore& s) { patchModeRecord(s, 1e9f, 1e9f); }},
        {"triggering module 40",
         [](Core::CDataStore& s) {
             s.set_folder("mod.envelope0");
             replaceInt(s, "triggering_module", 40);
         }},
        {"huge point count",
         [](Core::CDataStore& s) {
             s.set_folder("mod.envelope0/envelope");
             replaceInt(s, "num_points", 0x7FFFFFFF);
         }},
        {"bpm 0",
         [](Core::CDataStore& s) {
             s.set_folder("mod.envelope0/envelope");
             replaceFloat(s, "env.bpm", 0.0f);
         }},
        {"bpm NaN",
         [](Core::CDataStore& s) {
             s.set_folder("mod.envelope0/envelope");
             replaceFloat(s, "env.bpm", std::numeric_limits<float>::quiet_NaN());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t otherCounter = 0;
        CModEnvelope source{0, &otherCounter, nullptr, nullptr};
        // With sync on, point times follow the tempo, so a bad stored bpm could spread into them.
        // The state is built in a second envelope, which keeps the one that loads it out of the
        // setup.
        source.getParameterValues()[CModEnvelope::kSync] = 0.5f;
        source.onParameterChanged(CModEnvelope::kSync);
        Core::CDataStore store(0);
        source.saveState(&store);
        c.spoil(store);
        envelope.loadState(&store, 0, 0);
        EXPECT_GE(envelope.getTriggerMode(), 0);
        EXPECT_LE(envelope.getTriggerMode(), 5);
        // A stored tempo of 0 or NaN is replaced by 120, the same value that the other damaged
        // states still carry.
        EXPECT_EQ(envelope.getEnvelopeTempo(), 120.0f);
        // The stored count must not be trusted for allocation or loops; 0x7FFFFFFF has to end up
        // at no more than 4096 points.
        EXPECT_LE(envelope.getEnvelope().numPoints, 4096);
        for (int32_t p = 0; p < envelope.getEnvelope().numPoints; ++p)
            ASSERT_TRUE(std::isfinite(envelope.getEnvelope().getPoint(p)->timeMs));
        // Starts both a voice slot and the shared slot, so something runs whichever mode the load
        // produced. An infinite or NaN time would then show up in the outputs.
        envelope.noteOn(0, 0);
        envelope.triggerOnFirstNote(0);
        for (int32_t b = 0; b < 4; ++b) {
            render();
            for (int32_t s = 0; s < CModEnvelope::kNumSlots; ++s)
                ASSERT_TRUE(std::isfinite(out(s))) << s;
        }
    }
}

TEST_F(ModEnvelope, AnEmptyStateResetsAndCopyTakesTheShape)
{
    set(CModEnvelope::kOffset, 0.0f);
    Core::CDataStore empty(0);
    envelope.loadState(&empty, 0, 0);
    // An empty store puts the offset back to its default of 1, unlike a state with another version
    // number, which leaves the current values in place.
    EXPECT_EQ(envelope.getParameterValues()[CModEnvelope::kOffset], 1.0f);

    uint64_t otherCounter = 0;
    CModEnvelope other{1, &otherCounter, nullptr, nullptr};
    other.getEnvelope().getPoint(0)->timeMs = 80.0;
    other.getEnvelope().setMode(libFX::CNPointEnvelope::kModeLoop);
    // Written without a change notification, so the other envelope has not applied this mode
    // itself. The copy has to derive the trigger mode from the parameter value.
    other.getParameterValues()[CModEnvelope::kMode] = modeValue(3);
    envelope.copyFrom(&other);
    EXPECT_DOUBLE_EQ(envelope.getEnvelope().getPoint(0)->timeMs, 80.0);
    EXPECT_EQ(envelope.getEnvelope().mode, libFX::CNPointEnvelope::kModeLoop);
    EXPECT_EQ(envelope.getTriggerMode(), kModulationMode_DrumSequencer);
}

}  // namespace
