/*
 * Renders tones and constant blocks through effect 4 and recovers its modulation from the sound
 * that comes out. The inputs are chosen so that gain, pan position or pitch can be read back along
 * the output, and the helpers at the top turn that trace into a frequency, strength or phase to
 * hold against a formula. The effect's state carries over from one harness run to the next, so
 * some tests run it once to settle a glide or place the LFO before they measure. The Retrigger
 * fixture does this in SetUp and adds notes at exact frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "EffectHarness.h"
#include "InsertFXTestSupport.h"
#include "framework/ParameterDisplayText.h"
#include "source/editor/fx/CFXModMasterEditor.h"
#include "source/fx/effects/CFXModMaster.h"

namespace {

using fxtest::EffectRef;
using fxtest::HarnessRender;
constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 44100.0;

std::vector<float> tone(double hz, size_t frames, double phase = 0.0)
{
    std::vector<float> out(frames);
    for (size_t n = 0; n < frames; ++n)
        out[n] = float(std::sin(2.0 * kPi * hz * double(n) / kRate + phase));
    return out;
}

// Frequency of a sinusoid around zero from s[n - lag] + s[n + lag] = 2 cos(w lag) s[n].
double sinusoidFrequency(const std::vector<double>& s, size_t lag)
{
    // acos gives one answer only while w lag stays below pi, so the frequency must be under kRate
    // / (2 lag): 50 Hz for a lag of 441, 2 Hz for 11025. The trace must be centred on zero and
    // longer than two lags; if it is shorter, no term is summed and the result is 0 / 0.
    double cross = 0.0;
    double power = 0.0;
    for (size_t n = lag; n + lag < s.size(); ++n) {
        cross += (s[n - lag] + s[n + lag]) * s[n];
        power += s[n] * s[n];
    }
    return std::acos(cross / (2.0 * power)) / (2.0 * kPi * double(lag) / kRate);
}

// Instantaneous frequency of a tone from its upward zero crossings: (time in frames, Hz).
std::vector<std::pair<double, double>> crossingFrequencies(const std::vector<float>& x, size_t from)
{
    std::vector<double> crossings;
    // Times stay absolute frame numbers whatever from is, so two channels can be compared in
    // phase. Each crossing lies on the straight line between its two samples: -0.1 at frame 9 and
    // 0.3 at frame 10 give 9.25. Whole frames would be too coarse, as a period at 1000 Hz is only
    // 44.1 frames.
    for (size_t n = from + 1; n < x.size(); ++n)
        if (x[n - 1] < 0.0f && x[n] >= 0.0f)
            crossings.push_back(double(n - 1) + double(x[n - 1]) / double(x[n - 1] - x[n]));
    std::vector<std::pair<double, double>> out;
    // One value per period, stamped at its middle; fewer than two crossings give an empty track.
    for (size_t i = 1; i < crossings.size(); ++i)
        out.emplace_back(0.5 * (crossings[i] + crossings[i - 1]), kRate / (crossings[i] - crossings[i - 1]));
    return out;
}

// Complex amplitude of the frequency deviation at hz (phase of a cosine).
std::complex<double> swingAt(const std::vector<std::pair<double, double>>& track, double hz)
{
    // The mean, close to the tone's own 1000 Hz, has to go first, or it would leak into the sum
    // and swamp the swing.
    double mean = 0.0;
    for (const auto& [t, f] : track)
        mean += f;
    mean /= double(track.size());
    // One Fourier term, taken at the crossing times. A deviation of A cos(w t + p) comes out near
    // A / 2 at angle p, so the magnitude is half the peak swing.
    std::complex<double> sum;
    for (const auto& [t, f] : track)
        sum += (f - mean) * std::exp(std::complex<double>(0.0, -2.0 * kPi * hz * t / kRate));
    return sum / double(track.size());
}

// The strongest swing of the frequency track between 1 and 40 Hz: a coarse scan, then a fine one.
double strongestSwing(const std::vector<std::pair<double, double>>& track)
{
    auto peak = [&](double from, double to, double step) {
        double best = from;
        double bestMagnitude = -1.0;
        for (double hz = from; hz <= to; hz += step) {
            const double magnitude = std::abs(swingAt(track, hz));
            if (magnitude > bestMagnitude) {
                bestMagnitude = magnitude;
                best = hz;
            }
        }
        return best;
    };
    // A track of nearly two seconds gives a peak reaching about half a hertz to each side, so
    // steps of 0.25 Hz do not step over it.
    const double coarse = peak(1.0, 40.0, 0.25);
    return peak(coarse - 0.5, coarse + 0.5, 0.01);
}

class CFXModMasterTest : public fxtest::ContentLocationTest {
protected:
    EffectRef<CFXModMaster> make() { return harness.make<CFXModMaster>(4); }

    static void set(CFXModMaster* effect, int32_t id, float value) { effect->getProperty(id)->setValue(value); }

    fxtest::EffectHarness harness;
};

TEST_F(CFXModMasterTest, TheFactoryMakesItWithItsTableAndEditor)
{
    EffectRef<CFXModMaster> effect = make();
    ASSERT_NE(effect.get(), nullptr);
    EXPECT_STREQ(effect->getName(), "Multi Mod");
    fxtest::expectRows(effect.get(), {
        {"RingModFreq", "MM Freq.", "MM FRQ", 0.0f, 1.0f, 0.1f, 0.0f, 1},
        {"RingModStrth", "MM Strngth", "MM ModStr", 0.0f, 1.0f, 0.5f, 0.0f, 1},
        {"RingModLFOStrth", "MM LFO->Rate", "MM LFORate", 0.0f, 1.0f, 0.0f, 0.0f, 1},
        {"RingLFOAmntStr", "MM LFO->Strgth", "MM LFOStr", 0.0f, 1.0f, 0.0f, 0.0f, 1},
        {"RingModMode", "MM Mode", "MM ModMode", 0.0f, 3.0f, 0.0f, 0.0f, 13},
        {"RingModLShape", "MM LFO Shape", "MM LFOShp", 0.0f, 5.0f, 0.0f, 0.0f, 13},
        {"RingModLPhase", "MM LFO Phase", "MM LFOPhs", 0.0f, 1.0f, 0.0f, 0.0f, 1},
        {"RingModLRate", "MM LFO Rate", "MM LFORte", 0.0f, 100.0f, 3.0f, 50.0f, 5},
        {"RingModLSync", "MM LFO Sync", "MM LFOSnc", 0.0f, 1.0f, 0.0f, 0.0f, 8, false},
        {"RingModLRtgr", "MM LFO Rtgr", "MM LFORtg", 0.0f, 2.0f, 0.0f, 0.0f, 13, false},
        {"RingModMix", "MM Mix", "MM Mix", 0.0f, 1.0f, 1.0f, 0.0f, 1},
        {"RingModLOffset", "MM LFO Offset", "MM ModLFOOfst", -1.0f, 1.0f, 0.0f, 0.0f, 1},
    });
    EXPECT_EQ(effect->getMode(), CFXModMaster::kRingMod);
    EXPECT_EQ(effect->getParameter(12), nullptr);
    ASSERT_NE(effect->getParameter(11), nullptr);

    effect->createEditor();
    EXPECT_NE(dynamic_cast<Merra::CFXModMasterEditor*>(effect->getEditor()), nullptr);
}

TEST_F(CFXModMasterTest, RingModulatorSwingsAtTheFrequencyCubed)
{
    EffectRef<CFXModMaster> effect = make();
    // A sine on the left and its cosine on the right: the common gain is the pair's magnitude.
    const size_t frames = 88200;
    const HarnessRender out = harness.run(effect.get(), tone(1000.0, frames), tone(1000.0, frames, kPi / 2));
    EXPECT_EQ(out.allocations, 0);
    std::vector<double> swing;
    // The depth glide has settled after the first tenth of a second; strength 0.5 dips the gain
    // from 1 to 0.5 around 0.75.
    for (size_t n = 4410; n < frames; ++n)
        swing.push_back(std::hypot(double(out.left[n]), double(out.right[n])) - 0.75);
    // The frequency is at its default of 0.1: 16000 x 0.1^3 + 0.01 = 16.01 Hz. A lag of 441 frames
    // is about 1 radian of that swing, where the cosine is steep and the estimate precise.
    EXPECT_NEAR(sinusoidFrequency(swing, 441), 16.01, 0.01);
    const auto [low, high] = std::minmax_element(swing.begin(), swing.end());
    EXPECT_NEAR(*low, -0.25, 0.002);
    EXPECT_NEAR(*high, 0.25, 0.002);
}

TEST_F(CFXModMasterTest, AutoPanSwingsAtAHundredTimesTheFrequencyCubed)
{
    EffectRef<CFXModMaster> effect = make();
    set(effect.get(), CFXModMaster::kMode, 1.0f);
    set(effect.get(), CFXModMaster::kStrength, 1.0f);
    // Two seconds hold only 0.22 of a cycle at 0.11 Hz (100 x 0.1^3 + 0.01). The lag method needs
    // no full cycle, but it does need the position centred on zero, hence the 0.5 taken off.
    const size_t frames = 88200;
    const HarnessRender out = harness.run(effect.get(), std::vector<float>(frames, 1.0f));
    EXPECT_EQ(out.allocations, 0);
    // The pan position t from whichever gain is below 1.
    std::vector<double> position;
    for (size_t n = 0; n < frames; ++n) {
        // Only one side is turned down at a time: the right gain is 2t below the centre, the left
        // gain 2(1 - t) above it. A right gain of 0.6 means t = 0.3, a left gain of 0.6 means t =
        // 0.7.
        const double t = out.right[n] < 1.0f ? 0.5 * out.right[n] : 1.0 - 0.5 * out.left[n];
        position.push_back(t - 0.5);
        EXPECT_LE(std::max(out.left[n], out.right[n]), 1.0f);
    }
    EXPECT_NEAR(sinusoidFrequency(position, 11025), 0.11, 0.001);
}

TEST_F(CFXModMasterTest, AutoPanAtFrequencyZeroFadesToAPlainPassThrough)
{
    EffectRef<CFXModMaster> effect = make();
    set(effect.get(), CFXModMaster::kMode, 1.0f);
    set(effect.get(), CFXModMaster::kStrength, 1.0f);
    // A quarter cycle at 0.11 Hz brings the pan LFO to its peak: fully right.
    harness.run(effect.get(), std::vector<float>(100227, 1.0f));
    set(effect.get(), CFXModMaster::kFrequency, 0.0f);
    // The glide is exponential, so the length matters: 0.99989^132300 is about 5e-7, inside the
    // 1e-5 asked for at the end, while one second would leave nearly 0.8 percent.
    const size_t frames = 3 * 44100;
    const HarnessRender out = harness.run(effect.get(), std::vector<float>(frames, 1.0f));
    // 1 when fully right (left 0, right 1), 0 when both gains are 1.
    auto dip = [&](size_t n) { return 2.0 - double(out.left[n]) - double(out.right[n]); };
    // The LFO at 0.01 Hz hardly moves from its peak: the dip follows the on/off glide of
    // 0.00011 per frame.
    EXPECT_GT(dip(0), 0.99);
    // Dividing by the first dip cancels the starting position and leaves the glide: about 0.33
    // after 10000 frames.
    EXPECT_NEAR(dip(10000) / dip(0), std::pow(1.0 - 0.00011, 10000.0), 0.005);
    for (size_t n = frames - 64; n < frames; ++n) {
        EXPECT_NEAR(out.left[n], 1.0f, 1e-5f);
        EXPECT_NEAR(out.right[n], 1.0f, 1e-5f);
    }
}

TEST_F(CFXModMasterTest, VibratoModesSwingTheFrequencyAndTheWideFormLeadsOnTheRight)
{
    const double rate = 16000.0 * 0.001 + 0.01;
    for (int32_t mode : {2, 3}) {
        SCOPED_TRACE(mode);
        EffectRef<CFXModMaster> effect = make();
        set(effect.get(), CFXModMaster::kMode, float(mode));
        set(effect.get(), CFXModMaster::kStrength, 0.2f);
        const size_t frames = 88200;
        const HarnessRender out = harness.run(effect.get(), tone(1000.0, frames));
        EXPECT_EQ(out.allocations, 0);
        const auto left = crossingFrequencies(out.left, 4410);
        const auto right = crossingFrequencies(out.right, 4410);
        EXPECT_NEAR(strongestSwing(left), rate, 0.1);
        EXPECT_GT(std::abs(swingAt(left, rate)), 20.0);  // a swing of tens of Hz, not jitter
        // The quotient of the two amplitudes keeps only their phase difference, whatever the LFO's
        // phase at the start. In cycles it lies between -0.5 and 0.5; positive means the right
        // channel is ahead, by a tenth of a cycle in mode 3.
        double lead = std::arg(swingAt(right, rate) / swingAt(left, rate)) / (2.0 * kPi);
        EXPECT_NEAR(lead, mode == 2 ? 0.0 : 0.1, 0.01);
    }
}

TEST_F(CFXModMasterTest, MixSendModeAndBypass)
{
    const size_t frames = 4096;
    const std::vector<float> left = tone(1000.0, frames);
    const std::vector<float> right = tone(700.0, frames);
    {
        EffectRef<CFXModMaster> effect = make();
        set(effect.get(), CFXModMaster::kMix, 0.0f);
        const HarnessRender out = harness.run(effect.get(), left, right);
        EXPECT_EQ(out.left, left);
        EXPECT_EQ(out.right, right);
    }
    {
        EffectRef<CFXModMaster> wet = make();
        EffectRef<CFXModMaster> sent = make();
        set(sent.get(), CFXModMaster::kMix, 0.0f);
        sent->setSendMode(true);
        EXPECT_EQ(sent->getMix(), 1.0f);
        EXPECT_FALSE(sent->getProperty(CFXModMaster::kMix)->isAutomatable());
        set(sent.get(), CFXModMaster::kMix, 0.3f);
        EXPECT_EQ(sent->getMix(), 1.0f);
        // The first effect plays at its default mix of 1, which send mode has to match.
        const HarnessRender a = harness.run(wet.get(), left, right);
        const HarnessRender b = harness.run(sent.get(), left, right);
        EXPECT_EQ(a.left, b.left);
        // Shows that the pair does not agree merely by passing the input through.
        EXPECT_NE(a.left, left);
    }
    {
        EffectRef<CFXModMaster> effect = make();
        effect->setBypass(true);
        const HarnessRender out = harness.run(effect.get(), left, right);
        EXPECT_EQ(out.left, left);
        EXPECT_EQ(out.right, right);
    }
}

// Ring modulator on a constant input: the output is the gain 0.75 - 0.25 sin, which a restart
// of the LFO sets back to 0.75.
class Retrigger : public CFXModMasterTest {
protected:
    void SetUp() override
    {
        // A plain pointer from the manager, not an EffectRef, so TearDown has to release it.
        effect = dynamic_cast<CFXModMaster*>(harness.manager().createEffect(4));
        ASSERT_NE(effect, nullptr);
        // Let the depth glide settle, then restart the LFO and run it a quarter cycle away.
        block(2048);
        effect->reset();
        // A quarter cycle at 16.01 Hz is about 689 frames; 704 lands just past it, where the gain
        // is at its low of 0.5. From near 0.75 a restart could not be seen.
        block(704);
        ASSERT_NEAR(last, 0.5f, 0.01f);
    }

    void TearDown() override
    {
        // GoogleTest runs TearDown even after a failed ASSERT in SetUp, when effect may be null.
        if (effect)
            effect->forget();
    }

    CFXModMaster* fx() { return effect; }

    std::vector<float> block(size_t frames)
    {
        const HarnessRender out = harness.run(fx(), std::vector<float>(frames, 1.0f));
        last = out.left.back();
        return out.left;
    }

    // Whether a note at that frame of the next block restarts the gain there.
    bool noteRestarts(int32_t frame)
    {
        // The frame must lie between 1 and 62, as its neighbours on both sides are read from a
        // block of 64.
        fx()->onNoteGate(true, 60, 1.0f, 1, frame);
        const std::vector<float> out = block(64);
        // A running LFO moves the gain by less than 6e-4 per frame.
        EXPECT_LT(std::fabs(out[size_t(frame) + 1] - out[size_t(frame)]), 1e-3f);
        // A fifth of a cycle to the next note.
        block(512);
        // Both halves count: an LFO that drifts through 0.75 by itself meets the first, but it was
        // not more than 0.05 away one frame earlier.
        return std::fabs(out[size_t(frame)] - 0.75f) < 2e-3f && std::fabs(out[size_t(frame) - 1] - 0.75f) > 0.05f;
    }

    CFXModMaster* effect = nullptr;
    float last = 0.0f;
};

TEST_F(Retrigger, FirstNoteRestartsOnlyFromNoHeldNote)
{
    set(fx(), CFXModMaster::kRetrigger, 1.0f);
    EXPECT_TRUE(noteRestarts(20));
    EXPECT_FALSE(noteRestarts(30));
    EXPECT_EQ(fx()->getHeldNotes(), 2);
    // Five note-offs for two held notes: the count has to stop at 0, not run to -3, so that the
    // next note is a first one again.
    for (int i = 0; i < 5; ++i)
        fx()->onNoteGate(false, 60, 0.0f, 1, 0);
    EXPECT_EQ(fx()->getHeldNotes(), 0);
    EXPECT_TRUE(noteRestarts(40));
}

TEST_F(Retrigger, AllNotesRestartEveryNoteAndFreeRunNone)
{
    set(fx(), CFXModMaster::kRetrigger, 2.0f);
    EXPECT_TRUE(noteRestarts(20));
    EXPECT_TRUE(noteRestarts(30));
    set(fx(), CFXModMaster::kRetrigger, 0.0f);
    EXPECT_FALSE(noteRestarts(40));
    // Free run leaves the LFO alone but still counts the note.
    EXPECT_EQ(fx()->getHeldNotes(), 3);
}

TEST_F(CFXModMasterTest, RateAndShapeTexts)
{
    EffectRef<CFXModMaster> effect = make();
    Ostra::ParameterProperty* rate = effect->getProperty(CFXModMaster::kLfoRate);
    Ostra::ParameterProperty* shape = effect->getProperty(CFXModMaster::kShape);
    struct Case {
        float sync;
        float value;
        int32_t flags;
        const char* text;
    } const cases[] = {
        {1.0f, 3.0f, 0, "1/8T"},  {1.0f, 1.0f, 0, "1/16"},  {1.0f, 0.5f, 0, "1/2"},
        {1.0f, 0.0f, 0, "4/1"},   {1.0f, 100.0f, 0, "1/16D"}, {0.0f, 0.5f, 0, "0.500"},
        {0.0f, 3.0f, Ostra::kTextWithUnit, "3.00Hz"}, {0.0f, 3.0f, 0, "3.00"},
    };
    // The same value reads differently by sync: 3 is "1/8T" with it on and "3.00" with it off, so
    // sync is set before the text is asked for.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        set(effect.get(), CFXModMaster::kLfoSync, c.sync);
        EXPECT_EQ(fxtest::textOf(rate, c.value, c.flags), c.text);
    }
    rate->userData = nullptr;
    EXPECT_EQ(fxtest::textOf(rate, 3.0f), "Error");

    EXPECT_EQ(fxtest::textOf(shape, 4.0f), "Dbl Sine");
    EXPECT_EQ(fxtest::textOf(shape, 3.0f), "Ramp Up");
    // The table's range ends at 5, yet 6 has a text too; 7 and 9 give an empty one.
    EXPECT_EQ(fxtest::textOf(shape, 6.0f), "RandomSqr");
    EXPECT_EQ(fxtest::textOf(shape, 7.0f), "");
    EXPECT_EQ(fxtest::textOf(shape, 9.0f), "");
}

TEST_F(CFXModMasterTest, SyncIndexCoversTheRateRange)
{
    EXPECT_EQ(CFXModMaster::syncIndex(0.0f), 0);
    EXPECT_EQ(CFXModMaster::syncIndex(3.0f), 14);
    EXPECT_EQ(CFXModMaster::syncIndex(100.0f), 23);
    int32_t previous = 0;
    // Steps of 0.25 are exact in binary, so the loop does reach 100.
    for (float x = 0.0f; x <= 100.0f; x += 0.25f) {
        const int32_t k = CFXModMaster::syncIndex(x);
        EXPECT_GE(k, previous);
        EXPECT_LE(k, 23);
        previous = k;
    }
}

TEST_F(CFXModMasterTest, SyncedLfoRunsOneCycleAtTheTempoAndRampUpInverts)
{
    // Two effects with the LFO on a falling ramp, one shown as "Ramp Up": opposite values.
    EffectRef<CFXModMaster> down = make();
    EffectRef<CFXModMaster> up = make();
    set(down.get(), CFXModMaster::kShape, 2.0f);
    set(up.get(), CFXModMaster::kShape, 3.0f);
    for (CFXModMaster* effect : {down.get(), up.get()}) {
        set(effect, CFXModMaster::kLfoSync, 1.0f);
        set(effect, CFXModMaster::kLfoRate, 0.0f);  // "4/1": one cycle per four bars
        // The reset comes after the settings, so that both LFOs start their new shape from the
        // same point.
        effect->reset();
    }
    const std::vector<float> silence(1000, 0.0f);
    for (int i = 0; i < 3; ++i) {
        harness.run(down.get(), silence);
        harness.run(up.get(), silence);
        // Two LFOs stuck at 0 would pass the sign check below.
        EXPECT_NE(down->getLfoValue(), 0.0f);
        EXPECT_FLOAT_EQ(up->getLfoValue(), -down->getLfoValue());
    }
    // At 120 BPM four bars take 8 s: the ramp of 0.9 x (1 - 2x) falls by 1.8 per cycle.
    EffectRef<CFXModMaster> ramp = make();
    set(ramp.get(), CFXModMaster::kShape, 2.0f);
    set(ramp.get(), CFXModMaster::kLfoSync, 1.0f);
    set(ramp.get(), CFXModMaster::kLfoRate, 0.0f);
    ramp->reset();
    harness.run(ramp.get(), std::vector<float>(4410, 0.0f));
    // Only a reference point, since the start cancels in the difference. One more second is 1/8 of
    // the cycle, a fall of 0.225, and 1.1 s in all stays clear of the ramp's wrap, which would
    // spoil the subtraction.
    const float first = ramp->getLfoValue();
    harness.run(ramp.get(), std::vector<float>(44100, 0.0f));
    EXPECT_NEAR(first - ramp->getLfoValue(), 1.8 / 8.0, 1e-3);
}

}  // namespace
