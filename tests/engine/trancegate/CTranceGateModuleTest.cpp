/*
 * Drives trance gate modules directly, without a voice engine, and checks the gain curves, engine
 * state and stored data they produce. Most tests build a gate with its parameters applied, give it
 * a simple hard-edged pattern, render blocks of 64 samples and compare the curve with worked
 * values or with a second gate. Such comparisons hold because both gates render the same number of
 * samples, so their pattern positions stay aligned. Later tests cover saving, loading and copying,
 * the handing over of a posted pattern, and the steady-run shortcut, which must match full
 * computation bit for bit.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/CSettingStore.h"
#include "TranceGateModuleTestSupport.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/StoredValue.h"

using namespace tgtest;

namespace {

// Length in samples of the bend from the pattern to the held level; the index checks below count
// from the sample the bend starts at.
constexpr int32_t kRamp = CTranceGateModule::kReleaseRampLength;

// Applying the parameters is what switches the engine on, so a gate from here is ready to render.
// The index picks the name and the section of a data store the gate saves to.
std::unique_ptr<CTranceGateModule> makeGate(int32_t index = 0)
{
    auto gate = std::make_unique<CTranceGateModule>(index, nullptr, nullptr);
    applyAllParameters(*gate);
    return gate;
}

// Two gates set up alike: one is released, the other shows what it would have played.
struct Twins {
    std::unique_ptr<CTranceGateModule> plain = makeGate();
    std::unique_ptr<CTranceGateModule> released = makeGate();
    // Both gates render 192 samples before a test touches them, so the release begins in a running
    // pattern. From here on a test must render equal lengths from both, or a sample of one no
    // longer matches the same sample of the other.
    Twins()
    {
        setUpHardGate(*plain);
        setUpHardGate(*released);
        renderCurve(*plain, 3 * 64);
        renderCurve(*released, 3 * 64);
    }
};

// Settings the host, the editor or the tempo change on a gate, each with a value that moves the gains.
struct SettingChange {
    const char* name;
    std::function<void(CTranceGateModule&)> change;
};

// Parameters are given as plain values, while tempo and shuffle have setters of their own. Mix is
// absent because one of the two tests using this list cannot take it; the other adds it by itself.
std::vector<SettingChange> settingChanges()
{
    using Gate = CTranceGateModule;
    // Each call builds a fresh list, so a test can add rows of its own without changing what the
    // other test sees.
    return {
        {"contour", [](Gate& g) { setPlain(g, Gate::kContour, 0.3f); }},
        {"width", [](Gate& g) { setPlain(g, Gate::kWidth, 0.2f); }},
        {"gate", [](Gate& g) { setPlain(g, Gate::kGate, 0.1f); }},
        {"decay", [](Gate& g) { setPlain(g, Gate::kDecay, 0.6f); }},
        {"speed", [](Gate& g) { setPlain(g, Gate::kSpeed, 5.0f); }},
        {"stereo", [](Gate& g) { setPlain(g, Gate::kMode, 1.0f); }},
        {"length", [](Gate& g) { setPlain(g, Gate::kLength, 3.0f); }},
        {"tempo", [](Gate& g) { g.setTempo(93.0f); }},
        {"shuffle", [](Gate& g) { g.setShuffle(0.7f); }},
    };
}

}  // namespace

TEST(CTranceGateModule, StartsAsStepSequencerOneWithUnitGains)
{
    // Built without makeGate, since the unit gains and the name have to be seen before any
    // parameter is applied.
    CTranceGateModule gate(0, nullptr, nullptr);
    EXPECT_STREQ(gate.getName(), "STP SQ1");
    EXPECT_EQ(gate.getModuleType(), kModuleTranceGate);
    CTranceGateModule last(7, nullptr, nullptr);
    EXPECT_STREQ(last.getName(), "STP SQ8");
    for (int32_t i = 0; i < 64; ++i) {
        EXPECT_EQ(gate.getGainLeft()[i], 1.0f);
        EXPECT_EQ(gate.getGainRight()[i], 1.0f);
    }
    char name[16];
    CTranceGateModule::makeParamName(0, name, sizeof name);
    EXPECT_STREQ(name, "STSQ_1");

    // Applying the parameters switches the engine on: it restarts on the second sample.
    applyAllParameters(gate);
    EXPECT_TRUE(gate.getEngine().enabled);
    gate.process(64);
    bool active = false;
    int32_t step = -1;
    float phase = -1.0f;
    gate.getEngine().getPlayState(active, step, phase);
    EXPECT_TRUE(active);
    EXPECT_EQ(step, 0);
    // One of the 64 samples passes before the restart, which leaves 63 samples of step 0 played.
    // Phase is the played part of a step, so it is 63 divided by the step's length in samples.
    EXPECT_NEAR(phase, 63.0 / gate.getEngine().getStepDuration(), 1e-6);
}

// Whole-number parameters go up to the next value just when they nearly reach it. Rounding to
// nearest would turn 16.97 into 17 steps, and cutting off the fraction would turn 16.99 into 16;
// both rows have to hold together. The switch differs: it compares with 0.5 and needs to be above
// it.
TEST(CTranceGateModule, ParameterValuesAndTheirThresholds)
{
    struct Case {
        const char* name;
        int32_t param;
        float plain;
        int32_t expected;
        // A plain function pointer is enough, because the lambdas below capture nothing and
        // convert to it.
        int32_t (*read)(CTranceGateEngine&);
    };
    auto enabled = [](CTranceGateEngine& e) { return e.enabled ? 1 : 0; };
    auto steps = [](CTranceGateEngine& e) { return e.stepCount; };
    auto speed = [](CTranceGateEngine& e) { return e.speedIndex; };
    auto mode = [](CTranceGateEngine& e) { return e.channelMode; };
    const Case cases[] = {
        {"Enabled at exactly 0.5 is off", CTranceGateModule::kEnabled, 0.5f, 0, enabled},
        {"Enabled just above 0.5 is on", CTranceGateModule::kEnabled, 0.5001f, 1, enabled},
        {"Length 16.97 plays 16 steps", CTranceGateModule::kLength, 16.97f, 16, steps},
        {"Length 16.99 plays 17 steps", CTranceGateModule::kLength, 16.99f, 17, steps},
        {"Speed 19.99 takes 20", CTranceGateModule::kSpeed, 19.99f, 20, speed},
        {"Mode 0.97 stays mono", CTranceGateModule::kMode, 0.97f, 0, mode},
        {"Mode 0.99 is stereo", CTranceGateModule::kMode, 0.99f, 1, mode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new gate for each row keeps the value set by one case from reaching the next.
        auto gate = makeGate();
        setPlain(*gate, c.param, c.plain);
        EXPECT_EQ(c.read(gate->getEngine()), c.expected);
    }
}

TEST(CTranceGateModule, ModulationMovesTowardsTheRangeEndsAndNeverLeavesTheRange)
{
    struct Case {
        const char* name;
        float base;  // normalised
        float scaled;
        float offset;
        float expected;  // plain Mix
    };
    const Case cases[] = {
        {"half way up the room left", 0.5f, 0.5f, 0.0f, 0.75f},
        {"half way down", 0.5f, -0.5f, 0.0f, 0.25f},
        {"offset adds", 0.5f, 0.0f, 0.2f, 0.7f},
        {"offset cannot pass the top", 0.5f, 0.5f, 0.9f, 1.0f},
        {"offset cannot pass the bottom", 0.2f, 0.0f, -0.9f, 0.0f},
        {"not a number counts as the bottom", 0.5f, std::nanf(""), 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto gate = makeGate();
        // The three arrays are written directly, so the engine still has its old mix until
        // applyModulatedParameter is called below. The value is therefore checked twice, first as
        // computed by the module and then as it arrives in the engine.
        gate->getParameterValues()[CTranceGateModule::kMix] = c.base;
        gate->getModulation()[CTranceGateModule::kMix] = c.scaled;
        gate->getModulationOffset()[CTranceGateModule::kMix] = c.offset;
        EXPECT_NEAR(gate->getModulatedValue(CTranceGateModule::kMix), c.expected, 1e-6);
        gate->applyModulatedParameter(CTranceGateModule::kMix);
        EXPECT_NEAR(gate->getEngine().mix, c.expected, 1e-6);
    }
}

// A speed change in the middle of a step would move the step's end while it plays, so the
// modulation callback parks the new speed in pendingSpeedIndex. Close to the start of a step, or
// right after a restart, it takes effect at once.
TEST(CTranceGateModule, ModulatedSpeedWaitsForTheNextStepUnlessNearItsStartOrJustRestarted)
{
    struct Case {
        const char* name;
        bool restarted;
        double phase;
        bool immediate;
    };
    const Case cases[] = {
        {"mid-step waits", false, 0.5, false},
        {"phase just below 0.1 applies at once", false, 0.099, true},
        {"restarted in the last block applies at once", true, 0.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto gate = makeGate();
        setPlain(*gate, CTranceGateModule::kSpeed, 3.0f);  // "1/16"
        CTranceGateEngine& engine = gate->getEngine();
        // The restart flag and the phase are set by hand after the base speed, which puts the
        // engine in the wanted state without rendering up to it.
        engine.restarted = c.restarted;
        engine.phase = c.phase;
        // Read before the modulation arrives, because an immediate change replaces the increment
        // and the number of samples already played can be worked out from the old one alone.
        const double oldIncrement = engine.phaseIncrement;

        // Scaled modulation of 1 takes the speed to the top of its range ("1/1D").
        gate->getModulation()[CTranceGateModule::kSpeed] = 1.0f;
        // The callback is static and finds its gate through userData; the parameter id tells it
        // which value to apply.
        mod_target_t target{};
        target.userData = gate.get();
        target.setParameterId(CTranceGateModule::kSpeed);
        CTranceGateModule::applyModulation(&target);

        if (c.immediate) {
            // Index 23 is the top of the speed range, -1 means that no speed is waiting, and the
            // restart flag is used up by the change.
            EXPECT_EQ(engine.speedIndex, 23);
            EXPECT_EQ(engine.pendingSpeedIndex, -1);
            EXPECT_FALSE(engine.restarted);
            // The whole samples already played stay counted.
            EXPECT_NEAR(engine.phase, std::trunc(c.phase / oldIncrement) * engine.phaseIncrement, 1e-12);
        } else {
            // The old speed and phase stay as they are while index 23 waits.
            EXPECT_EQ(engine.speedIndex, 3);
            EXPECT_EQ(engine.pendingSpeedIndex, 23);
            EXPECT_DOUBLE_EQ(engine.phase, c.phase);
        }
    }

    // Outside the modulation callback the speed changes at once and keeps a pending one.
    auto gate = makeGate();
    // A phase of 0.5 would make the callback wait, so the immediate change below shows that
    // setting the parameter takes another path. The waiting index 7 is there to show that this
    // path leaves it alone.
    gate->getEngine().phase = 0.5;
    gate->getEngine().pendingSpeedIndex = 7;
    setPlain(*gate, CTranceGateModule::kSpeed, 4.0f);
    EXPECT_EQ(gate->getEngine().speedIndex, 4);
    EXPECT_EQ(gate->getEngine().pendingSpeedIndex, 7);
    EXPECT_DOUBLE_EQ(gate->getEngine().phase, 0.5);
}

// The close and open modes share one course: the pattern plays up to the offset, a straight ramp
// blends it into the held level, and that level stays until a restart.
TEST(CTranceGateModule, ReleaseModesBendTheCurveAfterTheOffsetAndHoldUntilTheNextRestart)
{
    // An offset inside the first block, so the untouched samples and the beginning of the ramp
    // fall into the same block.
    constexpr int32_t k = 20;
    struct Case {
        const char* name;
        int32_t mode;
        float hold;
    };
    const Case cases[] = {{"close", CTranceGateModule::kReleaseClose, 0.0f},
                          {"open", CTranceGateModule::kReleaseOpen, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Twins twins;
        twins.released->setReleaseMode(c.mode);
        twins.released->startRelease(k);
        const std::vector<float> expected = renderCurve(*twins.plain, 8 * 64);
        const std::vector<float> got = renderCurve(*twins.released, 8 * 64);
        // Without a sounding pattern the close case would compare silence with silence. At 0.5
        // both held levels, 0 and 1, lie equally far away.
        ASSERT_NEAR(expected[0], 0.5f, 1e-4) << "the pattern plays at its level";

        // The pattern plays on for the offset (and the sample the ramp starts from).
        for (int32_t i = 0; i <= k + 1; ++i)
            EXPECT_EQ(got[size_t(i)], expected[size_t(i)]) << i;
        // Then a straight bend over 400 samples to the mode's level.
        const int32_t start = k + 1;
        for (int32_t j : {100, 200, 300}) {
            // The weight of the held level grows from 0 to 1 along the ramp. At j = 100 it is
            // 0.25, so a pattern at 0.5 gives 0.375 when closing and 0.625 when opening. The blend
            // uses the pattern's current value, not the one it had when the ramp began.
            const float w = float(j) / float(kRamp);
            EXPECT_NEAR(got[size_t(start + j)], expected[size_t(start + j)] + (c.hold - expected[size_t(start + j)]) * w,
                        1e-5)
                << j;
        }
        // The ramp ends at sample 421 of the 512 rendered. From there the comparison is exact, as
        // the level is held and no longer blended with the pattern.
        for (size_t i = size_t(start + kRamp); i < got.size(); ++i)
            ASSERT_EQ(got[i], c.hold) << i;
        // The modulation source has to follow the bent curve, not the pattern underneath it.
        EXPECT_EQ(twins.released->getModSourceValue(), c.hold);

        // The hold lasts: the engine no longer renders, the pattern position stands still.
        const int64_t stood = twins.released->getSamplesSinceNoteOn();
        const std::vector<float> later = renderCurve(*twins.released, 4 * 64);
        for (float g : later)
            ASSERT_EQ(g, c.hold);
        EXPECT_EQ(twins.released->getSamplesSinceNoteOn(), stood);

        // The next note-on clears the release.
        twins.released->restartAtStep(0, false);
        EXPECT_FALSE(twins.released->isReleaseActive());
        const std::vector<float> again = renderCurve(*twins.released, 4 * 64);
        // Checks the last of 256 samples, well after the restart, where the pattern has come back
        // to its level.
        EXPECT_NEAR(again.back(), 0.5f, 1e-3);
    }
}

// In this mode startRelease arms nothing, so all 640 samples must be equal without any tolerance.
TEST(CTranceGateModule, ReleaseModeContinueChangesNothing)
{
    Twins twins;
    twins.released->setReleaseMode(CTranceGateModule::kReleaseContinue);
    twins.released->startRelease(5);
    EXPECT_FALSE(twins.released->isReleaseActive());
    EXPECT_EQ(renderCurve(*twins.released, 10 * 64), renderCurve(*twins.plain, 10 * 64));
}

TEST(CTranceGateModule, ChangingTheModeDuringAReleaseRearmsTheRampOneSampleLater)
{
    Twins twins;
    twins.released->setReleaseMode(CTranceGateModule::kReleaseClose);
    twins.released->startRelease(0);
    // The untouched twin renders these two blocks too, though its curve is dropped, so that both
    // patterns stand at the same position for the comparison further down.
    renderCurve(*twins.plain, 2 * 64);
    const std::vector<float> closing = renderCurve(*twins.released, 2 * 64);
    // At the last of the 128 samples roughly 126 of the 400 ramp samples have passed, which brings
    // 0.5 down to about 0.34. The limit of 0.45 leaves room while still proving that the ramp has
    // begun.
    ASSERT_LT(closing.back(), 0.45f) << "the close ramp is under way";

    twins.released->setReleaseMode(CTranceGateModule::kReleaseOpen);
    const std::vector<float> expected = renderCurve(*twins.plain, 8 * 64);
    const std::vector<float> got = renderCurve(*twins.released, 8 * 64);
    // The new ramp starts from the pattern's curve after its one-sample delay...
    for (int32_t i = 0; i <= 2; ++i)
        EXPECT_EQ(got[size_t(i)], expected[size_t(i)]) << i;
    // Sample 2 is the start of the new ramp with weight 0, so sample 3 is the first one raised.
    // The depth the close ramp had reached is not carried over.
    EXPECT_GT(got[3], expected[3]);
    // ...and ends open.
    EXPECT_EQ(got[2 + kRamp], 1.0f);
    EXPECT_EQ(got.back(), 1.0f);
}

// A channel at zero is left out of the average instead of halving it: 0.6 and 0 give 0.6, not 0.3,
// while 1.0 and 0.5 give 0.75.
TEST(CTranceGateModule, TheModulationSourceAveragesThePublishedLevels)
{
    struct Case {
        const char* name;
        float left;
        float right;
        float expected;
    };
    const Case cases[] = {
        {"both levels: their average", 1.0f, 0.5f, 0.75f},
        {"only the left", 0.6f, 0.0f, 0.6f},
        {"only the right", 0.0f, 0.4f, 0.4f},
        {"neither", 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto gate = makeGate();
        setUpHardGate(*gate);
        // In stereo each channel plays its own row, which is what lets the two levels differ.
        setPlain(*gate, CTranceGateModule::kMode, 1.0f);
        // Every step gets the same level, so the result does not depend on which step is playing
        // when the source is read.
        for (int32_t i = 0; i < kTGMaxSteps; ++i) {
            gate->getEngine().stepsLeft[i].level = c.left;
            gate->getEngine().stepsRight[i].level = c.right;
        }
        renderCurve(*gate, 4 * 64);
        EXPECT_NEAR(gate->getModSourceValue(), c.expected, 1e-5);
    }
}

TEST(CTranceGateModule, SwitchedOffTheBuffersKeepTheirLastCurve)
{
    auto gate = makeGate();
    setUpHardGate(*gate, 0.3f);
    const std::vector<float> last = renderCurve(*gate, 3 * 64);
    setPlain(*gate, CTranceGateModule::kEnabled, 0.0f);
    // The buffers hold one block, so the last 64 rendered samples are what must repeat for as long
    // as the gate is off.
    const std::vector<float> tail(last.end() - 64, last.end());
    for (int32_t b = 0; b < 3; ++b)
        EXPECT_EQ(renderCurve(*gate, 64), tail) << b;

    // Switched on again, the gate is placed where it would be had it run since its restart.
    const int64_t since = gate->getSamplesSinceNoteOn();
    setPlain(*gate, CTranceGateModule::kEnabled, 1.0f);
    gate->process(64);
    bool active = false;
    int32_t step = -1;
    float phase = -1.0f;
    gate->getEngine().getPlayState(active, step, phase);
    const double length = gate->getEngine().getStepDuration();
    // Position in steps: the samples since the restart are folded into the 16-step pattern, then
    // the block just rendered is added. The whole part is the step, the fraction the phase. The
    // sum is not folded again, so the check relies on that block not crossing the pattern's end.
    const double position = std::fmod(double(since) / length, 16.0) + 64.0 / length;
    EXPECT_TRUE(active);
    EXPECT_EQ(step, int32_t(position));
    EXPECT_NEAR(phase, position - std::floor(position), 1e-4);
}

TEST(CTranceGateModule, ApplyToVoiceMultipliesEachChannelByItsCurve)
{
    auto gate = makeGate();
    setUpHardGate(*gate);
    // Stereo, with a right row at half the left row's level, would show a swapped or shared curve
    // at once.
    setPlain(*gate, CTranceGateModule::kMode, 1.0f);
    for (int32_t i = 0; i < kTGMaxSteps; ++i)
        gate->getEngine().stepsRight[i].level = 0.25f;
    renderCurve(*gate, 4 * 64);
    std::vector<float> left(64, 2.0f);
    std::vector<float> right(64, -4.0f);
    // A count below the block size shows that applyToVoice stops there: samples 37 to 63 must keep
    // their input values.
    gate->applyToVoice(left.data(), right.data(), 37);
    for (int32_t i = 0; i < 64; ++i) {
        EXPECT_FLOAT_EQ(left[size_t(i)], i < 37 ? 2.0f * gate->getGainLeft()[i] : 2.0f) << i;
        EXPECT_FLOAT_EQ(right[size_t(i)], i < 37 ? -4.0f * gate->getGainRight()[i] : -4.0f) << i;
    }
    // Worked values for the first sample: 2 * 0.5 = 1 on the left and -4 * 0.25 = -1 on the right,
    // so the sign of the input is kept.
    EXPECT_NEAR(left[0], 1.0f, 1e-3);
    EXPECT_NEAR(right[0], -1.0f, 1e-3);
    gate->applyToVoice(nullptr, right.data(), 64);  // one channel alone is fine
}

TEST(CTranceGateModule, StateRoundTripsAndEnabledIsSavedAsOnOrOff)
{
    struct Case {
        const char* name;
        float enabled;  // normalised
        int32_t stored;
        bool reloadsOn;
    };
    // The stored integer follows the switch: the integer part of 0.7 would reload the gate off.
    const Case cases[] = {{"on", 1.0f, 1, true}, {"0.7 is on", 0.7f, 1, true}, {"0.5 is off", 0.5f, 0, false},
                          {"off", 0.0f, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto gate = makeGate(2);
        // Written to the parameter array alone, so the engine is still switched on while the gate
        // is saved. The stored integer must come from the parameter, or the two rows that are off
        // would store 1.
        gate->getParameterValues()[CTranceGateModule::kEnabled] = c.enabled;
        gate->setKeyRange(36, 60);
        gate->setReleaseMode(CTranceGateModule::kReleaseOpen);
        setPlain(*gate, CTranceGateModule::kSpeed, 11.0f);
        Core::CDataStore store(0);
        gate->saveState(&store);
        // The section carries the gate's index, 2, and getStoredInt reads from the folder selected
        // here.
        store.set_folder("TG/Module %i", 2);
        int32_t stored = -1;
        ASSERT_TRUE(getStoredInt(&store, "enabled", &stored));
        EXPECT_EQ(stored, c.stored);

        auto other = makeGate(2);
        // Section -1 stands for the gate's own index. The receiving gate starts switched on, so
        // the rows that are off prove that loading really changes it.
        other->loadState(&store, -1, 0);
        EXPECT_EQ(other->getEngine().enabled, c.reloadsOn);
        EXPECT_EQ(other->getStartNote(), 36);
        EXPECT_EQ(other->getEndNote(), 60);
        EXPECT_EQ(other->getReleaseMode(), CTranceGateModule::kReleaseOpen);
        EXPECT_EQ(other->getEngine().speedIndex, 11);
    }
}

TEST(CTranceGateModule, MissingAndMisSizedStateEntries)
{
    // A section without entries only resets the key range.
    auto gate = makeGate(1);
    setPlain(*gate, CTranceGateModule::kSpeed, 5.0f);
    // Set away from the full range of 0 to 127, so that the reset is visible.
    gate->setKeyRange(10, 20);
    Core::CDataStore empty(0);
    gate->loadState(&empty, -1, 0);
    EXPECT_EQ(gate->getStartNote(), 0);
    EXPECT_EQ(gate->getEndNote(), 127);
    EXPECT_EQ(gate->getEngine().speedIndex, 5);
    EXPECT_TRUE(gate->getEngine().enabled);

    // Integer entries of another size count as missing; without a settings block the gate loads
    // switched off whatever "enabled" holds.
    Core::CDataStore store(0);
    store.set_folder("TG/Module %i", 1);
    // Two bytes that would read as 5 if the size were ignored; the key range and release mode
    // below must fall back to their defaults instead.
    const uint8_t two[2] = {5, 0};
    store.set_data("StartNote", two, 2);
    store.set_data("release_mode", two, 2);
    putStoredInt(&store, "enabled", 1);
    store.set_data("SETTING_STORE", "junk", 4);
    // A mode other than the default, because otherwise the fall back to kReleaseContinue could not
    // be told from an entry that changed nothing.
    gate->setReleaseMode(CTranceGateModule::kReleaseClose);
    gate->loadState(&store, -1, 0);
    EXPECT_EQ(gate->getStartNote(), 0);
    EXPECT_EQ(gate->getEndNote(), 127);
    EXPECT_EQ(gate->getReleaseMode(), CTranceGateModule::kReleaseContinue);
    EXPECT_FALSE(gate->getEngine().enabled);
    EXPECT_EQ(gate->getEngine().speedIndex, 5) << "the other parameters keep their values";

    // A stored switch outside 0..1 is taken within the parameter's range.
    for (const auto& [stored, on] : {std::pair{5, true}, std::pair{-3, false}}) {
        SCOPED_TRACE(stored);
        CSettingStore settings;
        // A throwaway gate supplies a readable settings block; without one the stored switch would
        // be passed over, as the load above shows.
        makeGate(1)->writeSettingsToStore(settings);
        void* block = nullptr;
        int32_t length = 0;
        settings.serialize(&block, &length);
        Core::CDataStore saved(0);
        saved.set_folder("TG/Module %i", 1);
        saved.set_data("SETTING_STORE", block, uint32_t(length));
        putStoredInt(&saved, "enabled", stored);
        gate->loadState(&saved, -1, 0);
        EXPECT_EQ(gate->getParameterValues()[CTranceGateModule::kEnabled], on ? 1.0f : 0.0f);
        EXPECT_EQ(gate->getEngine().enabled, on);
    }
}

// A preset is read from section 0 whichever gate loads it. Gate 5 loads here and the store also
// holds section 3, so taking the speed 6 shows that the section was chosen by that rule.
TEST(CTranceGateModule, ModulePresetReadsGateZeroWithoutItsShuffle)
{
    auto first = makeGate(0);
    auto fourth = makeGate(3);
    setPlain(*first, CTranceGateModule::kSpeed, 6.0f);
    first->setShuffle(0.6f);
    setPlain(*fourth, CTranceGateModule::kSpeed, 9.0f);
    fourth->setShuffle(0.9f);
    Core::CDataStore store(0);
    // Both gates can save into one store because each writes to the section of its own index.
    first->saveState(&store);
    fourth->saveState(&store);

    auto gate = makeGate(5);
    // A shuffle unlike either stored one tells a kept value from a loaded one.
    gate->setShuffle(0.1f);
    gate->loadModulePreset(&store);
    EXPECT_EQ(gate->getEngine().speedIndex, 6);
    EXPECT_FLOAT_EQ(gate->getEngine().shuffle, 0.1f);

    // A plain load of a section takes the shuffle.
    gate->loadState(&store, 3, 0);
    EXPECT_EQ(gate->getEngine().speedIndex, 9);
    EXPECT_FLOAT_EQ(gate->getEngine().shuffle, 0.9f);
    EXPECT_FLOAT_EQ(gate->getEngine().swingAmount, 0.75f * 0.9f);
}

// The copy has another index than its source, and one edited step in each row shows that both rows
// are taken over, not just the parameters.
TEST(CTranceGateModule, CopyTakesPatternAndSettings)
{
    auto source = makeGate(0);
    setPlain(*source, CTranceGateModule::kSpeed, 12.0f);
    setPlain(*source, CTranceGateModule::kGate, 0.25f);
    source->getEngine().stepsLeft[3].level = 0.125f;
    source->getEngine().stepsRight[9].on = false;
    auto copy = makeGate(4);
    copy->copyFrom(source.get());
    EXPECT_EQ(copy->getEngine().speedIndex, 12);
    EXPECT_FLOAT_EQ(copy->getEngine().gate, 0.25f);
    EXPECT_FLOAT_EQ(copy->getEngine().stepsLeft[3].level, 0.125f);
    EXPECT_FALSE(copy->getEngine().stepsRight[9].on);
    copy->copyFrom(nullptr);  // nothing to copy from changes nothing
    EXPECT_EQ(copy->getEngine().speedIndex, 12);
}

TEST(CTranceGateModule, APostedTableReachesTheEngineWholeAtTheNextTakeAndOnlyOnce)
{
    std::unique_ptr<CTranceGateModule> gate = makeGate();
    CTranceGateEngine& engine = gate->getEngine();
    // Stereo first, so that the right row is expected to arrive as posted; the mono case comes at
    // the end.
    engine.channelMode = 1;
    TranceGatePattern pattern;
    for (int32_t i = 0; i < kTGMaxSteps; ++i) {
        pattern.left[i].level = float(i) / float(kTGMaxSteps);
        // Levels rise step by step, while on and tie follow different rhythms, so a shifted row or
        // a mixed-up field cannot pass by chance.
        pattern.right[i].on = i % 2 == 0;
        pattern.right[i].tie = i % 3 == 0 ? 1 : 0;
    }
    gate->postPattern(pattern);
    EXPECT_EQ(loadTranceGateStep(engine.stepsLeft[5]).level, 1.0f) << "nothing before the take";

    gate->takePostedPattern();
    for (int32_t i = 0; i < kTGMaxSteps; ++i) {
        const TranceGateStep left = loadTranceGateStep(engine.stepsLeft[i]);
        const TranceGateStep right = loadTranceGateStep(engine.stepsRight[i]);
        ASSERT_EQ(left.level, pattern.left[i].level) << i;
        ASSERT_EQ(right.on, pattern.right[i].on) << i;
        ASSERT_EQ(right.tie, pattern.right[i].tie) << i;
    }
    // A table written since then stays: the post was taken once.
    TranceGateStep written;
    written.level = 0.125f;
    storeTranceGateStep(engine.stepsLeft[5], written);
    gate->takePostedPattern();
    EXPECT_EQ(loadTranceGateStep(engine.stepsLeft[5]).level, 0.125f);

    // In mono the right row follows the left.
    engine.channelMode = 0;
    gate->postPattern(pattern);
    gate->takePostedPattern();
    EXPECT_EQ(loadTranceGateStep(engine.stepsRight[7]).level, pattern.left[7].level);
    // The posted right row has step 1 off, as 1 is odd. Reading it as on proves that the left
    // row's step replaced it.
    EXPECT_TRUE(loadTranceGateStep(engine.stepsRight[1]).on);
}

// A gate left running with nothing playing rests on a steady run block after block. A setting
// changed then is heard at the next note as by a gate computing every sample, to the bit.
TEST(CTranceGateModule, ASettingChangedWhileTheGateRestsIsHeardAtTheNextNote)
{
    using Gate = CTranceGateModule;
    std::vector<SettingChange> rows = settingChanges();
    // The mix can be tested here because both gates go through the same calls at the same samples,
    // and so carry the same smoothing into the note.
    rows.insert(rows.begin(), {"mix", [](Gate& g) { setPlain(g, Gate::kMix, 0.4f); }});
    rows.push_back(
        {"a step's level",
         [](Gate& g) {
             CTranceGateEngine& engine = g.getEngine();
             for (int32_t i = 0; i < kTGMaxSteps; ++i) {
                 TranceGateStep step = loadTranceGateStep(engine.stepsLeft[i]);
                 step.level = i % 2 == 0 ? 0.9f : 0.2f;
                 storeTranceGateStep(engine.stepsLeft[i], step);
             }
             syncTranceGatePattern(engine);
         }});
    for (const SettingChange& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<Gate> resting = makeGate();
        std::unique_ptr<Gate> computing = makeGate();
        // This gate computes each sample and serves as the reference; the other is free to use
        // steady runs.
        computing->getEngine().steadyRuns = false;
        // The change, two blocks of rest and the note, in the gains of each block.
        auto render = [&](Gate& g) {
            setUpHardGate(g, 1.0f);
            setPlain(g, Gate::kSpeed, 8.0f);
            g.restartAtStep(0, false);
            // 300 blocks, or 19200 samples, let the gate settle into its rest. Their curve is
            // dropped, as the comparison begins with the change.
            renderCurves(g, 64 * 300);
            row.change(g);
            Curves c = renderCurves(g, 64 * 2);
            // The note starts inside a block, so the old state and the new note both have to be
            // right within one buffer.
            g.restartAtStep(17, false);
            const Curves note = renderCurves(g, 64 * 200);
            c.left.insert(c.left.end(), note.left.begin(), note.left.end());
            c.right.insert(c.right.end(), note.right.begin(), note.right.end());
            return c;
        };
        const Curves a = render(*resting);
        const Curves b = render(*computing);
        ASSERT_EQ(a.left.size(), b.left.size());
        for (size_t i = 0; i < a.left.size(); ++i) {
            // Comparing bits is stricter than comparing floats, which would let 0 and -0 pass as
            // equal.
            ASSERT_EQ(std::bit_cast<uint32_t>(a.left[i]), std::bit_cast<uint32_t>(b.left[i])) << "left " << i;
            ASSERT_EQ(std::bit_cast<uint32_t>(a.right[i]), std::bit_cast<uint32_t>(b.right[i])) << "right " << i;
        }
    }
}

// The next note after a rest sounds the same whether a setting changed during the rest, while
// the gate went on with a run found blocks before, or before the rest began. (The mix is left
// out: its smoothing carries over a restart.)
TEST(CTranceGateModule, ASettingChangedDuringARestIsHeardAsIfSetBeforeIt)
{
    using Gate = CTranceGateModule;
    std::vector<SettingChange> rows = settingChanges();
    rows.push_back(
        {"the steps, posted by the editor",
         [](Gate& g) {
             TranceGatePattern pattern;
             for (int32_t i = 0; i < kTGMaxSteps; ++i) {
                 pattern.left[i].level = i % 2 == 0 ? 0.9f : 0.2f;
                 pattern.left[i].on = i % 5 != 4;
                 // Both rows alike, so the result is the same in mono and in stereo.
                 pattern.right[i] = pattern.left[i];
             }
             g.postPattern(pattern);
             // Taken right after the post, so the new steps are in the engine before the next
             // block, as with the other rows that change a setting directly.
             g.takePostedPattern();
         }});
    // The note starts this far into its block; the samples before it still end the rest, where
    // smoothing may settle on a neighbouring value.
    constexpr int32_t kNoteOffset = 17;
    for (const SettingChange& row : rows) {
        SCOPED_TRACE(row.name);
        // Both orders make the same calls and render 600 blocks of rest before the note; just the
        // moment of the change differs.
        auto restThenNote = [&](bool changeBeforeTheRest) {
            std::unique_ptr<Gate> gate = makeGate();
            setUpHardGate(*gate, 1.0f);
            setPlain(*gate, Gate::kSpeed, 8.0f);
            if (changeBeforeTheRest)
                row.change(*gate);
            gate->restartAtStep(0, false);
            renderCurves(*gate, 64 * 300);
            if (!changeBeforeTheRest) {
                // Only meaningful while the gate rests on a run found in an earlier block.
                EXPECT_TRUE(gate->getEngine().steadyRunMemo.valid);
                row.change(*gate);
            }
            // A second long rest gives the gate time to settle on the changed setting before the
            // note. A run remembered from before the change and still used here would show up in
            // the samples after the restart.
            renderCurves(*gate, 64 * 300);
            gate->restartAtStep(kNoteOffset, false);
            return renderCurves(*gate, 64 * 200);
        };
        const Curves before = restThenNote(true);
        const Curves during = restThenNote(false);
        ASSERT_EQ(before.left.size(), during.left.size());
        for (size_t i = kNoteOffset; i < before.left.size(); ++i) {
            ASSERT_EQ(std::bit_cast<uint32_t>(before.left[i]), std::bit_cast<uint32_t>(during.left[i])) << "left " << i;
            ASSERT_EQ(std::bit_cast<uint32_t>(before.right[i]), std::bit_cast<uint32_t>(during.right[i])) << "right " << i;
        }
    }
}
