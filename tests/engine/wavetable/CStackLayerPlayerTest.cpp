/*
 * Plays small synthetic zones through CStackLayerPlayer and compares the output, and often the
 * player's state, with values worked out by hand. PlayerRig carries most tests: fill puts a zone
 * into a layer, note starts the voice and then sets its pitch, and render pulls stereo output
 * block by block, continuing from where the last call stopped. Constants, ramps and sines serve as
 * data because a level, a read position or a frequency can be read straight off the result. Many
 * tests fill layer 1 merely to bring in the multi-layer behaviour, since slot settings have no
 * effect while it is empty.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "source/engine/dsp/poly_phase_downsample.h"
#include "source/engine/wavetable/CStackLayerPlayer.h"
#include "source/engine/wavetable/GrainWindowTables.h"
#include "support/TestSupport.h"
#include "support/engine/SampleZones.h"

namespace {

using enginetest::makeSampleZone;
using enginetest::ZoneSpec;

constexpr double kTwoPi = 6.283185307179586;

// Equal temperament from key 9 at 13.75 Hz: key 69 lies 60 semitones, or five octaves, higher, and
// gives 13.75 * 32 = 440 Hz.
double keyHz(int32_t key) { return 13.75 * std::pow(2.0, (key - 9) / 12.0); }

// The frequency is per frame of the zone, so 0.01 means 100 frames per period, which sounds at 441
// Hz when played one frame per output frame at 44,100 Hz.
std::vector<float> sineData(double cyclesPerFrame, size_t frames, float amplitude = 1.0f)
{
    std::vector<float> d(frames);
    for (size_t i = 0; i < frames; ++i)
        d[i] = amplitude * static_cast<float>(std::sin(kTwoPi * cyclesPerFrame * static_cast<double>(i)));
    return d;
}

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

// A player with the crusher at its default (off), and the zones it plays.
struct PlayerRig {
    // Owns the zones whose raw pointers go to the player. It is declared before the player so that
    // the player is destroyed first, and it holds unique_ptrs so that a growing vector leaves the
    // samples where they are.
    std::vector<std::unique_ptr<CMultiSample>> samples;
    CStackLayerPlayer player;

    PlayerRig() { player.setCrusherAmount(1.0f, true); }

    // Layer k plays the zone at unit gain and volume, following the key, as the zone choice and
    // parameter application leave it.
    const sample_zone_t* fill(int32_t k, const ZoneSpec& spec)
    {
        samples.push_back(makeSampleZone(spec));
        const sample_zone_t* zone = samples.back()->zones.front();
        player.setSlotSample(k, zone);
        // The root key is passed on separately from the zone; it is the key at which the zone
        // plays at its recorded pitch.
        player.setLayerRootKey(k, spec.rootKey);
        player.setSampleTune(k, 0.0f);
        player.setLayerGain(k, 1.0f);
        player.setLayerVolume(k, 1.0f);
        player.setLayerSwitchA(k, true);
        return zone;
    }

    // Note start, then the pitch the voice's table loading hands over.
    void note(double hz)
    {
        player.start();
        player.setFrequency(static_cast<float>(hz));
    }

    // Splits the request into blocks, the last one shorter when the count does not divide: 20000
    // frames in blocks of 37 make 540 full blocks and one of 20. The player keeps its position
    // between calls, so two renders in a row give one continuous signal.
    Stereo render(int32_t frames, int32_t block = 64, float gainL = 1.0f, float gainR = 1.0f)
    {
        Stereo out{std::vector<float>(static_cast<size_t>(frames)), std::vector<float>(static_cast<size_t>(frames))};
        const float gains[2] = {gainL, gainR};
        for (int32_t at = 0; at < frames; at += block) {
            const int32_t n = std::min(block, frames - at);
            player.render(out.left.data() + at, out.right.data() + at, gains, n);
        }
        return out;
    }
};

std::vector<float> tail(const std::vector<float>& v, size_t from) { return {v.begin() + long(from), v.end()}; }

double decibels(double ratio) { return 20.0 * std::log10(ratio); }

}  // namespace

// ---- Pitch -----------------------------------------------------------------------------------

TEST(CStackLayerPlayerTest, AZoneAtHalfTheRatePlaysItsRecordedFrequencyAtItsRootKey)
{
    // 441 Hz recorded at 22,050 Hz: 50 frames per cycle.
    const double recorded = 441.0;
    struct Row {
        const char* name;
        int32_t key;
        int32_t framesPerBlock;
        double frequency;
    };
    // The zone has half the output rate, so at its root key each output frame steps half a zone
    // frame and 64 outputs use 32. An octave up doubles the step to 1, hence 64.
    const Row rows[] = {{"root key", 69, 32, recorded}, {"an octave up", 81, 64, 2.0 * recorded}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlayerRig rig;
        rig.fill(0, ZoneSpec(sineData(recorded / 22050.0, 40000)).rate(22050.0f).root(69));
        rig.note(keyHz(row.key));
        rig.render(64);
        EXPECT_EQ(rig.player.getLayerPosition(0), row.framesPerBlock) << "steps per 64 output frames";
        const Stereo out = rig.render(8192);
        EXPECT_NEAR(testsupport::zeroCrossingFrequency(out.left, 44100.0), row.frequency, 1.0);
        // A full-scale sine has an RMS of sqrt(0.5), so this also shows that a single layer
        // reaches the right channel at unit gain.
        EXPECT_NEAR(testsupport::rms(out.right), std::sqrt(0.5), 0.01);
    }
}

TEST(CStackLayerPlayerTest, WithLayerOneEmptyOnlyLayerZeroSoundsAndItsSlotSettingsChangeNothing)
{
    const ZoneSpec tone(sineData(0.01, 20000));
    // A constant of 0.25 would shift the whole output if layer 2 or 3 were mixed in, so the exact
    // comparison below catches it.
    const ZoneSpec other(std::vector<float>(20000, 0.25f));
    PlayerRig reference;
    reference.fill(0, tone);
    reference.note(keyHz(64));
    const Stereo expected = reference.render(2000);

    PlayerRig rig;
    rig.fill(0, tone);
    rig.fill(2, other);
    rig.fill(3, other);
    // Each of these settings would change the sound if it took effect: a lower volume, a hard pan,
    // 13 semitones of detune and a mute on layer 0 itself. The output must still match the
    // untouched reference sample for sample.
    rig.player.setLayerVolume(0, 0.2f);
    rig.player.setLayerPan(0, -1.0f);
    rig.player.setSlotFineTune(0, 1.0f);
    rig.player.setSlotTranspose(0, 12.0f);
    const uint8_t mutes[4] = {1, 0, 0, 0};
    rig.player.setSoloMutes(mutes);
    rig.note(keyHz(64));
    const Stereo out = rig.render(2000);
    EXPECT_EQ(out.left, expected.left);
    EXPECT_EQ(out.right, expected.right);
}

TEST(CStackLayerPlayerTest, MultiLayerKeyTrackingOffKeepsOnePitchForEveryKey)
{
    for (const bool keyTrack : {false, true}) {
        SCOPED_TRACE(keyTrack ? "key tracking" : "no key tracking");
        double measured[2] = {};
        for (int32_t i = 0; i < 2; ++i) {
            PlayerRig rig;
            rig.fill(0, {sineData(0.01, 40000)});
            // A silent zone in layer 1 switches on the multi-layer behaviour without disturbing
            // the zero crossings measured on layer 0.
            rig.fill(1, {std::vector<float>(40000, 0.0f)});
            rig.player.setLayerSwitchA(0, keyTrack);
            // Keys 48 and 72 lie 24 semitones apart, so with key tracking the frequencies differ
            // by 2^(24/12) = 4. Without it both notes step one zone frame per output frame and
            // stay at 441 Hz.
            rig.note(keyHz(i == 0 ? 48 : 72));
            measured[i] = testsupport::zeroCrossingFrequency(rig.render(8192).left, 44100.0);
        }
        if (keyTrack) {
            EXPECT_NEAR(measured[1] / measured[0], 4.0, 0.01) << "two octaves apart";
        } else {
            EXPECT_NEAR(measured[0], 441.0, 1.0) << "the recorded pitch";
            EXPECT_NEAR(measured[1], measured[0], 0.5);
        }
    }
}

// ---- Loops -----------------------------------------------------------------------------------

TEST(CStackLayerPlayerTest, ANonLoopingLayerEndsInZerosAndALoopingOneStaysActive)
{
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "one shot");
        PlayerRig rig;
        ZoneSpec spec(std::vector<float>(1000, 0.5f));
        if (loop)
            spec.looping(200, 800);
        rig.fill(0, spec);
        rig.note(keyHz(69));
        const Stereo out = rig.render(3000);
        // At key 69 the zone runs one frame per output frame, so output 999 is the last of its
        // 1000 frames and the one-shot case must be exactly zero from output 1000 on.
        EXPECT_FLOAT_EQ(out.left[999], 0.5f);
        if (loop) {
            EXPECT_FLOAT_EQ(out.left[2999], 0.5f);
            EXPECT_TRUE(rig.player.hasActiveLayer());
        } else {
            EXPECT_TRUE(testsupport::isSilent(tail(out.left, 1000), 0.0f));
            EXPECT_TRUE(testsupport::isSilent(tail(out.right, 1000), 0.0f));
            EXPECT_EQ(rig.player.state->layers[0].active, 0);
            EXPECT_FALSE(rig.player.hasActiveLayer());
        }
    }
}

// Over a ramp whose values are their frame numbers, played at one frame a frame, the output is
// the order in which the frames are read: mode 0 runs the loop forward, mode 1 backward, mode 2
// forth and back, each from the loop's first pass on.
TEST(CStackLayerPlayerTest, LoopModesRunTheLoopForwardBackwardOrForthAndBack)
{
    std::vector<float> frames(3000);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = float(i);
    struct Row {
        const char* name;
        int32_t mode;
        float step;      // from one output frame to the next inside the loop
        float turnStep;  // at the loop's edges: 0 where the direction turns
    };
    // The loop end is exclusive: frames 1000 to 1999 are read. Going forward, the wrap from 1999
    // to 1000 changes the value by -999, and going backward it is +999. Forth and back reads the
    // edge frame twice, so its change there is 0.
    const Row rows[] = {{"forward", 0, 1.0f, -999.0f}, {"backward", 1, -1.0f, 999.0f}, {"forth and back", 2, 0.0f, 0.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlayerRig rig;
        rig.fill(0, ZoneSpec(frames).looping(1000, 2000, row.mode, 0.0f));
        rig.note(keyHz(69));
        const Stereo out = rig.render(8000);
        for (int32_t n = 0; n < 2000; ++n)
            ASSERT_FLOAT_EQ(out.left[size_t(n)], float(n)) << "the way in, frame " << n;
        int32_t rising = 0;
        int32_t falling = 0;
        int32_t turns = 0;
        // Starting at 2001 makes 2001 minus 2000 the first change looked at. The step from the way
        // in into the loop is left out, as it depends on the mode.
        for (size_t n = 2001; n < out.left.size(); ++n) {
            const float value = out.left[n];
            ASSERT_GE(value, 1000.0f) << n;
            ASSERT_LE(value, 1999.0f) << n;
            const float change = value - out.left[n - 1];
            // Exact float comparison works here because the values are small whole numbers, which
            // a float holds without rounding.
            if (change == 1.0f)
                ++rising;
            else if (change == -1.0f)
                ++falling;
            else
                ASSERT_EQ(change, row.turnStep) << n;
            // Counts outputs that sit on either edge of the loop. The 6000 frames after the way in
            // cover about six passes of 1000, so at least five such frames prove that the loop was
            // run repeatedly.
            const bool edge = value == 1000.0f || value == 1999.0f;
            turns += edge ? 1 : 0;
        }
        EXPECT_GE(turns, 5);
        // Only the sign of the row's step is used: positive forbids falling steps, negative
        // forbids rising ones, and zero asks for plenty of both. Six passes in turn give about
        // 3000 steps each way.
        if (row.step > 0.0f) {
            EXPECT_EQ(falling, 0);
        } else if (row.step < 0.0f) {
            EXPECT_EQ(rising, 0);
        } else {
            EXPECT_GT(rising, 2000);
            EXPECT_GT(falling, 2000);
        }
    }
}

TEST(CStackLayerPlayerTest, AForwardLoopOverWholePeriodsWrapsWithoutAClick)
{
    PlayerRig rig;
    // Six periods of 100 frames between 200 and 800, played at a step that is not a whole one.
    rig.fill(0, ZoneSpec(sineData(0.01, 1000)).looping(200, 800));
    // 300 Hz against a root of 440 Hz steps about 0.68 zone frames per output, so the wrap falls
    // between frames and its interpolation must join the loop end to the loop start.
    rig.note(300.0);
    // Blocks of 37 frames are out of step with the 600-frame loop, so the wraps happen at varying
    // places within a block.
    const Stereo out = rig.render(20000, 37);
    const double step = 300.0 / keyHz(69);
    EXPECT_TRUE(rig.player.state->layers[0].wrapped);
    // A sine of 100 frames per period rises at most 2 pi / 100 per frame of the zone.
    EXPECT_LT(testsupport::largestJump(out.left), kTwoPi / 100.0 * step * 1.01);
    EXPECT_NEAR(testsupport::rms(tail(out.left, 15000)), std::sqrt(0.5), 0.01);
}

// The ramp rises by 1 over the loop, so a plain wrap drops about 1000 slopes at once. With a
// cross-fade of 0.25, frames 1750 to 2000 blend towards the material 1000 frames earlier. The
// linear fade then falls from 1.75 to 1.0 in 250 frames, 3 slopes per frame, which stays under the
// limit of 5.
TEST(CStackLayerPlayerTest, ACrossFadedLoopOverARampWrapsWithoutTheLoopsStep)
{
    const float slope = 0.001f;
    std::vector<float> ramp(2000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = slope * static_cast<float>(i);
    struct Row {
        const char* name;
        int32_t mode;
        float crossfade;
        float curve;
    };
    const Row rows[] = {{"cross-fade", 3, 0.25f, 0.0f}, {"plain loop", 0, 0.25f, 0.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlayerRig rig;
        rig.fill(0, ZoneSpec(ramp).looping(1000, 2000, row.mode, row.crossfade, row.curve));
        rig.note(keyHz(69));
        const Stereo out = rig.render(8000);
        EXPECT_TRUE(rig.player.state->layers[0].wrapped);
        const float jump = testsupport::largestJump(out.left);
        if (row.mode == 3) {
            EXPECT_LT(jump, 5.0f * slope);
        } else {
            EXPECT_NEAR(jump, 1000.0f * slope, 2.0f * slope) << "the loop's rise";
        }
    }
}

TEST(CStackLayerPlayerTest, CrossFadeGainsHalfwayThroughTheFade)
{
    // Loop 1000..2000 with a quarter cross-faded: the fade zone is 1750..2000 and u = 0.5 at
    // frame 1875. Ones from the loop start on and zeros before it give the current position's
    // gain; the opposite data gives the gain of the material before the loop.
    struct Row {
        const char* name;
        float curve;
        float gain;
    };
    // Both data sets expect the same gain, so halfway through the fade the two gains sum to 1 only
    // for the linear curve. They sum to 4/3 for curve 1 and to 2/3 for curve -1.
    const Row rows[] = {{"linear", 0.0f, 0.5f}, {"curve 1", 1.0f, 2.0f / 3.0f}, {"curve -1", -1.0f, 1.0f / 3.0f}};
    for (const Row& row : rows) {
        for (const bool current : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (current ? ", current" : ", before the loop"));
            std::vector<float> d(2000);
            for (size_t i = 0; i < d.size(); ++i)
                d[i] = (i >= 1000) == current ? 1.0f : 0.0f;
            PlayerRig rig;
            rig.fill(0, ZoneSpec(d).looping(1000, 2000, 3, 0.25f, row.curve));
            // The start is a fraction of the zone's length, so this begins right at frame 1875 and
            // a single output frame shows the gain. The material blended in there comes from one
            // loop length earlier, frame 875, which lies below 1000 and so belongs to the other
            // half of the data.
            rig.player.setSampleStart(1875.0 / 2000.0);
            rig.note(keyHz(69));
            const Stereo out = rig.render(1);
            EXPECT_NEAR(out.left[0], row.gain, 1e-6);
            EXPECT_NEAR(out.right[0], row.gain, 1e-6);
        }
    }
}

// ---- Stack layers ----------------------------------------------------------------------------

TEST(CStackLayerPlayerTest, AClearedSlotEmptiesAllFourLayersAndKeepsTheirMutes)
{
    PlayerRig rig;
    for (int32_t k = 0; k < 4; ++k)
        rig.fill(k, {std::vector<float>(500, 0.5f)});
    // A mix of set and clear mutes shows whether clearing the slot resets them in either
    // direction.
    const uint8_t mutes[4] = {1, 0, 1, 0};
    rig.player.setSoloMutes(mutes);
    rig.note(keyHz(69));
    // A null zone given to one layer clears the whole stack, even in the middle of a note. A zone
    // without float data behaves differently and empties just its own layer, as
    // AZoneWithoutFloatDataLeavesItsLayerEmpty shows.
    rig.player.setSlotSample(2, nullptr);
    for (int32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const StackLayer& layer = rig.player.state->layers[k];
        EXPECT_EQ(rig.player.getSlotSample(k), nullptr);
        EXPECT_EQ(rig.player.getLayerLength(k), 0);
        EXPECT_EQ(layer.left, nullptr);
        EXPECT_EQ(layer.active, 0);
        EXPECT_EQ(layer.muted, mutes[k]);
    }
    EXPECT_EQ(rig.player.state->activeLayers[0], nullptr);
    // Rendering must still work after the clearing, with no sample data behind the layers.
    EXPECT_TRUE(testsupport::isSilent(rig.render(128).left, 0.0f));
}

TEST(CStackLayerPlayerTest, SlotSettingsActOnceLayerOneHoldsAZone)
{
    // Layer 0 a sine of 441 Hz, layer 1 silent.
    auto twoLayers = [](PlayerRig& rig) {
        rig.fill(0, {sineData(0.01, 40000)});
        rig.fill(1, {std::vector<float>(40000, 0.0f)});
    };
    struct Row {
        const char* name;
        float volume;
        float pan;
        float fine;
        float transpose;
        double rmsLeft;
        double rmsRight;
        double frequency;
    };
    const double full = std::sqrt(0.5);
    const double semitone = std::pow(2.0, 1.0 / 12.0);
    // Pan works as a balance: the side panned towards stays at unit gain and the other falls
    // linearly, so pan 0.5 leaves the left at 0.5 and the right at 1. Fine tune counts in
    // semitones like transpose, so +1 gives 441 * 1.0595 = 467.2 Hz.
    const Row rows[] = {
        {"plain", 1.0f, 0.0f, 0.0f, 0.0f, full, full, 441.0},
        {"half volume", 0.5f, 0.0f, 0.0f, 0.0f, 0.5 * full, 0.5 * full, 441.0},
        {"hard left", 1.0f, -1.0f, 0.0f, 0.0f, full, 0.0, 441.0},
        {"right of centre", 1.0f, 0.5f, 0.0f, 0.0f, 0.5 * full, full, 441.0},
        {"fine +1", 1.0f, 0.0f, 1.0f, 0.0f, full, full, 441.0 * semitone},
        {"transpose +12", 1.0f, 0.0f, 0.0f, 12.0f, full, full, 882.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlayerRig rig;
        twoLayers(rig);
        rig.player.setLayerVolume(0, row.volume);
        rig.player.setLayerPan(0, row.pan);
        rig.player.setSlotFineTune(0, row.fine);
        rig.player.setSlotTranspose(0, row.transpose);
        rig.note(keyHz(69));
        const Stereo out = rig.render(8192);
        EXPECT_NEAR(testsupport::rms(out.left), row.rmsLeft, 0.01);
        EXPECT_NEAR(testsupport::rms(out.right), row.rmsRight, 0.01);
        // A silent channel has no zero crossings to count, so the frequency is taken from one that
        // sounds.
        const std::vector<float>& sounding = row.rmsLeft > 0.0 ? out.left : out.right;
        EXPECT_NEAR(testsupport::zeroCrossingFrequency(sounding, 44100.0), row.frequency, 1.5);
    }
}

TEST(CStackLayerPlayerTest, ASoloedLayerSoundsAlone)
{
    PlayerRig rig;
    // No two subsets of these values add up to the same sum, so the output level tells which
    // layers are playing: 0.7 is all three and 0.2 is layer 1 alone.
    const float values[3] = {0.1f, 0.2f, 0.4f};
    for (int32_t k = 0; k < 3; ++k)
        rig.fill(k, {std::vector<float>(1000, values[k])});
    rig.note(keyHz(69));
    EXPECT_NEAR(rig.render(64).left[10], 0.7f, 1e-6);
    // Solo is expressed by muting the others: a 1 silences its layer. It is set between two
    // renders of the same note, so it must act without a new start.
    const uint8_t soloOne[4] = {1, 0, 1, 1};
    rig.player.setSoloMutes(soloOne);
    const Stereo out = rig.render(64);
    EXPECT_NEAR(out.left[10], 0.2f, 1e-6);
    EXPECT_NEAR(out.right[10], 0.2f, 1e-6);
}

TEST(CStackLayerPlayerTest, ALayersDelaySwitchDelaysOnlyThatLayer)
{
    PlayerRig rig;
    rig.fill(0, {std::vector<float>(1000, 0.1f)});
    rig.fill(1, {std::vector<float>(1000, 0.2f)});
    rig.player.setSampleDelay(100);
    // Bit k stands for layer k, so 0b10 delays layer 1 only.
    rig.player.setDelaySwitches(0b10);
    rig.note(keyHz(69));
    const Stereo out = rig.render(256);
    EXPECT_NEAR(out.left[0], 0.1f, 1e-6);
    EXPECT_NEAR(out.left[99], 0.1f, 1e-6);
    // From output 100 on layer 1 joins in, and the level goes from 0.1 to 0.1 + 0.2. Of the 256
    // frames rendered it has then played 156.
    EXPECT_NEAR(out.left[100], 0.3f, 1e-6);
    EXPECT_EQ(rig.player.getLayerPosition(1), 156) << "the delayed layer waited 100 frames";
    EXPECT_EQ(rig.player.getLayerPosition(0), 256);
}

TEST(CStackLayerPlayerTest, ASingleLayerSampleDelayGivesASilentBlockAnd36Zeros)
{
    PlayerRig rig;
    rig.fill(0, {std::vector<float>(1000, 0.5f)});
    rig.player.setSampleDelay(100);
    rig.note(keyHz(69));
    // Two blocks of 64: the delay of 100 swallows the first one whole and the first 36 frames of
    // the second, so the zone's first frame must land inside a block. The delay switches are not
    // touched here.
    const Stereo out = rig.render(128);
    for (size_t i = 0; i < 128; ++i)
        ASSERT_FLOAT_EQ(out.left[i], i < 100 ? 0.0f : 0.5f) << i;
}

// ---- Start offsets ---------------------------------------------------------------------------

TEST(CStackLayerPlayerTest, RandomStartOffsets)
{
    // The seed is set on the class and not on one player, and it makes the draws the same on every
    // run.
    CStackLayerPlayer::seedRandomOffsets(99);
    struct Row {
        const char* name;
        bool twoLayers;
        float amount;
        bool randomOn;
        bool drawn;
    };
    // An amount of 0 rules out an offset in both set-ups. Switch D matters only with two layers: a
    // single layer draws its offset even with the switch clear.
    const Row rows[] = {
        {"single layer, amount 0", false, 0.0f, true, false},
        {"single layer, switch clear", false, 1.0f, false, true},
        {"two layers, amount 0", true, 0.0f, true, false},
        {"two layers, switch clear", true, 1.0f, false, false},
        {"two layers, switch set", true, 1.0f, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlayerRig rig;
        rig.fill(0, {std::vector<float>(44100, 0.5f)});
        if (row.twoLayers)
            rig.fill(1, {std::vector<float>(44100, 0.5f)});
        rig.player.setLayerSwitchD(0, row.randomOn);
        rig.player.setRandomOffsetAmount(row.amount);
        rig.note(keyHz(69));
        // Applied after the note start and before the first render, so that the offset is in place
        // when the layer begins to read.
        rig.player.applyRandomOffsets();
        const int32_t offset = rig.player.state->layers[0].randomOffset;
        if (row.drawn) {
            EXPECT_GT(offset, 0);
            EXPECT_LE(offset, 44100);
        } else {
            EXPECT_EQ(offset, 0);
        }
        rig.render(64);
        EXPECT_EQ(rig.player.getLayerPosition(0), offset + 64) << "the first render starts there";
    }
}

// ---- Crusher ---------------------------------------------------------------------------------

TEST(CStackLayerPlayerTest, CrusherAmountsAndModes)
{
    // The ramp rises strictly, so each frame has a value of its own and a held output can be
    // traced to the frame it was taken from. It stops short of -1 and 1, which keeps the outermost
    // quantiser levels out of the results.
    std::vector<float> ramp(2000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = -0.999f + 1.998f * static_cast<float>(i) / 1999.0f;
    PlayerRig plain;
    plain.fill(0, {ramp});
    plain.note(keyHz(69));
    const Stereo clean = plain.render(2000);

    auto crushed = [&](int32_t mode, float amount) {
        PlayerRig rig;
        rig.fill(0, {ramp});
        rig.player.setCrusherMode(mode, false);
        rig.player.setCrusherAmount(amount, true);
        rig.note(keyHz(69));
        return rig.render(2000);
    };
    // At one zone frame per output frame with unit gains the player must pass the data through bit
    // for bit, which makes the exact comparison possible.
    EXPECT_EQ(clean.left, ramp) << "amount 1 switches the crusher off";
    EXPECT_EQ(crushed(0, 1.0f).left, ramp);

    // Quantising cuts towards zero: 0.7 doubles to 1.4, is cut to 1 and comes out as 0.5, while
    // -0.3 becomes 0. The levels left are -0.5, 0 and 0.5.
    const Stereo twoLevels = crushed(0, 0.0f);
    for (size_t i = 0; i < ramp.size(); ++i)
        ASSERT_EQ(twoLevels.left[i], std::trunc(2.0f * ramp[i]) / 2.0f) << i;

    const Stereo half = crushed(0, 0.5f);
    std::set<float> levels(half.left.begin(), half.left.end());
    // About 12.6 steps per unit: 12 on either side of zero and zero itself.
    EXPECT_EQ(levels.size(), 25u);
    // The set is sorted, so this is the distance between the two highest levels, one quantiser
    // step of about 0.079.
    EXPECT_NEAR(*levels.rbegin() - *std::next(levels.rbegin()), 1.0 / 12.64, 0.002);

    // Amount 0 takes a new pair about every 100 frames and holds it in between.
    const Stereo held = crushed(1, 0.0f);
    // Mode 1 lowers the rate and not the resolution, so a new value must equal the ramp at that
    // very frame. At about 100 frames per hold, 2000 frames give 19 or 20 changes.
    int32_t taken = 0;
    for (size_t i = 1; i < ramp.size(); ++i)
        if (held.left[i] != held.left[i - 1]) {
            ++taken;
            EXPECT_EQ(held.left[i], ramp[i]) << "the pair taken into hold, at " << i;
        }
    EXPECT_GE(taken, 19);
    EXPECT_LE(taken, 20);
    EXPECT_TRUE(testsupport::isSilent(held.left.data(), 98, 0.0f)) << "nothing held before the first pair";
}

// ---- Modulators ------------------------------------------------------------------------------

TEST(CStackLayerPlayerTest, VibratoIncrementFollowsLayerZerosRate)
{
    CStackLayerPlayer empty;
    empty.setVibrato(4.4f, 0.5f);
    EXPECT_FLOAT_EQ(empty.state->vibrato.step, 0.1f) << "rate / 44 without a zone";
    EXPECT_TRUE(empty.state->vibratoOn);
    // A depth of 0 switches the vibrato off, whatever its rate.
    empty.setVibrato(4.4f, 0.0f);
    EXPECT_FALSE(empty.state->vibratoOn);

    PlayerRig rig;
    rig.fill(0, {std::vector<float>(100, 0.0f)});
    rig.player.setVibrato(4.4f, 0.5f);
    EXPECT_NEAR(rig.player.state->vibrato.step, 4.4 / 44100.0, 1e-9);

    const struct {
        float ms;
        float step;
    } fades[] = {{0.0f, 1.0f}, {0.01f, 1.0f}, {10.0f, 1.0f / 441.0f}};
    // The fade step is the reciprocal of the fade's length in frames, limited to 1. 10 ms at
    // 44,100 Hz are 441 frames, while 0.01 ms is less than one frame and so gives the full step.
    for (const auto& fade : fades) {
        rig.player.setVibratoFade(fade.ms);
        EXPECT_FLOAT_EQ(rig.player.state->vibratoFadeStep, fade.step) << fade.ms << " ms";
    }
}

TEST(CStackLayerPlayerTest, AnFmSourceBlockIsReadFromItsStartEverySubBlock)
{
    PlayerRig rig;
    rig.fill(0, {std::vector<float>(20000, 0.5f)});
    rig.player.setFMAmount(0.5f);  // 40 x 0.25 = 10
    rig.note(keyHz(69));
    // The block lives on the heap so that reading past its end shows under the address checker.
    std::vector<float> block(64, 0.5f);
    // Each render consumes exactly the 64 values of the block, so a read position carried over
    // from the previous render would run past the vector's end. Four renders move the layer by
    // 1536 frames, well within the zone.
    for (int32_t b = 0; b < 4; ++b) {
        rig.player.setFMSourceBuffer(block.data());
        rig.render(64);
    }
    // Each frame steps 1 + 0.5 x 10 = 6 frames.
    EXPECT_EQ(rig.player.getLayerPosition(0), 4 * 64 * 6);
}

TEST(CStackLayerPlayerTest, FollowersTakeTheVibratoOfTheirSource)
{
    // Stands in for the source voice's vibrato value. The player receives its address, so it is
    // declared outside the loop and outlives both followers.
    float leadValue = 0.5f;
    for (const int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        PlayerRig follower;
        follower.fill(0, {std::vector<float>(40000, 0.5f)});
        follower.player.setVibratoShape(0);
        follower.player.setVibratoFade(0.0f);
        follower.player.setVibrato(5.0f, 0.5f);
        follower.player.setVibratoMode(mode);
        follower.player.setSharedBuffer(&leadValue);
        follower.note(keyHz(69));
        follower.render(64);
        // In mode 0 the step is 1 + 0.5 * 0.5 = 1.25, and 64 frames of it make exactly 80. In mode
        // 1 the follower ignores the source and moves its own shared value away from 0.
        if (mode == 0) {
            // Each frame steps 1 + 0.5 x 0.5 frames; the follower's own value stays untouched.
            EXPECT_EQ(follower.player.getLayerPosition(0), 80);
            EXPECT_EQ(*follower.player.getSharedState(), 0.0f);
        } else {
            EXPECT_NE(follower.player.getLayerPosition(0), 80) << "other modes run their own vibrato";
            EXPECT_NE(*follower.player.getSharedState(), 0.0f);
        }
    }
}

// ---- Oversampling ----------------------------------------------------------------------------

TEST(CStackLayerPlayerTest, OversampledRendersKeepConstantsAndLevels)
{
    struct Row {
        const char* name;
        std::vector<float> data;
    };
    // Ten periods of 1 kHz make a seamless loop of 441 frames.
    const Row rows[] = {{"constant", std::vector<float>(441, 0.5f)}, {"1 kHz", sineData(1000.0 / 44100.0, 441)}};
    for (const Row& row : rows) {
        for (const bool twoLayers : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (twoLayers ? ", two layers" : ""));
            double levels[2] = {};
            std::vector<float> last;
            for (int32_t oversampled = 0; oversampled < 2; ++oversampled) {
                // Declared before the rig, which gets their addresses, so that they outlive it.
                // New ones for each run keep filter history from passing from one render to the
                // next.
                VoiceDownsampler left;
                VoiceDownsampler right;
                PlayerRig rig;
                rig.fill(0, ZoneSpec(row.data).looping(0, 441));
                if (twoLayers)
                    rig.fill(1, ZoneSpec(std::vector<float>(441, 0.0f)).looping(0, 441));
                rig.player.decimatorLeft = &left;
                rig.player.decimatorRight = &right;
                rig.player.setOversampling(oversampled);
                rig.note(keyHz(69));
                const Stereo out = rig.render(4410);
                // The first half is dropped so that the decimation filters have settled before the
                // level is measured. After the loop, last holds the oversampled run, which is the
                // one the peak check below looks at.
                last = tail(out.left, 2205);
                levels[oversampled] = testsupport::rms(last);
                EXPECT_TRUE(testsupport::allFinite(out.right));
            }
            // The name is a plain char pointer; wrapping the literal in a string compares the text
            // and not the addresses.
            if (row.name == std::string("constant")) {
                EXPECT_NEAR(testsupport::peak(last), 0.5f, 1e-4);
            }
            // 0.1 dB allows a difference of about 1.2 percent between the plain and the
            // oversampled level.
            EXPECT_NEAR(decibels(levels[1] / levels[0]), 0.0, 0.1);
        }
    }
}

// ---- Hostile zones ---------------------------------------------------------------------------

TEST(CStackLayerPlayerTest, HostileZonesRenderFiniteOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> data = sineData(0.01, 1000);
    struct Row {
        const char* name;
        ZoneSpec spec;
        bool loops;
    };
    // The last field tells whether a usable loop remains. An empty or reversed loop, or one
    // starting past the data, plays as a one-shot, while a loop end past the data is pulled back
    // to the zone's length and still loops. The huge start would read as -16 if taken as a signed
    // 32-bit number.
    const Row rows[] = {
        {"loop of length 0", ZoneSpec(data).looping(500, 500), false},
        {"reversed loop", ZoneSpec(data).looping(800, 300, 3, 0.5f), false},
        {"loop end past the data, cross-faded", ZoneSpec(data).looping(200, 50000, 3, 0.9f), true},
        {"loop start past the data", ZoneSpec(data).looping(0xFFFFFFF0u, 0xFFFFFFFFu, 3, 1.0f), false},
        {"NaN cross-fade", ZoneSpec(data).looping(200, 800, 3, nan), true},
        {"cross-fade above 1", ZoneSpec(data).looping(10, 800, 3, 7.0f), true},
    };
    for (const Row& row : rows) {
        for (const bool twoLayers : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (twoLayers ? ", two layers" : ""));
            PlayerRig rig;
            rig.fill(0, row.spec);
            if (twoLayers)
                rig.fill(1, row.spec);
            // 1500 Hz steps about 3.4 zone frames per output, so 1000 frames are used up within
            // 300 outputs. After 6000 only a layer that really loops can still be active.
            rig.note(1500.0);
            const Stereo out = rig.render(6000, 61);
            EXPECT_TRUE(testsupport::allFinite(out.left));
            EXPECT_TRUE(testsupport::allFinite(out.right));
            EXPECT_EQ(rig.player.hasActiveLayer(), row.loops);
            const StackLayer& layer = rig.player.state->layers[0];
            // These bounds keep the reads inside the zone: the loop ends within the data, and the
            // fade is neither negative nor longer than the loop, even for a NaN or a cross-fade of
            // 7.
            EXPECT_LE(layer.loopEnd, layer.length);
            EXPECT_GE(layer.crossfadeLength, 0);
            EXPECT_LE(layer.crossfadeLength, layer.loopLength < 0 ? 0 : layer.loopLength);
        }
    }
}

TEST(CStackLayerPlayerTest, AZoneWithoutFloatDataLeavesItsLayerEmpty)
{
    // A chord pack's zone carries 16-bit data only.
    std::vector<int16_t> pcm(1064, 1000);
    // Value-initialised, so the float data pointers are null, which is what makes the player
    // refuse the zone. The 1000 frames start 32 values into the buffer, leaving 32 spare on either
    // side.
    sample_zone_t chord{};
    chord.left16 = pcm.data() + 32;
    chord.right16 = pcm.data() + 32;
    chord.numFrames = 1000;
    chord.sampleRate = 44100.0f;
    chord.rootKey = 60;

    PlayerRig single;
    single.player.setSlotSample(0, &chord);
    single.note(keyHz(69));
    EXPECT_EQ(single.player.getSlotSample(0), nullptr);
    EXPECT_TRUE(testsupport::isSilent(single.render(256).left, 0.0f));

    PlayerRig stack;
    stack.fill(0, {std::vector<float>(1000, 0.25f)});
    stack.fill(1, {std::vector<float>(1000, 0.25f)});
    // Layer 1 held a valid zone until here. Refusing the new one must also drop the old one, so
    // the output is layer 0's 0.25 and not the sum of 0.5.
    stack.player.setSlotSample(1, &chord);
    stack.note(keyHz(69));
    EXPECT_NE(stack.player.getSlotSample(0), nullptr) << "the other layers keep their zones";
    const Stereo out = stack.render(256);
    EXPECT_FLOAT_EQ(out.left[100], 0.25f);
}

// ---- Grain windows ---------------------------------------------------------------------------

TEST(CStackLayerPlayerTest, GrainWindowsHaveTheirShapes)
{
    const float* triangle = grainWindowTable(0);
    const float* trapezoid = grainWindowTable(1);
    const float* rampUp = grainWindowTable(2);
    const float* roundedUp = grainWindowTable(3);
    const float* rampDown = grainWindowTable(4);
    const float* roundedDown = grainWindowTable(5);
    const int32_t last = kGrainWindowSize - 1;
    EXPECT_FLOAT_EQ(triangle[0], 0.0f);
    EXPECT_NEAR(triangle[1023], 1.0f, 1e-3);
    EXPECT_FLOAT_EQ(triangle[last], 0.0f);
    EXPECT_FLOAT_EQ(trapezoid[1023], 1.0f);
    // Half a window is about 1024 entries and a tenth of that about 102, so entry 51 is midway up
    // the rise.
    EXPECT_NEAR(trapezoid[51], 0.5f, 0.01f) << "rises over the first tenth of a half";
    EXPECT_FLOAT_EQ(rampUp[last], 1.0f);
    EXPECT_FLOAT_EQ(rampDown[0], 1.0f);
    EXPECT_FLOAT_EQ(roundedDown[0], 0.0f) << "no click at the grain start";
    EXPECT_NEAR(roundedDown[205], 0.9f, 0.01f);
    // The rounded rise is the rounded fall read backwards, so checking one shape by value covers
    // both.
    for (int32_t i = 0; i < kGrainWindowSize; ++i)
        ASSERT_EQ(roundedUp[i], roundedDown[last - i]) << i;
    // The pointers are compared, so an index past the list must return the very same table and not
    // read beyond the last one.
    EXPECT_EQ(grainWindowTable(9), roundedDown) << "shapes beyond the list take the last";
}
