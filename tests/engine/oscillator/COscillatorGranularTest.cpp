#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CORE/CDataStore.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/voices/voice_t.h"
#include "source/engine/wavetable/CGrainEngine.h"
#include "source/presets/StoredValue.h"
#include "support/TestSupport.h"
#include "support/engine/OscillatorVoiceRig.h"
#include "support/engine/SampleZones.h"

namespace {

using enginetest::kParamChordPan1;
using enginetest::kParamChordVolume1;
using enginetest::kParamSubOscVolume;
using enginetest::makeSampleZone;
using enginetest::OscillatorVoiceRig;
using enginetest::ZoneSpec;

constexpr double kGranularRate = 44100.0;
constexpr int32_t kGranularBlock = 64;
constexpr int32_t kParamGrainRndPos = 143;
constexpr int32_t kParamGrainRndPitch = 144;
constexpr int32_t kParamRangeStart = 158;
constexpr int32_t kParamRangeEnd = 159;
constexpr int32_t kParamTransient = 160;
constexpr int32_t kParamGranularEnvOn = 149;
constexpr int32_t kParamGranularEnvStrength = 154;
constexpr int32_t kParamGranularEnvVelocityDepth = 155;
constexpr int32_t kParamGranularFlip = 157;

// One second of a 440 Hz sine at root key 69.
std::unique_ptr<CMultiSample> makeSine()
{
    std::vector<float> data(44100);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = float(0.5 * std::sin(2.0 * M_PI * 440.0 * double(i) / kGranularRate));
    return makeSampleZone(ZoneSpec(std::move(data)));
}

class OscillatorGranular : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.prepare(0);
        rig.switchGeneratorMode(0, 2);
        sine = makeSine();
        osc.setStackSample(0, sine.get());
    }
    void TearDown() override
    {
        osc.clearStackSamples();
        osc.setGeneratorMode(0);
    }

    // A voice of the key with its samples, its unison gains taken at once.
    voice_t* startNote(int32_t key)
    {
        voice_t* voice = rig.startVoice(0, key);
        if (voice) {
            osc.assignVoiceSamples(voice->poolPosition, key, 1.0f);
            osc.applyVoiceUnisonMix(voice->poolPosition, true);
        }
        return voice;
    }

    // Every engine of the voice's group back at its note start, and the shared generators at
    // their seeds: the same render gives the same grains again.
    void restartGroup(int32_t v, int32_t g)
    {
        for (int32_t s = 0; s < COscillator::kSlotsPerGroup; ++s)
            if (CGrainEngine* engine = osc.slotLayerPlayer(v, g, s).grainEngine)
                engine->restart(0);
        resetGrainRandom();
    }

    // The kernel's own input: slot 0's engine output for one block.
    void renderLead(int32_t v, int32_t g, float* left, float* right)
    {
        restartGroup(v, g);
        osc.slotLayerPlayer(v, g, 0).renderGranular(left, right, kGranularBlock);
        restartGroup(v, g);
    }

    // The left output of a note of the key held for `blocks` blocks at the velocity, its
    // grains started from the seeds; the voice is released and left to end.
    std::vector<float> renderNote(int32_t key, float velocity, int32_t blocks)
    {
        voice_t* voice = startNote(key);
        if (!voice)
            return {};
        voice->velocity = velocity;
        osc.voiceVelocities[voice->poolPosition] = velocity;
        restartGroup(voice->poolPosition, 0);
        std::vector<float> out = rig.renderLeft(voice, blocks);
        rig.releaseVoice(voice);
        for (int32_t i = 0; i < 200; ++i)
            rig.renderBlock();
        return out;
    }

    OscillatorVoiceRig rig;
    COscillator& osc = rig.oscillator(0);
    std::unique_ptr<CMultiSample> sine;
};

TEST_F(OscillatorGranular, NoteSoundsAtTheKeysPitch)
{
    rig.setParameter(0, kParamGrainRndPitch, 0.0f);
    for (int32_t key : {69, 81}) {
        voice_t* voice = startNote(key);
        ASSERT_NE(voice, nullptr);
        const std::vector<float> all = rig.renderLeft(voice, 48);
        const std::vector<float> out(all.begin() + 16 * kGranularBlock, all.end());
        ASSERT_TRUE(testsupport::allFinite(out));
        const double f = 440.0 * std::exp2((key - 69) / 12.0);
        const double fundamental = testsupport::windowedToneAmplitude(out, f, kGranularRate);
        // Overlapping windows of one sine stay that sine; the grain rate adds only low sidebands.
        EXPECT_GT(fundamental, 0.05) << key;
        EXPECT_LT(testsupport::windowedToneAmplitude(out, 0.5 * f, kGranularRate), 0.05 * fundamental) << key;
        EXPECT_LT(testsupport::windowedToneAmplitude(out, 2.0 * f, kGranularRate), 0.05 * fundamental) << key;
        rig.releaseVoice(voice);
        for (int32_t i = 0; i < 200; ++i)
            rig.renderBlock();
    }
}

// Each grain start takes two draws of the shared pitch generator, so the order in which slots
// start their first grains shows in their pitch offsets: the reference engines draw in a known
// order from the same seeds.
TEST_F(OscillatorGranular, SlotsRenderLeadFirstThenFromTheHighestDown)
{
    rig.setParameter(0, kParamGrainRndPitch, 1.0f);
    // Without the transient start each slot starts one grain in the block.
    rig.setParameter(0, kParamTransient, 0.0f);
    osc.assignVoiceSamples(0, 69, 1.0f);
    osc.unisonCount = 3;
    resetGrainRandom();
    float reference[3];
    for (float& offset : reference) {
        CGrainEngine engine;
        engine.setParameter(CGrainEngine::kRandomPitch, 1.0f);
        engine.setParameter(CGrainEngine::kSize, 100.0f);
        engine.setParameter(CGrainEngine::kRangeEnd, 1.0f);
        engine.setParameter(CGrainEngine::kTransient, 0.0f);
        engine.restart(0);
        engine.setSample(sine->zones.front());
        float left[kGranularBlock], right[kGranularBlock];
        const std::vector<double> pitch(kGranularBlock, 1.0);
        const std::vector<float> amplitude(kGranularBlock, 1.0f);
        engine.process(left, right, pitch.data(), amplitude.data(), kGranularBlock);
        ASSERT_EQ(engine.countActiveGrains(), 1);
        offset = engine.grains[0].pitchOffset;
    }
    ASSERT_NE(reference[0], reference[1]);
    ASSERT_NE(reference[1], reference[2]);

    OscVoice& voice = osc.voices[0];
    float left[kGranularBlock], right[kGranularBlock];
    voice.unisonPairCount = 3;
    restartGroup(0, 0);
    osc.renderGranular(left, right, 0, voice.groups[0], kGranularBlock, false);
    const int32_t order[3] = {0, 2, 1};
    for (int32_t i = 0; i < 3; ++i) {
        const CGrainEngine& engine = *osc.slotLayerPlayer(0, 0, order[i]).grainEngine;
        ASSERT_EQ(engine.countActiveGrains(), 1) << order[i];
        EXPECT_EQ(engine.grains[0].pitchOffset, reference[i]) << "slot " << order[i] << " renders as number " << i;
    }

    voice.unisonPairCount = 1;
    restartGroup(0, 0);
    osc.renderGranular(left, right, 0, voice.groups[0], kGranularBlock, false);
    EXPECT_EQ(osc.slotLayerPlayer(0, 0, 0).grainEngine->countActiveGrains(), 1);
    for (int32_t s : {1, 2})
        EXPECT_EQ(osc.slotLayerPlayer(0, 0, s).grainEngine->countActiveGrains(), 0) << "no unison mix: " << s;
}

// Group 0 replaces the render buffers with the lead's output times its unison gains; a chord
// note adds its own with its volume and pan on top, reports sound and leaves the sub
// oscillator alone.
TEST_F(OscillatorGranular, GroupGainsAndChordNoteLevelAndPan)
{
    rig.setParameter(0, kParamGrainRndPitch, 0.0f);
    OscVoice& voice = osc.voices[0];
    voice.groups[1].active = 1;
    osc.assignVoiceSamples(0, 69, 1.0f);
    for (int32_t g = 0; g < 2; ++g)
        osc.slotLayerPlayer(0, g, 0).setFrequency(440.0f);
    voice.unisonPairs[0][0] = 0.5f;
    voice.unisonPairs[0][1] = 0.25f;

    float leadLeft[kGranularBlock], leadRight[kGranularBlock];
    renderLead(0, 0, leadLeft, leadRight);
    ASSERT_GT(testsupport::peak(leadLeft, kGranularBlock), 0.01f);
    float left[kGranularBlock], right[kGranularBlock];
    for (int32_t i = 0; i < kGranularBlock; ++i)
        left[i] = right[i] = 7.0f;  // replaced, not added to
    EXPECT_TRUE(osc.renderGranular(left, right, 0, voice.groups[0], kGranularBlock, false))
        << "the lead's layer is active";
    for (int32_t i = 0; i < kGranularBlock; ++i) {
        EXPECT_FLOAT_EQ(left[i], 0.5f * leadLeft[i]) << i;
        EXPECT_FLOAT_EQ(right[i], 0.25f * leadRight[i]) << i;
    }

    struct Case {
        const char* name;
        float volume;
        float pan;  // the row runs -1..1
        float gainLeft;
        float gainRight;
    };
    const Case cases[] = {
        {"centre", 1.0f, 0.0f, 1.0f, 1.0f},
        {"hard left", 1.0f, -1.0f, 1.0f, 0.0f},
        {"half right, half volume", 0.5f, 0.5f, 0.5f * 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.setParameter(0, kParamChordVolume1, c.volume);
        rig.setParameter(0, kParamChordPan1, c.pan);
        voice.groups[1].volume.resetWithoutGlide();
        voice.groups[1].pan.resetWithoutGlide();
        for (int32_t pairs : {1, 3}) {
            voice.unisonPairCount = pairs;
            osc.unisonCount = 1;  // slots above 0 stay out: only the lead is compared
            renderLead(0, 1, leadLeft, leadRight);
            const float subLevel = voice.subOscLevel;
            for (int32_t i = 0; i < kGranularBlock; ++i) {
                left[i] = 1.0f;
                right[i] = -1.0f;
            }
            EXPECT_TRUE(osc.renderGranular(left, right, 0, voice.groups[1], kGranularBlock, true)) << pairs;
            EXPECT_EQ(voice.subOscLevel, subLevel);
            for (int32_t i = 0; i < kGranularBlock; ++i) {
                EXPECT_NEAR(left[i], 1.0f + 0.5f * c.gainLeft * leadLeft[i], 1e-6f) << pairs << " " << i;
                EXPECT_NEAR(right[i], -1.0f + 0.25f * c.gainRight * leadRight[i], 1e-6f) << pairs << " " << i;
            }
        }
    }
}

// No frames: the buffers stay as they are, group 0 still steps the sub oscillator and reports
// whether the voice sounds, a chord note reports sound.
TEST_F(OscillatorGranular, NoFramesRunsOnlyTheClosingStep)
{
    OscVoice& voice = osc.voices[0];
    voice.groups[1].active = 1;
    float left[kGranularBlock], right[kGranularBlock];
    for (int32_t i = 0; i < kGranularBlock; ++i)
        left[i] = right[i] = 3.0f;
    auto untouched = [&]() {
        for (int32_t i = 0; i < kGranularBlock; ++i)
            if (left[i] != 3.0f || right[i] != 3.0f)
                return false;
        return true;
    };

    rig.setParameter(0, kParamSubOscVolume, 1.0f);
    voice.subOscLevel = 0.0f;
    EXPECT_TRUE(osc.renderGranular(left, right, 0, voice.groups[0], 0, false)) << "the sub oscillator's level";
    EXPECT_GT(voice.subOscLevel, 0.0f);
    EXPECT_TRUE(untouched());

    rig.setParameter(0, kParamSubOscVolume, 0.0f);
    voice.subOscVolume.resetWithoutGlide();
    osc.clearStackSamples();
    EXPECT_FALSE(osc.renderGranular(left, right, 0, voice.groups[0], 0, false)) << "no layer, no sub oscillator";
    EXPECT_TRUE(osc.renderGranular(left, right, 0, voice.groups[1], 0, true));
    EXPECT_TRUE(untouched());
}

// Chord notes always report sound, so a chord voice whose played note has lost its sample
// keeps playing until its envelope ends it.
TEST_F(OscillatorGranular, ChordNotesKeepTheVoice)
{
    struct ChordEntry {
        int32_t reserved;
        int32_t noteIndex;
    };
    const ChordEntry first{0, 0};
    osc.clearStackSamples();
    voice_t* chord = rig.startVoice(0, 60);
    ASSERT_NE(chord, nullptr);
    chord->chorderLayers[0] = reinterpret_cast<const ChorderLayer*>(&first);
    voice_t* single = rig.startVoice(0, 64);
    rig.renderBlock();
    EXPECT_EQ(chord->generatorEnded, 0);
    EXPECT_EQ(single->generatorEnded, 0) << "without chord notes the voice never ends this way";
    EXPECT_LT(testsupport::peak(rig.left(single->poolPosition)), 1e-12f) << "no sample, no grains";
    chord->chorderLayers[0] = nullptr;
}

// Empty and reversed ranges, samples of a few frames or none, and a sample taken away while
// the voice plays: finite output and, under the address sanitizer, no read outside the sample.
TEST_F(OscillatorGranular, DegenerateRangesAndRemovedSampleStayFinite)
{
    rig.setParameter(0, kParamGrainRndPos, 1.0f);
    struct Case {
        const char* name;
        float start;
        float end;
    };
    const Case cases[] = {{"empty", 0.5f, 0.5f}, {"reversed", 0.8f, 0.2f}, {"at the end", 1.0f, 1.0f}};
    // A note of 24 blocks that must stay finite, then its release played out.
    const auto finiteNote = [&] {
        voice_t* voice = startNote(69);
        ASSERT_NE(voice, nullptr);
        EXPECT_TRUE(testsupport::allFinite(rig.renderLeft(voice, 24)));
        rig.releaseVoice(voice);
        for (int32_t i = 0; i < 200; ++i)
            rig.renderBlock();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.setParameter(0, kParamRangeStart, c.start);
        rig.setParameter(0, kParamRangeEnd, c.end);
        ASSERT_NO_FATAL_FAILURE(finiteNote());
    }

    rig.setParameter(0, kParamRangeStart, 0.0f);
    rig.setParameter(0, kParamRangeEnd, 1.0f);
    for (size_t frames : {size_t(0), size_t(1), size_t(3)}) {
        SCOPED_TRACE(frames);
        const auto tiny = makeSampleZone(ZoneSpec(std::vector<float>(frames, 0.5f)));
        osc.setStackSample(0, tiny.get());
        ASSERT_NO_FATAL_FAILURE(finiteNote());
        osc.setStackSample(0, nullptr);
    }

    osc.setStackSample(0, sine.get());
    voice_t* voice = startNote(69);
    ASSERT_NE(voice, nullptr);
    EXPECT_GT(testsupport::peak(rig.renderLeft(voice, 24)), 0.01f);
    osc.setStackSample(0, nullptr);
    const std::vector<float> after = rig.renderLeft(voice, 24);
    EXPECT_TRUE(testsupport::allFinite(after));
    // The DC blocker lets the last grains' tail die away; then nothing is left.
    EXPECT_LT(testsupport::peak(std::vector<float>(after.end() - kGranularBlock, after.end())), 1e-4f);
}

TEST_F(OscillatorGranular, SwitchesReachEveryReadyEngineAndSurviveAModeSwitch)
{
    osc.unisonCount = 2;
    osc.voices[5].groups[2].active = 1;
    // Engines the setters must not reach: a slot beyond the unison count, an inactive group.
    CGrainEngine* outside[2] = {osc.slotLayerPlayer(5, 0, 2).grainEngine, osc.slotLayerPlayer(5, 1, 0).grainEngine};
    for (CGrainEngine* engine : outside) {
        engine->loopMode = 9;
        engine->cut = 9;
        engine->transient = 9;
    }
    osc.setGranularLoop(0);
    osc.setGranularCut(0);
    osc.setGranularTransient(0);
    EXPECT_EQ(osc.getGranularLoop(), 0);
    EXPECT_EQ(osc.getGranularCut(), 0);
    osc.setGranularLoop(1);
    osc.setGranularCut(1);
    osc.setGranularTransient(1);
    EXPECT_EQ(osc.getGranularLoop(), 1);
    EXPECT_EQ(osc.getGranularCut(), 1);
    for (int32_t s = 0; s < 2; ++s) {
        for (int32_t g : {0, 2}) {
            const CGrainEngine& engine = *osc.slotLayerPlayer(5, g, s).grainEngine;
            EXPECT_EQ(engine.loopMode, 1) << g << " " << s;
            EXPECT_EQ(engine.cut, 1) << g << " " << s;
            EXPECT_EQ(engine.transient, 1) << g << " " << s;
        }
    }
    for (CGrainEngine* engine : outside) {
        EXPECT_EQ(engine->loopMode, 9);
        EXPECT_EQ(engine->cut, 9);
        EXPECT_EQ(engine->transient, 9);
    }
    osc.setGranularCut(256);
    EXPECT_EQ(osc.granularCut, 0) << "only the low byte";
    EXPECT_EQ(osc.getGranularCut(), 0);

    // A switch to the mode it is in keeps the engines.
    CGrainEngine* kept = osc.getVoiceGrainEngine(0);
    osc.setGeneratorMode(2);
    EXPECT_EQ(osc.getVoiceGrainEngine(0), kept);

    // Engines made again take what was last handed on.
    osc.setGranularLoop(0);
    osc.setGranularCut(1);
    osc.setGeneratorMode(1);
    EXPECT_EQ(osc.getVoiceGrainEngine(0), nullptr);
    EXPECT_EQ(osc.getGranularLoop(), 0);
    EXPECT_EQ(osc.getGranularCut(), 0);
    osc.setGeneratorMode(2);
    ASSERT_NE(osc.getVoiceGrainEngine(0), nullptr);
    EXPECT_EQ(osc.getVoiceGrainEngine(0), osc.slotLayerPlayer(0, 0, 0).grainEngine);
    EXPECT_EQ(osc.getGranularLoop(), 0);
    EXPECT_EQ(osc.getGranularCut(), 1);
    EXPECT_EQ(osc.getVoiceGrainEngine(-1), nullptr);
    EXPECT_EQ(osc.getVoiceGrainEngine(COscillator::kNumVoices), nullptr);
}

TEST(OscillatorGranularUnprepared, GettersGiveZeroBeforeTheVoicesArePrepared)
{
    OscillatorVoiceRig rig;
    COscillator& osc = rig.oscillator(3);
    ASSERT_EQ(osc.voiceMemory, nullptr);
    osc.setGeneratorMode(2);
    osc.setGranularLoop(1);
    osc.setGranularCut(1);
    EXPECT_EQ(osc.getGranularLoop(), 0);
    EXPECT_EQ(osc.getGranularCut(), 0);
    EXPECT_EQ(osc.getVoiceGrainEngine(0), nullptr);
    EXPECT_EQ(osc.granularLoop, 1) << "kept for when the engines come";
    osc.prepareVoices();
    EXPECT_EQ(osc.getGranularLoop(), 1);
    EXPECT_EQ(osc.getGranularCut(), 1);
    osc.releaseVoicePlayers();
    EXPECT_EQ(osc.getVoiceGrainEngine(0), nullptr);
    EXPECT_EQ(osc.getGranularLoop(), 0);
}

TEST_F(OscillatorGranular, DisplayLevel)
{
    struct Case {
        const char* name;
        int32_t voice;
        float velocity;
        float depth;
        float strength;
        float out;
        bool recording;
        float expected;
    };
    const Case cases[] = {
        {"full", 4, 1.0f, 0.5f, 1.0f, 0.75f, false, 0.75f},
        {"velocity depth", 4, 0.5f, 0.5f, 1.0f, 0.8f, false, 0.75f * 0.8f},
        {"strength", 4, 1.0f, 0.0f, 0.5f, 0.8f, false, 0.4f},
        {"limited", 4, 1.0f, 0.0f, 1.0f, 1.7f, false, 1.0f},
        {"negative out", 4, 1.0f, 0.0f, 1.0f, -0.3f, false, 0.0f},
        {"recording", 4, 1.0f, 0.0f, 1.0f, 0.75f, true, 0.0f},
        {"negative voice", -1, 1.0f, 0.0f, 1.0f, 0.75f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t v = c.voice < 0 ? 0 : c.voice;
        osc.voiceVelocities[v] = c.velocity;
        osc.granularEnvelopeVelocityDepth = c.depth;
        osc.granularEnvelopeStrength = c.strength;
        osc.granularEnvOutValues[v] = c.out;
        osc.recording = c.recording ? 1 : 0;
        EXPECT_FLOAT_EQ(osc.getVoiceDisplayLevel(c.voice), c.expected);
    }
    osc.recording = 0;
}

// The granular envelope's level, which places the grains, follows the velocity through the
// envelope's velocity curve. On a tone whose pitch rises along the sample the output's rate of
// zero crossings grows with the grains' place, so at full velocity depth the rates above that
// of velocity 0 stand in the curve's ratios.
TEST_F(OscillatorGranular, VelocityCurveSetsTheGrainLevels)
{
    // 200 Hz at the start to 2,200 Hz at the end of its second.
    std::vector<float> rising(44100);
    for (size_t i = 0; i < rising.size(); ++i) {
        const double t = double(i) / kGranularRate;
        rising[i] = float(0.5 * std::sin(2.0 * M_PI * (200.0 * t + 1000.0 * t * t)));
    }
    std::unique_ptr<CMultiSample> ramp = makeSampleZone(ZoneSpec(std::move(rising)));
    osc.setStackSample(0, ramp.get());
    rig.setParameter(0, kParamGrainRndPitch, 0.0f);
    rig.setParameter(0, kParamGrainRndPos, 0.0f);
    rig.setParameter(0, kParamGranularEnvOn, 1.0f);
    rig.setParameter(0, kParamGranularEnvStrength, 1.0f);
    rig.setParameter(0, kParamGranularEnvVelocityDepth, 1.0f);
    // Flipped, the envelope's slow rise from 0 hands the grains nearly 1 at the note's start.
    rig.setParameter(0, kParamGranularFlip, 1.0f);
    const auto curved = [](float v, float bend) {
        const float k = 5.0f * bend;
        if (k == 0.0f)
            return v;
        return k < 0.0f ? (1.0f - k) * v / (1.0f - k * v) : 1.0f - (1.0f + k) * (1.0f - v) / (1.0f + k * (1.0f - v));
    };
    const auto toneAt = [&](float velocity) {
        const std::vector<float> out = renderNote(69, velocity, 64);
        int32_t crossings = 0;
        for (size_t i = 16 * kGranularBlock + 1; i < out.size(); ++i)
            crossings += (out[i - 1] < 0.0f) != (out[i] < 0.0f) ? 1 : 0;
        return double(crossings);
    };
    struct Row {
        const char* name;
        float bend;
    };
    const Row rows[] = {{"linear", 0.0f}, {"soft", -0.5f}, {"hard", 0.5f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        osc.granularEnvelopeVelocityCurve = row.bend;
        const double silent = toneAt(0.0f);
        const double full = toneAt(1.0f) - silent;
        ASSERT_GT(full, 20.0);
        for (int32_t velocity : {32, 64}) {
            SCOPED_TRACE(velocity);
            const float v = float(velocity) / 127.0f;
            EXPECT_NEAR((toneAt(v) - silent) / full, curved(v, row.bend), 0.02);
        }
    }
    osc.granularEnvelopeVelocityCurve = 0.0f;
    osc.setStackSample(0, sine.get());
}

// A loaded root note plays the sample at its own pitch on that key.
TEST_F(OscillatorGranular, LoadedRootNotePlaysTheSampleAtItsPitchOnThatKey)
{
    rig.setParameter(0, kParamGrainRndPitch, 0.0f);
    for (int32_t root : {48, 57}) {
        SCOPED_TRACE(root);
        Core::CDataStore store(0);
        store.set_folder("osc/OSC0/granular");
        putStoredInt(&store, "granular_root_note", root);
        osc.loadGranularState(&store, 0);
        ASSERT_EQ(osc.granularRootNote, root);
        const std::vector<float> all = renderNote(root, 1.0f, 48);
        const std::vector<float> out(all.begin() + 16 * kGranularBlock, all.end());
        const double unity = testsupport::windowedToneAmplitude(out, 440.0, kGranularRate);
        EXPECT_GT(unity, 0.05);
        // Not where the sample's own root would put it, nor an octave off.
        for (double semitones : {-12.0, 12.0, double(root - 69)})
            EXPECT_LT(testsupport::windowedToneAmplitude(out, 440.0 * std::exp2(semitones / 12.0), kGranularRate),
                      0.2 * unity)
                << semitones;
    }
}

}  // namespace
