/*
 * Drives CPitchModule through a small voice engine: a case writes normalized parameters, has the
 * module apply them, starts voices, renders blocks and reads the ratios left in the voice. Key
 * tracking, bend, glide and envelope all meet in the first ratio, which multiplies the voice's
 * start frequency. Blocks are 64 frames unless a case asks for another length, and several
 * expected values depend on where a block begins. Other cases cover modulation sources and
 * targets, tempo, speed texts and saved state.
 */
#include "source/engine/pitch/CPitchModule.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "source/modmatrix/CModHandler.h"
#include "source/presets/StoredValue.h"
#include "support/engine/VoiceModuleRig.h"

using enginetest::VoiceModuleRig;

namespace {

const param_descriptor_t& descriptor(int32_t k) { return CPitchModule::descriptorTable()[k]; }

void setPitch(VoiceModuleRig& rig, int32_t k, float plain, int32_t module = 0)
{
    rig.pitchParams(module)[k] = descriptor(k).toNormalized(plain);
    rig.pitch(module).applyParameter(k);
}

// What the oscillator plays.
float sounding(const voice_t* v) { return v->startFrequency * v->pitchRatios[0]; }

// A shape that rises straight from 0 to 1 over the given time.
void risingEnvelope(CPitchModule& module, double ms)
{
    // The envelope runs from level 0 to one point at level 1, which the module turns into -1 to
    // +1. updateAllPoints comes after both edits, so that it works on the finished shape.
    libFX::CNPointEnvelope& e = module.getEnvelope();
    e.clearPoints();
    libFX::NPoint point;
    point.timeMs = ms;
    point.level = 1.0f;
    e.insertPoint(-1, point);
    e.startLevel = 0.0f;
    e.updateAllPoints();
}

std::string speedText(float plain)
{
    char text[kParamTextCapacity];
    CPitchModule::formatPitchEnvSpeed(text, nullptr, plain, 16);
    return text;
}

}  // namespace

TEST(CPitchModule, KeyTracking)
{
    VoiceModuleRig rig;
    // Key 60 is the centre, and the pitch is that of 60 + track x (key - 60). Tracking 0 sends key
    // 100 to 60, tracking -1 sends 72 to 48, and -400 becomes 520, far past the ceiling of 22050
    // Hz.
    CPitchModule& p = rig.pitch(0);
    EXPECT_NEAR(p.keyToFrequency(69), 440.0f, 1e-3);
    EXPECT_NEAR(p.keyToFrequency(60), 261.6256f, 1e-3);
    setPitch(rig, CPitchModule::kKeytrack, 0.0f);
    EXPECT_NEAR(p.keyToFrequency(100), 261.6256f, 1e-3);
    setPitch(rig, CPitchModule::kKeytrack, -1.0f);
    EXPECT_NEAR(p.keyToFrequency(72), 130.8128f, 1e-3);
    EXPECT_NEAR(p.keyToFrequency(-400), 22050.0f, 1e-3);

    VoiceModuleRig plain;
    // A range of 0 takes the envelope out of the pitch, so that the ratio shows only key tracking,
    // bend and glide.
    setPitch(plain, CPitchModule::kRange, 0.0f);
    voice_t* v = plain.startVoice(0, 69);
    plain.renderBlock();
    EXPECT_EQ(v->pitchModule, 0);
    EXPECT_NEAR(v->baseFrequency, 440.0f, 1e-3);
    EXPECT_FLOAT_EQ(v->pitchRatios[0], 1.0f);
    EXPECT_NEAR(sounding(v), 440.0f, 1e-3);
}

// A held note's ratio follows a key-track change at the next block and comes back to the bit when
// the change is undone.
TEST(CPitchModule, HeldNoteFollowsKeyTrackChangesBlockByBlock)
{
    VoiceModuleRig rig;
    setPitch(rig, CPitchModule::kRange, 0.0f);
    voice_t* v = rig.startVoice(0, 72);
    rig.renderBlock();
    rig.renderBlock();
    const float tracked = v->pitchRatios[0];
    EXPECT_NEAR(sounding(v), 523.2511f, 1e-2);
    // The note keeps its start frequency of 523.25 Hz, so the change has to arrive through the
    // ratio, which falls to 0.5.
    setPitch(rig, CPitchModule::kKeytrack, 0.0f);
    rig.renderBlock();
    EXPECT_NEAR(sounding(v), 261.6256f, 1e-2) << "every key plays the centre's pitch";
    setPitch(rig, CPitchModule::kKeytrack, 1.0f);
    rig.renderBlock();
    EXPECT_EQ(std::bit_cast<uint32_t>(v->pitchRatios[0]), std::bit_cast<uint32_t>(tracked));
}

TEST(CPitchModule, PitchBend)
{
    struct Row {
        const char* name;
        float bend;
        float up;
        float down;
        float semitones;
    };
    const Row rows[] = {
        {"+1 with up 12", 1.0f, 12.0f, 12.0f, 12.0f},
        {"-1 with down 2", -1.0f, 12.0f, 2.0f, -2.0f},
        {"+0.5 with up 2", 0.5f, 2.0f, 12.0f, 1.0f},
    };
    // The bend is scaled by the range for its direction: 0.5 with 2 up gives 1 semitone, a ratio
    // of 1.0595.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VoiceModuleRig rig;
        setPitch(rig, CPitchModule::kRange, 0.0f);
        setPitch(rig, CPitchModule::kBendUp, row.up);
        setPitch(rig, CPitchModule::kBendDown, row.down);
        voice_t* v = rig.startVoice(0, 60);
        rig.renderBlock(1);
        rig.pitch(0).setPitchBend(row.bend);
        rig.renderBlock(1);  // inertia 0 settles within one sample
        EXPECT_NEAR(v->pitchRatios[0], std::exp2(row.semitones / 12.0f), 1e-5);
        EXPECT_FLOAT_EQ(v->keyOffset, row.semitones);
        // The second and third ratios bracket the first one and 1: they are 1 and 2 for +12
        // semitones, about 0.891 and 1 for -2.
        EXPECT_EQ(v->pitchRatios[1], std::min(v->pitchRatios[0], 1.0f));
        EXPECT_EQ(v->pitchRatios[2], std::max(v->pitchRatios[0], 1.0f));
    }

    VoiceModuleRig slow;
    setPitch(slow, CPitchModule::kRange, 0.0f);
    setPitch(slow, CPitchModule::kBendUp, 12.0f);  // its initial value is 0
    setPitch(slow, CPitchModule::kBendInertia, 0.5f);
    voice_t* v = slow.startVoice(0, 60);
    slow.pitch(0).setPitchBend(1.0f);
    slow.renderBlock(1);
    EXPECT_LT(v->pitchRatios[0], 1.9f);
    // 200 blocks are 12800 samples, nearly 13 time constants, so what is still missing from the
    // bend is far below 1e-4.
    for (int i = 0; i < 200; ++i)  // a time constant of about 1000 samples
        slow.renderBlock();
    EXPECT_NEAR(v->pitchRatios[0], 2.0f, 1e-4);
}

TEST(CPitchModule, PortamentoGlidesLinearlyInHertz)
{
    VoiceModuleRig rig;
    setPitch(rig, CPitchModule::kRange, 0.0f);
    setPitch(rig, CPitchModule::kPortaMode, 2.0f);  // POLY
    // This note is there to leave a last key behind, from which the second one glides.
    rig.startVoice(0, 60);
    rig.renderBlock(1);
    voice_t* v = rig.startVoice(0, 72);
    const float from = rig.pitch(0).keyToFrequency(60);
    const float to = rig.pitch(0).keyToFrequency(72);
    EXPECT_FLOAT_EQ(v->startFrequency, to);
    std::vector<float> f;
    int32_t glidingFrames = 0;
    for (int i = 0; i < 500; ++i) {
        rig.renderBlock(1);
        f.push_back(sounding(v));
        // With blocks of one frame, the sum of the flags is a count of frames.
        glidingFrames += v->gliding;
    }
    // 0.1 of the time gives 1000 x 0.01 ms: 441 samples, the last ending at its block's start.
    EXPECT_NEAR(glidingFrames, 440, 1);
    EXPECT_NEAR(f[0], from + (to - from) / 441.0f * 0.0f, 0.5f);
    // Linear in hertz puts the middle of this octave near 392 Hz; a glide linear in semitones
    // would be at 370 Hz.
    EXPECT_NEAR(f[220], from + (to - from) * 220.0f / 441.0f, 0.5f);
    EXPECT_FLOAT_EQ(f[499], to);
    EXPECT_EQ(v->glideFromKey, 60.0f);
    EXPECT_EQ(v->glideToKey, 72.0f);

    // With blocks of 64 the glide ends at the start of the block it would end in (frame 384).
    VoiceModuleRig blocks;
    setPitch(blocks, CPitchModule::kRange, 0.0f);
    setPitch(blocks, CPitchModule::kPortaMode, 2.0f);
    blocks.startVoice(0, 60);
    voice_t* w = blocks.startVoice(0, 72);
    for (int b = 0; b < 6; ++b) {
        blocks.renderBlock();
        EXPECT_EQ(w->gliding, 1) << b;
    }
    // The seventh block covers frames 384 to 447. The glide's end at 441 lies inside it, so the
    // target plays from its first frame.
    blocks.renderBlock();
    EXPECT_EQ(w->gliding, 0);
    EXPECT_FLOAT_EQ(sounding(w), to);
}

TEST(CPitchModule, PolyModesAndTheSplitKey)
{
    {
        SCOPED_TRACE("POLY LEGATO: a phrase's first 49 ms do not glide");
        VoiceModuleRig rig;
        setPitch(rig, CPitchModule::kPortaMode, 3.0f);
        // tickMs sets the time at which the next note arrives. 1030 is 30 ms into its phrase and
        // does not glide; 2100 is 100 ms into the next phrase and does.
        rig.tickMs = 1000;
        voice_t* a = rig.startVoice(0, 60);
        rig.tickMs = 1030;
        voice_t* b = rig.startVoice(0, 64);
        EXPECT_EQ(rig.pitch(0).getVoiceState(b->poolPosition).current.active, 0);
        // With both voices released, the note at 2000 opens a new phrase and again has no glide.
        rig.releaseVoice(a);
        rig.releaseVoice(b);
        rig.tickMs = 2000;
        voice_t* c = rig.startVoice(0, 67);
        EXPECT_EQ(rig.pitch(0).getVoiceState(c->poolPosition).current.active, 0);
        rig.tickMs = 2100;
        voice_t* d = rig.startVoice(0, 70);
        const PitchGlide& g = rig.pitch(0).getVoiceState(d->poolPosition).current;
        EXPECT_EQ(g.active, 1);
        EXPECT_EQ(g.startKey, 67.0f);
    }
    {
        SCOPED_TRACE("POLY: a key below the split neither glides nor becomes the last key");
        VoiceModuleRig rig;
        setPitch(rig, CPitchModule::kPortaMode, 2.0f);
        rig.pitch(0).setSplitKey(48);
        rig.startVoice(0, 60);
        // Key 40 lies under the split. The next note has to glide from 60, which shows that 40 was
        // not remembered.
        voice_t* low = rig.startVoice(0, 40);
        EXPECT_EQ(rig.pitch(0).getVoiceState(low->poolPosition).current.active, 0);
        voice_t* high = rig.startVoice(0, 64);
        EXPECT_EQ(rig.pitch(0).getVoiceState(high->poolPosition).current.startKey, 60.0f);
    }
    {
        SCOPED_TRACE("a mode change ends the module's voices");
        VoiceModuleRig rig;
        rig.startVoice(0, 60);
        rig.startVoice(1, 60);
        // Only module 0 changes its mode, so the voice on module 1 is the one left.
        setPitch(rig, CPitchModule::kPortaMode, 1.0f);
        rig.renderBlock();
        EXPECT_EQ(rig.engine().pool().getActiveCount(), 1);
    }
}

TEST(CPitchModule, EnvelopeStepsFlipAndRange)
{
    struct Row {
        const char* name;
        float steps;
        float flip;
    };
    const Row rows[] = {{"continuous", 0.0f, 0.0f}, {"steps 1", 1.0f, 0.0f}, {"flip 0.5", 0.0f, 0.5f},
                        {"flip 1", 0.0f, 1.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VoiceModuleRig rig;
        setPitch(rig, CPitchModule::kRange, 12.0f);
        setPitch(rig, CPitchModule::kSteps, row.steps);
        setPitch(rig, CPitchModule::kFlip, row.flip);
        risingEnvelope(rig.pitch(0), 100.0);  // 4410 samples up
        voice_t* v = rig.startVoice(0, 60);
        std::vector<float> values;
        // 80 blocks are 5120 frames, past the 4410 of the rise, so the top level is compared as
        // well.
        for (int b = 0; b < 80; ++b) {
            rig.renderBlock();
            values.push_back(rig.pitch(0).getEnvelopeValues()[v->poolPosition]);
        }
        // The value latched at frame 64 b of the rise, e = 2 x (64 b / 4410) - 1.
        for (int b = 0; b < 80; ++b) {
            const float e = std::min(1.0f, 64.0f * b / 4410.0f);
            float expected = 2.0f * e - 1.0f;
            // One step leaves three values: -1 in the lower half of the rise, 0 in the upper half
            // and +1 at the top. At block 35 the level is 2240 / 4410 = 0.508, so the continuous
            // value is 0.016 and the stepped one 0.
            if (row.steps == 1.0f)
                expected = e < 0.5f ? -1.0f : (e < 1.0f ? 0.0f : 1.0f);
            // Flip scales by 1 - 2 x flip: 0.5 flattens the shape to 0 and 1 turns it upside down.
            expected *= 1.0f - 2.0f * row.flip;
            ASSERT_NEAR(values[static_cast<size_t>(b)], expected, 2e-3) << b;
        }
        // The last block's pitch follows the latched value over the range.
        EXPECT_NEAR(v->pitchRatios[0], std::exp2(values.back() * 12.0f / 12.0f), 1e-4);
    }
}

TEST(CPitchModule, VoicesBeforeTheirStartReportNoEnvelope)
{
    VoiceModuleRig rig;
    mod_source_t* perVoice = rig.engine().matrix().findSourceByName("MMX_PITCH_ENV_0_pv");
    mod_source_t* newest = rig.engine().matrix().findSourceByName("MMX_PITCH_ENV_0");
    ASSERT_NE(perVoice, nullptr);
    ASSERT_NE(newest, nullptr);
    EXPECT_STREQ(perVoice->displayName, "Pitch1 Envelope (voice)");
    EXPECT_NE(rig.engine().matrix().findSourceByName("MMX_PITCH_LEGATO_0_pv"), nullptr);
    risingEnvelope(rig.pitch(0), 10.0);
    voice_t* early = rig.startVoice(0, 60);
    voice_t* late = rig.startVoice(0, 64, 1.0f, 0);
    // This note-on puts the late voice's start 200 frames ahead, beyond the 64 frames updated
    // below. It therefore reports 0, while the early voice, at the bottom of its rise, reports -1.
    rig.pitch(0).noteOn(late, 200);
    // No block is rendered in this case, so the sub-block counter is stepped by hand before the
    // update.
    ++*rig.engine().core().getSubBlockCounter();
    CPitchModule::updateEnvelopeSourcePerVoice(64, &rig.pitch(0));
    EXPECT_EQ(perVoice->values[late->poolPosition], 0.0f);
    EXPECT_EQ(perVoice->values[early->poolPosition], -1.0f);
    EXPECT_EQ(late->pitchRatios[1], 1.0f);
    EXPECT_EQ(late->pitchRatios[2], 1.0f);

    // The newest voice's value, and 0 once that voice has left the engine.
    CPitchModule::updateEnvelopeSource(64, &rig.pitch(0));
    EXPECT_EQ(newest->values[0], 0.0f);  // the newest is the late one
    rig.pitch(0).noteOn(early, -1);  // newest again, without a restart
    // Five updates of 64 frames are 320 of the 441 frames the rise takes, enough for the value to
    // leave -1.
    for (int b = 0; b < 5; ++b) {
        ++*rig.engine().core().getSubBlockCounter();
        CPitchModule::updateEnvelopeSource(64, &rig.pitch(0));
    }
    EXPECT_GT(newest->values[0], -1.0f);
    EXPECT_EQ(newest->values[0], rig.pitch(0).getEnvelopeValues()[early->poolPosition]);
    // Marking and collecting take the voice out of the pool. The source must then drop to 0 and
    // not hold the last value of a voice that is gone.
    rig.engine().pool().markVoiceFinished(early->poolPosition);
    rig.engine().pool().collectFinishedVoices(0, -1, nullptr);
    CPitchModule::updateEnvelopeSource(64, &rig.pitch(0));
    EXPECT_EQ(newest->values[0], 0.0f);
}

TEST(CPitchModule, CountdownsStayAtTheirIdleValue)
{
    VoiceModuleRig rig;
    setPitch(rig, CPitchModule::kPortaMode, 2.0f);
    rig.startVoice(0, 60);
    voice_t* v = rig.startVoice(0, 72);  // a glide from a key parks the pending countdown at -100
    for (int b = 0; b < 50; ++b)
        rig.renderBlock();
    // The state is taken by reference, so the checks after the retrigger read the new values
    // through the same name.
    const CPitchModule::PitchVoiceState& s = rig.pitch(0).getVoiceState(v->poolPosition);
    EXPECT_EQ(s.startDelay, -1);
    EXPECT_EQ(s.pending.countdown, -100);
    rig.pitch(0).retriggerVoicePitch(v, 3);
    for (int b = 0; b < 10; ++b)
        rig.renderBlock();
    // The delay of 3 frames has long run out: the countdown rests at -1, not at the parked -100,
    // and no glide is left pending.
    EXPECT_EQ(s.pending.countdown, -1);
    EXPECT_EQ(s.pending.active, 0);
}

TEST(CPitchModule, RetriggerGlidesFromTheOldPitch)
{
    VoiceModuleRig rig;
    setPitch(rig, CPitchModule::kRange, 0.0f);
    setPitch(rig, CPitchModule::kPortaMode, 1.0f);  // LEGATO
    voice_t* v = rig.startVoice(0, 60);
    rig.renderBlock();
    const float from = sounding(v);
    // The keys are set in the voice before the call, which is given only the voice and a delay.
    v->previousKey = 60;
    v->key = 67;
    rig.pitch(0).retriggerVoicePitch(v, 10);
    const float to = rig.pitch(0).keyToFrequency(67);
    EXPECT_FLOAT_EQ(v->baseFrequency, to);
    // One frame is still inside the delay of 10: the base frequency has moved to the new key, the
    // sound has not.
    rig.renderBlock(1);
    EXPECT_NEAR(sounding(v), from, 1e-3);  // the settled frequency keeps the old pitch meanwhile
    for (int b = 0; b < 20; ++b)
        rig.renderBlock();
    EXPECT_NEAR(sounding(v), to, 1e-2);
    // The glide ends at the start of its last block, before the per-frame step would set 1.
    EXPECT_GT(rig.pitch(0).getLegatoValue(), 0.9f);
    EXPECT_EQ(v->gliding, 0);
}

TEST(CPitchModule, SpeedTextsAndEntry)
{
    struct Shown {
        float plain;
        const char* text;
    };
    // From 0 upwards the speed is 1 + 9 x plain, below 0 it is 1 / (1 + 9 x |plain|): 1/3 gives 4
    // and -7/9 gives 1/8. The neutral speed is written 1.00, not X1.
    for (const Shown& row : {Shown{0.0f, "1.00"}, Shown{0.5f, "5.50"}, Shown{1.0f, "X10"}, Shown{-1.0f, "1/10"},
                             Shown{1.0f / 3.0f, "X4"}, Shown{-1.0f / 3.0f, "1/4"}, Shown{-7.0f / 9.0f, "1/8"}}) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(speedText(row.plain), row.text);
    }
    struct Typed {
        const char* text;
        float plain;
    };
    const param_descriptor_t* d = &descriptor(CPitchModule::kEnvSpeed);
    // Typed text goes the other way. A comma is read as the decimal sign and the number is
    // rounded, so 3,9 becomes 4. A negative number counts as a fraction, so -2 is 1/2. Text
    // without a number gives 0, and values past the ends stop at -1 or 1.
    for (const Typed& row : {Typed{"4", 1.0f / 3.0f}, Typed{"1/4", -1.0f / 3.0f}, Typed{"0", 0.0f},
                             Typed{"x", 0.0f}, Typed{"3,9", 1.0f / 3.0f}, Typed{"1/0", -1.0f},
                             Typed{"1e999", 1.0f}, Typed{"-2", -1.0f / 9.0f}}) {
        SCOPED_TRACE(row.text);
        EXPECT_NEAR(CPitchModule::parsePitchEnvSpeed(row.text, nullptr, d), row.plain, 1e-6);
    }
    char text[kParamTextCapacity];
    // 2.99 shows the name of mode 3, so the value is rounded; cutting off the fraction would show
    // POLY.
    CPitchModule::formatPortaMode(text, nullptr, 2.99f, 16);
    EXPECT_STREQ(text, "POLY LEGATO");
}

TEST(CPitchModule, SpeedAndItsOffset)
{
    struct Row {
        const char* name;
        float base;
        float offset;
        float speed;
    };
    // The offset is added to the plain value and the speed goes to a whole step: 0.3 gives 3.7 and
    // lands on 4, while -1 + 0.3 gives 1 / 7.3 and lands on 1/7.
    const Row rows[] = {{"neutral", 0.0f, 0.0f, 1.0f},      {"top", 1.0f, 0.0f, 10.0f},
                        {"bottom", -1.0f, 0.0f, 0.1f},      {"+0.3 offset at 0", 0.0f, 0.3f, 4.0f},
                        {"+0.3 offset at -1", -1.0f, 0.3f, 1.0f / 7.0f}, {"-0.05 rounds to 0", 0.0f, -0.0001f, 1.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VoiceModuleRig rig;
        *rig.pitch(0).getModulationOffset(CPitchModule::kEnvSpeed) = row.offset;
        // The offset must be in place before this call, because applying the parameter is what
        // combines the two.
        setPitch(rig, CPitchModule::kEnvSpeed, row.base);
        EXPECT_NEAR(rig.pitch(0).getEnvelope().speed, row.speed, 1e-5);
    }
}

TEST(CPitchModule, TempoSync)
{
    VoiceModuleRig rig;
    CPitchModule& p = rig.pitch(0);
    EXPECT_NEAR(p.getEnvelope().getPoint(0)->timeMs, 100.0, 1e-9);
    p.setEnvelopeTempo(60.0f);  // sync off: the times stay
    EXPECT_NEAR(p.getEnvelope().getPoint(0)->timeMs, 100.0, 1e-9);
    // Going back to 120 before sync is switched on gives a known start: halving the tempo then
    // doubles 100 ms to 200.
    p.setEnvelopeTempo(120.0f);
    setPitch(rig, CPitchModule::kEnvSync, 1.0f);
    p.setEnvelopeTempo(60.0f);
    EXPECT_NEAR(p.getEnvelope().getPoint(0)->timeMs, 200.0, 1e-4);
    // A tempo that is not a positive finite number is ignored: the times and the stored tempo both
    // stay.
    for (float bad : {0.0f, -120.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        p.setEnvelopeTempo(bad);
        EXPECT_NEAR(p.getEnvelope().getPoint(0)->timeMs, 200.0, 1e-4);
        EXPECT_EQ(p.getTempo(), 60.0f);
    }
}

TEST(CPitchModule, StateRoundTripsAndRescalesSyncedTimes)
{
    VoiceModuleRig rig;
    CPitchModule& source = rig.pitch(2);
    // Values that differ by index let a parameter loaded into the wrong place show up.
    for (int32_t k = 0; k < CPitchModule::kNumParams; ++k)
        rig.pitchParams(2)[k] = 0.07f * static_cast<float>(k);
    rig.pitchParams(2)[CPitchModule::kEnvSync] = 0.5f;  // sync on
    rig.pitchParams(2)[CPitchModule::kPortaMode] = 0.0f;
    // Sync has to be applied before the tempo is set, or the tempo change would leave the times
    // alone.
    source.applyParameter(CPitchModule::kEnvSync);
    source.setSplitKey(36);
    source.setEnvelopeTempo(100.0f);
    rig.services().setPitchPresetName(2, "Wobble");
    Core::CDataStore store;
    source.saveState(&store);

    VoiceModuleRig other;
    // The receiver keeps its own tempo. Times stored at 100 come out at two thirds of their length
    // at 150, so they span the same part of a beat.
    other.pitch(2).setEnvelopeTempo(150.0f);
    other.pitch(2).loadState(&store, -1, 0);
    for (int32_t k = 0; k < CPitchModule::kNumParams; ++k)
        EXPECT_NEAR(other.pitchParams(2)[k], rig.pitchParams(2)[k], 1e-6) << k;
    EXPECT_EQ(other.pitch(2).getSplitKey(), 36);
    EXPECT_STREQ(other.services().getPitchPresetName(2), "Wobble");
    EXPECT_EQ(other.pitch(2).getTempo(), 150.0f);
    const double stored = source.getEnvelope().getPoint(0)->timeMs;
    EXPECT_NEAR(other.pitch(2).getEnvelope().getPoint(0)->timeMs, stored * 100.0 / 150.0, 1e-3);
    EXPECT_FLOAT_EQ(other.pitch(2).getEnvelope().startLevel, 0.5f);

    // A stored tempo that is not a positive number counts as missing: 120.
    for (float bad : {0.0f, -50.0f, std::nanf("")}) {
        SCOPED_TRACE(bad);
        Core::CDataStore damaged;
        source.saveState(&damaged);
        damaged.set_folder("pitch/pitch%i", 2);
        // The fresh module runs at 120 as well, so with the fallback the times come through
        // unscaled.
        damaged.update_data("tempo", &bad, 4);
        VoiceModuleRig fresh;
        fresh.pitch(2).loadState(&damaged, -1, 0);
        EXPECT_NEAR(fresh.pitch(2).getEnvelope().getPoint(0)->timeMs, stored, 1e-3);
    }

    // The speed kept over a load when asked.
    other.pitchParams(2)[CPitchModule::kEnvSpeed] = 0.9f;
    other.pitch(2).loadState(&store, -1, CPitchModule::kKeepSpeedFlag);
    EXPECT_EQ(other.pitchParams(2)[CPitchModule::kEnvSpeed], 0.9f);

    // Another version reads only split key, tempo and preset name.
    Core::CDataStore older;
    older.set_folder("pitch");
    putStoredInt(&older, "pitch version", 99);
    older.set_folder("pitch/pitch%i", 2);
    putStoredInt(&older, "split_key", 12);
    // The store has no preset name, so the name falls back to Default. The speed stays at 0.9
    // although the keep flag is not passed.
    other.pitch(2).loadState(&older, -1, 0);
    EXPECT_EQ(other.pitch(2).getSplitKey(), 12);
    EXPECT_STREQ(other.services().getPitchPresetName(2), "Default");
    EXPECT_EQ(other.pitchParams(2)[CPitchModule::kEnvSpeed], 0.9f);

    // Version 100 without an envelope folder leaves the envelope empty.
    Core::CDataStore bare;
    bare.set_folder("pitch");
    putStoredInt(&bare, "pitch version", 100);
    other.pitch(2).loadState(&bare, -1, 0);
    EXPECT_EQ(other.pitch(2).getEnvelope().numPoints, 0);
    EXPECT_EQ(other.pitch(2).getEnvelope().mode, 0);
    EXPECT_EQ(other.pitch(2).getEnvelope().startLevel, 0.0f);
}

TEST(CPitchModule, HostileStatesLoadSafely)
{
    Core::CDataStore store;
    store.set_folder("pitch");
    putStoredInt(&store, "pitch version", 100);
    putStoredInt(&store, "num_params_per_pitch", 1 << 30);
    store.set_folder("pitch/pitch%i", 0);
    putStoredFloat(&store, "tempo", std::nanf(""));
    store.set_data("preset", "x", 1);  // no terminator
    store.set_folder("pitch/pitch%i/envelope", 0);
    putStoredInt(&store, "num_points", 1 << 30);
    putStoredFloat(&store, "start_level", std::numeric_limits<float>::infinity());
    putStoredInt(&store, "env_mode", 0x7FFFFFFF);
    putStoredInt(&store, "release_index", 1 << 30);
    putStoredFloat(&store, "point_0_time", std::nanf(""));
    putStoredFloat(&store, "point_1_level", -1e30f);

    VoiceModuleRig rig;
    // With sync on, the stored tempo, which is not a number, has a part in scaling the times.
    setPitch(rig, CPitchModule::kEnvSync, 1.0f);
    rig.pitch(0).loadState(&store, -1, 0);
    const libFX::CNPointEnvelope& e = rig.pitch(0).getEnvelope();
    EXPECT_EQ(e.numPoints, 4096);
    EXPECT_FLOAT_EQ(e.startLevel, 0.0f);
    EXPECT_STREQ(rig.services().getPitchPresetName(0), "x");
    voice_t* v = rig.startVoice(0, 60);
    // Rendering carries the loaded times and levels through to the ratio, where a NaN or an
    // infinity would show.
    for (int b = 0; b < 20; ++b) {
        rig.renderBlock();
        ASSERT_TRUE(std::isfinite(v->pitchRatios[0])) << b;
    }
}

TEST(CPitchModule, TargetsAndCopy)
{
    VoiceModuleRig rig;
    CModHandler& matrix = rig.engine().matrix();
    // Target names count modules from 1, so PITCH_1 belongs to module 0.
    mod_target_t* range = matrix.findTargetByName("PITCH_1_Range");
    ASSERT_NE(range, nullptr);
    EXPECT_STREQ(range->displayName, "PITCH1 Range");
    EXPECT_EQ(range->perVoice, 0);
    EXPECT_EQ(range->moduleKind(), 2);
    EXPECT_EQ(matrix.findTargetByName("PITCH_1_PBRangeUp"), nullptr);
    EXPECT_EQ(matrix.findTargetByName("PITCH_1_SYNC"), nullptr);
    EXPECT_NE(matrix.findTargetByName("PITCH_8_TIMESCALE"), nullptr);

    // A target change re-applies its parameter: +1 on the range drives it to 24.
    range->values[0] = 1.0f;
    // The callback is called by hand, since a plain write to values does not reach the module.
    range->changeCallback(range);
    voice_t* v = rig.startVoice(0, 60);
    rig.renderBlock();
    // A level of 0.5 gives 2 x 0.5 - 1 = 0, so the ratio is 1 whatever the range.
    EXPECT_NEAR(v->pitchRatios[0], std::exp2(0.0f), 1e-5);  // the flat default shape at 0.5

    risingEnvelope(rig.pitch(0), 500.0);
    rig.pitch(1).copyFrom(&rig.pitch(0));
    EXPECT_EQ(rig.pitch(1).getEnvelope().numPoints, 1);
    EXPECT_NEAR(rig.pitch(1).getEnvelope().getPoint(0)->timeMs, 500.0, 1e-9);
    EXPECT_EQ(rig.pitch(1).getEnvelope().startLevel, 0.0f);
}

// The latch reads the envelope every 64 frames of the voice whatever the host's blocks: blocks
// of 37 and 27 frames end each 64 frames on the pitch that blocks of 64 give, bit for bit.
TEST(CPitchModule, LatchTimesDoNotDependOnTheBlockSize)
{
    VoiceModuleRig whole;
    VoiceModuleRig split;
    std::vector<float> ratios[2];
    for (VoiceModuleRig* rig : {&whole, &split}) {
        setPitch(*rig, CPitchModule::kRange, 12.0f);
        risingEnvelope(rig->pitch(0), 100.0);
        voice_t* v = rig->startVoice(0, 60);
        std::vector<float>& out = ratios[rig == &whole ? 0 : 1];
        // 90 periods are 5760 frames, so the rise of 4410 is over well before the last one.
        for (int32_t b = 0; b < 90; ++b) {
            if (rig == &whole) {
                rig->renderBlock(64);
            } else {
                // 37 + 27 is 64, so both rigs are read at the same frame of the voice.
                rig->renderBlock(37);
                rig->renderBlock(27);
            }
            out.push_back(v->pitchRatios[0]);
        }
    }
    for (size_t b = 0; b < ratios[0].size(); ++b)
        ASSERT_EQ(std::bit_cast<uint32_t>(ratios[0][b]), std::bit_cast<uint32_t>(ratios[1][b])) << "period " << b;
    // The rise is heard: an octave below at the start, the key's pitch once the envelope is up.
    EXPECT_NEAR(ratios[0].front(), 0.5f, 0.01f);
    EXPECT_NEAR(ratios[0].back(), 2.0f, 1e-3f);
}
