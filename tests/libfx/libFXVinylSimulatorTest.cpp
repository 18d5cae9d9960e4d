#include "libFX/libFXVinylSimulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "EffectBlockTestSupport.h"
#include "VinylTestSupport.h"

using fxblocktest::amplitudeAt;
using fxblocktest::StereoSignal;
using libFX::libFXVinylSimulator;
using vinyltest::TestRecording;

namespace {

using P = libFXVinylSimulator;

// Player p plays a looped sine at its own frequency, so the output tells which player sounds.
double playerFrequency(int p) { return 300.0 + 150.0 * p; }
constexpr float kRecordingLevel = 0.5f;

// A block with the twelve recordings handed over as the vinyl effect does, at a rate.
struct Rig {
    explicit Rig(float rate, int32_t maxBlock = 512) : sampleRate(rate)
    {
        for (int p = 0; p < P::kNumPlayers; ++p) {
            recordings.emplace_back(vinyltest::loopedSine(44100, int32_t(playerFrequency(p)), kRecordingLevel));
            block->setNoiseSample(p, recordings.back().get(), true, false);
        }
        block->setSampleRate(rate);
        block->setMaxBlockSize(maxBlock);
        block->setParameter(P::kMix, 1.0f);
    }

    // Runs frames of input made by f(frame, channel) in blocks of blockSize.
    StereoSignal run(size_t frames, const std::function<float(size_t, int)>& f, size_t blockSize = 512)
    {
        StereoSignal in{std::vector<float>(frames), std::vector<float>(frames)};
        for (size_t i = 0; i < frames; ++i) {
            in.left[i] = f(i, 0);
            in.right[i] = f(i, 1);
        }
        return fxblocktest::processInBlocks(*block, in, blockSize);
    }
    StereoSignal silence(size_t frames) { return run(frames, [](size_t, int) { return 0.0f; }); }

    float sampleRate;
    std::unique_ptr<libFXVinylSimulator> block = std::make_unique<libFXVinylSimulator>();
    std::vector<std::unique_ptr<TestRecording>> recordings;
};

std::function<float(size_t, int)> sine(double hz, float level, double rate)
{
    return [=](size_t i, int) { return level * float(std::sin(2.0 * M_PI * hz * double(i) / rate)); };
}

// Last frame whose left or right sample exceeds the level, or -1.
long lastAbove(const StereoSignal& s, float level)
{
    for (long i = long(s.left.size()) - 1; i >= 0; --i)
        if (std::fabs(s.left[size_t(i)]) > level || std::fabs(s.right[size_t(i)]) > level)
            return i;
    return -1;
}

}  // namespace

TEST(libFXVinylSimulator, AutoOffFadesToTheDryPathAfterTheHoldTime)
{
    struct Row {
        const char* name;
        float rate;
        float autoOffSeconds;  // < 0: the default 0.5 s
    };
    const Row rows[] = {{"44.1 kHz", 44100.0f, -1.0f}, {"48 kHz", 48000.0f, -1.0f}, {"96 kHz, 0.25 s", 96000.0f, 0.25f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig(row.rate);
        if (row.autoOffSeconds > 0.0f)
            rig.block->setAutoOffTime(row.autoOffSeconds);
        rig.block->setParameter(P::kHumAmount, 1.0f);
        rig.block->reset();
        const double seconds = row.autoOffSeconds > 0.0f ? row.autoOffSeconds : 0.5;
        const auto hold = size_t(seconds * row.rate);
        const auto fade = size_t(0.05 * row.rate);
        EXPECT_EQ(size_t(rig.block->getHoldLength()), hold);
        EXPECT_EQ(size_t(rig.block->getFadeLength()), fade);

        // One block of signal, then silence: the hum sounds through the hold, fades over the last
        // fade length of it, and the output is the (silent) dry path from then on.
        const size_t signalEnd = 512;
        const auto input = sine(1000.0, 0.05f, row.rate);
        const StereoSignal out = rig.run(hold + 3 * 4096, [&](size_t i, int ch) { return i < signalEnd ? input(i, ch) : 0.0f; });
        const long lastHum = lastAbove(out, 1e-3f);
        EXPECT_GE(lastHum, long(signalEnd + hold - fade - 512));
        EXPECT_LE(lastHum, long(signalEnd + hold));
        const size_t off = signalEnd + hold + 512;
        // The dry path's all-passes have rung down by then.
        EXPECT_LT(vinyltest::peak(out.left, off, out.left.size() - off), 1e-5f);
        EXPECT_LT(vinyltest::peak(out.right, off, out.right.size() - off), 1e-5f);
        EXPECT_EQ(rig.block->getFadeCounter(), 0);
        // Full hum shortly before the fade begins.
        EXPECT_NEAR(amplitudeAt(out.left, signalEnd + hold - fade - 4096, 4096, playerFrequency(0), row.rate),
                    kRecordingLevel, 0.03);

        // A single block above the threshold brings the processing, and the hum, back at once.
        const StereoSignal back = rig.run(512, [](size_t, int) { return 2e-4f; });
        EXPECT_GT(vinyltest::rms(back.left, 0, 512), 0.2);
        EXPECT_FALSE(rig.block->isFading());
    }
}

TEST(libFXVinylSimulator, RearmingParametersSoundOverSilenceForOneSecondPlusTheHold)
{
    struct Row {
        const char* name;
        int32_t id;
        float value;
    };
    const Row rows[] = {{"hum", P::kHumAmount, 0.8f},       {"rumble", P::kRumble, 0.8f},
                        {"crackle", P::kCrackleAmount, 0.8f}, {"scratches", P::kScratchAmount, 0.8f},
                        {"noise", P::kNoiseAmount, 1.0f},    {"auto-off switch", P::kAutoOff, 1.0f}};
    const float rate = 44100.0f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig(rate);
        // A short hold keeps the render short; the second of re-arming does not depend on it.
        rig.block->setAutoOffTime(0.1f);
        if (row.id == P::kAutoOff)
            rig.block->setParameter(P::kHumAmount, 0.8f);
        rig.block->reset();
        // Silent from the start: the noises fade out within the first fade length (setting the
        // hum for the switch's row re-armed them already).
        const size_t quiet = row.id == P::kAutoOff ? 44100 + 4410 + 8192 : 8192;
        StereoSignal before = rig.silence(quiet);
        EXPECT_EQ(rig.block->getFadeCounter(), 0);
        EXPECT_LT(vinyltest::peak(before.left, quiet - 4096, 4096), 1e-6f);

        rig.block->setParameter(row.id, row.value);
        const long expected = long(rate) + rig.block->getHoldLength();
        const StereoSignal out = rig.silence(size_t(expected) + 8192);
        EXPECT_GT(vinyltest::rms(out.left, 0, 8192), 1e-2);
        const long last = lastAbove(out, 1e-3f);
        EXPECT_GE(last, expected - rig.block->getFadeLength() - 512);
        EXPECT_LE(last, expected);
        EXPECT_LT(vinyltest::peak(out.left, size_t(expected) + 512, 4096), 1e-5f);
    }
}

TEST(libFXVinylSimulator, WithoutAutoOffTheNoisesRunOn)
{
    Rig rig(44100.0f);
    rig.block->setParameter(P::kAutoOff, 0.0f);
    rig.block->setParameter(P::kHumAmount, 1.0f);
    rig.block->reset();
    const StereoSignal out = rig.silence(44100 * 2);
    EXPECT_NEAR(amplitudeAt(out.left, out.left.size() - 4096, 4096, playerFrequency(0), 44100.0), kRecordingLevel, 0.03);
    EXPECT_FALSE(rig.block->isFading());
}

TEST(libFXVinylSimulator, TypeParametersPickTheirPlayers)
{
    struct Row {
        const char* name;
        int32_t amountId;
        int32_t typeId;
        float typeValue;
        int expectedPlayer;
    };
    const Row rows[] = {
        {"hum type 1: 50 Hz", P::kHumAmount, P::kHumType, 1.0f, 0},
        {"hum type 0: 60 Hz", P::kHumAmount, P::kHumType, 0.0f, 1},
        {"hum type 0.5", P::kHumAmount, P::kHumType, 0.5f, 1},
        {"rumble type 0: player 3", P::kRumble, P::kRumbleType, 0.0f, 3},
        {"rumble type 0.98: player 2", P::kRumble, P::kRumbleType, 0.98f, 2},
        {"crackle type 0.99: player 4", P::kCrackleAmount, P::kCrackleType, 0.99f, 4},
        {"crackle type 1", P::kCrackleAmount, P::kCrackleType, 1.0f, 5},
        {"crackle type 3", P::kCrackleAmount, P::kCrackleType, 3.0f, 7},
        {"scratch type 0.97: player 8", P::kScratchAmount, P::kScratchType, 0.97f, 8},
        {"scratch type 0.99: player 9", P::kScratchAmount, P::kScratchType, 0.99f, 9},
        {"scratch type 2.98: player 11", P::kScratchAmount, P::kScratchType, 2.98f, 11},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig(44100.0f);
        rig.block->setParameter(P::kAutoOff, 0.0f);
        rig.block->setParameter(row.typeId, row.typeValue);
        rig.block->setParameter(row.amountId, 1.0f);
        rig.block->reset();
        const StereoSignal out = rig.silence(8192);
        for (int p = 0; p < P::kNumPlayers; ++p) {
            const double a = amplitudeAt(out.left, 4096, 4096, playerFrequency(p), 44100.0);
            if (p == row.expectedPlayer)
                EXPECT_NEAR(a, kRecordingLevel, 0.03) << "player " << p;
            else
                EXPECT_LT(a, 0.01) << "player " << p;
        }
    }
}

TEST(libFXVinylSimulator, AgeNarrowsTheWetBandToItsEdges)
{
    struct Row {
        const char* name;
        float ageOffset;
        double highPass;
        double lowPass;
    };
    const Row rows[] = {{"offset 0", 0.0f, 329.9, 2590.6},
                        {"offset 1", 1.0f, 694.76, 3320.33},
                        {"offset -1", -1.0f, 82.475, 2095.75}};
    const double rate = 44100.0;
    Rig rig{float(rate)};
    rig.block->setParameter(P::kAutoOff, 0.0f);
    rig.block->setParameter(P::kAge, 1.0f);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        rig.block->setParameter(P::kAgeOffset, row.ageOffset);
        EXPECT_NEAR(rig.block->getBandLimitTarget(0), row.highPass, 0.01);
        EXPECT_NEAR(rig.block->getBandLimitTarget(1), row.lowPass, 0.01);

        auto gainAt = [&](double hz) {
            rig.block->reset();
            const StereoSignal out = rig.run(8192, sine(hz, 0.05f, rate));
            return amplitudeAt(out.left, 4096, 4096, hz, rate) / 0.05;
        };
        const double middle = gainAt(std::sqrt(row.highPass * row.lowPass));
        // Each edge is a crossover point, 6 dB down from the middle of the band; the tolerance
        // covers the other edge's skirt and the whole-hertz cutoffs.
        EXPECT_NEAR(libfxtest::toDb(gainAt(row.highPass) / middle), -6.0, 1.5);
        EXPECT_NEAR(libfxtest::toDb(gainAt(row.lowPass) / middle), -6.0, 1.5);
        EXPECT_LT(libfxtest::toDb(gainAt(row.highPass / 2.0) / middle), -20.0);
        EXPECT_LT(libfxtest::toDb(gainAt(row.lowPass * 2.0) / middle), -20.0);
    }
}

TEST(libFXVinylSimulator, MixZeroGivesTheDryPathWithoutNoise)
{
    const double rate = 44100.0;
    for (double hz : {100.0, 1000.0, 8000.0}) {
        SCOPED_TRACE(hz);
        Rig rig{float(rate)};
        rig.block->setParameter(P::kMix, 0.0f);
        rig.block->setParameter(P::kAge, 1.0f);
        rig.block->setParameter(P::kHumAmount, 1.0f);
        rig.block->setParameter(P::kNoiseAmount, 1.0f);
        rig.block->setParameter(P::kEngine, 1.0f);
        rig.block->reset();
        const auto input = sine(hz, 0.1f, rate);
        const StereoSignal out = rig.run(8192, input);
        // The dry path is all-pass: the level stays, the band limit does not apply, nothing is added.
        EXPECT_NEAR(amplitudeAt(out.left, 4096, 4096, hz, rate), 0.1, 0.001);
        EXPECT_LT(fxblocktest::residualDb(out.left, 4096, 4096, hz, rate), -60.0);
        // It is not the raw input: the all-passes shift the phase.
        float largest = 0.0f;
        for (size_t i = 4096; i < 8192; ++i)
            largest = std::fmax(largest, std::fabs(out.left[i] - input(i, 0)));
        EXPECT_GT(largest, 1e-3f);
    }
}

TEST(libFXVinylSimulator, NoiseColoursHaveTheirSpectra)
{
    struct Row {
        const char* name;
        float colour;
        double lowBand[2];
        double highBand[2];
        double expectedDb;  // power per bin of the low band over the high band
        double tolerance;
    };
    const Row rows[] = {
        // Pink: 3 dB per octave over three octaves.
        {"pink", 0.5f, {400.0, 800.0}, {3200.0, 6400.0}, 9.0, 2.0},
        // White above the 1 kHz high-pass: flat.
        {"white, flat above 1 kHz", 0.0f, {4000.0, 8000.0}, {8000.0, 16000.0}, 0.0, 1.5},
        // Brown: 6 dB per octave above its 50 Hz corner.
        {"brown", 1.0f, {200.0, 400.0}, {1600.0, 3200.0}, 18.0, 2.5},
    };
    const double rate = 44100.0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig{float(rate)};
        rig.block->setParameter(P::kAutoOff, 0.0f);
        rig.block->setParameter(P::kNoiseType, row.colour);
        rig.block->setParameter(P::kNoiseAmount, 1.0f);
        rig.block->reset();
        const StereoSignal out = rig.silence(4096 + 32768);
        const double low = vinyltest::bandPower(out.left, 4096, 32768, row.lowBand[0], row.lowBand[1], rate);
        const double high = vinyltest::bandPower(out.left, 4096, 32768, row.highBand[0], row.highBand[1], rate);
        EXPECT_NEAR(10.0 * std::log10(low / high), row.expectedDb, row.tolerance);
        // The 80 Hz high-pass leaves no offset (pink noise carries one of 0.2 before it).
        double sum = 0.0;
        for (size_t i = 4096; i < out.left.size(); ++i)
            sum += out.left[i];
        EXPECT_LT(std::fabs(sum / 32768.0), 0.1 * vinyltest::rms(out.left, 4096, 32768));
        EXPECT_GT(vinyltest::rms(out.left, 4096, 32768), 1e-3);
    }
    // White noise is high-passed at about 1 kHz: far less power at 100-200 Hz than above 4 kHz.
    Rig rig{float(rate)};
    rig.block->setParameter(P::kAutoOff, 0.0f);
    rig.block->setParameter(P::kNoiseAmount, 1.0f);
    rig.block->reset();
    const StereoSignal out = rig.silence(4096 + 32768);
    const double low = vinyltest::bandPower(out.left, 4096, 32768, 100.0, 200.0, rate);
    const double high = vinyltest::bandPower(out.left, 4096, 32768, 4000.0, 8000.0, rate);
    EXPECT_LT(10.0 * std::log10(low / high), -12.0);
}

TEST(libFXVinylSimulator, RateChangeKeepsThePlayersInPlace)
{
    Rig rig(44100.0f);
    rig.block->setParameter(P::kAutoOff, 0.0f);
    rig.block->setParameter(P::kHumAmount, 1.0f);
    rig.block->reset();
    rig.silence(10240);
    const int32_t position = rig.block->getPlayer(0).position;
    ASSERT_EQ(position, 10240);
    rig.block->setSampleRate(88200.0f);
    EXPECT_EQ(rig.block->getPlayer(0).position, 2 * position);
    EXPECT_EQ(rig.block->getPlayer(0).length, 88200);
    // Players nobody played stay where they were, at frame 0.
    EXPECT_EQ(rig.block->getPlayer(1).position, 0);
    // The hum keeps its pitch at the new rate.
    const StereoSignal out = rig.silence(8192);
    EXPECT_NEAR(amplitudeAt(out.left, 4096, 4096, playerFrequency(0), 88200.0), kRecordingLevel, 0.03);
}

TEST(libFXVinylSimulator, BlocksDrawTheirOwnNoiseSeeds)
{
    libFXVinylSimulator first;
    libFXVinylSimulator second;
    EXPECT_NE(first.getNoiseSeed(), second.getNoiseSeed());
    // The multiplier comes from the table, so the generator has its full period.
    EXPECT_EQ(first.getNoiseMultiplier() % 4, 1u);
}

TEST(libFXVinylSimulator, ExtremeSettingsStayFiniteInPlaceAndAtAnyBlockSize)
{
    struct Row {
        const char* name;
        float rate;
        size_t blockSize;
        bool maximum;
    };
    const Row rows[] = {{"all maximum, 44.1 kHz, block 1", 44100.0f, 1, true},
                        {"all maximum, 96 kHz, block 37", 96000.0f, 37, true},
                        {"all minimum, 48 kHz, block 512", 48000.0f, 512, false}};
    const float minimum[P::kNumParameters] = {0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 10, 0, 0,
                                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0};
    const float maximum[P::kNumParameters] = {1, 1, 1, 1, 1, 1, 1, 6000, 3, 1, 1, 6000, 3, 1,
                                              1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig(row.rate);
        for (int id = 0; id < P::kNumParameters; ++id)
            rig.block->setParameter(id, row.maximum ? maximum[id] : minimum[id]);
        rig.block->setParameter(P::kNoiseAmount, 0.0f);  // deterministic, for the in-place comparison
        StereoSignal separate = rig.run(4096, sine(440.0, 0.9f, row.rate), row.blockSize);
        for (size_t i = 0; i < separate.left.size(); ++i) {
            ASSERT_TRUE(std::isfinite(separate.left[i]) && std::isfinite(separate.right[i])) << i;
            ASSERT_LT(std::fabs(separate.left[i]), 10.0f) << i;
        }

        // The same settings processed in place give the same output.
        Rig again(row.rate);
        for (int id = 0; id < P::kNumParameters; ++id)
            again.block->setParameter(id, row.maximum ? maximum[id] : minimum[id]);
        again.block->setParameter(P::kNoiseAmount, 0.0f);
        StereoSignal buffer{std::vector<float>(4096), std::vector<float>(4096)};
        const auto input = sine(440.0, 0.9f, row.rate);
        for (size_t i = 0; i < 4096; ++i)
            buffer.left[i] = buffer.right[i] = input(i, 0);
        for (size_t start = 0; start < 4096; start += row.blockSize) {
            float* pair[2] = {buffer.left.data() + start, buffer.right.data() + start};
            again.block->process(pair, pair, int32_t(std::min(row.blockSize, 4096 - start)), -1.0);
        }
        EXPECT_EQ(fxblocktest::maxDifference(buffer.left, separate.left), 0.0f);
        EXPECT_EQ(fxblocktest::maxDifference(buffer.right, separate.right), 0.0f);
    }
}

TEST(libFXVinylSimulator, BypassedBlockPassesItsInput)
{
    Rig rig(44100.0f);
    rig.block->setParameter(P::kHumAmount, 1.0f);
    rig.block->setMode(1);
    const auto input = sine(440.0, 0.3f, 44100.0);
    const StereoSignal out = rig.run(1024, input);
    for (size_t i = 0; i < 1024; ++i)
        ASSERT_EQ(out.left[i], input(i, 0)) << i;
}

TEST(libFXVinylSimulator, EngineBendsThePitchAtTheTurntableRate)
{
    // Zero crossings of a 1 kHz sine per tenth of a second: 200 without wow; the wow's changing
    // delay moves them by several per cent while it sweeps.
    const double rate = 44100.0;
    auto crossingSpread = [&](float engine) {
        Rig rig{float(rate)};
        rig.block->setParameter(P::kEngine, engine);
        rig.block->reset();
        const StereoSignal out = rig.run(44100, sine(1000.0, 0.5f, rate));
        int fewest = 1 << 30;
        int most = 0;
        for (size_t w = 1; w < 10; ++w) {
            int crossings = 0;
            for (size_t i = w * 4410 + 1; i < (w + 1) * 4410; ++i)
                crossings += (out.left[i - 1] < 0.0f) != (out.left[i] < 0.0f);
            fewest = std::min(fewest, crossings);
            most = std::max(most, crossings);
        }
        return most - fewest;
    };
    EXPECT_LE(crossingSpread(0.0f), 1);
    EXPECT_GE(crossingSpread(1.0f), 10);
}
