#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/voices/voice_t.h"
#include "source/engine/wavetable/CrtRand.h"
#include "source/engine/wavetable/RaisedCosineTable.h"
#include "support/TestSupport.h"
#include "support/engine/OscillatorVoiceRig.h"
#include "support/engine/SampleZones.h"

namespace {

using enginetest::keyFrequency;
using enginetest::OscillatorVoiceRig;

constexpr double kRate = 44100.0;
constexpr int32_t kBlock = 64;

// Amplitude of the partial at f, measured under a Hann window (a sine of amplitude a gives a).
double toneAmplitude(const std::vector<float>& x, double f, size_t from = 0)
{
    const size_t n = x.size() - from;
    std::complex<double> sum = 0.0;
    double weight = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n - 1));
        sum += w * double(x[from + i]) * std::polar(1.0, -2.0 * M_PI * f * double(i) / kRate);
        weight += w;
    }
    return 2.0 * std::abs(sum) / weight;
}

std::vector<float> tail(const std::vector<float>& x, size_t from) { return {x.begin() + long(from), x.end()}; }

class OscillatorVoiceRender : public ::testing::Test {
protected:
    void SetUp() override { rig.prepare(0); }

    OscillatorVoiceRig rig;
    COscillator& osc = rig.oscillator(0);
};

TEST_F(OscillatorVoiceRender, HeldNoteSoundsAnOctaveBelowItsKey)
{
    voice_t* voice = rig.startVoice(0, 69);
    ASSERT_NE(voice, nullptr);
    const std::vector<float> out = tail(rig.renderLeft(voice, 72), 8 * kBlock);
    ASSERT_TRUE(testsupport::allFinite(out));
    // The basic shapes are transposed down an octave: key 69 plays a 220 Hz saw.
    const double fundamental = toneAmplitude(out, 220.0);
    EXPECT_GT(fundamental, 0.2);
    EXPECT_LT(toneAmplitude(out, 110.0), 0.01 * fundamental) << "nothing below the fundamental";
    EXPECT_LT(toneAmplitude(out, 330.0), 0.01 * fundamental) << "no partial between the harmonics";
    EXPECT_NEAR(toneAmplitude(out, 440.0) / fundamental, 0.5, 0.05) << "a saw's second harmonic";
}

// Rendered in blocks of 64 or of 16, a held note is the same signal: nothing happens at block
// boundaries once the start has settled.
TEST_F(OscillatorVoiceRender, HeldNoteIsContinuousAcrossBlocks)
{
    voice_t* voice = rig.startVoice(0, 57);
    const std::vector<float> inSixtyFours = rig.renderLeft(voice, 80);
    rig.releaseVoice(voice);
    voice->generatorEnded = 1;
    rig.engine().pool().markVoiceFinished(voice->poolPosition);
    rig.renderBlock();

    voice_t* again = rig.startVoice(0, 57);
    const std::vector<float> inSixteens = rig.renderLeft(again, 80 * 4, 16);
    double largest = 0.0;
    for (size_t i = 16 * kBlock; i < inSixtyFours.size(); ++i)
        largest = std::max(largest, double(std::fabs(inSixtyFours[i] - inSixteens[i])));
    EXPECT_LT(largest, 1e-4);
    const std::vector<float> early(inSixtyFours.begin() + 16 * kBlock, inSixtyFours.begin() + 48 * kBlock);
    const std::vector<float> late(inSixtyFours.begin() + 48 * kBlock, inSixtyFours.begin() + 80 * kBlock);
    const double first = toneAmplitude(early, keyFrequency(57) / 2.0);
    EXPECT_GT(first, 0.5);
    // Each window holds about five periods; leakage moves the estimate with the phase by ~1 %.
    EXPECT_NEAR(toneAmplitude(late, keyFrequency(57) / 2.0), first, 0.02 * first) << "a steady level";
}

// A voice record handed on to a note far from the one it played, as a steal hands it on, plays
// the new note's waves, not the ones its players held: from its second block on it is a fresh
// voice of the new note, sample for sample. (Its first block is not compared: there a handed-on
// voice differs from a fresh one.)
TEST(OscillatorVoiceHandedOn, PlaysTheNewNotesWavesAsAFreshVoice)
{
    constexpr int32_t kParamStartPhase = 5;
    constexpr int32_t kParamUnisonCount = 41;
    constexpr int32_t kParamUnisonOctaves = 42;
    constexpr int32_t kBlocks = 8;
    struct Case {
        const char* name;
        float unison;  // plain: two more than this many slots
        float octaveMode;
    };
    const Case cases[] = {
        {"two slots", 0.0f, 0.0f},
        {"five slots, the silent ones sharing a wave", 3.0f, 0.0f},
        {"five slots in octave mode", 3.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto render = [&](bool handedOn) {
            OscillatorVoiceRig rig;
            rig.prepare(0);
            // A fixed start phase: both renders start every slot at the same phase.
            rig.setParameter(0, kParamStartPhase, 0.0f);
            rig.setParameter(0, kParamUnisonCount, c.unison);
            rig.setParameter(0, kParamUnisonOctaves, c.octaveMode);
            EXPECT_EQ(rig.oscillator(0).fixedStartPhase, 1);
            voice_t* voice = rig.startVoice(0, handedOn ? 36 : 96);
            if (handedOn)
                rig.renderLeft(voice, 16);
            rig.handOnVoice(voice, 96);
            return rig.renderLeft(voice, kBlocks);
        };
        const std::vector<float> fresh = render(false);
        const std::vector<float> handedOn = render(true);
        ASSERT_EQ(handedOn.size(), size_t(kBlocks * kBlock));
        ASSERT_EQ(fresh.size(), handedOn.size());
        EXPECT_GT(testsupport::peak(tail(fresh, kBlock)), 0.1f);
        double largest = 0.0;
        for (size_t i = kBlock; i < fresh.size(); ++i)
            largest = std::max(largest, double(std::fabs(handedOn[i] - fresh[i])));
        EXPECT_EQ(largest, 0.0);
    }
}

}  // namespace

namespace {

// The chord list's entries as the dispatcher hands them: the chorder note index in the second word.
struct ChordEntry {
    int32_t reserved;
    int32_t noteIndex;
};

const ChorderLayer* asChordLayer(const ChordEntry& entry) { return reinterpret_cast<const ChorderLayer*>(&entry); }

void useSine(COscillator& osc)
{
    osc.presetWave.setPreset(3);
    osc.manipulator.clearCache();
    osc.manipulator.invalidateAllRows();
}

float normalizedOf(int32_t row, float plain) { return OscillatorParameterTable[row].toNormalized(plain); }

bool silent(const float* x, int32_t n) { return testsupport::isSilent(x, size_t(n), 1e-12f); }

TEST_F(OscillatorVoiceRender, TriggerOffsetBeyondTheBlockStartsInTheNextOne)
{
    voice_t* voice = rig.startVoice(0, 69, 80);
    rig.renderBlock();
    EXPECT_TRUE(silent(rig.left(voice->poolPosition).data(), kBlock)) << "the whole first block waits";
    EXPECT_EQ(osc.voices[voice->poolPosition].triggerOffset, 16);
    rig.renderBlock();
    const std::vector<float>& second = rig.left(voice->poolPosition);
    EXPECT_TRUE(silent(second.data(), 16));
    EXPECT_GT(testsupport::peak(second.data() + 16, 48), 0.05f) << "48 rendered frames";
    EXPECT_NE(second[16], second[17]);
    EXPECT_EQ(osc.voices[voice->poolPosition].triggerOffset, -1);
}

TEST_F(OscillatorVoiceRender, ChorderOffsetOfAnOctaveAddsTheOctavePartial)
{
    useSine(osc);
    rig.params(0)[53] = normalizedOf(53, 12.0f);
    const ChordEntry first{0, 0};
    voice_t* voice = rig.startVoice(0, 69);
    voice->chorderLayers[0] = asChordLayer(first);
    voice->chorderLayers[1] = nullptr;
    const std::vector<float> out = tail(rig.renderLeft(voice, 48), 16 * kBlock);
    EXPECT_EQ(osc.voices[voice->poolPosition].groups[1].ratio, 2.0f);
    EXPECT_EQ(osc.voices[voice->poolPosition].groups[1].semitones, 12);
    const double played = toneAmplitude(out, 220.0);
    EXPECT_GT(played, 0.5);
    EXPECT_NEAR(toneAmplitude(out, 440.0), played, 0.05 * played) << "the chord note at the same level";
    EXPECT_LT(toneAmplitude(out, 330.0), 0.01 * played);
}

TEST_F(OscillatorVoiceRender, ChorderTunesNearJustIntervalsSnapToThem)
{
    struct Case {
        float offset;
        float tune;
        float ratio;
    };
    const Case cases[] = {
        // Taken as 0.01900528 and -0.0201066: the just fifth and fourth.
        {7.0f, 0.0185f, std::pow(2.0f, 7.0f / 12.0f) * (1.0f + 0.01900528f * (std::pow(2.0f, 1.0f / 12.0f) - 1.0f))},
        {5.0f, -0.0200f, std::pow(2.0f, 5.0f / 12.0f) * (1.0f + 0.0201066f * (std::pow(2.0f, -1.0f / 12.0f) - 1.0f))},
        {7.0f, 0.0185f, 1.5f},
        {5.0f, -0.0200f, 4.0f / 3.0f},
        {0.0f, 0.0190f, 1.0f + 0.0190f * (std::pow(2.0f, 1.0f / 12.0f) - 1.0f)},
        {12.0f, 0.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tune);
        rig.params(0)[54] = normalizedOf(54, c.offset);
        rig.params(0)[58] = normalizedOf(58, c.tune);
        const ChordEntry second{0, 1};
        voice_t* voice = rig.startVoice(0, 60);
        voice->chorderLayers[0] = asChordLayer(second);
        rig.renderBlock();
        EXPECT_NEAR(osc.voices[voice->poolPosition].groups[2].ratio, c.ratio, 1e-5);
        EXPECT_EQ(osc.voices[voice->poolPosition].groups[2].active, 1);
        rig.releaseVoice(voice);
        rig.engine().pool().markVoiceFinished(voice->poolPosition);
        rig.renderBlock();
    }
}

TEST_F(OscillatorVoiceRender, GainAtMinus96DecibelsIsSilence)
{
    rig.params(0)[1] = 0.0f;
    voice_t* voice = rig.startVoice(0, 69);
    const std::vector<float> out = rig.renderLeft(voice, 8);
    EXPECT_TRUE(testsupport::isSilent(out, 1e-12f));
    rig.params(0)[1] = normalizedOf(1, -95.0f);
    voice_t* louder = rig.startVoice(0, 69);
    EXPECT_GT(testsupport::peak(tail(rig.renderLeft(louder, 8), 4 * kBlock)), 1e-5f) << "-95 dB still sounds";
}

TEST_F(OscillatorVoiceRender, PanAndInvertGiveTheirFactors)
{
    rig.params(0)[2] = normalizedOf(2, -1.0f);  // position 0
    voice_t* hard = rig.startVoice(0, 69);
    rig.renderLeft(hard, 4);
    const int32_t h = hard->poolPosition;
    EXPECT_GT(testsupport::peak(rig.left(h)), 0.5f);
    EXPECT_TRUE(silent(rig.right(h).data(), kBlock)) << "pan 0: right factor 0";
    rig.releaseVoice(hard);
    rig.engine().pool().markVoiceFinished(h);
    rig.renderBlock();

    rig.params(0)[2] = normalizedOf(2, 0.0f);  // position 0.5
    voice_t* centre = rig.startVoice(0, 69);
    rig.renderLeft(centre, 4);
    const int32_t c = centre->poolPosition;
    EXPECT_EQ(rig.left(c), rig.right(c)) << "pan 0.5: both factors 1";
    std::vector<float> straight(osc.outLeft, osc.outLeft + kBlock);
    for (int32_t j = 0; j < kBlock; ++j)
        EXPECT_EQ(rig.left(c)[j], straight[j] + 1e-19f);

    osc.invert = 1;
    rig.renderBlock();
    for (int32_t j = 0; j < kBlock; ++j)
        EXPECT_EQ(rig.left(c)[j], -osc.outLeft[j] + 1e-19f) << j;
    EXPECT_GT(testsupport::peak(rig.left(c)), 0.1f);
}

// Once the gains stand, each output frame is the voice's kept (scaled) frame, turned by the
// sign and raised by the denormal guard: for block lengths that are and are not multiples of
// four, for a one-player voice (its right a copy of its left) off centre and centred (both
// factors 1) and for one with a chord note (two channels of their own), straight and inverted.
TEST_F(OscillatorVoiceRender, SteadyBlocksOfEveryLengthGiveTheKeptFramesTurnedBySign)
{
    rig.params(0)[53] = normalizedOf(53, 12.0f);
    struct Row {
        const char* name;
        bool chord;
        bool inverted;
        bool centred;
    };
    const Row rows[] = {{"one player", false, false, false},         {"one player inverted", false, true, false},
                        {"one player centred", false, false, true},  {"one player centred inverted", false, true, true},
                        {"chord note", true, false, false},          {"chord note inverted", true, true, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Position 0.75: factors 0.5 and 1; position 0.5: both 1.
        rig.params(0)[2] = normalizedOf(2, row.centred ? 0.0f : 0.5f);
        osc.invert = row.inverted ? 1 : 0;
        voice_t* voice = rig.startVoice(0, 69);
        const ChordEntry first{0, 0};
        voice->chorderLayers[0] = row.chord ? asChordLayer(first) : nullptr;
        voice->chorderLayers[1] = nullptr;
        const int32_t v = voice->poolPosition;
        // Past the start's fade and glides: the steady path from here on.
        for (int32_t b = 0; b < 40; ++b)
            rig.renderBlock();
        const float sign = row.inverted ? -1.0f : 1.0f;
        for (int32_t frames : {1, 3, 4, 5, 13, 63, 64}) {
            SCOPED_TRACE(frames);
            rig.renderBlock(frames);
            for (int32_t j = 0; j < frames; ++j) {
                ASSERT_EQ(rig.left(v)[j], sign * osc.outLeft[j] + 1e-19f) << j;
                ASSERT_EQ(rig.right(v)[j], sign * osc.outRight[j] + 1e-19f) << j;
            }
            const float left = testsupport::peak(rig.left(v).data(), size_t(frames));
            const float right = testsupport::peak(rig.right(v).data(), size_t(frames));
            if (row.centred) {
                for (int32_t j = 0; j < frames; ++j)
                    ASSERT_EQ(rig.right(v)[j], rig.left(v)[j]) << "a centred copy, frame " << j;
            } else if (!row.chord) {
                EXPECT_NEAR(right, 2.0f * left, 1e-6f) << "the pan factors of a copied channel";
            }
            if (frames >= 63) {
                EXPECT_GT(right, 0.05f) << "it sounds";
            }
        }
        rig.releaseVoice(voice);
        rig.engine().pool().markVoiceFinished(v);
        rig.renderBlock();
    }
}

// A one-player voice renders its left channel only and gives the right its copy where needed:
// off centre the right stays twice the left through steady blocks and through a gain glide.
TEST_F(OscillatorVoiceRender, OffCentrePanKeepsItsRatioThroughSteadyAndGlidingGain)
{
    rig.params(0)[2] = normalizedOf(2, 0.5f);  // position 0.75: factors 0.5 and 1
    voice_t* voice = rig.startVoice(0, 69);
    const int32_t v = voice->poolPosition;
    const auto expectRatio = [&](const char* when) {
        for (int32_t j = 0; j < kBlock; ++j)
            ASSERT_NEAR(rig.right(v)[j], 2.0f * rig.left(v)[j], 1e-6f) << when << ", frame " << j;
        EXPECT_GT(testsupport::peak(rig.left(v)), 0.05f) << when;
    };
    for (int32_t b = 0; b < 6; ++b) {
        rig.renderBlock();
        if (b > 1)
            expectRatio("steady");
    }
    const float before = testsupport::peak(rig.left(v));
    rig.params(0)[1] = normalizedOf(1, -12.0f);
    for (int32_t b = 0; b < 40; ++b) {
        rig.renderBlock();
        expectRatio("gain gliding");
    }
    EXPECT_LT(testsupport::peak(rig.left(v)), 0.5f * before) << "the gain moved";
}

TEST(OscillatorMicroFade, FollowsTheRaisedCosine)
{
    const float* table = getRaisedCosineTable();
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_FLOAT_EQ(table[132], 0.5f);
    EXPECT_EQ(table[264], 1.0f);
    for (int32_t i = 1; i < kRaisedCosineEntries; ++i)
        EXPECT_GE(table[i], table[i - 1]);

    // The same note with and without a 6 ms fade: their ratio is the table at j / 264 of its
    // length.
    std::vector<float> plain;
    std::vector<float> faded;
    for (float ms : {0.0f, 6.0f}) {
        OscillatorVoiceRig rig;
        rig.prepare(0);
        useSine(rig.oscillator(0));
        rig.setParameter(0, 117, ms);
        voice_t* voice = rig.startVoice(0, 69);
        (ms == 0.0f ? plain : faded) = rig.renderLeft(voice, 5);
    }
    const int32_t length = static_cast<int32_t>(6.0f * 44.1f);
    ASSERT_EQ(length, 264);
    for (int32_t j = 0; j < 5 * kBlock; ++j) {
        if (std::fabs(plain[j]) < 1e-3f)
            continue;
        const float expected = j < length ? table[int32_t(std::clamp(float(j) / float(length), 0.0f, 1.0f) * 264)] : 1.0f;
        EXPECT_NEAR(faded[j] / plain[j], expected, 1e-4) << j;
    }
}

// Noise on a silenced oscillator: gain -96 dB leaves only the noise, at level and pan 1.
class OscillatorNoise : public ::testing::Test {
protected:
    std::vector<float> render(int32_t type, float level, float hold, std::vector<float>* right)
    {
        OscillatorVoiceRig rig;
        rig.prepare(0);
        rig.params(0)[1] = 0.0f;
        voice_t* voice = rig.startVoice(0, 69);
        OscVoice& v = rig.oscillator(0).voices[voice->poolPosition];
        v.noiseType = type;
        v.noiseLevel = level;
        v.noiseColour = 1.0f;
        v.noiseHoldStep = hold;
        v.noiseHoldPhase = 1.0f;
        std::vector<float> left;
        right->clear();
        for (int32_t b = 0; b < 6; ++b) {
            rig.renderBlock();
            left.insert(left.end(), rig.left(voice->poolPosition).begin(), rig.left(voice->poolPosition).end());
            right->insert(right->end(), rig.right(voice->poolPosition).begin(), rig.right(voice->poolPosition).end());
        }
        return tail(left, kBlock);  // past the level's first ramp
    }
};

TEST_F(OscillatorNoise, MonoNoiseIsTheSameOnBothSidesAndScalesWithItsLevel)
{
    std::vector<float> right;
    const std::vector<float> left = render(1, 1.0f, 1.0f, &right);
    EXPECT_EQ(left, tail(right, kBlock));
    EXPECT_GT(testsupport::rms(left), 0.05);
    EXPECT_LT(testsupport::peak(left), 2.0f);
    std::vector<float> quietRight;
    const std::vector<float> quiet = render(1, 0.25f, 1.0f, &quietRight);
    for (size_t i = 0; i < left.size(); ++i)
        EXPECT_NEAR(quiet[i], 0.25f * left[i], 1e-6f);
}

TEST_F(OscillatorNoise, StereoNoiseTypesShareTheirSumAndHalveTheirDifference)
{
    std::vector<float> rightThree;
    std::vector<float> rightTwo;
    const std::vector<float> leftThree = render(3, 1.0f, 1.0f, &rightThree);
    const std::vector<float> leftTwo = render(2, 1.0f, 1.0f, &rightTwo);
    rightThree = tail(rightThree, kBlock);
    rightTwo = tail(rightTwo, kBlock);
    double difference = 0.0;
    double correlation = 0.0;
    for (size_t i = 0; i < leftThree.size(); ++i) {
        EXPECT_NEAR(leftTwo[i] + rightTwo[i], leftThree[i] + rightThree[i], 1e-5f);
        EXPECT_NEAR(leftTwo[i] - rightTwo[i], 0.5f * (leftThree[i] - rightThree[i]), 1e-5f);
        difference += std::fabs(leftThree[i] - rightThree[i]);
        correlation += double(leftThree[i]) * rightThree[i];
    }
    EXPECT_GT(difference / double(leftThree.size()), 0.01) << "two independent channels";
    const double power = testsupport::rms(leftThree) * testsupport::rms(rightThree) * double(leftThree.size());
    EXPECT_LT(std::fabs(correlation) / power, 0.3);
}

TEST_F(OscillatorNoise, HoldStepKeepsEachValueForItsPeriod)
{
    std::vector<float> right;
    const std::vector<float> left = render(1, 1.0f, 0.25f, &right);
    int32_t changes = 0;
    for (size_t i = 1; i < left.size(); ++i)
        if (left[i] != left[i - 1])
            ++changes;
    EXPECT_NEAR(double(changes), double(left.size()) / 4.0, 2.0);
}

TEST_F(OscillatorVoiceRender, DcBlockerTakesAConstantToZero)
{
    // A looping constant played by the sample player.
    const auto constant = enginetest::makeSampleZone(
        enginetest::ZoneSpec(std::vector<float>(4096, 0.5f)).looping(0, 4096));
    osc.setGeneratorMode(1);
    osc.setStackSample(0, constant.get());
    for (int32_t row = 0; row < COscillator::kNumParameters; ++row)
        osc.applyParameter(row, nullptr, 0);
    voice_t* voice = rig.startVoice(0, 69);
    osc.assignVoiceSamples(voice->poolPosition, 69, 1.0f);
    osc.applyVoiceUnisonMix(voice->poolPosition, true);
    OscVoice& v = osc.voices[voice->poolPosition];
    v.dcBlockerCoefficients[0] = 0.5f;
    v.dcBlockerCoefficients[1] = 0.02f;
    const std::vector<float> out = rig.renderLeft(voice, 40);
    EXPECT_GT(testsupport::peak(std::vector<float>(out.begin(), out.begin() + kBlock)), 0.1f);
    EXPECT_LT(std::fabs(out.back()), 1e-4f);
    for (size_t i = 2 * kBlock; i < out.size(); ++i)
        EXPECT_LE(std::fabs(out[i]), std::fabs(out[i - 1]) + 1e-7f) << "a steady decay, " << i;
    osc.clearStackSamples();
    osc.setGeneratorMode(0);
}

// The filter sweep switch belongs to the table, not to a voice: a voice start that applies its
// rows leaves the rows of the voices already sounding as they were rendered, while a move of the
// switch itself makes every row render again.
TEST_F(OscillatorVoiceRender, AVoiceStartLeavesTheOtherVoicesRowsRenderedUnlessTheSweepSwitchMoves)
{
    voice_t* sounding = rig.startVoice(0, 60);
    ASSERT_NE(sounding, nullptr);
    rig.renderLeft(sounding, 2);
    voice_t* starting = rig.startVoice(0, 67);
    ASSERT_NE(starting, nullptr);
    osc.manipulator.renderRow(sounding->poolPosition);
    ASSERT_FALSE(osc.manipulator.isRowDirty(sounding->poolPosition));

    voice_t* const started[] = {starting};
    for (int32_t row = 0; row < COscillator::kNumParameters; ++row)
        osc.applyParameter(row, started, 1);
    EXPECT_FALSE(osc.manipulator.isRowDirty(sounding->poolPosition));

    const bool wasOn = osc.manipulator.filterSweepOn();
    rig.setParameter(0, 28, wasOn ? 0.0f : 1.0f);
    EXPECT_NE(osc.manipulator.filterSweepOn(), wasOn);
    EXPECT_TRUE(osc.manipulator.isRowDirty(sounding->poolPosition));
}

TEST(OscillatorFmLink, SourceOscillatorFrequencyModulatesTheCarrier)
{
    auto render = [](float amount) {
        OscillatorVoiceRig rig;
        rig.prepare(0);
        rig.prepare(1);
        COscillator& carrier = rig.oscillator(0);
        COscillator& source = rig.oscillator(1);
        useSine(carrier);
        useSine(source);
        EXPECT_TRUE(carrier.setModulatorSource(&source));
        EXPECT_EQ(carrier.fmMode, 0);
        voice_t* voice = rig.startVoice(0, 69);
        rig.renderBlock();
        const int32_t v = voice->poolPosition;
        source.slotWavePlayer(v, 0, 0).setFrequencyFactor(1.25f);  // 275 Hz against 220 Hz
        carrier.slotWavePlayer(v, 0, 0).setFMAmount(amount);
        return tail(rig.renderLeft(voice, 64), 8 * kBlock);
    };
    const std::vector<float> modulated = render(0.08f);
    const std::vector<float> plain = render(0.0f);
    const double carrierLevel = toneAmplitude(modulated, 220.0);
    EXPECT_GT(carrierLevel, 0.5);
    for (double sideband : {220.0 + 275.0, 275.0 - 220.0}) {
        SCOPED_TRACE(sideband);
        EXPECT_GT(toneAmplitude(modulated, sideband), 0.04 * carrierLevel);
        EXPECT_LT(toneAmplitude(plain, sideband), 0.002 * carrierLevel);
    }
    EXPECT_LT(toneAmplitude(modulated, 400.0), 0.01 * carrierLevel) << "no partial off the sidebands";
}

TEST(OscillatorFmLink, MutualLinkIsRefusedAndRenderingReturns)
{
    OscillatorVoiceRig rig;
    rig.prepare(0);
    rig.prepare(1);
    COscillator& a = rig.oscillator(0);
    COscillator& b = rig.oscillator(1);
    ASSERT_TRUE(a.setModulatorSource(&b));
    EXPECT_FALSE(b.setModulatorSource(&a));
    EXPECT_EQ(b.modSource, nullptr);
    EXPECT_EQ(b.modTarget, 0);
    EXPECT_FALSE(a.setModulatorSource(&a));
    EXPECT_EQ(a.modSource, &b);
    voice_t* onA = rig.startVoice(0, 60);
    voice_t* onB = rig.startVoice(1, 64);
    const std::vector<float> out = rig.renderLeft(onA, 4);
    EXPECT_TRUE(testsupport::allFinite(out));
    EXPECT_GT(testsupport::peak(rig.left(onB->poolPosition)), 0.1f);
    rig.releaseVoice(onA);
    rig.releaseVoice(onB);
    rig.renderBlock();
}

}  // namespace

namespace {

TEST(OscillatorFmLink, SourceVoiceRendersOncePerBlockUnlessForced)
{
    OscillatorVoiceRig rig;
    rig.prepare(0);
    rig.prepare(1);
    COscillator& carrier = rig.oscillator(0);
    COscillator& source = rig.oscillator(1);
    ASSERT_TRUE(carrier.setModulatorSource(&source));
    voice_t* voice = rig.startVoice(0, 69);
    rig.renderBlock();
    rig.renderBlock();
    const int32_t v = voice->poolPosition;
    EXPECT_EQ(source.voiceRenderedAt[v], *rig.engine().core().getSubBlockCounter());
    const double phase = source.slotWavePlayer(v, 0, 0).state->phase;
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    source.renderVoice(voice, outputs, kBlock, false);
    EXPECT_EQ(source.slotWavePlayer(v, 0, 0).state->phase, phase) << "not rendered again";
    for (int32_t j = 0; j < kBlock; ++j)
        EXPECT_EQ(left[j], source.outLeft[j] + 1e-19f) << "the block it already holds";
    EXPECT_GT(testsupport::peak(left), 0.1f);
    EXPECT_EQ(carrier.modBuffer[10], left[10]) << "the carrier took the source's block";
    source.renderVoice(voice, outputs, kBlock, true);
    EXPECT_NE(source.slotWavePlayer(v, 0, 0).state->phase, phase) << "forced";
}

TEST_F(OscillatorVoiceRender, NoteOnClearsTheFinishedFlagAndRestartTakesTheSettledFrequency)
{
    voice_t* voice = rig.startVoice(0, 60);
    rig.renderBlock();
    voice->generatorEnded = 1;
    osc.noteOn(voice);
    EXPECT_EQ(voice->generatorEnded, 0);
    voice->startFrequency = 523.25f;
    osc.restartVoice(voice);
    EXPECT_EQ(osc.voices[voice->poolPosition].frequency, 523.25f);
    EXPECT_EQ(osc.getNewestVoiceOrNone(), voice->poolPosition);
    EXPECT_EQ(osc.CBasicModule::getNumActiveVoices(), 1) << "still the one active voice";
}

}  // namespace

namespace {

// The dispatcher skips clearing a voice's buffer before the oscillator renders into it: every
// path must write each frame of the block over what the buffer held.
TEST_F(OscillatorVoiceRender, EveryRenderPathWritesTheWholeBlockOverStaleSamples)
{
    voice_t* voice = rig.startVoice(0, 69, 80);
    const float stale = std::nanf("");
    for (int32_t block = 0; block < 3; ++block) {
        SCOPED_TRACE(block);
        rig.renderBlock();
        const int32_t p = voice->poolPosition;
        // Asked again in the same block (as an FM carrier is), the render copies its block.
        std::vector<float> left(kBlock, stale);
        std::vector<float> right(kBlock, stale);
        float* outputs[2] = {left.data(), right.data()};
        osc.renderVoice(voice, outputs, kBlock, false);
        ASSERT_TRUE(testsupport::allFinite(left));
        ASSERT_TRUE(testsupport::allFinite(right));
        EXPECT_EQ(left, rig.left(p));
        EXPECT_EQ(right, rig.right(p));
    }
    EXPECT_GT(testsupport::peak(rig.left(voice->poolPosition).data(), kBlock), 0.05f) << "the note sounds";

    // A fresh render of a voice still waiting for its start writes its silence too.
    voice_t* waiting = rig.startVoice(0, 72, 200);
    std::vector<float> left(kBlock, stale);
    std::vector<float> right(kBlock, stale);
    float* outputs[2] = {left.data(), right.data()};
    osc.renderVoice(waiting, outputs, kBlock, true);
    EXPECT_TRUE(silent(left.data(), kBlock));
    EXPECT_TRUE(silent(right.data(), kBlock));
}

// Oscillator 3 under spectral variation, where each voice's table takes the seed the
// oscillator drew for it at construction (from its instance's generator, whatever the thread
// drew before): switched on at the start (early) or only after what reaches an oscillator that
// is off (a reset ending every voice, a new shape, a variation time set by an editor, a note of
// oscillator 0 drawing its random start phases), then a note of its own. Given gains, the
// spectral filter takes them before the variation is set.
std::vector<float> renderSwitchedOn(bool early, uint32_t randomState, float strength = 0.9f,
                                    const std::vector<float>* gains = nullptr)
{
    crtSeedRand(randomState);
    OscillatorVoiceRig rig;
    rig.prepare(0);
    rig.setParameter(0, 5, -0.05f);  // a random start phase for every slot of oscillator 0
    if (early)
        rig.prepare(3);
    if (gains)
        rig.oscillator(3).manipulator.writeSpectrum(gains->data());
    rig.setParameter(3, 29, 0.6f);  // variation speed
    rig.setParameter(3, 30, strength);  // variation strength
    rig.engine().dispatcher().reset();
    rig.oscillator(3).setBasicShape(2);
    for (int32_t v = 0; v < COscillator::kNumVoices; ++v)
        rig.oscillator(3).setVoiceVariationTime(v, 40.0 + 3.0 * v);
    voice_t* other = rig.startVoice(0, 48);
    rig.renderLeft(other, 6);
    rig.releaseVoice(other);
    rig.renderLeft(other, 2);
    if (!early)
        rig.prepare(3);
    voice_t* voice = rig.startVoice(3, 62);
    EXPECT_NE(voice, nullptr);
    std::vector<float> out = voice ? rig.renderLeft(voice, 24) : std::vector<float>();
    crtSeedRand(1);
    return out;
}

// Switched on late against on from the start, sample for sample, and against another sound
// the comparison must tell apart from theirs.
void expectLateSoundsAsEarly(const std::vector<float>* gains, const std::vector<float>& other, double apart,
                             double minimumRms)
{
    const std::vector<float> early = renderSwitchedOn(true, 1, 0.9f, gains);
    const std::vector<float> late = renderSwitchedOn(false, 12345, 0.9f, gains);
    ASSERT_EQ(early.size(), size_t(24 * kBlock));
    ASSERT_EQ(late.size(), early.size());
    ASSERT_EQ(other.size(), early.size());
    ASSERT_TRUE(testsupport::allFinite(early));
    EXPECT_GT(testsupport::rms(early), minimumRms) << "the note sounds";
    size_t differing = 0;
    double difference = 0.0;
    for (size_t i = 0; i < early.size(); ++i) {
        differing += early[i] != late[i] ? 1 : 0;
        difference = std::max(difference, std::fabs(double(early[i]) - double(other[i])));
    }
    EXPECT_EQ(differing, 0u) << "every sample as the oscillator that was on from the start gives it, "
                                "whatever the thread drew before";
    EXPECT_GT(difference, apart);
}

TEST(OscillatorSwitchedOnLate, SoundsAsOneThatWasOnFromTheStart)
{
    // Without variation the table is another: the comparison sees the varied table.
    expectLateSoundsAsEarly(nullptr, renderSwitchedOn(true, 1, 0.0f), 1e-3, 0.05);
}

// The spectral filter edited while the oscillator is off (its gains then held apart from the
// neutral curve the unedited filter reads) sounds at the switch-on as on an oscillator that was on.
TEST(OscillatorSwitchedOnLate, AFilterEditedWhileOffSoundsAsOnAnOscillatorThatWasOn)
{
    std::vector<float> gains(CTableManipulator::kBins, 1.0f);
    for (int32_t bin = 2; bin < 40; ++bin)
        gains[size_t(bin)] = bin % 3 ? 0.0f : 1.7f;
    // Against the unedited filter: the edit reaches the sound.
    expectLateSoundsAsEarly(&gains, renderSwitchedOn(false, 1), 1e-2, 0.02);
}

}  // namespace

namespace {

// A "High" step of the wavetable envelope (constant 1000) at full strength takes the table to
// its last wave, with the steps' strength envelope on or off; "Low" (constant -1) to its first.
TEST_F(OscillatorVoiceRender, AHighWavetableEnvelopeStepTakesTheTableToItsEnd)
{
    struct Row {
        const char* name;
        int32_t mode;
        bool strengthEnvelope;
        float position;
    };
    const Row rows[] = {
        {"High, strength envelope on", 8, true, 1.0f},
        {"High, strength envelope off", 8, false, 1.0f},
        {"Low, strength envelope on", 6, true, 0.0f},
        {"Mid, strength envelope off", 7, false, 0.5f},
    };
    osc.setWaveSourceKind(3);
    rig.setParameter(0, 121, 1.0f);  // full strength
    rig.setParameter(0, 131, 0.0f);  // table offset at the first wave
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        osc.envSequencer->resetSteps();
        osc.envSequencer->steps[0].mode = row.mode;
        osc.envSequencer->setParameter(9, row.strengthEnvelope ? 1.0f : 0.0f);
        voice_t* voice = rig.startVoice(0, 60);
        ASSERT_NE(voice, nullptr);
        // The worker takes the voices' new positions after each block.
        for (int32_t b = 0; b < 8; ++b) {
            rig.renderLeft(voice, 1);
            osc.rebuildVoiceWave();
        }
        const int32_t v = voice->poolPosition;
        EXPECT_NEAR(osc.voices[v].tablePosition, row.position, 1e-4);
        EXPECT_NEAR(osc.tableProcessor->voicePositions[v], row.position, 1e-4);
        rig.releaseVoice(voice);
        voice->generatorEnded = 1;
        rig.engine().pool().markVoiceFinished(voice->poolPosition);
        rig.renderBlock();
    }
}

}  // namespace
