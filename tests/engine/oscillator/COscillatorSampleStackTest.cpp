#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "source/engine/oscillator/COscillator.h"
#include "framework/IPluginParameter.h"
#include "source/engine/voices/voice_t.h"
#include "support/TestSupport.h"
#include "support/engine/OscillatorVoiceRig.h"
#include "support/engine/SampleZones.h"

namespace {

using enginetest::makeSampleZone;
using enginetest::OscillatorVoiceRig;
using enginetest::ZoneSpec;

constexpr double kRate = 44100.0;
constexpr int32_t kBlock = 64;
constexpr int32_t kParamChordPan1 = 61;
constexpr int32_t kParamChordVolume1 = 65;
constexpr int32_t kParamSubOscVolume = 71;
constexpr int32_t kParamSlotVolume = 81;

double toneAmplitude(const std::vector<float>& x, double f)
{
    std::complex<double> sum = 0.0;
    double weight = 0.0;
    const size_t n = x.size();
    for (size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n - 1));
        sum += w * double(x[i]) * std::polar(1.0, -2.0 * M_PI * f * double(i) / kRate);
        weight += w;
    }
    return 2.0 * std::abs(sum) / weight;
}

// One second of a 440 Hz sine at root key 69, looping over whole periods.
std::unique_ptr<CMultiSample> makeSine()
{
    std::vector<float> data(44100);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = float(0.5 * std::sin(2.0 * M_PI * 440.0 * double(i) / kRate));
    return makeSampleZone(ZoneSpec(std::move(data)).looping(0, 44100));
}

class OscillatorSampleStack : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.prepare(0);
        // A mode switch, then every row applied again as a voice start does.
        osc.setGeneratorMode(1);
        for (int32_t row = 0; row < COscillator::kNumParameters; ++row)
            osc.applyParameter(row, nullptr, 0);
    }
    void TearDown() override
    {
        osc.clearStackSamples();
        osc.setGeneratorMode(0);
    }

    // Fills the slot and applies its volume row, as a preset load does after setting a slot.
    void fill(int32_t slot, CMultiSample* sample)
    {
        osc.setStackSample(slot, sample);
        rig.setParameter(0, kParamSlotVolume + slot, 1.0f);
    }

    OscillatorVoiceRig rig;
    COscillator& osc = rig.oscillator(0);
};

TEST_F(OscillatorSampleStack, SingleSlotPlaysTheZoneAtTheKeysPitch)
{
    const auto sine = makeSine();
    fill(0, sine.get());
    for (int32_t key : {69, 81}) {
        voice_t* voice = rig.startVoice(0, key);
        ASSERT_NE(voice, nullptr);
        osc.assignVoiceSamples(voice->poolPosition, key, 1.0f);
        osc.applyVoiceUnisonMix(voice->poolPosition, true);
        const std::vector<float> all = rig.renderLeft(voice, 40);
        const std::vector<float> out(all.begin() + 8 * kBlock, all.end());
        ASSERT_TRUE(testsupport::allFinite(out));
        const double f = 440.0 * std::exp2((key - 69) / 12.0);
        const double fundamental = toneAmplitude(out, f);
        EXPECT_GT(fundamental, 0.05) << key;
        EXPECT_LT(toneAmplitude(out, 0.5 * f), 0.02 * fundamental) << key;
        EXPECT_LT(toneAmplitude(out, 1.5 * f), 0.02 * fundamental) << key;
        rig.releaseVoice(voice);
        for (int32_t i = 0; i < 200; ++i)
            rig.renderBlock();
    }
}

TEST_F(OscillatorSampleStack, ClearedSlotSilencesEveryLayerAndEmptySlotZeroStoresNothing)
{
    const auto sine = makeSine();
    osc.setStackSample(0, sine.get());
    osc.assignVoiceSamples(3, 64, 0.5f);
    EXPECT_EQ(osc.voices[3].noteKey, 64);
    EXPECT_NE(osc.slotLayerPlayer(3, 0, 0).getSlotSample(0), nullptr);
    osc.setStackSample(0, nullptr);
    for (int32_t s = 0; s < COscillator::kSlotsPerGroup; ++s)
        EXPECT_EQ(osc.slotLayerPlayer(3, 0, s).getSlotSample(0), nullptr) << s;
    osc.assignVoiceSamples(3, 70, 1.0f);
    EXPECT_EQ(osc.voices[3].noteKey, 64) << "an empty slot 0 keeps the old note";

    osc.setStackSample(0, sine.get());
    osc.setStackSample(2, sine.get());
    osc.clearStackSamples();
    for (int32_t k = 0; k < COscillator::kStackSlots; ++k) {
        EXPECT_EQ(osc.stackSlots[k], nullptr);
        EXPECT_EQ(osc.slotLayerPlayer(3, 0, 0).getSlotSample(k), nullptr);
    }
}

// A chord note's volume and pan scale the group's layer output: a centred pan gives gain 1 on
// both sides, a hard-left one a silent right.
TEST_F(OscillatorSampleStack, ChordNotePanGains)
{
    const auto constant = makeSampleZone(ZoneSpec(std::vector<float>(4096, 0.5f)).looping(0, 4096));
    fill(0, constant.get());
    OscVoice& voice = osc.voices[0];
    // The pan row runs -1..1: 0 is the middle of its range, -1 its left end.
    for (float pan : {0.0f, -1.0f}) {
        rig.setParameter(0, kParamChordVolume1, 1.0f);
        rig.setParameter(0, kParamChordPan1, pan);
        voice.groups[1].active = 1;
        voice.groups[1].volume.resetWithoutGlide();
        voice.groups[1].pan.resetWithoutGlide();
        osc.assignVoiceSamples(0, 69, 1.0f);
        osc.applyVoiceUnisonMix(0, true);
        CStackLayerPlayer& lead = osc.slotLayerPlayer(0, 1, 0);
        lead.start(1);
        lead.setFrequency(440.0f);
        // The group's own output, then the same player state as a chord note.
        float soloLeft[kBlock] = {}, soloRight[kBlock] = {};
        lead.render(soloLeft, soloRight, voice.groups[1].slots[0].unisonPair, kBlock);
        lead.start(1);
        lead.setFrequency(440.0f);
        float left[kBlock] = {}, right[kBlock] = {};
        osc.renderSamplePlayer(left, right, 0, voice.groups[1], kBlock, true);
        ASSERT_GT(std::fabs(soloLeft[kBlock - 1]), 0.05f);
        for (int32_t i = 0; i < kBlock; ++i) {
            EXPECT_NEAR(left[i], soloLeft[i], 1e-6f) << pan << " " << i;
            EXPECT_NEAR(right[i], pan == 0.0f ? soloRight[i] : 0.0f, 1e-6f) << pan << " " << i;
        }
    }
}

// The sub oscillator rises from its last level to the new one linearly over the block.
TEST_F(OscillatorSampleStack, SubOscillatorRampsLinearlyOverTheBlock)
{
    rig.setParameter(0, kParamSubOscVolume, 1.0f);
    voice_t* dispatcherVoice = rig.startVoice(0, 57);
    for (int32_t i = 0; i < 4; ++i)
        rig.renderBlock();
    OscVoice& voice = osc.voices[dispatcherVoice->poolPosition];
    const WavePlayerState player = voice.playerState;
    const SmoothedModParam volume = voice.subOscVolume;
    voice.subOscVolume.advance();
    const float level = voice.subOscVolume.value();
    ASSERT_GT(level, 0.5f);

    auto render = [&](float from, float* left, float* right) {
        voice.playerState = player;
        voice.subOscVolume = volume;
        voice.subOscLevel = from;
        osc.renderSamplePlayer(left, right, dispatcherVoice->poolPosition, voice.groups[0], kBlock, false);
    };
    float steadyLeft[kBlock], steadyRight[kBlock], rampLeft[kBlock], rampRight[kBlock];
    render(level, steadyLeft, steadyRight);
    render(0.0f, rampLeft, rampRight);
    EXPECT_FLOAT_EQ(voice.subOscLevel, level);
    float peak = 0.0f;
    for (int32_t i = 0; i < kBlock; ++i) {
        peak = std::max(peak, std::fabs(steadyLeft[i]));
        EXPECT_NEAR(rampLeft[i], steadyLeft[i] * float(i) / float(kBlock), 1e-5f) << i;
        EXPECT_FLOAT_EQ(rampLeft[i], rampRight[i]) << i;
    }
    EXPECT_GT(peak, 0.1f);

    // Level 0 skips it and still stores the level.
    rig.setParameter(0, kParamSubOscVolume, 0.0f);
    voice.subOscVolume.resetWithoutGlide();
    float left[kBlock], right[kBlock];
    osc.renderSamplePlayer(left, right, dispatcherVoice->poolPosition, voice.groups[0], kBlock, false);
    EXPECT_LT(voice.subOscLevel, 1e-10f);
    EXPECT_EQ(testsupport::peak(std::vector<float>(left, left + kBlock)), 0.0f);
}

TEST_F(OscillatorSampleStack, SoloMutesEveryOtherSlot)
{
    EXPECT_FALSE(osc.isStackSlotSoloed(0)) << "no solo";
    osc.setStackSolo(2);
    for (int32_t k = 0; k < COscillator::kStackSlots; ++k) {
        EXPECT_EQ(osc.isStackSlotSoloed(k), k == 2) << k;
        EXPECT_EQ(osc.slotLayerPlayer(5, 3, 6).state->layers[k].muted, k == 2 ? 0 : 1) << k;
    }
    osc.setStackSolo(7);
    for (int32_t k = 0; k < COscillator::kStackSlots; ++k) {
        EXPECT_FALSE(osc.isStackSlotSoloed(k)) << k;
        EXPECT_EQ(osc.slotLayerPlayer(0, 0, 0).state->layers[k].muted, 1) << k;
    }
    osc.clearStackSolo();
    EXPECT_EQ(osc.slotLayerPlayer(0, 0, 0).state->layers[1].muted, 0);
}

TEST_F(OscillatorSampleStack, CompactionIsOnePassAndMovesTheSlotRows)
{
    const auto x = makeSine();
    const auto y = makeSine();
    struct Case {
        CMultiSample* before[4];
        CMultiSample* after[4];
    };
    const Case cases[] = {
        {{nullptr, nullptr, x.get(), y.get()}, {nullptr, x.get(), y.get(), nullptr}},
        {{x.get(), nullptr, y.get(), nullptr}, {x.get(), y.get(), nullptr, nullptr}},
    };
    for (const Case& c : cases) {
        osc.clearStackSamples();
        for (int32_t k = 0; k < 4; ++k)
            if (c.before[k])
                osc.setStackSample(k, c.before[k]);
        osc.compactStackSlots();
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(osc.stackSlots[k], c.after[k]) << k;
    }

    osc.clearStackSamples();
    osc.setStackSample(0, x.get());
    osc.setStackSample(2, y.get());
    Ostra::IPluginParameter* volume2 = rig.getModuleParameter(3, 0, 83);
    Ostra::IPluginParameter* transpose2 = rig.getModuleParameter(3, 0, 87);
    ASSERT_NE(volume2, nullptr);
    ASSERT_NE(transpose2, nullptr);
    volume2->setNormalized(0.25, 0);
    transpose2->setNormalized(0.75, 0);
    osc.moveStackSlot(2, 1);
    EXPECT_EQ(osc.stackSlots[1], y.get());
    EXPECT_EQ(osc.stackSlots[2], nullptr);
    EXPECT_NEAR(rig.getModuleParameter(3, 0, 82)->getNormalized(), 0.25, 1e-6);
    EXPECT_NEAR(rig.getModuleParameter(3, 0, 86)->getNormalized(), 0.75, 1e-6);
    EXPECT_NEAR(volume2->getNormalized(), volume2->getDefaultNormalized(), 1e-6);
    EXPECT_NEAR(transpose2->getNormalized(), transpose2->getDefaultNormalized(), 1e-6);
}

TEST_F(OscillatorSampleStack, StartDelayAndPlayPositions)
{
    EXPECT_EQ(osc.getSamplePlayPosition(0, 0), 0.0f) << "an empty layer";
    EXPECT_EQ(osc.getSamplePlayPosition(0, -3), 0.0f);
    const auto sine = makeSine();
    fill(0, sine.get());
    osc.slotLayerPlayer(0, 0, 0).setSampleDelay(4410);
    EXPECT_EQ(osc.getStackStartDelay(), 4410) << "a single slot";
    fill(1, sine.get());
    osc.stackSlotOptions[0].delay = 1;
    osc.stackSlotOptions[1].delay = 0;
    EXPECT_EQ(osc.getStackStartDelay(), 0) << "a filled slot without the delay";
    osc.stackSlotOptions[1].delay = 1;
    EXPECT_EQ(osc.getStackStartDelay(), 4410);
}

}  // namespace
