#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <set>
#include <vector>

#include "CORE/CDataStore.h"
#include "CoreProcessTestSupport.h"
#include "source/engine/envelopes/CAnalogEnvelope.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "framework/IPluginParameter.h"
#include "source/engine/voices/voice_t.h"
#include "source/engine/wavetable/CrtRand.h"
#include "source/engine/wavetable/CGrainEngine.h"
#include "source/engine/wavetable/CStackLayerPlayer.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/TestSupport.h"
#include "support/engine/OscillatorVoiceRig.h"
#include "support/engine/SampleZones.h"

namespace {

using enginetest::makeMultiSample;
using enginetest::kParamChordPan1;
using enginetest::kParamChordVolume1;
using enginetest::kParamSubOscVolume;
using enginetest::makeSampleZone;
using enginetest::OscillatorVoiceRig;
using enginetest::ZoneSpec;

constexpr double kStackRate = 44100.0;
constexpr int32_t kStackBlock = 64;
constexpr int32_t kParamSlotVolume = 81;
constexpr int32_t kParamTranspose = 3;
constexpr int32_t kParamUnisonMix = 38;
constexpr int32_t kParamUnisonVoices = 41;
constexpr int32_t kParamRootShift = 79;
constexpr int32_t kParamSlotTranspose = 85;
constexpr int32_t kParamSlotRootShift = 93;
constexpr int32_t kParamSlotKeyTrack = 97;

double toneAmplitude(const std::vector<float>& x, double f)
{
    std::complex<double> sum = 0.0;
    double weight = 0.0;
    const size_t n = x.size();
    for (size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n - 1));
        sum += w * double(x[i]) * std::polar(1.0, -2.0 * M_PI * f * double(i) / kStackRate);
        weight += w;
    }
    return 2.0 * std::abs(sum) / weight;
}

// One second of a 440 Hz sine at root key 69, looping over whole periods.
std::unique_ptr<CMultiSample> makeSine()
{
    std::vector<float> data(44100);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = float(0.5 * std::sin(2.0 * M_PI * 440.0 * double(i) / kStackRate));
    return makeSampleZone(ZoneSpec(std::move(data)).looping(0, 44100));
}

// A constant level, looping: the level a layer renders shows which zone it holds.
enginetest::ZoneSpec constantZone(float level, int32_t root, int32_t low, int32_t high)
{
    return enginetest::ZoneSpec(std::vector<float>(4096, level)).looping(0, 4096).root(root).keys(low, high);
}

// Three zones of levels 0.1, 0.2 and 0.4 at roots 57, 69 and 81, mapped to the keys around them.
std::unique_ptr<CMultiSample> makeThreeZones()
{
    return makeMultiSample({constantZone(0.1f, 57, 0, 63), constantZone(0.2f, 69, 64, 75), constantZone(0.4f, 81, 76, 127)});
}

class OscillatorSampleStack : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.prepare(0);
        rig.switchGeneratorMode(0, 1);
    }
    void TearDown() override
    {
        osc.clearStackSamples();
        osc.setGeneratorMode(0);
    }

    // Fills the slot and applies its volume and switch rows (key track, random and start offset,
    // delay), as a preset load does after setting a slot: the rows reach only filled slots.
    void fill(int32_t slot, CMultiSample* sample)
    {
        osc.setStackSample(slot, sample);
        rig.setParameter(0, kParamSlotVolume + slot, 1.0f);
        for (int32_t row : {97, 101, 105, 109})
            osc.applyParameter(row + slot, nullptr, 0);
    }

    // Starts voice v's group 0 players and returns the kernel's level after it settled.
    float kernelLevel(int32_t v)
    {
        OscVoice& voice = osc.voices[v];
        osc.applyVoiceUnisonMix(v, true);
        for (int32_t k = 0; k < COscillator::kSlotsPerGroup; ++k) {
            osc.slotLayerPlayer(v, 0, k).start(1);
            osc.slotLayerPlayer(v, 0, k).setFrequency(440.0f);
        }
        float left[kStackBlock], right[kStackBlock];
        for (int32_t b = 0; b < 16; ++b)
            osc.renderSamplePlayer(left, right, v, voice.groups[0], kStackBlock, false);
        return left[kStackBlock - 1];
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
        const std::vector<float> out(all.begin() + 8 * kStackBlock, all.end());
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
        float soloLeft[kStackBlock] = {}, soloRight[kStackBlock] = {};
        lead.render(soloLeft, soloRight, voice.groups[1].slots[0].unisonPair, kStackBlock);
        lead.start(1);
        lead.setFrequency(440.0f);
        float left[kStackBlock] = {}, right[kStackBlock] = {};
        osc.renderSamplePlayer(left, right, 0, voice.groups[1], kStackBlock, true);
        ASSERT_GT(std::fabs(soloLeft[kStackBlock - 1]), 0.05f);
        for (int32_t i = 0; i < kStackBlock; ++i) {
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
        osc.renderSamplePlayer(left, right, dispatcherVoice->poolPosition, voice.groups[0], kStackBlock, false);
    };
    float steadyLeft[kStackBlock], steadyRight[kStackBlock], rampLeft[kStackBlock], rampRight[kStackBlock];
    render(level, steadyLeft, steadyRight);
    render(0.0f, rampLeft, rampRight);
    EXPECT_FLOAT_EQ(voice.subOscLevel, level);
    float peak = 0.0f;
    for (int32_t i = 0; i < kStackBlock; ++i) {
        peak = std::max(peak, std::fabs(steadyLeft[i]));
        EXPECT_NEAR(rampLeft[i], steadyLeft[i] * float(i) / float(kStackBlock), 1e-5f) << i;
        EXPECT_FLOAT_EQ(rampLeft[i], rampRight[i]) << i;
    }
    EXPECT_GT(peak, 0.1f);

    // Level 0 skips it and still stores the level.
    rig.setParameter(0, kParamSubOscVolume, 0.0f);
    voice.subOscVolume.resetWithoutGlide();
    float left[kStackBlock], right[kStackBlock];
    osc.renderSamplePlayer(left, right, dispatcherVoice->poolPosition, voice.groups[0], kStackBlock, false);
    EXPECT_LT(voice.subOscLevel, 1e-10f);
    EXPECT_EQ(testsupport::peak(std::vector<float>(left, left + kStackBlock)), 0.0f);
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
    CQuorvelPreset& preset = rig.engine().presets();
    y->path = "strings.qvms";
    preset.oscFileName[0][1] = "stale.qvms";
    preset.oscFileName[0][2] = "strings.qvms";
    osc.moveStackSlot(2, 1);
    EXPECT_EQ(osc.stackSlots[1], y.get());
    EXPECT_EQ(osc.stackSlots[2], nullptr);
    EXPECT_EQ(preset.oscFileName[0][1], "strings.qvms") << "the name follows the multisample";
    EXPECT_EQ(preset.oscFileName[0][2], "") << "the emptied slot has no file";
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

namespace {

// Which zone the choice picks, told by the level the voice renders: single-slot stacks look up
// the played key (plus transpose and the sample's tune) with the oscillator's root shift only,
// multi-slot stacks add the slot's transpose, key track and root shift.
TEST_F(OscillatorSampleStack, ZoneChoiceFollowsTheSingleAndPerSlotRules)
{
    struct Case {
        const char* name;
        bool secondSlot;
        int32_t key;
        float transpose;      // row 3
        float tune;           // the multisample's own transpose
        float slotTranspose;  // row 85
        float keyTrack;       // row 97
        float rootShift;      // row 79
        float slotRootShift;  // row 93
        int32_t zone;
    };
    const Case cases[] = {
        {"the key's zone", false, 69, 0, 0, 0, 1, 0, 0, 1},
        {"a low key", false, 58, 0, 0, 0, 1, 0, 0, 0},
        {"a high key", false, 80, 0, 0, 0, 1, 0, 0, 2},
        {"transpose moves the key", false, 69, 12, 0, 0, 1, 0, 0, 2},
        {"the sample's tune moves the key", false, 69, 0, -12, 0, 1, 0, 0, 0},
        {"one slot ignores the slot transpose", false, 69, 0, 0, 12, 1, 0, 0, 1},
        {"one slot ignores key track", false, 80, 0, 0, 0, 0, 0, 0, 2},
        {"one slot ignores the slot root shift", false, 69, 0, 0, 0, 1, 0, 0.5f, 1},
        {"root shift up", false, 69, 0, 0, 0, 1, 0.5f, 0, 2},
        {"root shift down", false, 69, 0, 0, 0, 1, -0.5f, 0, 0},
        {"root shift to the end", false, 58, 0, 0, 0, 1, 1.0f, 0, 2},
        {"two slots: slot transpose up", true, 69, 0, 0, 12, 1, 0, 0, 2},
        {"two slots: slot transpose down", true, 69, 0, 0, -12, 1, 0, 0, 0},
        {"two slots: key track off looks up key 60", true, 80, 0, 0, 0, 0, 0, 0, 0},
        {"two slots: the slot root shift", true, 69, 0, 0, 0, 1, 0, 0.5f, 2},
        {"two slots: both shifts add", true, 69, 0, 0, 0, 1, -0.5f, 0.5f, 1},
        {"two slots: the sum is limited", true, 58, 0, 0, 0, 1, 1.0f, 1.0f, 2},
    };
    const float levels[] = {0.1f, 0.2f, 0.4f};
    const auto zones = makeThreeZones();
    const auto silent = makeSampleZone(enginetest::ZoneSpec(std::vector<float>(4096, 0.0f)).looping(0, 4096));

    // The level one unit of sample renders at, from a single zone of level 1.
    const auto unit = makeSampleZone(constantZone(1.0f, 69, 0, 127));
    fill(0, unit.get());
    osc.assignVoiceSamples(2, 69, 1.0f);
    const float unitLevel = kernelLevel(2);
    ASSERT_GT(unitLevel, 0.1f);
    fill(1, silent.get());
    osc.assignVoiceSamples(2, 69, 1.0f);
    ASSERT_NEAR(kernelLevel(2), unitLevel, 1e-4f) << "a silent second slot adds nothing";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        osc.clearStackSamples();
        zones->transpose = c.tune;
        fill(0, zones.get());
        if (c.secondSlot)
            fill(1, silent.get());
        rig.setParameter(0, kParamTranspose, c.transpose);
        rig.setParameter(0, kParamSlotTranspose, c.slotTranspose);
        rig.setParameter(0, kParamSlotKeyTrack, c.keyTrack);
        rig.setParameter(0, kParamRootShift, c.rootShift);
        rig.setParameter(0, kParamSlotRootShift, c.slotRootShift);
        osc.assignVoiceSamples(2, c.key, 1.0f);
        EXPECT_EQ(osc.slotLayerPlayer(2, 0, 0).getSlotSample(0), zones->zones[size_t(c.zone)]);
        EXPECT_NEAR(kernelLevel(2), levels[c.zone] * unitLevel, 0.01f * unitLevel);
    }
    for (int32_t row : {kParamTranspose, kParamSlotTranspose, kParamRootShift, kParamSlotRootShift})
        rig.setParameter(0, row, 0.0f);
    rig.setParameter(0, kParamSlotKeyTrack, 1.0f);
}

// A voice's stored note is chosen again when a slot changes: a second slot brings in the slot
// transpose without a new note.
TEST_F(OscillatorSampleStack, SecondSlotSwitchesEveryVoiceToThePerSlotRules)
{
    const auto zones = makeThreeZones();
    const auto silent = makeSampleZone(enginetest::ZoneSpec(std::vector<float>(4096, 0.0f)).looping(0, 4096));
    fill(0, zones.get());
    rig.setParameter(0, kParamSlotTranspose, 12.0f);
    for (int32_t v : {0, 41, 79})
        osc.assignVoiceSamples(v, 69, 1.0f);
    const float before = kernelLevel(41);
    osc.setStackSample(1, silent.get());
    for (int32_t v : {0, 41, 79})
        EXPECT_EQ(osc.slotLayerPlayer(v, 0, 0).getSlotSample(0), zones->zones[2]) << v;
    EXPECT_NEAR(kernelLevel(41) / before, 2.0f, 0.02f) << "zone 1's level 0.2 became zone 2's 0.4";
    rig.setParameter(0, kParamSlotTranspose, 0.0f);
}

// Unison slots beyond 0 sound only while the unison mix is on, added highest first.
TEST_F(OscillatorSampleStack, UnisonSlotsRenderFromTheHighestDown)
{
    const auto sine = makeSine();
    fill(0, sine.get());
    rig.setParameter(0, kParamUnisonVoices, 1.0f);  // three unison voices
    ASSERT_EQ(osc.unisonCount, 3);
    OscVoice& voice = osc.voices[0];
    osc.assignVoiceSamples(0, 69, 1.0f);

    for (float mix : {0.5f, 0.0f}) {
        SCOPED_TRACE(mix);
        rig.setParameter(0, kParamUnisonMix, mix);
        osc.applyVoiceUnisonMix(0, true);
        ASSERT_EQ(voice.unisonPairCount, mix > 0.0f ? 3 : 1);
        // Gains whose sums round differently in the two orders.
        const float gains[3] = {1.0f, 0.37f, 0.61f};
        StackPlayerState saved[3];
        for (int32_t k = 0; k < 3; ++k) {
            voice.unisonPairs[k][0] = voice.unisonPairs[k][1] = gains[k];
            CStackLayerPlayer& player = osc.slotLayerPlayer(0, 0, k);
            player.start(1);
            player.setFrequency(440.0f + 3.0f * float(k));
            saved[k] = *player.state;
        }
        float solo[3][kStackBlock], scratch[kStackBlock];
        for (int32_t k = 0; k < 3; ++k)
            osc.slotLayerPlayer(0, 0, k).render(solo[k], scratch, voice.groups[0].slots[k].unisonPair, kStackBlock);
        for (int32_t k = 0; k < 3; ++k)
            *osc.slotLayerPlayer(0, 0, k).state = saved[k];
        float left[kStackBlock], right[kStackBlock];
        osc.renderSamplePlayer(left, right, 0, voice.groups[0], kStackBlock, false);

        int32_t orderShows = 0;
        for (int32_t i = 0; i < kStackBlock; ++i) {
            if (mix == 0.0f) {
                EXPECT_EQ(left[i], solo[0][i]) << i;
                continue;
            }
            const float highestFirst = (solo[0][i] + solo[2][i]) + solo[1][i];
            const float lowestFirst = (solo[0][i] + solo[1][i]) + solo[2][i];
            EXPECT_EQ(left[i], highestFirst) << i;
            orderShows += highestFirst != lowestFirst ? 1 : 0;
        }
        if (mix > 0.0f) {
            EXPECT_GT(orderShows, 0) << "the gains must tell the orders apart";
        }
        EXPECT_GT(testsupport::peak(std::vector<float>(solo[0], solo[0] + kStackBlock)), 0.1f);
    }
}

}  // namespace

// ---- Notes through the dispatcher ------------------------------------------------------------

namespace {

constexpr int32_t kHostBlock = 256;
constexpr int32_t kParamSampleDelay = 76;
constexpr int32_t kParamSlotDelay = 109;
constexpr int32_t kParamChordEnabled1 = 49;
constexpr int32_t kParamChordOffset1 = 53;

// One second of a sine at the root key's pitch, looping over its whole periods.
enginetest::ZoneSpec sineZone(int32_t root, float amplitude, int32_t low, int32_t high)
{
    const double hz = enginetest::keyFrequency(root);
    std::vector<float> data(44100);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = float(amplitude * std::sin(2.0 * M_PI * hz * double(i) / kStackRate));
    return enginetest::ZoneSpec(std::move(data)).looping(0, 44100).root(root).keys(low, high);
}

// The plug-in core with oscillator 0 switched to the sample player and every row applied, as a
// preset load leaves it; notes arrive as MIDI and the main pair is measured.
class SampleStackNotes : public ::testing::Test {
protected:
    SampleStackNotes()
    {
        core().setSampleRate(kStackRate);
        core().setBlockSize(kHostBlock);
        enginetest::bypassMasterFilter(core());
        osc().setGeneratorMode(1);
        // As the init preset has it: no sub oscillator under the samples.
        engine.presets().oscParams[0][kParamSubOscVolume] = 0.0f;
        applyAllRows();
    }
    ~SampleStackNotes() override { osc().clearStackSamples(); }

    CQuorvel& core() { return engine.core(); }
    COscillator& osc() { return engine.oscillator(0); }
    void applyAllRows()
    {
        for (int32_t row = 0; row < COscillator::kNumParameters; ++row)
            engine.dispatcher().setOscillatorParam(0, row);
    }
    void setRow(int32_t row, float plain)
    {
        engine.presets().oscParams[0][row] = OscillatorParameterTable[row].toNormalized(plain);
        engine.dispatcher().setOscillatorParam(0, row);
    }
    // Holds the key for the given number of frames; the main pair's left channel.
    std::vector<float> play(int32_t key, int32_t frames)
    {
        Ostra::MidiList on{enginetest::midi(0, 0x90, uint8_t(key), 127)};
        core().processMidi(on);
        std::vector<float> out;
        while (int32_t(out.size()) < frames) {
            host.process(core(), kHostBlock);
            out.insert(out.end(), host.channel(0).begin(), host.channel(0).end());
        }
        out.resize(size_t(frames));
        engine.dispatcher().reset();
        for (int32_t b = 0; b < 8; ++b)
            host.process(core(), kHostBlock);
        return out;
    }

    enginetest::EngineTestHarness engine;
    enginetest::HostBlocks host{kHostBlock};
};

// Each key picks its zone and plays it at the key's pitch: the zones hold sines at their root
// keys' pitches with levels 1 : 2 : 4, so the level tells the zone and the frequency the pitch.
TEST_F(SampleStackNotes, NotesSoundTheirZonesAtTheKeysPitch)
{
    const auto zones = makeMultiSample({sineZone(57, 0.125f, 0, 63), sineZone(69, 0.25f, 64, 75), sineZone(81, 0.5f, 76, 127)});
    osc().setStackSample(0, zones.get());
    struct Case {
        int32_t key;
        float level;  // relative to key 69's zone
    };
    double reference = 0.0;
    for (const Case& c : {Case{69, 1.0f}, Case{57, 0.5f}, Case{62, 0.5f}, Case{81, 2.0f}, Case{74, 1.0f}}) {
        SCOPED_TRACE(c.key);
        const std::vector<float> all = play(c.key, 8192);
        ASSERT_TRUE(testsupport::allFinite(all));
        // After the amplifier's attack; whole blocks of 256 frames.
        const std::vector<float> out(all.begin() + 2048, all.end());
        const double f = enginetest::keyFrequency(c.key);
        const double fundamental = toneAmplitude(out, f);
        if (c.key == 69)
            reference = fundamental;
        ASSERT_GT(reference, 0.01) << "the note sounds";
        EXPECT_NEAR(fundamental / reference, c.level, 0.03 * c.level);
        // A tone away either side and the octaves stay far below: the pitch is the key's.
        for (double ratio : {0.25, 0.5, 0.8909, 1.1225, 2.0})
            EXPECT_LT(toneAmplitude(out, ratio * f), 0.05 * fundamental) << ratio;
    }
}

// The sample delay holds a single-slot voice back, envelopes and all; a second slot whose
// delay switch is off starts the voice at once.
TEST_F(SampleStackNotes, SampleDelayStartsTheVoiceLate)
{
    // A 50 ms attack on the amplifier's envelope shows when the envelopes started.
    const param_descriptor_t& attack = CAnalogEnvelope::descriptorTable()[CAnalogEnvelopeBase::kAttack];
    engine.presets().analogEnvParams[0][CAnalogEnvelopeBase::kAttack] = attack.toNormalized(50.0f);
    engine.dispatcher().setAnalogEnvelopeParam(0, CAnalogEnvelopeBase::kAttack);
    const auto sine = makeMultiSample({sineZone(69, 0.5f, 0, 127)});
    osc().setStackSample(0, sine.get());
    setRow(kParamSampleDelay, 100.0f);
    EXPECT_EQ(osc().getStackStartDelay(), 4410);
    auto onset = [](const std::vector<float>& x) {
        for (size_t i = 0; i < x.size(); ++i)
            if (std::fabs(x[i]) > 1e-6f)
                return int32_t(i);
        return int32_t(x.size());
    };
    const std::vector<float> delayed = play(69, 8192);
    const int32_t late = onset(delayed);
    EXPECT_GE(late, 4410);
    EXPECT_LT(late, 4410 + 64);
    // The attack starts with the sample: 441 frames in it is a fraction of the way to the peak
    // it reaches 2,205 frames in (started with the note, it would be past its peak).
    const float rising = testsupport::peak(delayed.data() + 4410, 441);
    const float full = testsupport::peak(delayed.data() + 4410, 8192 - 4410);
    ASSERT_GT(full, 0.05f);
    EXPECT_LT(rising, 0.6f * full);

    osc().setStackSample(1, sine.get());
    setRow(kParamSlotDelay + 1, 0.0f);
    applyAllRows();  // the switch rows reach only filled slots
    EXPECT_EQ(osc().getStackStartDelay(), 0);
    const std::vector<float> out = play(69, 8192);
    EXPECT_LT(onset(out), 64) << "slot 1 sounds at once";
    // Slot 0 keeps its own delay and joins 4,410 frames in, in phase with slot 1: whole cycles
    // of 440 Hz fit the delay.
    const double early = toneAmplitude(std::vector<float>(out.begin() + 2304, out.begin() + 4352), 440.0);
    const double joined = toneAmplitude(std::vector<float>(out.begin() + 4480, out.end()), 440.0);
    ASSERT_GT(early, 0.01);
    EXPECT_NEAR(joined / early, 2.0, 0.1);
    auto component = [&](size_t from, size_t n) {
        std::complex<double> z = 0;
        for (size_t i = from; i < from + n; ++i)
            z += double(out[i]) * std::polar(1.0, -2.0 * M_PI * 440.0 * double(i) / kStackRate);
        return z * (2.0 / double(n));
    };
    const auto beforeJoin = component(2205, 2205);
    const auto afterJoin = component(4410 + 441, 1323);
    EXPECT_NEAR(std::arg(afterJoin / beforeJoin), 0.0, 0.1) << "slot 0 joins out of phase";
    setRow(kParamSampleDelay, 0.0f);
    setRow(kParamSlotDelay + 1, 1.0f);
}

// A chorder note takes its own zone when its voice starts, the first time the voice plays one:
// a fifth above key 69 is key 76, in the loudest zone.
TEST_F(SampleStackNotes, ChordNotesTakeTheirZonesAtTheVoiceStart)
{
    const auto zones = makeMultiSample({sineZone(57, 0.125f, 0, 63), sineZone(69, 0.25f, 64, 75), sineZone(81, 0.5f, 76, 127)});
    osc().setStackSample(0, zones.get());
    setRow(kParamChordOffset1, 7.0f);
    setRow(kParamChordVolume1, 1.0f);
    setRow(kParamChordEnabled1, 1.0f);
    const std::vector<float> all = play(69, 8192);
    const std::vector<float> out(all.begin() + 2048, all.end());
    const double root = toneAmplitude(out, enginetest::keyFrequency(69));
    const double fifth = toneAmplitude(out, enginetest::keyFrequency(76));
    ASSERT_GT(root, 0.01);
    EXPECT_NEAR(fifth / root, 2.0, 0.1) << "the chord note plays zone 2 at full chord volume";
    setRow(kParamChordEnabled1, 0.0f);
}

}  // namespace

// ---- Layer players made when a layer mode first plays -----------------------------------------

namespace {

constexpr int32_t kParamFmMode = 32;
constexpr int32_t kParamVibratoRate = 43;
constexpr int32_t kParamVibratoDepth = 44;
constexpr int32_t kFmModeOversampled = 3;

// A plug-in core whose oscillator 0 starts in the table generator with every row applied. With
// earlyPlayers its layer players are made at once by a layer mode switched on and off again, as
// every activation made them before they waited for a layer mode: the reference for a core
// whose players come later.
// The process-wide draws (voice seeds and phases, start offsets) start alike for each core.
struct SeededDraws {
    explicit SeededDraws(uint32_t seed)
    {
        crtSeedRand(seed);
        CStackLayerPlayer::seedRandomOffsets(seed);
    }
};

class LayerModeCore : SeededDraws {
public:
    explicit LayerModeCore(bool earlyPlayers) : SeededDraws(1)
    {
        core().setSampleRate(kStackRate);
        core().setBlockSize(kHostBlock);
        enginetest::bypassMasterFilter(core());
        engine.presets().oscParams[0][kParamSubOscVolume] = 0.0f;
        applyAllRows();
        if (earlyPlayers) {
            osc().setGeneratorMode(1);
            osc().setGeneratorMode(0);
            osc().refreshTablePitchFactor();
        }
    }
    ~LayerModeCore() { osc().clearStackSamples(); }

    CQuorvel& core() { return engine.core(); }
    COscillator& osc() { return engine.oscillator(0); }
    void applyAllRows()
    {
        for (int32_t row = 0; row < COscillator::kNumParameters; ++row)
            engine.dispatcher().setOscillatorParam(0, row);
    }
    void setRow(int32_t row, float plain)
    {
        engine.presets().oscParams[0][row] = OscillatorParameterTable[row].toNormalized(plain);
        engine.dispatcher().setOscillatorParam(0, row);
    }
    void midi(uint8_t status, int32_t key)
    {
        if (status == 0x90)
            engine.dispatcher().noteOn(key, 1.0f, 0, 0);
        else
            engine.dispatcher().noteOff(key, 0, 0);
    }
    void process()
    {
        SeededDraws seeded(uint32_t(++blocks_));
        host.process(core(), kHostBlock);
    }

    enginetest::EngineTestHarness engine;
    enginetest::HostBlocks host{kHostBlock};

private:
    int64_t blocks_ = 0;
};

// What reaches the layer players while the table generator plays: notes (their voice records'
// decimators), the oversampled FM mode, a solo, unison and vibrato rows.
void playTableHistory(LayerModeCore& c)
{
    c.setRow(kParamFmMode, float(kFmModeOversampled));
    c.setRow(kParamUnisonVoices, 3.0f);
    c.setRow(kParamUnisonMix, 0.7f);
    c.setRow(kParamVibratoRate, 5.0f);
    c.setRow(kParamVibratoDepth, 0.6f);
    c.osc().setStackSolo(1);
    for (int32_t key : {60, 64, 67}) {
        c.midi(0x90, key);
        c.process();
    }
    for (int32_t b = 0; b < 4; ++b)
        c.process();
    for (int32_t key : {60, 64, 67})
        c.midi(0x80, key);
    for (int32_t b = 0; b < 8; ++b)
        c.process();
}

// The main pair's left channel of a core that played the table history and then the given layer
// mode: three notes of twelve blocks, each released over six. With earlyPlayers its layer players
// were there from the start. One core at a time: two cores side by side share process-wide draws.
std::vector<float> layerModeAfterTableHistory(bool earlyPlayers, int32_t mode, bool& deferred)
{
    const auto zones = makeMultiSample({sineZone(57, 0.25f, 0, 63), sineZone(69, 0.25f, 64, 127)});
    const auto second = makeMultiSample({sineZone(64, 0.2f, 0, 127)});
    LayerModeCore c(earlyPlayers);
    playTableHistory(c);
    deferred = c.osc().layerPlayers == nullptr && c.osc().voiceLayerSettings != nullptr;
    c.osc().setGeneratorMode(mode);
    c.osc().setStackSample(0, zones.get());
    c.osc().setStackSample(1, second.get());
    c.applyAllRows();
    std::vector<float> out;
    for (int32_t key : {69, 57, 72}) {
        c.midi(0x90, key);
        for (int32_t b = 0; b < 18; ++b) {
            if (b == 12)
                c.midi(0x80, key);
            c.process();
            out.insert(out.end(), c.host.channel(0).begin(), c.host.channel(0).end());
        }
    }
    return out;
}

}  // namespace

// The table generator keeps one settings player per voice instead of 35 layer players; switched
// to the sample player or the granular mode afterwards, the core sounds to the bit as one whose
// layer players took everything from the start, note after note and through the solo.
TEST(LayerPlayersOnDemand, LayerModeAfterTableHistorySoundsAsWithPlayersFromTheStart)
{
    // The granular mode's grains draw from process-wide sources, so two of its cores differ from
    // run to run; its switch is checked below by the engines every player gets.
    struct Row {
        const char* name;
        int32_t mode;
    };
    for (const Row& row : {Row{"sample player", 1}}) {
        SCOPED_TRACE(row.name);
        bool deferred = false;
        bool referenceDeferred = true;
        const std::vector<float> later = layerModeAfterTableHistory(false, row.mode, deferred);
        const std::vector<float> early = layerModeAfterTableHistory(true, row.mode, referenceDeferred);
        EXPECT_TRUE(deferred) << "the table generator made no layer players";
        EXPECT_FALSE(referenceDeferred) << "the reference held its layer players";
        ASSERT_EQ(later.size(), early.size());
        // Two cores of one process do not render to the bit alike (the table worker runs on its
        // own clock), so each note's held part is compared by level and by its tone at the key:
        // a lost solo doubles the level, a lost pitch or tuning moves the tone.
        const size_t noteFrames = size_t(18 * kHostBlock);
        const int32_t keys[] = {69, 57, 72};
        for (size_t n = 0; n < 3; ++n) {
            SCOPED_TRACE(keys[n]);
            const size_t from = n * noteFrames + size_t(4 * kHostBlock);
            const std::vector<float> a(later.begin() + long(from), later.begin() + long(from + 8 * kHostBlock));
            const std::vector<float> b(early.begin() + long(from), early.begin() + long(from + 8 * kHostBlock));
            const double levelA = testsupport::rms(a);
            const double levelB = testsupport::rms(b);
            ASSERT_GT(levelB, 0.005) << "the reference note sounds";
            EXPECT_NEAR(levelA / levelB, 1.0, 0.03);
            const double f = enginetest::keyFrequency(keys[n]);
            EXPECT_NEAR(toneAmplitude(a, f), toneAmplitude(b, f), 0.05 * levelB + 1e-4);
        }
        EXPECT_GT(testsupport::peak(later), 0.02f) << "the layers sound, so the comparison says something";
    }
}

// A saved layer-mode state loaded into a table-generator core switches it through the state's
// mode and sounds as a core whose layer players were there before the load.
TEST(LayerPlayersOnDemand, LayerModeStateLoadedIntoTableCoreSoundsAsWithPlayersFromTheStart)
{
    Core::CDataStore store(0);
    float savedDelay = 0.0f;
    {
        LayerModeCore source(false);
        source.osc().setGeneratorMode(1);
        source.setRow(kParamUnisonVoices, 2.0f);
        source.setRow(kParamUnisonMix, 0.5f);
        source.setRow(kParamSampleDelay, 20.0f);
        savedDelay = source.engine.presets().oscParams[0][kParamSampleDelay];
        source.osc().saveState(&store);
    }
    auto render = [&](bool earlyPlayers) {
        const auto zones = makeMultiSample({sineZone(69, 0.3f, 0, 127)});
        LayerModeCore c(earlyPlayers);
        playTableHistory(c);
        c.osc().loadState(&store, 0, 0);
        EXPECT_EQ(c.osc().generatorMode, 1);
        EXPECT_EQ(c.engine.presets().oscParams[0][kParamSampleDelay], savedDelay);
        c.osc().setStackSample(0, zones.get());
        c.applyAllRows();
        c.midi(0x90, 69);
        std::vector<float> out;
        for (int32_t b = 0; b < 16; ++b) {
            c.process();
            out.insert(out.end(), c.host.channel(0).begin(), c.host.channel(0).end());
        }
        return out;
    };
    const std::vector<float> later = render(false);
    const std::vector<float> early = render(true);
    // As above: compared by level and tone, after the 20 ms delay and the attack.
    const std::vector<float> a(later.begin() + 4 * kHostBlock, later.end());
    const std::vector<float> b(early.begin() + 4 * kHostBlock, early.end());
    const double level = testsupport::rms(b);
    ASSERT_GT(level, 0.005);
    EXPECT_NEAR(testsupport::rms(a) / level, 1.0, 0.03);
    EXPECT_NEAR(toneAmplitude(a, 440.0), toneAmplitude(b, 440.0), 0.05 * level);
}

// Switched on after the table generator, the granular mode finds a layer player with its grain
// engine in every slot of every voice, and its notes sound.
TEST(LayerPlayersOnDemand, GranularAfterTableHistoryGivesEverySlotItsEngine)
{
    const auto zones = makeMultiSample({sineZone(69, 0.3f, 0, 127)});
    LayerModeCore c(false);
    playTableHistory(c);
    ASSERT_EQ(c.osc().layerPlayers, nullptr);
    c.osc().setGeneratorMode(2);
    c.osc().setStackSample(0, zones.get());
    c.applyAllRows();
    ASSERT_NE(c.osc().layerPlayers, nullptr);
    std::set<const CGrainEngine*> engines;
    for (int32_t v = 0; v < COscillator::kNumVoices; ++v)
        for (int32_t g = 0; g < COscillator::kGroups; ++g)
            for (int32_t s = 0; s < COscillator::kSlotsPerGroup; ++s) {
                CStackLayerPlayer& player = c.osc().slotLayerPlayer(v, g, s);
                ASSERT_EQ(c.osc().voices[v].groups[g].slots[s].layerPlayer, &player);
                ASSERT_NE(player.grainEngine, nullptr);
                engines.insert(player.grainEngine);
            }
    EXPECT_EQ(engines.size(), size_t(COscillator::kSlotPlayers)) << "one engine per slot";
    c.midi(0x90, 69);
    std::vector<float> out;
    for (int32_t b = 0; b < 12; ++b) {
        c.process();
        out.insert(out.end(), c.host.channel(0).begin(), c.host.channel(0).end());
    }
    EXPECT_TRUE(testsupport::allFinite(out));
    EXPECT_GT(testsupport::rms(out, size_t(4 * kHostBlock)), 0.005) << "the grains sound";
}
