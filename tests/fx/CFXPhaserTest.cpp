/*
 * Drives the phaser through the harness, or one channel directly, and checks the sound, the filter
 * coefficient and the handling of state against expected figures. The coefficient links the filter
 * tests: the LFO moves it between the low and high settings and its value fixes where the notches
 * fall, so a test either holds it nearly still to examine the filter or records it to examine the
 * sweep. The last test leaves audio aside and uses a render lock with a second thread to pin down
 * when a changed setting takes effect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <thread>
#include <vector>

#include "CORE/Lock.h"
#include "EffectHarness.h"
#include "framework/CPropertyManager.h"
#include "source/editor/fx/CFXPhaserEditor.h"
#include "source/fx/DegreesValueText.h"
#include "source/fx/effects/CFXPhaser.h"
#include "support/TestSupport.h"

namespace {

using fxtest::EffectRef;
constexpr double kPi = 3.14159265358979323846;

class CFXPhaserTest : public fxtest::ContentLocationTest {
protected:
    EffectRef<CFXPhaser> make() { return harness.make<CFXPhaser>(3); }
    static void set(CInsertFX* effect, int32_t id, float value) { effect->getProperty(id)->setValue(value); }

    // The coefficients of the left channel over `frames` frames of a running LFO.
    static std::vector<float> coefficients(CFXPhaser* phaser, int32_t frames)
    {
        // frames must exceed kUpdateInterval, or the result stays empty and the callers'
        // min_element and max_element have nothing to point to.
        std::vector<float> values;
        PhaserChannel& channel = phaser->channel(0);
        for (int32_t n = 0; n < frames; ++n) {
            // Silence is enough, as the LFO moves the coefficient without any input.
            channel.sample(0.0f);
            if (n >= PhaserChannel::kUpdateInterval)  // the first update after the settings
                values.push_back(channel.coefficient);
        }
        return values;
    }

    fxtest::EffectHarness harness;
};

TEST_F(CFXPhaserTest, TheFactoryMakesItWithItsTableAndEditor)
{
    EffectRef<CFXPhaser> phaser = make();
    ASSERT_NE(phaser.get(), nullptr);
    EXPECT_STREQ(phaser->getName(), "Phaser");
    fxtest::expectRows(phaser.get(), {
                                         {"PhaserSpeed", "Phaser Time", "PhaserTime", 0.01f, 10.0f, 0.2f, 10.0f, 5},
                                         {"PhaserDepth", "Phaser Depth", "PhaserDepth", 0.0f, 1.0f, 1.0f, 0.0f, 1},
                                         {"PhaserStages", "Phaser Stages", "PhaserMStg", 1.0f, 12.0f, 4.0f, 0.0f, 13},
                                         {"PhaserSpread", "FPhaser Spread", "PhaserSprd", 0.0f, 1.0f, 0.0f, 0.0f, 1},
                                         {"PhaserFeedback", "Phaser Feedback", "PhaserFB", -1.0f, 1.0f, 0.25f, 0.0f, 1},
                                         {"PhaserMix", "Phaser Mix", "PhaserMIX", 0.0f, 1.0f, 0.5f, 0.0f, 1},
                                         {"PhaserMin", "Phaser Low", "PhaserLow", 0.0f, 1.0f, 0.0f, 0.0f, 1},
                                         {"PhaserMax", "Phaser High", "PhaserHigh", 0.0f, 1.0f, 0.9f, 0.0f, 1},
                                         {"PhaserGain", "Phaser Gain", "PhaserGn", 0.0f, 2.0f, 1.0f, 0.0f, 3},
                                         {"PhaserOffset", "Phaser Offset", "PhaserOfst", -1.0f, 1.0f, 0.0f, 0.0f, 1},
                                         {"PhaserSync", "Phaser Sync", "PhaserSync", 0.0f, 1.0f, 0.0f, 0.0f, 8},
                                         {"PhaserPhase", "Phaser Phase", "PhaserPhase", -180.0f, 180.0f, 0.0f, 0.0f, 15},
                                         {"PhaserSpeedSnc", "Phaser Time Synced", "PhaserTimeS", 0.0f, 29.0f, 4.0f,
                                          1.0f, 13},
                                     });
    EXPECT_EQ(CFXPhaser::getParameterRow(1)->value, 3.0f);
    EXPECT_EQ(CFXPhaser::getParameterRow(13), nullptr);
    EXPECT_EQ(phaser->getParameter(13), nullptr);
    EXPECT_EQ(phaser->channel(0).stages, 8);
    // Depth is scaled by 0.99 and feedback by 0.98 (0.25 becomes 0.245), so full settings stay
    // just short of 1.
    EXPECT_FLOAT_EQ(phaser->channel(1).depth, 0.99f);
    EXPECT_FLOAT_EQ(phaser->channel(1).feedback, 0.245f);
    phaser->createEditor();
    EXPECT_NE(dynamic_cast<Merra::CFXPhaserEditor*>(phaser->getEditor()), nullptr);
}

TEST_F(CFXPhaserTest, StagesGiveThatManyNotchesBelowNyquist)
{
    // A stage is two first-order all-pass sections, which together turn the phase by a full cycle
    // from 0 to Nyquist. Mixed half and half with the input, the signal cancels wherever the turn
    // is an odd number of half cycles: once per stage, so 3 stages give 3 notches.
    for (int32_t stages : {1, 3, 6}) {
        SCOPED_TRACE(stages);
        // No depth and the slowest speed keep the coefficient practically still at the high
        // setting of 0.5, so an impulse response describes one fixed filter.
        EffectRef<CFXPhaser> phaser = make();
        set(phaser.get(), CFXPhaser::kSpeed, 0.01f);
        set(phaser.get(), CFXPhaser::kDepth, 0.0f);
        set(phaser.get(), CFXPhaser::kFeedback, 0.0f);
        set(phaser.get(), CFXPhaser::kLow, 0.0f);
        set(phaser.get(), CFXPhaser::kHigh, 0.5f);
        set(phaser.get(), CFXPhaser::kMix, 0.5f);
        set(phaser.get(), CFXPhaser::kStages, float(stages));
        harness.run(phaser.get(), std::vector<float>(64, 0.0f));  // the first coefficient is in place
        const std::vector<float> response = harness.run(phaser.get(), testsupport::impulse(1024)).left;
        // Magnitude over 512 frequencies below Nyquist; a notch is a local minimum near 0.
        std::vector<double> magnitude;
        for (int32_t k = 1; k < 512; ++k) {
            std::complex<double> sum;
            for (size_t n = 0; n < response.size(); ++n)
                sum += double(response[n]) * std::polar(1.0, -kPi * double(k) / 512.0 * double(n));
            magnitude.push_back(std::abs(sum));
        }
        int32_t notches = 0;
        // Strict on the left and not on the right, so a dip two points wide counts once. The limit
        // of 0.1 keeps shallow ripples out.
        for (size_t k = 1; k + 1 < magnitude.size(); ++k)
            if (magnitude[k] < magnitude[k - 1] && magnitude[k] <= magnitude[k + 1] && magnitude[k] < 0.1)
                ++notches;
        EXPECT_EQ(notches, stages);
        // Between the notches the level has to come back to nearly 1; a weak output could
        // otherwise pass as notched.
        EXPECT_GT(*std::max_element(magnitude.begin(), magnitude.end()), 0.95);
    }
}

TEST_F(CFXPhaserTest, DepthAndOffsetBoundTheSweep)
{
    EffectRef<CFXPhaser> phaser = make();
    set(phaser.get(), CFXPhaser::kSpeed, 10.0f);
    set(phaser.get(), CFXPhaser::kLow, 0.1f);
    set(phaser.get(), CFXPhaser::kHigh, 0.9f);

    set(phaser.get(), CFXPhaser::kDepth, 0.0f);
    // 8820 frames are two LFO cycles at 10 Hz, so both ends of the sweep are met.
    std::vector<float> c = coefficients(phaser.get(), 8820);
    EXPECT_LE(*std::max_element(c.begin(), c.end()), 0.9f);
    // Even at depth 0 a small sweep is allowed for: up to 0.4 percent of the range from 0.1 to
    // 0.9, or 0.0032.
    EXPECT_GE(*std::min_element(c.begin(), c.end()), 0.9f - 0.004f * 0.8f);

    // Back from the coefficient to the sweep position p.
    const auto positions = [&](float offset) {
        set(phaser.get(), CFXPhaser::kDepth, 1.0f);
        set(phaser.get(), CFXPhaser::kOffset, offset);
        std::vector<float> values = coefficients(phaser.get(), 8820);
        const double d = 0.99 * 255.0 / 255.0;
        std::vector<double> p;
        for (float value : values) {
            // Undoes coefficient = 0.1 + 0.8 (1 - d shape) with shape = (e^p - 1) / (e - 1). A
            // coefficient of 0.601, for example, gives a shape of about 0.3775 and so p = 0.5. The
            // highest coefficient belongs to the lowest p.
            const double shape = (1.0 - (double(value) - 0.1) / 0.8) / d;
            p.push_back(std::log(shape * (std::exp(1.0) - 1.0) + 1.0));
        }
        return std::make_pair(*std::min_element(p.begin(), p.end()), *std::max_element(p.begin(), p.end()));
    };
    const auto [low1, high1] = positions(1.0f);
    // Full offset shrinks the sweep to a tenth, 0.09 wide instead of 0.9, and moves its centre
    // from 0.5 to 0.7025.
    EXPECT_NEAR(low1, 0.6575, 2e-3);
    EXPECT_NEAR(high1, 0.7475, 2e-3);
    const auto [low0, high0] = positions(0.0f);
    EXPECT_NEAR(low0, 0.05, 2e-3);
    EXPECT_NEAR(high0, 0.95, 2e-3);
}

TEST_F(CFXPhaserTest, AfterResetEachSectionDelaysOneFrameUntilFrame20)
{
    EffectRef<CFXPhaser> phaser = make();
    set(phaser.get(), CFXPhaser::kFeedback, 0.0f);
    set(phaser.get(), CFXPhaser::kMix, 1.0f);
    set(phaser.get(), CFXPhaser::kStages, 4.0f);
    // Leaves sound in the sections and moves the LFO, so the reset has something to clear.
    harness.run(phaser.get(), testsupport::sine(300.0, 44100.0, 512));
    phaser->reset();
    const fxtest::HarnessRender out = harness.run(phaser.get(), testsupport::impulse(19), 19);
    // With a coefficient of 0 a first-order all-pass is a plain delay of one frame. Four stages
    // are 8 sections, so the impulse comes out whole at frame 8, and the full mix keeps the dry
    // one at frame 0 away.
    for (int32_t n = 0; n < 19; ++n)
        EXPECT_FLOAT_EQ(out.left[size_t(n)], n == 8 ? 1.0f : 0.0f) << n;
    EXPECT_EQ(phaser->channel(0).coefficient, 0.0f);
    harness.run(phaser.get(), std::vector<float>(1, 0.0f));
    EXPECT_NE(phaser->channel(0).coefficient, 0.0f);
}

TEST_F(CFXPhaserTest, MixZeroGivesTheInputTimesTheGain)
{
    EffectRef<CFXPhaser> phaser = make();
    set(phaser.get(), CFXPhaser::kMix, 0.0f);
    set(phaser.get(), CFXPhaser::kGain, 2.0f);
    // A run of silence first, so a change of mix or gain still settling cannot show up as error.
    harness.run(phaser.get(), std::vector<float>(8192, 0.0f));
    const std::vector<float> in = testsupport::sine(440.0, 44100.0, 2048, 0.5f);
    const fxtest::HarnessRender out = harness.run(phaser.get(), in);
    double error = 0.0;
    for (size_t n = 0; n < in.size(); ++n)
        error = std::max(error, std::fabs(double(out.right[n]) - 2.0 * double(in[n])));
    EXPECT_LT(error, 1e-5);
    EXPECT_EQ(out.allocations, 0);
}

TEST_F(CFXPhaserTest, PhaseTextAndDegreesValueText)
{
    EffectRef<CFXPhaser> phaser = make();
    Ostra::ParameterProperty* phase = phaser->getProperty(CFXPhaser::kPhase);
    const std::string withUnit = fxtest::textOf(phase, 90.0f, Ostra::kTextWithUnit);
    EXPECT_EQ(withUnit, std::string("90.0\xC2\xB0"));
    // The degree sign is two bytes in UTF-8, so five visible characters take 6 bytes.
    EXPECT_EQ(withUnit.size(), 6u);
    // -45.25 is exact in binary and halfway between two texts; the tie goes to the even digit, 2.
    EXPECT_EQ(fxtest::textOf(phase, -45.25f), "-45.2");
    char text[32] = "x";
    degreesValueText(12.0f, text, false);
    EXPECT_STREQ(text, "12.0");
    degreesValueText(12.0f, nullptr, true);  // nothing to write to
}

TEST_F(CFXPhaserTest, AStateWithoutSyncAndPhaseLoadsWithBothOff)
{
    // This manager is given only the speed, so its chunk has no entry for sync, phase or the rest.
    Ostra::CPropertyManager older;
    Ostra::EffectParameterRow speedRow = *CFXPhaser::getParameterRow(CFXPhaser::kSpeed);
    older.getProperty(speedRow)->setValue(4.0f);
    void* chunk = nullptr;
    const int32_t size = older.getChunk(&chunk);
    const std::vector<uint8_t> bytes(static_cast<uint8_t*>(chunk), static_cast<uint8_t*>(chunk) + size);

    // Sync and phase are moved away from 0 first, so the zeros read after loading come from the
    // load and not from a fresh effect.
    EffectRef<CFXPhaser> phaser = make();
    set(phaser.get(), CFXPhaser::kSync, 1.0f);
    set(phaser.get(), CFXPhaser::kPhase, 45.0f);
    phaser->setChunk(bytes.data(), int32_t(bytes.size()));
    EXPECT_EQ(phaser->getProperty(CFXPhaser::kSync)->getValue(), 0.0f);
    EXPECT_EQ(phaser->getProperty(CFXPhaser::kPhase)->getValue(), 0.0f);
    EXPECT_FLOAT_EQ(phaser->getProperty(CFXPhaser::kSpeed)->getValue(), 4.0f);
    EXPECT_FALSE(phaser->lfoPair().isSynced());
    EXPECT_FLOAT_EQ(phaser->lfoPair().getRate(), 4.0f);
}

TEST_F(CFXPhaserTest, SendModeGivesAFullMix)
{
    EffectRef<CFXPhaser> phaser = make();
    set(phaser.get(), CFXPhaser::kMix, 0.3f);
    phaser->setSendMode(true);
    EXPECT_EQ(phaser->getMix(), 1.0f);
    EXPECT_FALSE(phaser->getProperty(CFXPhaser::kMix)->isAutomatable());
    set(phaser.get(), CFXPhaser::kMix, 0.2f);
    EXPECT_EQ(phaser->getMix(), 1.0f);
}

// A change made while another thread renders a block (holds the render lock) waits for the
// effect's next block; one made between blocks or on the rendering thread applies at once.
TEST_F(CFXPhaserTest, AChangeDuringAnotherThreadsBlockWaitsForTheNextBlock)
{
    EffectRef<CFXPhaser> phaser = make();
    Core::Threads::Lock render;
    ASSERT_TRUE(Core::Threads::create_lock(render));
    phaser->setRenderLock(&render);

    set(phaser.get(), CFXPhaser::kMix, 0.3f);
    EXPECT_FLOAT_EQ(phaser->getMix(), 0.3f) << "between blocks";

    // 1: the thread holds the lock, a block is under way; 2: the changes have been made; 3: the
    // deferred ones are applied. Waiting on these steps fixes the order, so the outcome does not
    // hang on timing.
    std::atomic<int> stage{0};
    std::thread audio([&] {
        Core::Threads::lock(render);
        stage = 1;
        while (stage.load() != 2)
            std::this_thread::yield();
        // The start of the next block, on the rendering thread.
        phaser->applyDeferredChanges();
        stage = 3;
        // The rendering thread's own changes (modulation) apply at once.
        set(phaser.get(), CFXPhaser::kFeedback, 0.5f);
        Core::Threads::unlock(render);
    });
    while (stage.load() != 1)
        std::this_thread::yield();
    set(phaser.get(), CFXPhaser::kMix, 0.8f);
    set(phaser.get(), CFXPhaser::kMix, 0.6f);
    // An EXPECT, not an ASSERT: leaving the test here would destroy a thread not yet joined, which
    // ends the program.
    EXPECT_FLOAT_EQ(phaser->getMix(), 0.3f) << "the block under way keeps what it read";
    stage = 2;
    while (stage.load() != 3)
        std::this_thread::yield();
    audio.join();
    EXPECT_FLOAT_EQ(phaser->getMix(), 0.6f) << "the latest value, at the next block";
    EXPECT_FLOAT_EQ(phaser->channel(0).feedback, 0.98f * 0.5f);
    // The lock is a local made after the effect, so the effect must let go of it before it is
    // destroyed.
    phaser->setRenderLock(nullptr);
    Core::Threads::destroy_lock(render);
}

}  // namespace
