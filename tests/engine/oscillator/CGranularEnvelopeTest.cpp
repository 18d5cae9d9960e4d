#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "CORE/TickCount.h"
#include "engine/CoreProcessTestSupport.h"
#include "libFX/CValueRecorder.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/oscillator/CGranularEnvelope.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorKinds.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/voices/voice_t.h"
#include "source/engine/wavetable/CGrainEngine.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/OscillatorVoiceRig.h"
#include "support/engine/SampleZones.h"

namespace {

using enginetest::OscillatorVoiceRig;

constexpr int32_t kGrainEnvelopeBlock = 64;
constexpr double kFramesPerMs = 44.1;
// A level read at the end of a block lies up to one block of envelope time from the instant
// asked about.
double blockTolerance(double lengthMs) { return kGrainEnvelopeBlock / (lengthMs * kFramesPerMs) + 1e-4; }

constexpr int32_t kRowEnabled = 149;
constexpr int32_t kRowSync = 150;
constexpr int32_t kRowSpeed = 151;
constexpr int32_t kRowTrigger = 153;
constexpr int32_t kRowStrength = 154;
constexpr int32_t kRowGrainPosition = 139;

// The levels of one voice read through tickVoice, one per block, the block counter advanced
// before each.
std::vector<float> tickLevels(CGranularEnvelope& envelope, uint64_t& counter, int32_t voice, int32_t blocks)
{
    std::vector<float> levels;
    for (int32_t b = 0; b < blocks; ++b) {
        ++counter;
        levels.push_back(envelope.tickVoice(voice, kGrainEnvelopeBlock));
    }
    return levels;
}

// The level after the block that ends nearest to ms.
float levelAt(const std::vector<float>& levels, double ms)
{
    const auto block = static_cast<size_t>(std::lround(ms * kFramesPerMs / kGrainEnvelopeBlock));
    return levels.at(std::clamp<size_t>(block, 1, levels.size()) - 1);
}

// ---------------------------------------------------------------------------------------------

TEST(CGranularEnvelope, NewEnvelopeRisesFromZeroToOneOverFourBeats)
{
    struct Row {
        const char* name;
        float hostTempo;
        double lengthMs;
    };
    const Row rows[] = {{"120 BPM", 120.0f, 2000.0}, {"tempo 0", 0.0f, 4000.0}, {"90 BPM", 90.0f, 8000.0 / 3.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        enginetest::EngineTestHarness engine;
        enginetest::HostBlocks host(kGrainEnvelopeBlock);
        host.process(engine.core(), kGrainEnvelopeBlock, row.hostTempo);  // the host's tempo reaches the core
        uint64_t counter = 0;
        float params[9] = {};
        CGranularEnvelope envelope(&counter, &engine.dispatcher(), 2, params);
        EXPECT_EQ(params[CModEnvelope::kMode], 0.8f) << "the base writes its defaults into the block";
        ASSERT_EQ(envelope.envelope.numPoints, 1);
        EXPECT_NEAR(envelope.envelope.getPoint(0)->timeMs, row.lengthMs, 1e-6);

        const int32_t v = 3;
        envelope.noteOn(v, 0);
        const auto blocks = static_cast<int32_t>(row.lengthMs * kFramesPerMs / kGrainEnvelopeBlock) + 4;
        const std::vector<float> levels = tickLevels(envelope, counter, v, blocks);
        const double tolerance = blockTolerance(row.lengthMs);
        EXPECT_NEAR(levels.front(), 0.0, tolerance) << "starts at 0";
        EXPECT_NEAR(levelAt(levels, row.lengthMs / 4.0), 0.25, tolerance);
        EXPECT_NEAR(levelAt(levels, row.lengthMs / 2.0), 0.5, tolerance);
        EXPECT_LT(levelAt(levels, row.lengthMs - 10.0), 1.0f);
        EXPECT_FLOAT_EQ(levels.back(), 1.0f) << "ends at 1 and stays";
        for (size_t i = 1; i < levels.size(); ++i)
            ASSERT_GE(levels[i], levels[i - 1]) << "rises steadily, block " << i;
    }
}

TEST(CGranularEnvelope, ModeLabelsAndTempoSyncThreshold)
{
    uint64_t counter = 0;
    float params[9] = {};
    CGranularEnvelope envelope(&counter, nullptr, 0, params);
    const char* const labels[] = {"FIRST MIDI", "LAST", "Arpeggiators", "Drum SQ", "VOICE", "FIRST", "FREE"};
    for (int32_t mode = 0; mode < 7; ++mode) {
        envelope.setTriggerMode(mode);
        char text[CTriggerHandler::kLabelCapacity] = {};
        envelope.getModeLabel(text);
        EXPECT_STREQ(text, labels[mode]) << "mode " << mode;
    }
    const struct {
        float normalized;
        bool synced;
    } syncRows[] = {{0.0f, false}, {0.25f, false}, {0.5f, true}, {1.0f, true}};  // Off, Quarter, Triplet
    for (const auto& row : syncRows) {
        params[CModEnvelope::kSync] = row.normalized;
        EXPECT_EQ(envelope.isTempoSynced(), row.synced) << row.normalized;
    }
}

// ---------------------------------------------------------------------------------------------
// On an oscillator of the engine: the matrix source, the note hooks, tempo, speed, recording.

class GranularEnvelopeOnOscillator : public ::testing::Test {
protected:
    void SetUp() override { rig.prepare(0); }

    CModuleDispatcher& dispatcher() { return rig.engine().dispatcher(); }
    uint64_t& counter() { return *rig.engine().core().getSubBlockCounter(); }
    void setTrigger(int32_t mode) { rig.setParameter(0, kRowTrigger, float(mode)); }
    // A key down through the dispatcher's note-on; the voice it started on the oscillator.
    int32_t keyDown(int32_t key)
    {
        dispatcher().noteOn(key, 1.0f, 0, 0);
        return osc.getNewestVoiceOrNone();
    }
    void keyUp(int32_t key) { dispatcher().noteOff(key, 0, 0); }
    std::vector<float> levels(int32_t voice, int32_t blocks) { return tickLevels(env, counter(), voice, blocks); }

    OscillatorVoiceRig rig;
    COscillator& osc = rig.oscillator(0);
    CGranularEnvelope& env = *osc.granularEnvelope;
};

TEST_F(GranularEnvelopeOnOscillator, ThirdOscillatorsSourceIsNamedFromZeroAndShownFromOne)
{
    const COscillator& third = rig.oscillator(2);
    mod_source_t* source = rig.engine().matrix().findSourceByName("OSC_GNLR_ENV_2");
    ASSERT_NE(source, nullptr);
    EXPECT_STREQ(source->displayName, "OSC 3 Granular Env.");
    EXPECT_EQ(source->values, third.granularEnvelope->getOutputs());
    EXPECT_EQ(source->perVoice, 1);
    EXPECT_EQ(source->voiceIndex, &third.newestVoice);
    EXPECT_EQ(source->callbackArgument, third.granularEnvelope.get());
    EXPECT_EQ(third.granularEnvelope->getOwnerOscillator(), &third);
    EXPECT_EQ(rig.engine().matrix().findSourceByName("OSC_GNLR_ENV_8"), nullptr) << "indexes 0 to 7";
}

TEST_F(GranularEnvelopeOnOscillator, FirstMidiRestartsOncePerNewKeyCounter)
{
    setTrigger(0);
    ASSERT_EQ(env.getTriggerMode(), kModulationMode_FirstNote);
    EXPECT_EQ(env.getLastNoteCounter(), -1);
    const int32_t first = keyDown(60);
    ASSERT_GE(first, 0) << "the note started a voice on the oscillator";
    EXPECT_EQ(env.getLastNoteCounter(), dispatcher().getNoteArrivalCounter()) << "the first voice start retriggered";
    const float running = levels(first, 40).back();
    ASSERT_GT(running, 0.02f);

    // Another voice start with the same counter, as a second layer of the same note: no restart.
    env.noteOn(first + 1, 0);
    EXPECT_GT(levels(first, 1).back(), running);

    // A second key while one voice holds the envelope: h = 2, no restart.
    const int32_t second = keyDown(64);
    EXPECT_GT(levels(second, 1).back(), running) << "a held first key keeps the envelope running";

    // Nothing is released while a key is held.
    keyUp(60);
    osc.noteOff(first);
    EXPECT_TRUE(env.getSlot(env.getSharedSlot()).active);

    // All keys up, then a new key: a new counter restarts it.
    keyUp(64);
    osc.noteOff(second);
    const int32_t third = keyDown(67);
    EXPECT_NEAR(levels(third, 1).back(), 0.0f, blockTolerance(2000.0)) << "restarted at 0";
}

TEST_F(GranularEnvelopeOnOscillator, LastRestartsOnEveryNoteAndNeverPerVoice)
{
    setTrigger(1);
    const int32_t first = keyDown(60);
    ASSERT_GE(first, 0);
    const float running = levels(first, 40).back();
    ASSERT_GT(running, 0.02f);
    env.noteOn(first, 0);
    EXPECT_GT(levels(first, 1).back(), running) << "a voice start alone does not restart";
    const int32_t second = keyDown(64);
    EXPECT_NEAR(levels(second, 1).back(), 0.0f, blockTolerance(2000.0)) << "every note restarts";
    keyUp(60);
    osc.noteOff(first);
    EXPECT_TRUE(env.getSlot(env.getSharedSlot()).active) << "nothing released while 64 is held";
}

TEST_F(GranularEnvelopeOnOscillator, FirstStartsOnlyWithoutAnActiveVoice)
{
    setTrigger(5);
    env.envelope.setMode(libFX::CNPointEnvelope::kModeLoop);  // a loop ends only by a release
    const int32_t first = keyDown(60);
    ASSERT_GE(first, 0);
    EXPECT_EQ(env.getSharedSlot(), first) << "the starting voice is remembered";
    const float running = levels(first, 40).back();
    ASSERT_GT(running, 0.02f);
    const int32_t second = keyDown(64);
    EXPECT_GT(levels(second, 1).back(), running) << "a second note while a voice sounds does not restart";
    keyUp(64);
    osc.noteOff(second);
    EXPECT_EQ(env.getNumActiveVoices(), 1) << "60 is still held: nothing released";

    keyUp(60);
    osc.noteOff(first);
    EXPECT_EQ(env.getNumActiveVoices(), 0) << "the last key's voice end frees it";
    const int32_t third = keyDown(67);
    EXPECT_EQ(env.getSharedSlot(), third);
    EXPECT_NEAR(levels(third, 1).back(), 0.0f, blockTolerance(2000.0));
}

TEST_F(GranularEnvelopeOnOscillator, VoiceRunsEachVoiceAndAVoiceEndAlwaysReleasesIt)
{
    setTrigger(4);
    ASSERT_FALSE(env.isSelectionValid()) << "per voice";
    const int32_t first = keyDown(60);
    levels(first, 20);
    const int32_t second = keyDown(64);
    ASSERT_NE(first, second);
    EXPECT_TRUE(env.getSlot(first).active);
    EXPECT_TRUE(env.getSlot(second).active);
    EXPECT_NEAR(levels(second, 1).back(), 0.0f, blockTolerance(2000.0)) << "its own slot starts at 0";
    keyUp(60);
    osc.noteOff(first);
    EXPECT_FALSE(env.getSlot(first).active) << "released although 64 is held";
    EXPECT_TRUE(env.getSlot(second).active);
}

TEST_F(GranularEnvelopeOnOscillator, FirstNoteHookAlsoStartsTheGlobalFirstSequencer)
{
    CEnvelopeSequencer::SeqVoice& shared = osc.envSequencer->voices[CEnvelopeSequencer::kSharedVoice];
    osc.envSequencer->setTriggerMode(CEnvelopeSequencer::kTriggerGlobalFirst);
    shared.countdown = -5;
    dispatcher().noteOn(60, 1.0f, 17, 0);
    EXPECT_EQ(shared.countdown, 17) << "restarted, waiting for the note's frame offset";
    shared.countdown = -3;
    dispatcher().noteOn(64, 1.0f, 9, 0);
    EXPECT_EQ(shared.countdown, -3) << "a second held key is no first note";
    osc.envSequencer->setTriggerMode(CEnvelopeSequencer::kTriggerVoice);
    dispatcher().noteOff(60, 0, 0);
    dispatcher().noteOff(64, 0, 0);
    dispatcher().noteOn(67, 1.0f, 4, 0);
    EXPECT_EQ(shared.countdown, -3) << "other trigger modes are left alone";
}

TEST_F(GranularEnvelopeOnOscillator, SyncedPointTimesFollowTheTempoChange)
{
    struct Row {
        const char* name;
        float sync;  // plain value of row 150
        double factor;
    };
    const Row rows[] = {{"Quarter", 1.0f, 2.0}, {"Triplet", 2.0f, 2.0}, {"Off", 0.0f, 1.0}};
    osc.setGeneratorMode(OscillatorKinds::kGranular);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dispatcher().setTempo(120.0f);
        env.initDefaultEnvelope();
        rig.setParameter(0, kRowSync, row.sync);
        dispatcher().setTempo(60.0f);
        EXPECT_NEAR(env.envelope.getPoint(0)->timeMs, 2000.0 * row.factor, 1e-6);
        EXPECT_EQ(env.getEnvelopeTempo(), 60.0f);
    }
}

TEST_F(GranularEnvelopeOnOscillator, SpeedModeMakesSpeedOneTenfoldSoTheRiseLasts200Ms)
{
    osc.setGeneratorMode(OscillatorKinds::kGranular);
    rig.setParameter(0, kRowSync, 0.0f);
    osc.setEnvelopeSpeedMode(true);
    EXPECT_TRUE(osc.getEnvelopeSpeedMode());
    rig.setParameter(0, kRowSpeed, 1.0f);
    EXPECT_TRUE(env.isSpeedSteppy());
    setTrigger(4);
    const int32_t v = keyDown(60);
    const std::vector<float> rise = levels(v, 160);
    EXPECT_NEAR(levelAt(rise, 100.0), 0.5, blockTolerance(200.0));
    EXPECT_LT(levelAt(rise, 190.0), 1.0f);
    EXPECT_FLOAT_EQ(levelAt(rise, 210.0), 1.0f);
}

TEST_F(GranularEnvelopeOnOscillator, LevelReachesTheGrainEnginesScaledByStrength)
{
    osc.setGeneratorMode(OscillatorKinds::kGranular);
    rig.setParameter(0, kRowSync, 0.0f);
    rig.setParameter(0, kRowSpeed, 0.0f);
    struct Row {
        const char* name;
        float strength;
        float enabled;
        bool follows;
    };
    const Row rows[] = {{"strength 1", 1.0f, 1.0f, true}, {"strength 0", 0.0f, 1.0f, false},
                        {"envelope off", 1.0f, 0.0f, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        rig.setParameter(0, kRowStrength, row.strength);
        rig.setParameter(0, kRowEnabled, row.enabled);
        voice_t* voice = rig.startVoice(0, 60);
        ASSERT_NE(voice, nullptr);
        const int32_t v = voice->poolPosition;
        for (int32_t b = 0; b < 345; ++b)  // 500 ms: a quarter of the four-beat rise
            rig.renderBlock();
        const CStackLayerPlayer& player = osc.slotLayerPlayer(v, 0, 0);
        ASSERT_NE(player.grainEngine, nullptr);
        const float offset = player.grainEngine->getParameter(CGrainEngine::kPositionOffset);
        if (row.follows) {
            EXPECT_NEAR(osc.granularEnvValues[v], 0.25f, blockTolerance(2000.0));
            EXPECT_FLOAT_EQ(offset, osc.granularEnvValues[v]);
        } else {
            EXPECT_EQ(offset, 0.0f) << "the grains stay at GrainPosition";
        }
        rig.releaseVoice(voice);
    }
}

// ---------------------------------------------------------------------------------------------
// What the grains play over a note: a sample whose pitch rises along its length shows where
// they read.

constexpr double kGrainEnvelopeRate = 44100.0;
constexpr int32_t kRowGrainRndPos = 143;
constexpr int32_t kRowGrainRndPitch = 144;
constexpr int32_t kRowGrainSize = 142;
constexpr int32_t kRowGrainDensity = 141;
constexpr int32_t kChirpFrames = 88200;
constexpr double kChirpLowHz = 300.0;
constexpr double kChirpOctaves = 2.0;
constexpr int32_t kGrainFrames = 4410;  // 100 ms
// The range a grain start can take: the sample less one grain and a frame.
constexpr double kStartSpan = kChirpFrames - kGrainFrames - 1;

double chirpFrequency(double frame) { return kChirpLowHz * std::exp2(kChirpOctaves * frame / kChirpFrames); }

// Two seconds rising exponentially from 300 Hz to 1200 Hz, root key 69.
std::unique_ptr<CMultiSample> makeChirp()
{
    std::vector<float> data(kChirpFrames);
    const double k = kChirpOctaves * std::log(2.0) / kChirpFrames;
    for (int32_t i = 0; i < kChirpFrames; ++i) {
        const double phase = 2.0 * M_PI * kChirpLowHz / kGrainEnvelopeRate * std::expm1(k * i) / k;
        data[size_t(i)] = float(0.5 * std::sin(phase));
    }
    return enginetest::makeSampleZone(enginetest::ZoneSpec(std::move(data)));
}

// The strongest frequency between 250 and 1500 Hz: a half-semitone grid, then finer around
// the best of it.
double strongestFrequency(const std::vector<float>& window)
{
    auto best = [&](double low, double high, double step) {
        double at = low;
        double most = -1.0;
        for (double f = low; f <= high; f *= step) {
            const double a = testsupport::windowedToneAmplitude(window, f, kGrainEnvelopeRate);
            if (a > most) {
                most = a;
                at = f;
            }
        }
        return at;
    };
    const double coarse = best(250.0, 1500.0, std::exp2(1.0 / 24.0));
    return best(coarse * std::exp2(-1.0 / 24.0), coarse * std::exp2(1.0 / 24.0), std::exp2(1.0 / 384.0));
}

double semitones(double f, double reference) { return 12.0 * std::log2(f / reference); }

class GranularEnvelopeOnOutput : public GranularEnvelopeOnOscillator {
protected:
    void SetUp() override
    {
        GranularEnvelopeOnOscillator::SetUp();
        osc.setGeneratorMode(OscillatorKinds::kGranular);
        for (int32_t row = 0; row < COscillator::kNumParameters; ++row)
            osc.applyParameter(row, nullptr, 0);
        // Four beats at 120 BPM, the voice's own envelope from its note start.
        dispatcher().setTempo(120.0f);
        env.initDefaultEnvelope();
        rig.setParameter(0, kRowSync, 0.0f);
        rig.setParameter(0, kRowSpeed, 0.0f);
        setTrigger(4);
        // Every grain where the position says.
        rig.setParameter(0, kRowGrainRndPos, 0.0f);
        rig.setParameter(0, kRowGrainRndPitch, 0.0f);
        rig.setParameter(0, kRowGrainSize, 100.0f);
        // One grain after the other: grains repeating faster would put the held sound's
        // spectrum on harmonics of their rate, far apart beside the pitch asked about.
        rig.setParameter(0, kRowGrainDensity, 0.0f);
        chirp = makeChirp();
        osc.setStackSample(0, chirp.get());
    }
    void TearDown() override
    {
        osc.clearStackSamples();
        osc.setGeneratorMode(0);
    }

    // A note of the sample's root key, so that the grains play the sample at its own pitch.
    voice_t* startNote()
    {
        voice_t* voice = rig.startVoice(0, 69);
        if (voice) {
            osc.assignVoiceSamples(voice->poolPosition, 69, 1.0f);
            osc.applyVoiceUnisonMix(voice->poolPosition, true);
        }
        return voice;
    }

    // The strongest frequency of 4096 frames centred on each instant.
    static std::vector<double> pitchesAt(const std::vector<float>& out, const std::vector<double>& ms)
    {
        std::vector<double> pitches;
        for (double t : ms) {
            const auto centre = static_cast<ptrdiff_t>(t * kFramesPerMs);
            const std::vector<float> window(out.begin() + centre - 2048, out.begin() + centre + 2048);
            pitches.push_back(strongestFrequency(window));
        }
        return pitches;
    }

    std::unique_ptr<CMultiSample> chirp;
};

TEST_F(GranularEnvelopeOnOutput, GrainsPitchFollowsTheEnvelopeOverFourBeats)
{
    rig.setParameter(0, kRowStrength, 1.0f);
    rig.setParameter(0, kRowEnabled, 1.0f);
    rig.setParameter(0, kRowGrainPosition, 0.0f);
    voice_t* voice = startNote();
    ASSERT_NE(voice, nullptr);
    const std::vector<float> out = rig.renderLeft(voice, 1550);  // 2.25 s
    ASSERT_TRUE(testsupport::allFinite(out));
    ASSERT_GT(testsupport::rms(out), 0.01);

    const std::vector<double> ms = {150.0, 500.0, 1000.0, 1500.0, 1850.0, 2150.0};
    const std::vector<double> pitches = pitchesAt(out, ms);
    for (size_t i = 0; i < ms.size(); ++i) {
        // The envelope rises from 0 to 1 over the four beats and holds. The grain sounding began
        // up to a grain earlier, at a lower level, and has read on since: it plays a little past
        // where the level puts a new grain's start.
        const double level = std::min(ms[i] / 2000.0, 1.0);
        const double expected = chirpFrequency(level * kStartSpan + 0.025 * kGrainFrames);
        EXPECT_NEAR(semitones(pitches[i], expected), 0.0, 1.0) << ms[i] << " ms: " << pitches[i] << " Hz";
        if (i > 0 && ms[i] <= 2000.0) {
            EXPECT_GT(pitches[i], pitches[i - 1]) << ms[i] << " ms";
        }
    }
    EXPECT_GT(semitones(pitches[4], pitches[0]), 18.0) << "the sweep covers most of the two octaves";
    rig.releaseVoice(voice);
}

// Without the envelope's share every grain starts where GrainPosition puts it, so what the
// grains play stays one pitch over the whole note.
TEST_F(GranularEnvelopeOnOutput, StrengthZeroOrEnvelopeOffHoldsTheGrainsAtGrainPosition)
{
    struct Row {
        const char* name;
        float strength;
        float enabled;
    };
    const Row rows[] = {{"strength 0", 0.0f, 1.0f}, {"envelope off", 1.0f, 0.0f}};
    const double position = 0.25;
    // A held grain reads on from its start for a grain's length: it sounds around the middle.
    const double expected = chirpFrequency(position * kStartSpan + 0.5 * kGrainFrames);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        rig.setParameter(0, kRowStrength, row.strength);
        rig.setParameter(0, kRowEnabled, row.enabled);
        rig.setParameter(0, kRowGrainPosition, float(position));
        voice_t* voice = startNote();
        ASSERT_NE(voice, nullptr);
        const std::vector<float> out = rig.renderLeft(voice, 1550);
        ASSERT_GT(testsupport::rms(out), 0.01);
        const std::vector<double> ms = {150.0, 1000.0, 1850.0, 2150.0};
        const std::vector<double> pitches = pitchesAt(out, ms);
        for (size_t i = 0; i < ms.size(); ++i) {
            EXPECT_NEAR(semitones(pitches[i], expected), 0.0, 0.5) << ms[i] << " ms: " << pitches[i] << " Hz";
        }
        rig.releaseVoice(voice);
        for (int32_t b = 0; b < 200; ++b)
            rig.renderBlock();
    }
}

// ---------------------------------------------------------------------------------------------
// Recording the grain position.

uint32_t gFakeTick = 1000;
uint32_t fakeTick() { return gFakeTick; }

class GranularEnvelopeRecording : public GranularEnvelopeOnOscillator {
protected:
    void SetUp() override
    {
        GranularEnvelopeOnOscillator::SetUp();
        Merra::installTickCountSource(fakeTick);
        osc.setGeneratorMode(OscillatorKinds::kGranular);
        rig.setParameter(0, kRowSync, 0.0f);
        rig.setParameter(0, kRowSpeed, 0.0f);
    }
    void TearDown() override { Merra::installTickCountSource(nullptr); }

    // Blocks of one voice with the grain position at value, the clock 10 ms on per block so
    // that the recorder takes every block.
    void renderWithPosition(float value, int32_t blocks)
    {
        rig.params(0)[kRowGrainPosition] = OscillatorParameterTable[kRowGrainPosition].toNormalized(value);
        for (int32_t b = 0; b < blocks; ++b) {
            gFakeTick += 10;
            rig.renderBlock();
        }
    }
    int32_t notices(const std::string& text) const
    {
        return int32_t(std::count(rig.notices.begin(), rig.notices.end(), text));
    }
};

TEST_F(GranularEnvelopeRecording, MovesBecomeThePointsAtTheLastNoteOff)
{
    osc.setRecording(true, false);
    voice_t* voice = rig.startVoice(0, 60);
    renderWithPosition(0.2f, 40);
    renderWithPosition(0.8f, 40);
    rig.releaseVoice(voice);

    EXPECT_EQ(osc.recording, 0);
    EXPECT_EQ(rig.changedParameters, std::vector<int32_t>{139});
    EXPECT_EQ(rig.changedValues, std::vector<float>{0.0f});
    EXPECT_EQ(notices("Notify:StopEnvelopeRecorder"), 1);
    // 80 blocks of 64 frames: the moves span the envelope's first 116 ms, the step at 58 ms.
    libFX::CNPointEnvelope& points = env.envelope;
    double t = 0.0;
    int32_t checked = 0;
    for (int32_t p = 0; p < points.numPoints && t + points.getPoint(p)->timeMs < 116.2; ++p, ++checked) {
        t += points.getPoint(p)->timeMs;
        EXPECT_NEAR(points.getPoint(p)->level, t < 58.0 ? 0.2f : 0.8f, 1e-6) << "point " << p << " at " << t << " ms";
    }
    EXPECT_GE(checked, 3) << "the step and the runs either side of it";
    osc.noteOff(voice->poolPosition);
    EXPECT_EQ(notices("Notify:StopEnvelopeRecorder"), 1) << "exactly once";
}

TEST_F(GranularEnvelopeRecording, SwitchingOffWithDiscardLeavesPointsAndGrainPosition)
{
    osc.setRecording(true, false);
    voice_t* voice = rig.startVoice(0, 60);
    renderWithPosition(0.6f, 30);
    osc.setRecording(false, true);
    EXPECT_EQ(osc.recording, 0);
    EXPECT_TRUE(osc.valueRecorder->copyEntries().empty()) << "the recording is dropped";
    EXPECT_EQ(env.envelope.numPoints, 1);
    EXPECT_EQ(env.envelope.startLevel, 0.0f);
    EXPECT_NEAR(env.envelope.getPoint(0)->timeMs, 2000.0, 1e-6);
    EXPECT_TRUE(rig.changedParameters.empty()) << "parameter 139 is not reported";
    rig.releaseVoice(voice);
    EXPECT_EQ(notices("Notify:StopEnvelopeRecorder"), 0) << "no recording ran at the note off";
}

TEST_F(GranularEnvelopeRecording, SwitchingOffKeepsTheRecordingAndTheCallbackEndsItToo)
{
    osc.setRecording(true, false);
    ASSERT_GE(keyDown(60), 0);
    renderWithPosition(0.4f, 30);
    osc.setRecording(false, false);
    EXPECT_NEAR(env.envelope.getPoint(0)->level, 0.4f, 1e-6);
    EXPECT_EQ(rig.changedParameters, std::vector<int32_t>{139});

    osc.setRecording(true, false);
    renderWithPosition(0.7f, 30);
    COscillator::onValueRecorderDone(&osc);
    EXPECT_EQ(osc.recording, 0);
    EXPECT_NEAR(env.envelope.getPoint(0)->level, 0.7f, 1e-6);
    EXPECT_EQ(notices("Notify:StopEnvelopeRecorder"), 1);
    EXPECT_EQ(dispatcher().getHeldKeyCount(), 0) << "the held key is let go";
    EXPECT_EQ(osc.CBasicModule::getNumActiveVoices(), 0) << "and its voice ended";
}

}  // namespace

namespace {

// However a recording ends, by the last note or by the switch, the grain position goes back to
// 0 on the core's own parameter, so that the recorded envelope moves the grains from there.
TEST(GranularRecordingOnTheCore, EndingARecordingTakesTheGrainPositionBackToZero)
{
    for (const bool byTheLastNote : {true, false}) {
        SCOPED_TRACE(byTheLastNote ? "by the last note" : "by the switch");
        enginetest::EngineTestHarness engine;
        CModuleDispatcher& dispatcher = engine.dispatcher();
        Ostra::IPluginParameter* position = engine.core().getModuleParameter(3, 0, 139);
        ASSERT_NE(position, nullptr);
        position->setNormalized(0.7, 0);
        float storage[CModuleDispatcher::kNumChannels][64] = {};
        float* destinations[CModuleDispatcher::kNumChannels];
        for (int32_t c = 0; c < CModuleDispatcher::kNumChannels; ++c)
            destinations[c] = storage[c];
        auto render = [&](int32_t blocks) {
            for (int32_t b = 0; b < blocks; ++b) {
                ++*engine.core().getSubBlockCounter();
                dispatcher.renderBlock(destinations, 64);
            }
        };
        engine.oscillator(0).setRecording(true, false);
        dispatcher.noteOn(60, 1.0f, 0, 0);
        render(20);
        if (!byTheLastNote)
            engine.oscillator(0).setRecording(false, false);
        dispatcher.noteOff(60, 0, 0);
        render(400);
        EXPECT_EQ(engine.oscillator(0).recording, 0);
        EXPECT_EQ(position->getNormalized(), 0.0);
        EXPECT_NEAR(engine.oscillator(0).granularEnvelope->envelope.startLevel, 0.7f, 1e-6) << "what was recorded";
    }
}

}  // namespace
