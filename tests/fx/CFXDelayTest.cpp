/*
 * Drives the delay effect through its public calls and checks both the property values and what
 * arrives in the engine behind them. Most tests make the effect with the harness, set it through
 * its properties, render a signal and compare the result with a second render or a computed frame.
 * Two tests construct the effect directly, one for a counting subclass and one for an effect
 * without an engine. Echoes carry over from one render to the next, so the order of the runs
 * within a test matters. Frame numbers assume 44,100 frames a second, which makes 10 ms 441
 * frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "EffectHarness.h"
#include "InsertFXTestSupport.h"
#include "framework/MidiRecord.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/fx/CFXDelayEditor.h"
#include "source/fx/effects/CFXDelay.h"
#include "source/fx/effects/CFXMiniChain.h"
#include "source/fx/libFXDelay.h"
#include "support/FXEditorOf.h"
#include "support/TestSupport.h"

namespace {

using fxtest::EffectRef;
using fxtest::HarnessRender;

// Counts the tempo changes the effect applies.
class TempoCountingDelay : public CFXDelay {
public:
    // Reads the engine's tempo before the base class runs, so a test can tell that the engine
    // still held the old tempo when the call came in. It dereferences the engine and therefore
    // needs an effect that has one.
    void setTempo(float bpm) override
    {
        ++calls;
        engineTempoBefore = getEngine()->getTempo();
        CFXDelay::setTempo(bpm);
    }
    int32_t calls = 0;
    float engineTempoBefore = 0.0f;
};

// Returns the index of the first sample whose magnitude is strictly above the level, or x.size()
// when there is none. A missing echo thus shows up as an onset at the end of the buffer and fails
// the comparison with the expected frame.
size_t firstAbove(const std::vector<float>& x, float level, size_t from = 0)
{
    for (size_t n = from; n < x.size(); ++n)
        if (std::fabs(x[n]) > level)
            return n;
    return x.size();
}

// The frame offset counts from the start of the block that is rendered after the event is handed
// over, not from the start of the test.
Ostra::MidiRecord noteOn(int32_t frame)
{
    Ostra::MidiRecord record;
    record.frameOffset = frame;
    record.kind = Ostra::MidiRecord::kNoteOn;
    record.note = 60;
    record.velocity = 1.0f;
    return record;
}

// The harness is a member of the fixture, so it outlives the EffectRef locals of a test body:
// these are released when the body ends, before the fixture is destroyed.
class CFXDelayTest : public fxtest::ContentLocationTest {
protected:
    EffectRef<CFXDelay> make() { return harness.make<CFXDelay>(0); }

    // Takes the value in the property's own unit (ms, Hz, list index), not normalized. The id has
    // to exist on the effect, because the returned pointer is used unchecked.
    static void set(CInsertFX* effect, int32_t id, float value) { effect->getProperty(id)->setValue(value); }

    // Wet only, no feedback, plain mono echo of a free time.
    static void plainEcho(CInsertFX* effect, float ms)
    {
        set(effect, CFXDelay::kType, 0.0f);
        set(effect, CFXDelay::kFeedback, 0.0f);
        set(effect, CFXDelay::kSync, 0.0f);
        set(effect, CFXDelay::kTime, ms);
        set(effect, CFXDelay::kMix, 1.0f);
    }

    fxtest::EffectHarness harness;
};

TEST_F(CFXDelayTest, TheFactoryMakesItWithItsTable)
{
    EffectRef<CFXDelay> delay = make();
    ASSERT_NE(delay.get(), nullptr);
    EXPECT_STREQ(delay->getName(), "Delay");
    EXPECT_TRUE(delay->usesSideChain());
    ASSERT_EQ(delay->getParameterCount(), 16);
    // One expected table row. The initial value is what the static table holds, while the default
    // is what a reset goes back to, and the two can differ: DelayTime has 137 in the table and 0
    // as its default.
    struct Row {
        const char* key;
        const char* name;
        const char* shortName;
        float min, max, initial, defaultValue;
        bool automatable;
        float curve;
        int32_t unit;
    } const rows[] = {
        {"DelayTime", "DelayTime", "DelayTime", 0.01f, 1000.0f, 137.0f, 0.0f, false, 0.0f, 0},
        {"DelayTimeSynced", "DelayTime", "DelayTime", 0.0f, 17.0f, 2.0f, 2.0f, false, 0.0f, 13},
        {"DelayFeedback", "DelayFB", "DelayFB", 0.0f, 1.0f, 0.5f, 0.5f, true, 0.0f, 1},
        {"DelayType", "DelayType", "DelayType", 0.0f, 9.0f, 3.0f, 3.0f, false, 0.0f, 13},
        {"DelayLPF", "DelayLPF", "DelayLPF", 10.0f, 22050.0f, 22050.0f, 22050.0f, true, 1.0f, 5},
        {"DelayHPF", "DelayHPF", "DelayHPF", 10.0f, 22050.0f, 10.0f, 10.0f, true, 1.0f, 5},
        {"DelayMIX", "DelayMix", "DelayMix", 0.0f, 1.0f, 0.3f, 0.3f, true, 0.0f, 1},
        {"DelayVDepth", "DelayMod", "DelayMod", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1},
        {"DelayQ", "Delay Q", "DelayQ", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1},
        {"DelayLOFI", "Delay Lofi", "DelayLofi", -1.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1},
        {"DelayFBKill", "Delay FB Reset", "DelayFBKill", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 8},
        {"DelaySwing", " Delay Shift", "DelayShift", -1.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 1},
        {"DelayShift", " Delay Shift", "DelayShift", -1.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1},
        {"DelayStereoWidth", " Delay Stereo Width", "DelaySt.Width", 0.0f, 100.0f, 100.0f, 100.0f, true, 0.0f, 2},
        {"DelaySync", "DelaySync", "DelaySync", 0.0f, 1.0f, 1.0f, 1.0f, false, 0.0f, 8},
        {"DelayResetFBOnMidi", " Delay MidiReset FB", "DelayMidiRstFM", 0.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 8},
    };
    for (int32_t i = 0; i < 16; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.key);
        Ostra::ParameterProperty* property = delay->getProperty(i);
        ASSERT_NE(property, nullptr);
        // Index and id agree for the first fifteen rows only. The last row sits at index 15 but
        // carries the id kResetOnMidiId, so code that walks the properties by index must not take
        // the index for the id.
        EXPECT_EQ(property->id, i < 15 ? i : CFXDelay::kResetOnMidiId);
        EXPECT_STREQ(property->getInternalNameText(), row.key);
        EXPECT_STREQ(property->getNameText(), row.name);
        EXPECT_STREQ(property->getShortName(), row.shortName);
        EXPECT_EQ(property->getMin(), row.min);
        EXPECT_EQ(property->getMax(), row.max);
        const Ostra::EffectParameterRow* table = CFXDelay::getParameterRow(i);
        ASSERT_NE(table, nullptr);
        EXPECT_FLOAT_EQ(table->value, row.initial);
        // The default is reported as it stands in the table, unclamped: DelayTime gives 0 although
        // its minimum is 0.01. The clamping shows only in the current value.
        EXPECT_FLOAT_EQ(property->getDefault(), row.defaultValue);
        // Without a default preset file the factory's effect starts at the defaults, clamped.
        EXPECT_FLOAT_EQ(property->getValue(), std::clamp(row.defaultValue, row.min, row.max));
        EXPECT_EQ(property->isAutomatable(), row.automatable);
        EXPECT_EQ(property->getSkew(), row.curve);
        EXPECT_EQ(property->getUnitKind(), row.unit);
    }
    EXPECT_EQ(uint32_t(CFXDelay::kResetOnMidiId), 0x6D727374u);
    // getProperty takes an id as well as an index for the last row, and both lead to the same
    // object.
    EXPECT_EQ(delay->getProperty(CFXDelay::kResetOnMidiId), delay->getProperty(15));
    // Index 16 is empty here because the effect is not in send mode; switching that on adds a
    // seventeenth parameter there.
    EXPECT_EQ(delay->getProperty(16), nullptr);
    EXPECT_EQ(delay->getParameter(16), nullptr);

    // The initial state reaches the engine.
    libFX_Quorvel::libFXDelay* engine = delay->getEngine();
    ASSERT_NE(engine, nullptr);
    // These engine values follow from the defaults above: DelaySync 1 turns sync on,
    // DelayTimeSynced 2 is the division index, and DelayType 3 and DelayMIX 0.3 go through
    // unchanged.
    EXPECT_TRUE(engine->isSynced());
    EXPECT_EQ(engine->getDivisionIndex(), 2);
    EXPECT_EQ(engine->getType(), 3);
    EXPECT_FLOAT_EQ(engine->getMix(), 0.3f);
    // The default time lies below the minimum: it lands there.
    EXPECT_FLOAT_EQ(engine->getFreeTime(), 0.01f);

    // From another value, reset to default ends on the minimum as well.
    delay->getProperty(CFXDelay::kTime)->setValue(250.0f);
    // The notification after the reset passes the value on explicitly, so the engine check below
    // does not depend on whether the reset itself notifies.
    delay->getPropertyManager().resetAllToDefault();
    delay->getProperty(CFXDelay::kTime)->notifyChange();
    EXPECT_FLOAT_EQ(delay->getProperty(CFXDelay::kTime)->getValue(), 0.01f);
    EXPECT_FLOAT_EQ(engine->getFreeTime(), 0.01f);
}

TEST_F(CFXDelayTest, ListTextsAndEditorNames)
{
    EffectRef<CFXDelay> delay = make();
    Ostra::ParameterProperty* synced = delay->getProperty(CFXDelay::kTimeSynced);
    Ostra::ParameterProperty* type = delay->getProperty(CFXDelay::kType);
    // The synced times form three groups of six, each running from 1/32 to 1/1: straight from 0,
    // dotted from 6, triplets from 12. The value 6.99 reads 1/16D, which is entry 7, so a value
    // just under a whole number is not cut down to the entry below. Values past either end of a
    // list give an empty text.
    struct Case {
        Ostra::ParameterProperty* property;
        float value;
        const char* text;
    } const cases[] = {
        {synced, 0.0f, "1/32"},  {synced, 5.0f, "1/1"},   {synced, 6.99f, "1/16D"}, {synced, 11.0f, "1/1D"},
        {synced, 12.0f, "1/32T"}, {synced, 17.0f, "1/1T"}, {synced, 18.0f, ""},      {synced, -2.0f, ""},
        {type, 0.0f, "Mono"},    {type, 2.0f, "CrossOver"}, {type, 6.0f, "Stereo Drift 10ms"},
        {type, 8.0f, "Mono L"},  {type, 9.0f, "Mono R"},   {type, 10.0f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(fxtest::textOf(c.property, c.value), c.text);
    }

    // The editor's names are a separate list from the property texts, with the same order but
    // other wording: type 0 reads "Mono" as a property text and "Mono L+R" here, type 6 "Stereo
    // Drift 10ms" and "Stereo+10ms". A new type needs an entry in both.
    EXPECT_EQ(CFXDelay::getDelayTypeCount(), 10);
    const char* const* names = CFXDelay::getDelayTypeNames();
    EXPECT_STREQ(names[0], "Mono L+R");
    EXPECT_STREQ(names[4], "Stereo+1ms");
    EXPECT_STREQ(names[6], "Stereo+10ms");
    EXPECT_STREQ(names[9], "Mono R");
    const char* const* patterns = delay->getPatternNames();
    ASSERT_NE(patterns, nullptr);
    EXPECT_STREQ(patterns[0], "1-3");
    EXPECT_STREQ(patterns[11], "5-5+1ms");

    delay->createEditor();
    CFXGenericEditor* editor = testsupport::fxEditorOf(delay.get());
    ASSERT_NE(dynamic_cast<Merra::CFXDelayEditor*>(editor), nullptr);
    // A second call must keep the editor that is already there, otherwise pointers held to the
    // first one would dangle.
    delay->createEditor();
    EXPECT_EQ(delay->getEditor(), editor);
}

TEST_F(CFXDelayTest, TheContextTempoIsAppliedOnlyWhenItChangesAndBeforeTheBlock)
{
    // The counting subclass cannot come from the factory, so the test sets the block size itself.
    // It matches the 512 frames passed to each process call below.
    EffectRef<TempoCountingDelay> delay(new TempoCountingDelay());
    delay->setBlockSize(512);
    set(delay.get(), CFXDelay::kType, 0.0f);
    set(delay.get(), CFXDelay::kFeedback, 0.0f);
    set(delay.get(), CFXDelay::kMix, 1.0f);
    set(delay.get(), CFXDelay::kTimeSynced, 1.0f);  // 1/16
    // Gives the effect a known tempo, equal to the one in the transport, and then clears the
    // counter so that this call is not counted.
    delay->setTempo(120.0f);
    delay->calls = 0;

    FXTransport transport{0.0, 0.0, 120.0f, 1};
    std::vector<float> silence(512, 0.0f);
    std::vector<float> out(512);
    float* inputs[2] = {silence.data(), silence.data()};
    std::vector<float> outR(512);
    float* outputs[2] = {out.data(), outR.data()};
    for (int i = 0; i < 4; ++i)
        delay->process(inputs, outputs, &transport, 512);
    // Four blocks at an unchanged tempo must not lead to a single tempo call.
    EXPECT_EQ(delay->calls, 0);

    // At 240 BPM a sixteenth is 2,756.25 frames; the impulse of the first block at the new
    // tempo comes back there, not at 120's 5,512.5.
    transport.tempo = 240.0f;
    // 8192 frames are sixteen whole blocks, and long enough to hold the echo at either tempo. An
    // engine still running at 120 BPM would therefore show up as a late onset, not as a missing
    // one.
    std::vector<float> impulse = testsupport::impulse(8192);
    std::vector<float> left(impulse.size());
    std::vector<float> right(impulse.size());
    for (size_t at = 0; at < impulse.size(); at += 512) {
        float* in[2] = {impulse.data() + at, impulse.data() + at};
        float* o[2] = {left.data() + at, right.data() + at};
        delay->process(in, o, &transport, 512);
    }
    // Sixteen blocks ran at 240 BPM, but only the first of them differs from the tempo already
    // applied.
    EXPECT_EQ(delay->calls, 1);
    // The engine still had 120 when the call arrived, so the change went through setTempo and not
    // past it.
    EXPECT_FLOAT_EQ(delay->engineTempoBefore, 120.0f);
    EXPECT_FLOAT_EQ(delay->getTempo(), 240.0f);
    const size_t onset = firstAbove(left, 0.05f);
    EXPECT_NEAR(double(onset), 2756.0, 3.0);
}

TEST_F(CFXDelayTest, WidthAndMixReachTheEngineScaled)
{
    EffectRef<CFXDelay> delay = make();
    libFX_Quorvel::libFXDelay* engine = delay->getEngine();
    set(delay.get(), CFXDelay::kStereoWidth, 100.0f);
    // The property counts in percent from 0 to 100, the engine from 0 to 1.
    EXPECT_FLOAT_EQ(engine->getWidth(), 1.0f);
    set(delay.get(), CFXDelay::kStereoWidth, 50.0f);
    EXPECT_FLOAT_EQ(engine->getWidth(), 0.5f);
    set(delay.get(), CFXDelay::kMix, 0.2f);
    EXPECT_FLOAT_EQ(engine->getMix(), 0.2f);

    // A modulation pair moves the value the engine gets (offset +0.5 of the travel).
    float* pair = delay->getParameter(CFXDelay::kMix);
    // The parameter is a pair of floats: the set value first, the modulation offset second.
    // Writing the offset directly tells nobody, hence the explicit notification. The offset is
    // scaled by the range: 0.2 + 0.5 x (1 - 0) = 0.7.
    ASSERT_NE(pair, nullptr);
    pair[1] = 0.5f;
    delay->getProperty(CFXDelay::kMix)->notifyChange();
    EXPECT_NEAR(engine->getMix(), 0.7f, 1e-5f);
    // Clears the offset again, so that the send mode checks start from the set value alone.
    pair[1] = 0.0f;

    // In send mode any mix goes in fully wet, and the mix is no longer automatable.
    delay->setSendMode(true);
    // Holds right after the switch, without a property having been touched in between.
    EXPECT_FLOAT_EQ(engine->getMix(), 1.0f);
    EXPECT_FALSE(delay->getProperty(CFXDelay::kMix)->isAutomatable());
    for (float v : {0.0f, 0.3f, 0.9f}) {
        set(delay.get(), CFXDelay::kMix, v);
        EXPECT_FLOAT_EQ(engine->getMix(), 1.0f);
    }
    // An offset of -1 would pull any set mix down to 0 or below; in send mode it must not get
    // through either.
    pair[1] = -1.0f;
    delay->getProperty(CFXDelay::kMix)->notifyChange();
    EXPECT_FLOAT_EQ(engine->getMix(), 1.0f);
}

TEST_F(CFXDelayTest, ANoteOnRestartsTheEchoesOnlyWhileTheResetIsOn)
{
    // A steady wet echo of a 1 kHz tone, then a note-on at frame 10 of the next call.
    const std::vector<float> tone = testsupport::sine(1000.0, 44100.0, 8192 + 256, 0.5f);
    const std::vector<float> before(tone.begin(), tone.begin() + 8192);
    const std::vector<float> after(tone.begin() + 8192, tone.end());
    // The editor is shown in a frame, as the effect page shows it: only a shown editor flashes.
    auto echoAfterNote = [&](bool resetOn, bool sendNote, bool* flashed) {
        // Declared before the effect, so the frame is still alive when the effect is released at
        // the end of the lambda. Each call makes a fresh effect, which gives the three runs the
        // same history.
        Merra::CFrame frame(Merra::CRect(0, 0, 572, 320));
        EffectRef<CFXDelay> delay = make();
        plainEcho(delay.get(), 10.0f);
        set(delay.get(), CFXDelay::kResetOnMidiId, resetOn ? 1.0f : 0.0f);
        delay->createEditor();
        delay->attachEditorContext(&frame);
        harness.run(delay.get(), before);
        // The event goes in between the two renders, so its offset of 10 counts from the first
        // frame of the second one. The record lives only to the end of this block; nothing may
        // read it through its address during the render.
        if (sendNote) {
            const Ostra::MidiRecord record = noteOn(10);
            delay->onMidiEvent(&record);
        }
        HarnessRender out = harness.run(delay.get(), after);
        *flashed = static_cast<Merra::CFXDelayEditor*>(delay->getEditor())->isFlashPending();
        delay->detachEditor();
        return out.left;
    };
    bool flashed = false;
    const std::vector<float> reference = echoAfterNote(false, false, &flashed);
    // Guards the comparisons below: if the reference were silent, the fade check would skip its
    // frames and the silence check would mean nothing.
    ASSERT_GT(*std::max_element(reference.begin(), reference.end()), 0.4f);

    // With the reset off the note must leave no trace, so the samples have to match exactly.
    EXPECT_EQ(echoAfterNote(false, true, &flashed), reference);
    EXPECT_FALSE(flashed);

    const std::vector<float> restarted = echoAfterNote(true, true, &flashed);
    EXPECT_TRUE(flashed);
    // Frames ahead of the note's offset belong to the old echo and stay as they were, which shows
    // that the reset starts at the event's frame and not at the start of the block.
    for (size_t n = 0; n < 10; ++n)
        EXPECT_FLOAT_EQ(restarted[n], reference[n]) << n;
    // A linear fade over the 88 frames from the note on, then silence until the cleared line
    // has refilled (10 ms).
    for (size_t n = 11; n < 10 + 88; ++n) {
        // Near the zero crossings of the tone the quotient would mostly magnify rounding, so only
        // samples of 0.2 and more are measured. At frame 54 the expected gain is 1 - 44 / 88 =
        // 0.5.
        if (std::fabs(reference[n]) < 0.2f)
            continue;
        const double gain = double(restarted[n]) / double(reference[n]);
        EXPECT_NEAR(gain, 1.0 - double(n - 10) / 88.0, 0.05) << n;
    }
    // The cleared line needs 441 frames to deliver an echo again, so nothing can return within the
    // 256 frames rendered here.
    for (size_t n = 10 + 88; n < 256; ++n)
        EXPECT_LT(std::fabs(restarted[n]), 1e-3f) << n;
}

TEST_F(CFXDelayTest, SendModeAddsTheSideChainMixAndShapesTheOutput)
{
    EffectRef<CFXDelay> delay = make();
    // A second effect with the same echo but without send mode serves as the reference for both
    // renders.
    EffectRef<CFXDelay> plain = make();
    for (CFXDelay* d : {delay.get(), plain.get()})
        plainEcho(d, 5.0f);
    delay->setSendMode(true);
    CFXMiniChain* chain = delay->getSideChain();
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->getSyncMode(), 0);
    ASSERT_EQ(delay->getParameterCount(), 17);
    Ostra::ParameterProperty* scMix = delay->getProperty(16);
    ASSERT_NE(scMix, nullptr);
    EXPECT_STREQ(scMix->getShortName(), "SC MIX");
    EXPECT_EQ(scMix->getNormalizedValue(), 0.0f);
    EXPECT_EQ(delay->getParameter(16), chain->getParameter(CFXMiniChain::kMix));
    // In send mode parameter index 15 leads to the chain's mix pair just as index 16 does.
    EXPECT_EQ(delay->getParameter(15), chain->getParameter(CFXMiniChain::kMix));
    // Switching on a mode that is already on must neither replace the chain, which would leave the
    // pointer above dangling, nor add an eighteenth parameter.
    delay->setSendMode(true);
    EXPECT_EQ(delay->getSideChain(), chain);
    EXPECT_EQ(delay->getParameterCount(), 17);

    // With the chain's mix at 0 the output is the plain wet delay behind the chain's own
    // 66-frame line; at 1 the chain shapes it.
    const std::vector<float> noise = testsupport::noise(4096, 7, 0.5f);
    delay->sideChainTrigger();
    HarnessRender withZero = harness.run(delay.get(), noise);
    HarnessRender reference = harness.run(plain.get(), noise);
    EXPECT_EQ(withZero.allocations, 0);
    // Starts at 66 because n - 66 is unsigned and would wrap around for smaller n.
    for (size_t n = 66; n < noise.size(); ++n)
        ASSERT_NEAR(withZero.left[n], reference.left[n - 66], 1e-6f) << n;

    scMix->setNormalizedAndNotify(1.0f);
    delay->sideChainTrigger();
    HarnessRender shaped = harness.run(delay.get(), noise);
    // The reference is rendered again instead of reused: both effects have now had the same noise
    // twice, so echoes left over from the first pass are alike in both outputs.
    HarnessRender again = harness.run(plain.get(), noise);
    EXPECT_EQ(shaped.allocations, 0);
    double difference = 0.0;
    for (size_t n = 66; n < noise.size(); ++n)
        difference += std::fabs(double(shaped.left[n]) - double(again.left[n - 66]));
    // At mix 0 the tolerance of 1e-6 over some 4,000 frames adds up to about 0.004, so a sum above
    // 1 is a real change of the signal and not rounding.
    EXPECT_GT(difference, 1.0);
}

TEST_F(CFXDelayTest, StateRoundTripsWithTheSideChainAndAcceptsABarePropertyChunk)
{
    EffectRef<CFXDelay> source = make();
    source->setSendMode(true);
    set(source.get(), CFXDelay::kFeedback, 0.8f);
    set(source.get(), CFXDelay::kResetOnMidiId, 1.0f);
    // Property 16 exists only after setSendMode, so the order of these calls matters.
    source->getProperty(16)->setNormalizedAndNotify(0.6f);
    const std::vector<uint8_t> state = fxtest::chunkOf(source.get());
    ASSERT_FALSE(state.empty());

    EffectRef<CFXDelay> target = make();
    // The target goes into send mode before the state is loaded, so that it has a side chain to
    // compare afterwards.
    target->setSendMode(true);
    target->setChunk(state.data(), int32_t(state.size()));
    EXPECT_FLOAT_EQ(target->getProperty(CFXDelay::kFeedback)->getValue(), 0.8f);
    // Loading has to reach the engine too; a restored property alone would show the right value
    // over the wrong sound.
    EXPECT_FLOAT_EQ(target->getEngine()->getFeedback(), 0.8f);
    EXPECT_TRUE(target->isResetOnMidi());
    EXPECT_NEAR(target->getSideChain()->getProperty(CFXMiniChain::kMix)->getNormalizedValue(), 0.6f, 1e-6f);

    // An older bare property chunk: the parameters come back, the side chain syncs on the
    // first note again.
    set(source.get(), CFXDelay::kFeedback, 0.25f);
    void* bare = nullptr;
    int32_t bareSize = 0;
    // The qualified name bypasses virtual dispatch and calls the base class's version, which
    // yields the property chunk without the side chain's part.
    source->CInsertFX::getChunk(&bare, &bareSize);
    ASSERT_GT(bareSize, 4);
    ASSERT_EQ(std::memcmp(bare, "ppCh", 4), 0);
    // Copied at once, so the test does not rely on how long the buffer behind the pointer stays
    // valid.
    const std::vector<uint8_t> bareCopy(static_cast<uint8_t*>(bare), static_cast<uint8_t*>(bare) + bareSize);
    // Moves the sync mode away from 0 first; otherwise finding 0 after the load would prove
    // nothing.
    target->getSideChain()->setSyncMode(1);
    target->setChunk(bareCopy.data(), int32_t(bareCopy.size()));
    EXPECT_FLOAT_EQ(target->getProperty(CFXDelay::kFeedback)->getValue(), 0.25f);
    EXPECT_EQ(target->getSideChain()->getSyncMode(), 0);

    // A state without the property entry leaves the parameters alone.
    target->setChunk(nullptr, 0);
    EXPECT_FLOAT_EQ(target->getProperty(CFXDelay::kFeedback)->getValue(), 0.25f);
}

TEST_F(CFXDelayTest, BypassTailAndProcessWithoutAllocation)
{
    EffectRef<CFXDelay> delay = make();
    plainEcho(delay.get(), 10.0f);
    HarnessRender echo = harness.run(delay.get(), testsupport::impulse(1024));
    EXPECT_EQ(echo.allocations, 0);
    // 10 ms, as the engine places it (two frames of its own latency allowed).
    EXPECT_NEAR(double(firstAbove(echo.left, 0.5f)), 441.0, 3.0);
    // The 1024 frames end well after the first echo, yet the tail still counts as active; one
    // second of silence then has to end it.
    EXPECT_TRUE(delay->isTailActive());
    // The filters' decay counts as sound until it drops below the silence threshold.
    harness.run(delay.get(), std::vector<float>(44100, 0.0f));
    EXPECT_FALSE(delay->isTailActive());

    // A tempo change inside the render allocates nothing either.
    harness.transport.tempo = 97.0f;
    set(delay.get(), CFXDelay::kSync, 1.0f);
    // With sync now on, the first block brings both the new tempo and a new delay time, and the
    // render must cope with the two without touching the heap.
    HarnessRender synced = harness.run(delay.get(), testsupport::noise(2048, 3, 0.5f));
    EXPECT_EQ(synced.allocations, 0);

    const std::vector<float> noise = testsupport::noise(512, 5, 0.5f);
    delay->setBypass(true);
    EXPECT_EQ(delay->getEngine()->getMode(), 1);
    // The noise just rendered has left echoes in the line, but a bypassed effect reports no tail
    // for them.
    EXPECT_FALSE(delay->isTailActive());
    HarnessRender passed = harness.run(delay.get(), noise);
    // Bypass hands the input on bit for bit, with no fade or old echo mixed in.
    EXPECT_EQ(passed.left, noise);
    delay->setBypass(false);
    EXPECT_EQ(delay->getEngine()->getMode(), 0);
}

TEST_F(CFXDelayTest, WithoutItsEngineTheEffectCopiesAndReportsNoTail)
{
    // The argument false leaves the engine out. The calls below all have to cope with a null
    // engine, and the reset is switched on before the note so that the note takes the path that
    // would restart the echoes.
    EffectRef<CFXDelay> delay(new CFXDelay(false));
    EXPECT_EQ(delay->getEngine(), nullptr);
    EXPECT_EQ(delay->getPatternNames(), nullptr);
    set(delay.get(), CFXDelay::kTime, 20.0f);
    const Ostra::MidiRecord record = noteOn(0);
    set(delay.get(), CFXDelay::kResetOnMidiId, 1.0f);
    delay->onMidiEvent(&record);
    delay->setBypass(true);
    delay->setBypass(false);
    delay->setLock(nullptr);
    const std::vector<float> noise = testsupport::noise(300, 9, 0.5f);
    fxtest::StereoRender out = fxtest::render(delay.get(), noise);
    // The effect still has to fill its outputs: both channels carry the input unchanged instead of
    // staying unwritten.
    EXPECT_EQ(out.left, noise);
    EXPECT_EQ(out.right, noise);
    EXPECT_FALSE(delay->isTailActive());
}

}  // namespace
