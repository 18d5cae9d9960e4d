// The factory's sampled instruments as the built package holds them: the zones as the
// multisample reader gives them (layout, levels, DC, tails and loop joints), and every
// instrument played C1..C7 through an oscillator's sample stack at the key's pitch and an even
// level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ImportedFactoryLibrary.h"
#include "CORE/CResult.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/voices/voice_t.h"
#include "source/files/CMultiSample.h"
#include "support/engine/OscillatorVoiceRig.h"

namespace factorymultisampletest {

namespace fs = std::filesystem;

// Has to equal the rate the rig renders at: measuredFrequency uses it to turn phase into hertz,
// and the window length below is worked out from it.
constexpr double kRate = 44100.0;
constexpr int32_t kParamSlotVolume = 81;

using factorytest::dbfs;

using FactoryMultisampleTest = factorytest::ImportedFactoryLibrary;

// Hands the caller ownership of the sample. A bad result code is recorded with EXPECT, since a
// fatal ASSERT can't be used in a function that returns a value, so the pointer still comes back
// and may be null.
std::unique_ptr<CMultiSample> load(const fs::path& path)
{
    Core::CResult result;
    std::unique_ptr<CMultiSample> sample(CMultiSample::createFromFile(path.string().c_str(), &result));
    EXPECT_EQ(result.code, 0);
    return sample;
}

TEST_F(FactoryMultisampleTest, EveryZoneIsMappedLevelledAndLoopedWithoutAClick)
{
    const std::vector<fs::path> instruments = filesBelow(root / "samples" / "Instruments", ".qvms");
    // The lower bound keeps the loop from passing with nothing to check.
    ASSERT_GE(instruments.size(), 12u);
    int layered = 0, looped = 0;
    for (const fs::path& path : instruments) {
        SCOPED_TRACE(path.filename().string());
        // The suffix is added to the full file name, so X.qvms needs X.qvms.tune beside it.
        EXPECT_TRUE(fs::is_regular_file(path.string() + ".tune"));
        const std::unique_ptr<CMultiSample> sample = load(path);
        ASSERT_NE(sample, nullptr);
        ASSERT_FALSE(sample->zones.empty());
        // Ordered and free of duplicates: zones that share a root across velocity layers count
        // once, which lets the checks after the loop walk the distinct roots from low to high.
        std::set<int32_t> roots;
        std::set<float> layers;
        for (const sample_zone_t* zone : sample->zones) {
            SCOPED_TRACE("root " + std::to_string(zone->rootKey) + " velocity " + std::to_string(zone->velocityHigh));
            roots.insert(zone->rootKey);
            layers.insert(zone->velocityHigh);
            EXPECT_LE(zone->keyLow, zone->rootKey);
            EXPECT_GE(zone->keyHigh, zone->rootKey);
            const float* x = zone->left;
            const size_t n = zone->numFrames;
            ASSERT_GT(n, 1000u);
            const factorytest::SampleFigures figures = factorytest::measureSample(x, n);
            // The reader scales an instrument to its loudest zone.
            EXPECT_GT(figures.peak, -12.0);
            EXPECT_LT(figures.dc, -60.0);
            // Decibels back to a linear amplitude, so -12 dB becomes about 0.25. The joint below
            // is judged relative to this zone's own peak.
            const double peak = std::pow(10.0, figures.peak / 20.0);
            // Both channels hold the same samples, so measuring the left one covers the right.
            EXPECT_TRUE(std::equal(x, x + n, zone->right));
            if (zone->loopEnabled) {
                const uint32_t start = zone->loopStart, end = zone->loopEnd;
                // Fatal checks, because x[end] and x[start - 1] are read below. The loop end is an
                // index inside the data, not one past it.
                ASSERT_LT(end, n);
                ASSERT_GT(start, 0u);
                EXPECT_TRUE(x[start - 1] <= 0.0f && x[start] >= 0.0f && x[start - 1] < x[start]) << "a rising zero crossing";
                // The step across the joint against the signal's own step into the loop start.
                const double joint = double(x[start]) - x[end];
                // With x[start - 1] = -0.01, x[start] = 0.01 and x[end] = -0.009, the slope is
                // 0.02 and the joint 0.019. The difference of 0.001 against a peak of 0.5 is about
                // -54 dB, which passes.
                const double slope = double(x[start]) - x[start - 1];
                EXPECT_LT(dbfs(std::fabs(joint - slope) / peak), -40.0);
                ++looped;
            } else {
                // Without a loop the sound has to have died away by the last frame.
                EXPECT_LT(figures.tail, -70.0);
            }
        }
        EXPECT_EQ(*roots.begin(), 24);
        EXPECT_EQ(*roots.rbegin(), 96);
        // Roots 24, 28, 32 pass, while 24 followed by 29 fails with a gap of 5. The set can't be
        // empty here, as an instrument without zones has already ended the test.
        for (auto it = roots.begin(); std::next(it) != roots.end(); ++it)
            EXPECT_LE(*std::next(it) - *it, 4) << "a zone every four semitones at most";
        layered += layers.size() >= 2 ? 1 : 0;
    }
    EXPECT_GE(layered, 4) << "instruments with velocity layers";
    EXPECT_GT(looped, 0);
}

// The fundamental's frequency by its phase advance between two windows, measured at the
// strongest of the first eight harmonics of the expected pitch (so that a weak fundamental under
// formants still gives a clean phase).
double measuredFrequency(const std::vector<float>& x, double expected, size_t kWindow)
{
    // The second window starts half a window in, so x must hold at least one and a half windows.
    const size_t kHop = kWindow / 2;
    // Correlates a Hann-windowed stretch with a complex tone at hz. The tone's phase runs on
    // offset + n rather than n, so a signal exactly at hz gives the same angle at both offsets and
    // any difference comes from detuning.
    const auto demodulate = [&](double hz, size_t offset) {
        std::complex<double> sum = 0.0;
        for (size_t n = 0; n < kWindow; ++n) {
            const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(n) / double(kWindow - 1));
            sum += w * double(x[offset + n]) * std::polar(1.0, -2.0 * M_PI * hz * double(offset + n) / kRate);
        }
        return sum;
    };
    int best = 1;
    double strongest = 0.0;
    // The 8000 Hz limit cuts in for high keys: C7 at about 2093 Hz tries three harmonics, C1 all
    // eight.
    for (int h = 1; h <= 8 && h * expected < 8000.0; ++h) {
        const double level = std::abs(demodulate(h * expected, 0));
        if (level > strongest) {
            strongest = level;
            best = h;
        }
    }
    const double hz = best * expected;
    // The angle wraps at half a turn, so the harmonic may be off by at most kRate / kWindow, about
    // 21.5 Hz for 2048 frames. Silence gives 0/0 and a NaN, which the caller's EXPECT_NEAR
    // rejects.
    const double advance = std::arg(demodulate(hz, kHop) / demodulate(hz, 0));
    // For 440 Hz expected, best = 2 and a 2048 window, an advance of 0.1 rad is 0.69 Hz above 880,
    // so the result is about 440.34 Hz.
    return (hz + advance * kRate / (2.0 * M_PI * double(kHop))) / best;
}

TEST_F(FactoryMultisampleTest, EveryInstrumentPlaysC1ToC7AtTheKeysPitchAndAnEvenLevel)
{
    const std::vector<fs::path> instruments = filesBelow(root / "samples" / "Instruments", ".qvms");
    ASSERT_GE(instruments.size(), 12u);
    enginetest::OscillatorVoiceRig rig;
    rig.prepare(0);
    rig.switchGeneratorMode(0, 1);
    COscillator& osc = rig.oscillator(0);
    for (const fs::path& path : instruments) {
        SCOPED_TRACE(path.filename().string());
        const std::unique_ptr<CMultiSample> sample = load(path);
        osc.setStackSample(0, sample.get());
        rig.setParameter(0, kParamSlotVolume, 1.0f);
        for (int32_t row : {97, 101, 105, 109})
            osc.applyParameter(row, nullptr, 0);
        // Both start beyond any plausible level, so the first key replaces them.
        double loudest = -200.0, quietest = 200.0;
        for (int32_t key = 24; key <= 96; key += 12) {
            SCOPED_TRACE(key);
            voice_t* voice = rig.startVoice(0, key);
            ASSERT_NE(voice, nullptr);
            osc.assignVoiceSamples(voice->poolPosition, key, 1.0f);
            osc.applyVoiceUnisonMix(voice->poolPosition, true);
            const double expected = 440.0 * std::exp2((key - 69) / 12.0);
            // Six periods at least, for a clean phase even at C1.
            size_t window = 2048;
            // C1 at 32.7 Hz needs 8091 frames and gets 8192, key 36 gets 4096, and from key 48 up
            // 2048 is enough.
            while (window < 6.0 * kRate / expected)
                window *= 2;
            // After the attack: a sustained sound's slow fade-in, a decaying one's first moments.
            const size_t skip = sample->zones.front()->loopEnabled ? 4096 : 1024;
            // The extra block makes up for the integer division. With skip 1024 and window 2048 it
            // renders 65 blocks or 4160 frames, leaving 3136 where measuredFrequency reads 3072.
            const std::vector<float> all = rig.renderLeft(voice, int32_t((skip + window * 3 / 2) / 64 + 1), 64);
            const std::vector<float> out(all.begin() + std::ptrdiff_t(skip), all.end());
            // The error in cents: 5 cents at 440 Hz is about 1.3 Hz.
            EXPECT_NEAR(1200.0 * std::log2(measuredFrequency(out, expected, window) / expected), 0.0, 5.0);
            const double level = dbfs(testsupport::rms(out));
            loudest = std::max(loudest, level);
            quietest = std::min(quietest, level);
            rig.releaseVoice(voice);
            // Gives the released voice time to fade before the next key starts.
            for (int32_t i = 0; i < 40; ++i)
                rig.renderBlock();
        }
        EXPECT_LT(loudest - quietest, 6.0);
        // The oscillator was given a bare pointer, and the sample is destroyed at the end of this
        // pass, so the stack has to be emptied first.
        osc.clearStackSamples();
    }
    osc.setGeneratorMode(0);
}

}  // namespace factorymultisampletest
