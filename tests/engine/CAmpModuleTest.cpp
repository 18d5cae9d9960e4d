#include "source/engine/amp/CAmpModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "source/engine/dsp/GainRamp.h"
#include "source/engine/dsp/PeakLevel.h"
#include "source/modmatrix/CModHandler.h"
#include "source/presets/StoredValue.h"
#include "support/TestSupport.h"
#include "support/engine/VoiceModuleRig.h"
#include "support/editor/RecordingEditorLayer.h"

using enginetest::VoiceModuleRig;

namespace {

float plainToNormal(int32_t k, float plain) { return CAmpModule::descriptorTable()[k].toNormalized(plain); }

void setAmp(VoiceModuleRig& rig, int32_t k, float plain, int32_t amp = 0)
{
    rig.ampParams(amp)[k] = plainToNormal(k, plain);
    rig.amp(amp).invalidateSettings(k);
}

}  // namespace

TEST(CAmpModule, StartDelayKeepsWholeBlocksSilentThenUsesAConstantGain)
{
    VoiceModuleRig rig;
    voice_t* v = rig.startVoice(0, 60, 1.0f, 0);
    ASSERT_NE(v, nullptr);
    // A start delay of 150 frames: two silent blocks, then 22 silent frames.
    rig.amp(0).noteOn(v, 0.0f, 150);
    rig.renderBlock();
    EXPECT_EQ(testsupport::peak(rig.left(v->poolPosition)), 0.0f);
    EXPECT_EQ(rig.amp(0).getVoiceState(v->poolPosition).startDelay, 86);
    rig.renderBlock();
    EXPECT_EQ(testsupport::peak(rig.right(v->poolPosition)), 0.0f);
    rig.renderBlock();
    const std::vector<float>& l = rig.left(v->poolPosition);
    for (int i = 0; i < 22; ++i)
        ASSERT_EQ(l[i], 0.0f) << i;
    for (int i = 22; i < 64; ++i)
        ASSERT_FLOAT_EQ(l[i], l[22]) << i;  // no ramp from the note-on level of 0
    EXPECT_NEAR(l[22], 1.0f, 1e-6);
    // Only the sounding block reaches the meters: the amplifier's slot and, at -16 dB, the
    // generator's.
    EXPECT_NEAR(rig.meterSlot(8)[0], 1.0f, 1e-6);
    EXPECT_NEAR(rig.meterSlot(8)[1], 1.0f, 1e-6);
    EXPECT_NEAR(rig.meterSlot(0)[0], 0.15848932f, 1e-6);
    EXPECT_EQ(rig.meterSlot(9)[0], 0.0f);
}

TEST(CAmpModule, PanSpreadAndKeyTrack)
{
    struct Row {
        const char* name;
        float pan;
        float keytrack;
        int32_t key;
        float left;
        float right;
    };
    const Row rows[] = {
        {"centre", 0.0f, 0.0f, 60, 1.0f, 1.0f},
        {"pan -1", -1.0f, 0.0f, 60, 1.0f, 0.0f},
        {"pan +1", 1.0f, 0.0f, 60, 0.0f, 1.0f},
        {"key 65 has no key-track pan", 0.0f, 1.0f, 65, 1.0f, 1.0f},
        {"key 97 the full amount", 0.0f, 1.0f, 97, 0.0f, 1.0f},
        {"key 33 the full opposite", 0.0f, 1.0f, 33, 1.0f, 0.0f},
        {"key 81 half of it", 0.0f, 1.0f, 81, 0.5f, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VoiceModuleRig rig;
        setAmp(rig, CAmpModule::kPan, row.pan);
        setAmp(rig, CAmpModule::kKeytrackPan, row.keytrack);
        // The pan smoother starts at the stored value only at construction: let it settle.
        for (int i = 0; i < 3000; ++i) {
            voice_t* warm = rig.startVoice(0, 60);
            rig.engine().pool().markVoiceFinished(warm->poolPosition);
            rig.engine().pool().collectFinishedVoices(0, -1, nullptr);
        }
        voice_t* v = rig.startVoice(0, row.key);
        rig.renderBlock();
        EXPECT_NEAR(rig.left(v->poolPosition).back(), row.left, 1e-3);
        EXPECT_NEAR(rig.right(v->poolPosition).back(), row.right, 1e-3);
    }
}

TEST(CAmpModule, SpreadAlternatesByGeneratorAfterAReset)
{
    VoiceModuleRig rig;
    setAmp(rig, CAmpModule::kSpread, 1.0f);
    rig.amp(0).resetAlternateCounters();
    for (int32_t g = 0; g < 9; ++g) {
        SCOPED_TRACE(g);
        voice_t* v = rig.startVoice(g, 60);
        rig.renderBlock();
        const bool right = g % 2 == 0;
        EXPECT_NEAR(rig.left(v->poolPosition).back(), right ? 0.0f : 1.0f, 1e-6);
        EXPECT_NEAR(rig.right(v->poolPosition).back(), right ? 1.0f : 0.0f, 1e-6);
    }
    // The next note of generator 0 goes the other way.
    voice_t* second = rig.startVoice(0, 62);
    rig.renderBlock();
    EXPECT_NEAR(rig.left(second->poolPosition).back(), 1.0f, 1e-6);
    EXPECT_NEAR(rig.right(second->poolPosition).back(), 0.0f, 1e-6);
}

TEST(CAmpModule, RandomSpreadUsesTheSharedGenerator)
{
    for (float spread : {-1.0f, -0.5f}) {
        SCOPED_TRACE(spread);
        VoiceModuleRig rig;
        setAmp(rig, CAmpModule::kSpread, spread);
        CAmpModule::resetRandomPanGenerator();
        std::vector<float> expected;
        for (int i = 0; i < 4; ++i)
            expected.push_back(CAmpModule::drawRandomPan());
        CAmpModule::resetRandomPanGenerator();
        EXPECT_NEAR(expected[0], 2.0f * (0xAEB8603Du >> 16) / 65535.0f - 1.0f, 1e-6);
        for (int i = 0; i < 4; ++i) {
            voice_t* v = rig.startVoice(0, 60);
            rig.renderBlock();
            const float target = spread * spread * expected[static_cast<size_t>(i)];
            EXPECT_NEAR(rig.amp(0).getVoiceState(v->poolPosition).panTarget, target, 1e-6);
            const float p = 0.5f + 0.5f * target;
            EXPECT_NEAR(rig.right(v->poolPosition).back(), std::clamp(2.0f * p, 0.0f, 1.0f), 1e-5);
            EXPECT_NEAR(rig.left(v->poolPosition).back(), std::clamp(2.0f * (1.0f - p), 0.0f, 1.0f), 1e-5);
            rig.engine().pool().markVoiceFinished(v->poolPosition);
            rig.engine().pool().collectFinishedVoices(0, -1, nullptr);
        }
    }
}

TEST(CAmpModule, SpikeBoostsTheNoteStart)
{
    VoiceModuleRig rig;
    setAmp(rig, CAmpModule::kSpike, 1.0f);
    voice_t* v = rig.startVoice(0, 60);
    EXPECT_EQ(rig.amp(0).getVoiceState(v->poolPosition).spikeCountdown, 1543);
    std::vector<float> gain;
    for (int b = 0; b < 26; ++b) {
        rig.renderBlock();
        const std::vector<float>& l = rig.left(v->poolPosition);
        gain.insert(gain.end(), l.begin(), l.end());
    }
    EXPECT_NEAR(gain[0], 11.0f, 1e-4);
    EXPECT_NEAR(gain[771], 1.0f + 10.0f * (1543 - 771) / 1543.0f, 1e-3);  // a straight fall at curve 0
    EXPECT_NEAR(gain[1543], 1.0f, 1e-6);
    EXPECT_NEAR(gain[1600], 1.0f, 1e-6);

    VoiceModuleRig none;
    voice_t* plain = none.startVoice(0, 60);
    EXPECT_EQ(none.amp(0).getVoiceState(plain->poolPosition).spikeCountdown, -1);
    none.renderBlock();
    EXPECT_NEAR(none.left(plain->poolPosition)[0], 1.0f, 1e-6);
}

// The spike's curve bends its fall: above 0 the boost stays high longer, below 0 it drops
// sooner, and either way it starts at 1 + 10 x the level, falls without a rise to 1 at its
// length and is the same frame for frame whatever the block size.
TEST(CAmpModule, SpikeCurveBendsTheFallTheSameAtAnyBlockSize)
{
    const float curves[] = {0.5f, -0.5f};
    const int32_t blocks[] = {64, 61, 7};
    for (const float curve : curves) {
        std::vector<float> first;
        for (const int32_t frames : blocks) {
            SCOPED_TRACE(testing::Message() << "curve " << curve << ", blocks of " << frames);
            VoiceModuleRig rig;
            setAmp(rig, CAmpModule::kSpike, 1.0f);
            setAmp(rig, CAmpModule::kSpikeCurve, curve);
            voice_t* v = rig.startVoice(0, 60);
            std::vector<float> gain;
            while (gain.size() < 1600) {
                rig.renderBlock(frames);
                const std::vector<float>& l = rig.left(v->poolPosition);
                gain.insert(gain.end(), l.begin(), l.begin() + frames);
            }
            gain.resize(1600);
            EXPECT_NEAR(gain[0], 11.0f, 1e-4);
            for (size_t i = 1; i < gain.size(); ++i)
                ASSERT_LE(gain[i], gain[i - 1]) << i;
            EXPECT_NEAR(gain[1543], 1.0f, 1e-6);
            EXPECT_NEAR(gain[1599], 1.0f, 1e-6);
            // Halfway the straight fall would stand at 1 + 10 x 772 / 1543; C = 10 x the curve.
            const float pos = 772.0f / 1543.0f;
            const float c = 10.0f * curve;
            const float shape = c > 0.0f ? (c + 1.0f) * pos / (c * pos + 1.0f)
                                         : 1.0f - (1.0f - c) * (1.0f - pos) / (1.0f - c * (1.0f - pos));
            EXPECT_NEAR(gain[771], 1.0f + 10.0f * shape, 1e-3);
            if (curve > 0.0f)
                EXPECT_GT(gain[771], 1.0f + 10.0f * pos + 2.0f);
            else
                EXPECT_LT(gain[771], 1.0f + 10.0f * pos - 2.0f);
            if (first.empty()) {
                first = gain;
            } else {
                for (size_t i = 0; i < gain.size(); ++i)
                    ASSERT_NEAR(gain[i], first[i], 1e-6f * first[i]) << i;
            }
        }
    }
}

TEST(CAmpModule, VelocityAmount)
{
    struct Row {
        const char* name;
        float amount;
        float velocity;
        float expected;
    };
    const Row rows[] = {
        {"amount 0 ignores velocity", 0.0f, 0.25f, 1.0f},
        {"amount 1 follows it linearly", 1.0f, 0.25f, 0.25f},
        {"amount 1 at full velocity", 1.0f, 1.0f, 1.0f},
        {"amount 0.5", 0.5f, 0.5f, 0.75f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VoiceModuleRig rig;
        setAmp(rig, CAmpModule::kVelocity, row.amount);
        voice_t* v = rig.startVoice(0, 60, row.velocity);
        rig.renderBlock();
        EXPECT_NEAR(rig.left(v->poolPosition).back(), row.expected, 1e-5);
    }
}

TEST(CAmpModule, EndedVoiceFallsTwentyDecibelsPerBlockUntilSilent)
{
    VoiceModuleRig rig;
    voice_t* v = rig.startVoice(0, 60);
    rig.renderBlock();
    const int32_t position = v->poolPosition;
    v->generatorEnded = 1;
    // The block's gain ramps to its total; the total is what falls.
    float previous = rig.amp(0).getVoiceState(position).lastGain;
    for (int b = 0; b < 3; ++b) {
        rig.renderBlock();
        const float now = rig.amp(0).getVoiceState(position).lastGain;
        EXPECT_NEAR(20.0f * std::log10(now / previous), b == 0 ? 0.0f : -20.0f, 1e-3) << b;
        previous = now;
    }
    EXPECT_FALSE(rig.amp(0).isVoiceSilent(position));
    int32_t blocks = 0;
    while (!rig.amp(0).isVoiceSilent(position) && blocks < 100) {
        rig.renderBlock();
        ++blocks;
    }
    EXPECT_TRUE(rig.amp(0).isVoiceSilent(position));
    // The silent voice then fades over 263 frames: 64, 64, 64, 64 and 7, finished in the fifth.
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(rig.engine().pool().getActiveCount(), 1) << b;
        rig.renderBlock();
    }
    EXPECT_EQ(rig.engine().pool().getActiveCount(), 0);
}

TEST(CAmpModule, MatrixRouteIntoTheVolumeFollowsTheModulatedValueRule)
{
    VoiceModuleRig rig;
    CModHandler& matrix = rig.engine().matrix();
    mod_target_t* volume = matrix.findTargetByName("AMP_ 1_Volume");
    ASSERT_NE(volume, nullptr);
    EXPECT_STREQ(volume->displayName, "AMP1 Volume");
    EXPECT_EQ(volume->moduleKind(), 6);
    EXPECT_EQ(volume->orderNumber, 0);
    EXPECT_EQ(matrix.findTargetByName("AMP_ 1_Spread")->orderNumber, 7);

    float sourceValue[81] = {0.5f};
    mod_source_t* source = createModSource(nullptr, "TEST_CONSTANT", "Test", sourceValue, nullptr, 0, 0, nullptr);
    matrix.registerSource(source, "Test");
    struct Row {
        float strength;
        float storedVolume;
    };
    for (const Row& row : {Row{1.0f, 1.0f}, Row{-1.0f, 1.0f}, Row{0.5f, 0.5f}}) {
        SCOPED_TRACE(row.strength);
        matrix.clearAllSlots();
        mod_slot_description_t description{1, row.strength, 0, 0.0f, 0, source, volume};
        ASSERT_GE(matrix.assignSlotFromRecord(description), 0);
        matrix.rebuildRouteTable();
        setAmp(rig, CAmpModule::kVolume, row.storedVolume);
        voice_t* v = rig.startVoice(0, 60);
        for (int b = 0; b < 300; ++b)  // the volume smoother settles
            rig.renderBlock();
        const float m = volume->values[v->poolPosition];
        EXPECT_NE(m, 0.0f);
        const float x = rig.ampParams(0)[CAmpModule::kVolume];
        const float n = std::clamp(x + (m > 0.0f ? (1.0f - x) * m : x * m), 0.0f, 1.0f);
        EXPECT_NEAR(rig.left(v->poolPosition).back(), 2.0f * n, 1e-4);
        rig.engine().pool().markVoiceFinished(v->poolPosition);
        rig.engine().pool().collectFinishedVoices(0, -1, nullptr);
    }
}

TEST(CAmpModule, StateRoundTripsAndFillsTheCoreSide)
{
    VoiceModuleRig rig;
    for (int32_t k = 0; k < CAmpModule::kNumParams; ++k)
        rig.ampParams(1)[k] = 0.05f * static_cast<float>(k + 1);
    rig.amp(1).volumeCurve = 0.25f;
    rig.amp(1).spikeCurve = -0.5f;
    rig.services().setAmpLabel(1, "Lead");
    rig.services().setAmpEnvelopeIndex(1, 5);
    Core::CDataStore store;
    store.set_folder("amp");
    putStoredInt(&store, "num_params_per_amp", 8);
    rig.amp(1).saveState(&store);

    VoiceModuleRig other;
    other.amp(1).loadState(&store, -1, 0);
    for (int32_t k = 0; k < CAmpModule::kNumParams; ++k)
        EXPECT_NEAR(other.ampParams(1)[k], rig.ampParams(1)[k], 1e-6) << k;
    EXPECT_EQ(other.amp(1).volumeCurve, 0.25f);
    EXPECT_EQ(other.amp(1).spikeCurve, -0.5f);
    EXPECT_STREQ(other.services().getAmpLabel(1), "Lead");
    EXPECT_EQ(other.services().getAmpEnvelopeIndex(1), 5);
    EXPECT_GE(testsupport::coreMessages(other.engine().core()).count("Notify:AmpExternalChanged"), 1);

    // Without its settings the amplifier follows its own envelope under its own name; curves
    // that are not numbers count as missing.
    Core::CDataStore bare;
    bare.set_folder("amp/AMP%i/settings", 1);
    putStoredFloat(&bare, "volume_curve", std::nanf(""));
    putStoredFloat(&bare, "spike_curve", 7.0f);
    other.amp(1).loadState(&bare, -1, 0);
    EXPECT_EQ(other.services().getAmpEnvelopeIndex(1), 1);
    EXPECT_STREQ(other.services().getAmpLabel(1), "AMP 2");
    EXPECT_EQ(other.amp(1).volumeCurve, 0.0f);
    EXPECT_EQ(other.amp(1).spikeCurve, 1.0f);
    EXPECT_FLOAT_EQ(other.ampParams(1)[CAmpModule::kVolume], 0.5f);  // the default

    other.amp(1).resetToDefaults();
    EXPECT_FLOAT_EQ(other.ampParams(1)[CAmpModule::kVelocity], 1.0f);  // initial 1, default 0
}

TEST(CAmpModule, SpreadTexts)
{
    char text[kParamTextCapacity];
    CAmpModule::formatAmpSpread(text, nullptr, 0.5f, 16);
    EXPECT_STREQ(text, "Alternate 50");
    CAmpModule::formatAmpSpread(text, nullptr, -0.25f, 16);
    EXPECT_STREQ(text, "Random 25");
    CAmpModule::formatAmpSpread(text, nullptr, 0.0f, 16);
    EXPECT_STREQ(text, "None");
}

TEST(CAmpModule, MeasuredPeakAnswersOnlyForTheBlockItsLastRenderMeasured)
{
    VoiceModuleRig rig;
    voice_t* v = rig.startVoice(0, 60);
    rig.renderBlock();
    const int32_t position = v->poolPosition;
    rig.amp(0).setVoiceValue(position, 0.5f);
    std::vector<float> left(64), right(64);
    for (int32_t i = 0; i < 64; ++i) {
        left[i] = std::sin(0.3f * float(i));
        right[i] = -0.25f * std::cos(0.2f * float(i));
    }
    right[5] = std::nanf("");
    float* buffer[2] = {left.data(), right.data()};
    rig.amp(0).renderVoice(v, buffer, 64);
    float peak = -1.0f;
    ASSERT_TRUE(rig.amp(0).measuredPeak(left.data(), 64, peak));
    EXPECT_EQ(peak, peakSkippingNaN(left.data(), 64));
    EXPECT_GT(peak, 0.4f);
    ASSERT_TRUE(rig.amp(0).measuredPeak(right.data(), 64, peak));
    EXPECT_EQ(peak, peakSkippingNaN(right.data(), 64));
    // Another length or block is not what was measured.
    EXPECT_FALSE(rig.amp(0).measuredPeak(left.data(), 32, peak));
    EXPECT_FALSE(rig.amp(0).measuredPeak(left.data() + 1, 64, peak));

    // A block that begins with a NaN is measured otherwise for the accumulator: not offered.
    left[0] = std::nanf("");
    rig.amp(0).renderVoice(v, buffer, 64);
    EXPECT_FALSE(rig.amp(0).measuredPeak(left.data(), 64, peak));
    EXPECT_TRUE(rig.amp(0).measuredPeak(right.data(), 64, peak));

    // A render that measures nothing leaves no answer from the one before.
    rig.amp(0).renderVoice(v, buffer, 0);
    EXPECT_FALSE(rig.amp(0).measuredPeak(right.data(), 64, peak));
}

// The peak offered to the meters is the output's as measured after the render, whether the gain
// holds, ramps to a new envelope level or the pan moves, and with silent frames before a start.
TEST(CAmpModule, MeasuredPeakIsTheRenderedBlocksPeakAsTheGainMoves)
{
    VoiceModuleRig rig;
    voice_t* v = rig.startVoice(0, 60);
    const int32_t position = v->poolPosition;
    rig.amp(0).noteOn(v, 0.0f, 20);
    const float levels[] = {1.0f, 1.0f, 0.5f, 0.5f, 0.125f, 0.8f};
    for (size_t b = 0; b < std::size(levels); ++b) {
        SCOPED_TRACE(b);
        if (b == 3)
            setAmp(rig, CAmpModule::kPan, 0.6f);
        rig.amp(0).setVoiceValue(position, levels[b]);
        std::vector<float> left = testsupport::noise(64, uint32_t(b) + 1u, 0.7f);
        std::vector<float> right = testsupport::noise(64, uint32_t(b) + 50u, 0.7f);
        float* buffer[2] = {left.data(), right.data()};
        rig.amp(0).renderVoice(v, buffer, 64);
        float peak = -1.0f;
        ASSERT_TRUE(rig.amp(0).measuredPeak(left.data(), 64, peak));
        EXPECT_EQ(peak, peakSkippingNaN(left.data(), 64));
        EXPECT_GT(peak, 0.0f);
        ASSERT_TRUE(rig.amp(0).measuredPeak(right.data(), 64, peak));
        EXPECT_EQ(peak, peakSkippingNaN(right.data(), 64));
        if (b == 0) {
            EXPECT_EQ(testsupport::peak(std::vector<float>(left.begin(), left.begin() + 20)), 0.0f);
            EXPECT_GT(testsupport::peak(std::vector<float>(left.begin() + 20, left.end())), 0.1f);
        }
    }
}

// Inputs that change while a note sounds, most of them without a notice to the amplifier (the
// matrix writes its values, the core its stored ones): each block must use them as they stand.
TEST(CAmpModule, SoundingVoiceFollowsInputsThatChangeWithoutANotice)
{
    enum Change { kKeytrack, kKey, kSpreadModulation, kVelocityOffset, kVelocity, kVolumeCurve };
    struct Row {
        const char* name;
        Change change;
        float left;   // the settled gains after the change; -1: the louder side of a full spread
        float right;
    };
    // velocity 0.25 under a curve of 0.5 (k = 2.5): 1 - 0.75 * 3.5 / (0.75 * 2.5 + 1)
    const float curved = 1.0f - 0.75f * 3.5f / (0.75f * 2.5f + 1.0f);
    const Row rows[] = {
        {"stored key-track pan", kKeytrack, 0.0f, 1.0f},
        {"the voice's key", kKey, 0.0f, 1.0f},
        {"matrix value of the spread", kSpreadModulation, -1.0f, -1.0f},
        {"matrix offset of the velocity amount", kVelocityOffset, 0.25f, 0.25f},
        {"the voice's velocity", kVelocity, 0.25f, 0.25f},
        {"volume curve", kVolumeCurve, curved, curved},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VoiceModuleRig rig;
        CAmpModule& amp = rig.amp(0);
        float* params = rig.ampParams(0);
        if (row.change == kKey)
            setAmp(rig, CAmpModule::kKeytrackPan, 1.0f);
        setAmp(rig, CAmpModule::kVelocity, row.change == kVelocityOffset ? 0.0f : 1.0f);
        // With no velocity amount, a soft note still sounds at the full level.
        const float velocity = row.change == kVolumeCurve ? 0.25f : row.change == kVelocityOffset ? 0.25f : 1.0f;
        voice_t* v = rig.startVoice(0, row.change == kKeytrack ? 97 : 65, velocity);
        const int32_t p = v->poolPosition;
        for (int b = 0; b < 4; ++b)
            rig.renderBlock();
        // Before the change: centred (key 65, or no key-track amount), at the velocity's level.
        const float before = row.change == kVolumeCurve ? 0.25f : 1.0f;
        ASSERT_NEAR(rig.left(p).back(), before, 1e-5);
        ASSERT_NEAR(rig.right(p).back(), before, 1e-5);
        switch (row.change) {
        case kKeytrack:
            params[CAmpModule::kKeytrackPan] = plainToNormal(CAmpModule::kKeytrackPan, 1.0f);
            break;
        case kKey:
            v->key = 97;
            break;
        case kSpreadModulation:
            amp.getModulationValues(CAmpModule::kSpread)[p] = 1.0f;
            break;
        case kVelocityOffset:
            amp.getModulationOffsets(CAmpModule::kVelocity)[p] = 1.0f;
            break;
        case kVelocity:
            v->velocity = 0.25f;
            break;
        case kVolumeCurve:
            amp.volumeCurve = 0.5f;
            break;
        }
        // The pan offset moves a hundredth of the way per block: 0.99^1000 of it is left.
        for (int b = 0; b < 1000; ++b)
            rig.renderBlock();
        const float left = rig.left(p).back();
        const float right = rig.right(p).back();
        if (row.left < 0.0f) {
            EXPECT_NEAR(std::max(left, right), 1.0f, 1e-3);
            EXPECT_NEAR(std::min(left, right), 0.0f, 1e-3);
        } else {
            EXPECT_NEAR(left, row.left, 1e-3);
            EXPECT_NEAR(right, row.right, 1e-3);
        }
    }
}

// A block whose envelope level and pan gains move since the last one: every sample is the input
// times the level's ramp from the last block's level and the pan gain's ramp (ApplyGainRamp's),
// to the bit, alone or scaled on into a sum bus, at block lengths that leave a remainder after
// groups of four; the meters read the amplifier's products either way.
TEST(CAmpModule, MovingLevelAndPanGiveEachSampleTheProductOfTheirRamps)
{
    struct Row {
        const char* name;
        int32_t frames;
        bool levelMoves;
        bool panMoves;
        bool intoSum;
        bool nanFirst;  // a first sample that is not a number: the sum after the amplifier's pass
    };
    const Row rows[] = {
        {"level ramp, 64 frames", 64, true, false, false, false},
        {"pan ramp, 64 frames", 64, false, true, false, false},
        {"both ramps, 61 frames", 61, true, true, false, false},
        {"both ramps into the sum, 64 frames", 64, true, true, true, false},
        {"level ramp into the sum, 63 frames", 63, true, false, true, false},
        {"pan ramp into the sum, 3 frames", 3, false, true, true, false},
        {"both ramps into the sum, 1 frame", 1, true, true, true, false},
        {"both ramps into the sum after a NaN, 64 frames", 64, true, true, true, true},
    };
    const auto sameBits = [](float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VoiceModuleRig rig;
        voice_t* v = rig.startVoice(0, 60);
        const int32_t p = v->poolPosition;
        CAmpModule& amp = rig.amp(0);
        amp.setVoiceValue(p, 0.5f);
        for (int b = 0; b < 3; ++b) {
            std::vector<float> l(64, 1.0f), r(64, 1.0f);
            float* pair[2] = {l.data(), r.data()};
            amp.renderVoice(v, pair, 64);
        }
        // The matrix's pan value takes effect within the block, unsmoothed: to the right, the left
        // gain falls from 1 to 0.2 while the right one stays at its limit of 1.
        if (row.panMoves)
            amp.getModulationValues(CAmpModule::kPan)[p] = 0.8f;
        amp.setVoiceValue(p, row.levelMoves ? 0.8f : 0.5f);
        const CAmpModule::AmpVoiceState before = amp.getVoiceState(p);

        const int32_t n = row.frames;
        std::vector<float> left = testsupport::noise(size_t(n), 7u, 0.9f);
        std::vector<float> right = testsupport::noise(size_t(n), 8u, 0.9f);
        if (row.nanFirst)
            left[0] = std::nanf("");
        const std::vector<float> inLeft = left, inRight = right;
        std::vector<float> busLeft = testsupport::noise(size_t(n), 9u, 0.3f);
        std::vector<float> busRight = testsupport::noise(size_t(n), 10u, 0.3f);
        const std::vector<float> busLeftBefore = busLeft, busRightBefore = busRight;
        float* bus[2] = {busLeft.data(), busRight.data()};
        const CAmpModule::SteadySum sum{0.15848932f, bus};
        float* pair[2] = {left.data(), right.data()};
        amp.renderVoice(v, pair, n, row.intoSum ? &sum : nullptr);
        const CAmpModule::AmpVoiceState& after = amp.getVoiceState(p);
        ASSERT_EQ(after.lastGain != before.lastGain, row.levelMoves);
        ASSERT_EQ(after.lastLeftPanGain != before.lastLeftPanGain, row.panMoves);
        ASSERT_EQ(after.lastRightPanGain, 1.0f);
        ASSERT_EQ(before.lastRightPanGain, 1.0f);

        const float* in[2] = {inLeft.data(), inRight.data()};
        const std::vector<float>* out[2] = {&left, &right};
        const std::vector<float>* busBefore[2] = {&busLeftBefore, &busRightBefore};
        const std::vector<float>* busAfter[2] = {&busLeft, &busRight};
        const float panStart[2] = {before.lastLeftPanGain, before.lastRightPanGain};
        const float panEnd[2] = {after.lastLeftPanGain, after.lastRightPanGain};
        for (int32_t c = 0; c < 2; ++c) {
            SCOPED_TRACE(c == 0 ? "left" : "right");
            std::vector<float> gains(static_cast<size_t>(n));
            for (int32_t i = 0; i < n; ++i)
                gains[i] = before.lastGain + (after.lastGain - before.lastGain) * float(i) / float(n);
            ApplyGainRamp(gains.data(), panStart[c], panEnd[c], n);
            std::vector<float> products(static_cast<size_t>(n));
            for (int32_t i = 0; i < n; ++i)
                products[i] = in[c][i] * gains[i];
            for (int32_t i = 0; i < n; ++i) {
                const float expected = row.intoSum ? products[i] * sum.gain : products[i];
                ASSERT_TRUE(sameBits((*out[c])[i], expected)) << i << ": " << (*out[c])[i] << " " << expected;
                const float expectedBus = row.intoSum ? (*busBefore[c])[i] + expected : (*busBefore[c])[i];
                ASSERT_TRUE(sameBits((*busAfter[c])[i], expectedBus)) << i;
            }
            // The voice meters read the amplifier's block, before the sum's gain (a NaN first
            // sample is skipped as any other).
            float peak = -1.0f;
            ASSERT_TRUE(amp.measuredPeak(out[c]->data(), n, peak));
            EXPECT_TRUE(sameBits(peak, peakSkippingNaN(products.data(), n))) << peak;
            EXPECT_GT(peak, 0.0f);
        }
    }
}
