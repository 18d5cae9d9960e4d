// The oscillator's scope: the FM and AM cycle renderer as a table of inputs, the shown cycle and
// sample on CPU pixels, the tick's re-rendering only on a change, the marker drag as host edits,
// and storing the shown cycle as a shape through the fake pop-up and text field.
#include "source/editor/osc/COscScopeDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "lib/Merra_CTimerObject.h"
#include "OscAreaFixtures.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "CORE/CDataStore.h"
#include "framework/IPluginParameter.h"
#include "support/FakeTextField.h"
#include "platform/gui/textfield/TextField.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ExpansionFile.h"
#include "source/editor/CWaveRenderer.h"
#include "source/editor/osc/COscContainer.h"
#include "source/content/soundbrowser/CSoundBrowserContainer.h"
#include "source/editor/osc/COscDisplayContainer.h"
#include "source/editor/osc/ShapeFolderMenu.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CTableManipulator.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"
#include "source/engine/wavetable/CrtRand.h"
#include "source/files/WavWriter.h"
#include "source/files/WavetableFile.h"
#include "source/files/sample_tune_t.h"
#include "engine/CoreProcessTestSupport.h"
#include "support/DisplayCanvas.h"
#include "support/engine/MidiRecords.h"
#include "support/ContentLocation.h"
#include "support/TestSupport.h"

namespace oscscopetest {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using oscareatest::OscAreaTest;
using namespace _COscScopeDisplay;

// Length of one shown cycle. scopeSine and the row buffers below hold one point more, so a wave's
// last point repeats its first and a read just before the end has a right-hand neighbour.
constexpr int kScopePoints = 2048;
constexpr double kScopePi = 3.14159265358979323846;
constexpr uint32_t kScopeEnterKey = 0x0D;
constexpr uint32_t kScopeEscapeKey = 0x1B;

// Two 2048-sample waves as the resampler stores them: wave 0 one sine cycle, wave 1 two.
void storeScopeTwoWaveTable(Core::CDataStore& store)
{
    // The blob is laid out by hand: five int32 fields fill bytes 0 to 19, the two range floats
    // bytes 20 to 27, bytes 28 to 35 stay zero from the vector, and the samples begin at 36. With
    // 4096 samples that makes 36 + 16384 = 16420 bytes.
    const int32_t samples = 2 * kScopePoints;
    std::vector<uint8_t> bytes(36 + 4 * size_t(samples));
    const int32_t header[5] = {1, 2, samples, 0, -2};  // version, waves, count, increment, step 1.0
    std::memcpy(bytes.data(), header, sizeof header);
    const float range[2] = {0.0f, 1.0f};
    std::memcpy(&bytes[20], range, sizeof range);
    for (int32_t i = 0; i < samples; ++i) {
        // The phase restarts at the boundary: sample 2048 is again sin(0), because i is taken
        // modulo the wave length while the cycle count changes from 1 to 2.
        const int32_t cycles = i < kScopePoints ? 1 : 2;
        const auto x = float(std::sin(2.0 * kScopePi * cycles * (i % kScopePoints) / kScopePoints));
        std::memcpy(&bytes[36 + 4 * size_t(i)], &x, 4);
    }
    store.set_data("resampler_data", bytes.data(), uint32_t(bytes.size()));
}

// How much of the k-cycle sine the shown cycle holds (1 for exactly that sine at a peak of 1).
double scopeHarmonic(const float* wave, int k)
{
    // Projects the wave on sin(k). Over whole cycles sin squared sums to 2048 / 2 = 1024, so the
    // factor 2 / 2048 brings a matching unit sine to 1, while a sine of another whole cycle count
    // sums to about 0. An inverted sine gives a negative result, which is why callers checking for
    // absence take the absolute value.
    double sum = 0.0;
    for (int i = 0; i < kScopePoints; ++i)
        sum += double(wave[i]) * std::sin(2.0 * kScopePi * k * i / kScopePoints);
    return 2.0 * sum / kScopePoints;
}

std::vector<float> scopeSine(float amplitude)
{
    // The loop runs up to and including kScopePoints, so the extra point closes the cycle with
    // sin(2 pi), about 0.
    std::vector<float> wave(kScopePoints + 1);
    for (int i = 0; i <= kScopePoints; ++i)
        wave[size_t(i)] = amplitude * float(std::sin(2.0 * kScopePi * i / kScopePoints));
    return wave;
}

// ---- the cycle renderer -------------------------------------------------------------------------

TEST(COscScopeCycle, RendersTheTableOfModulatorSettings)
{
    const std::vector<float> in = scopeSine(1.0f);
    // A custom AM shape reads its bipolar table as 0..1: -1 is a modulator at 0, 1 one at 1.
    const std::vector<float> zeros(1024, -1.0f), ones(1024, 1.0f);
    // One row of the table: the settings to render with, and the expected result written as the
    // input shifted by offset points and multiplied by factor.
    struct CycleCase {
        const char* name;
        cycle_settings_t settings;
        // out[i] against in[j(i)] * factor
        int offset;
        float factor;
    };
    // The settings hold plain pointers to the AM tables, so zeros and ones have to outlive every
    // case built from them. The expected factors all fit 1 - a + 1.5 * a * m for amount a and
    // modulator m: a = 1, m = 0 gives 0; a = 1, m = 1 gives 1.5; a = 0.5, m = 1 gives 1.25.
    cycle_settings_t plain;
    cycle_settings_t amSilent;
    amSilent.amAmount = 1.0f;
    amSilent.amShape = kModShapeCustom1;
    amSilent.amTable = zeros.data();
    cycle_settings_t amFull = amSilent;
    amFull.amTable = ones.data();
    // Copies amFull with its shape and table, so the modulator stays at 1 and just the amount and
    // the start phase differ.
    cycle_settings_t halfStart = amFull;
    halfStart.amAmount = 0.5f;
    halfStart.startPhase = 0.5;
    const CycleCase cases[] = {
        {"no FM and no AM copy the input", plain, 0, 1.0f},
        {"AM 1 with the modulator at 0 is silence", amSilent, 0, 0.0f},
        {"AM 1 with the modulator at 1 is 1.5 times the wave", amFull, 0, 1.5f},
        // Without FM the pre-roll of 1024 steps lands both phases on 0.5.
        {"start phase 0.5 without FM starts half a cycle in", halfStart, kScopePoints / 2, 1.25f},
    };
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with 99, far outside any expected value, so a checked point the renderer left
        // unwritten fails the comparison, even in the silent case.
        std::vector<float> out(kScopePoints, 99.0f);
        renderShapeCycle(c.settings, in.data(), out.data(), kScopePoints);
        // Both ends of the cycle, the crest at 512 and some points between. With the half-cycle
        // offset point 1500 is compared with input (1500 + 1024) % 2048 = 476, so the wrap is
        // covered as well.
        for (int i : {0, 1, 300, 512, 1500, 2047}) {
            const float expected = c.factor * in[size_t((i + c.offset) % kScopePoints)];
            EXPECT_NEAR(out[size_t(i)], expected, 1e-5f) << "point " << i;
        }
    }
}

// Two bounds pin the FM from both sides: the output has to differ clearly from the input, yet stay
// within the input's peak, since reading the same wave at a moved phase can't give a value larger
// than the wave holds.
TEST(COscScopeCycle, FMBendsTheCycleButKeepsItsLength)
{
    const std::vector<float> in = scopeSine(1.0f);
    cycle_settings_t fm;
    fm.fmAmount = 0.3f;
    fm.fmShape = kModShapeSine;
    std::vector<float> out(kScopePoints);
    renderShapeCycle(fm, in.data(), out.data(), kScopePoints);
    // The largest pointwise distance between output and input; it would stay near 0 if the FM
    // settings were ignored.
    double difference = 0.0;
    for (int i = 0; i < kScopePoints; ++i)
        difference = std::max(difference, double(std::fabs(out[size_t(i)] - in[size_t(i)])));
    EXPECT_GT(difference, 0.1) << "the phase is modulated";
    for (float x : out)
        EXPECT_LE(std::fabs(x), 1.0f + 1e-5f) << "phase modulation only moves through the wave";
}

TEST(COscScopeCycle, ATableSourceReadsTwelveDecibelsBelowASampleSource)
{
    // A constant level reads as 1 at any phase, so the quotient below is left with just the two
    // gains, whatever the readers do with the position.
    const std::vector<float> level(kScopePoints + 1, 1.0f);
    shape_reader table(level.data(), kScopePoints);
    sample_reader sample(level.data(), kScopePoints, 44100.0f, false, 0, 0, 0, nullptr, nullptr);
    // Each reader gets its own phase variable, because read takes it by reference and may move it,
    // as the loop test below shows.
    double a = 0.25, b = 0.25;
    // 0.25118864 is 10^(-12 / 20), the linear form of -12 dB.
    EXPECT_FLOAT_EQ(table.read(a) * table.gain / (sample.read(b) * sample.gain), 0.25118864f);
    EXPECT_FLOAT_EQ(sample.rateFactor, float(44100.0 / 44100.0 / 1024.0));
}

TEST(COscScopeCycle, ASampleReaderMovesBackIntoItsLoop)
{
    // Each frame holds its own index, so the value read is directly the frame position the reader
    // ended up at.
    std::vector<float> frames(100);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = float(i);
    sample_reader looped(frames.data(), 100, 44100.0f, true, 40, 80, 0, nullptr, nullptr);
    // Phase 1 stands for the last frame, 99, so this phase is frame 90. That lies past the loop
    // end of 80; the loop from 40 to 80 is 40 frames long, so the reader steps back to 90 - 40 =
    // 50 and writes 50 / 99 into phase.
    double phase = 90.0 / 99.0;
    EXPECT_FLOAT_EQ(looped.read(phase), 50.0f);
    EXPECT_NEAR(phase, 50.0 / 99.0, 1e-9) << "the next read goes on inside the loop";
    // Phase 2.0 would be frame 198 of 100. Without a loop there is nothing to step back into, so
    // the reader has to give 0 rather than read beyond the array.
    double outside = 2.0;
    sample_reader plain(frames.data(), 100, 44100.0f, false, 0, 0, 0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(plain.read(outside), 0.0f) << "past the end reads silence";
}

TEST(COscScopeCycle, ACarrierPhaseOfExactlyOneWrapsAndDrawsANewNoiseValue)
{
    // The noise runs in straight lines: at a wrap the level moves on by the slope, 0.25 + 0.5 =
    // 0.75, and the new slope is the distance from there to a freshly drawn target.
    ModWaveState state{};
    state.level = 0.25f;
    state.slope = 0.5f;
    // Seeded twice with the same value: the first draw tells the test which number
    // wrapCarrierPhase will get from its own draw after the second seeding.
    crtSeedRand(7);
    const int32_t r = crtRand();
    crtSeedRand(7);
    EXPECT_EQ(wrapCarrierPhase(1.0, state), 0.0);
    EXPECT_FLOAT_EQ(state.level, 0.75f);
    // r % 16000 lies in 0 to 15999, so the target lies between -1 and 7999 / 8000. Subtracting the
    // level of 0.75 leaves the slope that reaches the target by the next wrap.
    EXPECT_FLOAT_EQ(state.slope, float((double(r % 16000) - 8000.0) / 8000.0) - 0.75f);
    ModWaveState untouched = state;
    EXPECT_DOUBLE_EQ(wrapCarrierPhase(0.999, state), 0.999);
    EXPECT_EQ(state.level, untouched.level) << "no wrap, no new value";
    EXPECT_NEAR(wrapCarrierPhase(-0.25, state), 0.75, 1e-12);
    // Leaves the shared generator at a fixed seed, so later draws don't depend on what this test
    // consumed.
    crtSeedRand(1);
}

// ---- the view -----------------------------------------------------------------------------------

class COscScopeDisplayTest : public OscAreaTest {
protected:
    // The base fixture has to be set up first, since the tabs and the engine are used right after
    // it. Tab 1, panel 1 and oscillator 1 belong together; every helper below relies on that
    // index.
    void SetUp() override
    {
        OscAreaTest::SetUp();
        tabs->selectTab(1);
        osc = core().getOscillator(1);
    }
    COscScopeDisplay* scope() { return panel(1)->getDisplay()->getScope(); }
    // The number given here is also the index into osc->paramMods: 31 and 131 are used below for
    // both the parameter and its modulation.
    Ostra::IPluginParameter* parameter(int32_t number) { return core().getModuleParameter(3, 1, number); }
    // The oscillator's table source as one sine cycle of the amplitude.
    void useSine(float amplitude)
    {
        // Writes straight into the engine's wave 0. A failed ASSERT in this helper leaves just the
        // helper, and the calling test goes on.
        float* wave = osc->presetWave.getWave(0);
        ASSERT_NE(wave, nullptr);
        ASSERT_GE(osc->presetWave.length, kScopePoints);
        for (int i = 0; i < osc->presetWave.length; ++i)
            wave[i] = amplitude * float(std::sin(2.0 * kScopePi * i / osc->presetWave.length));
        // The wave was changed behind the manipulator's back, so its rows have to be invalidated
        // before updateWave; otherwise the scope could be built from a row rendered from the
        // earlier wave.
        scope()->getDisplayManipulator()->invalidateAllRows();
        scope()->updateWave();
    }
    std::unique_ptr<displaytest::Canvas> drawScope()
    {
        // The view draws at its own coordinates, so the canvas spans from the origin to just past
        // the view's right and bottom edges. Tests can then probe pixels with the view rectangle
        // as it is, without an offset.
        const CRect r = scope()->getViewSize();
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, int(r.right) + 2, int(r.bottom) + 2);
        canvas->paint(CColor(0, 0, 0, 255));
        scope()->draw(canvas->context());
        canvas->finish();
        return canvas;
    }
    static float peakOf(const float* wave)
    {
        float peak = 0.0f;
        for (int i = 0; i < kScopePoints; ++i)
            peak = std::max(peak, std::fabs(wave[i]));
        return peak;
    }
    COscillator* osc = nullptr;
};

TEST_F(COscScopeDisplayTest, WithNoVoiceTheScopeShowsRowZeroOfTheDisplayCopyScaledOnlyWhenTooLoud)
{
    ASSERT_NE(scope(), nullptr);
    // A sounding voice would make the scope show that voice's row instead of row 0, so the absence
    // of one is a precondition here.
    ASSERT_EQ(osc->getNewestVoiceOrNone(), -1);
    EXPECT_EQ(scope()->getDisplayManipulator(), world->editor()->getTableManipulator(1));
    // The scope lowers the row by 0.70794576, about -3 dB, so each amplitude is divided by it to
    // choose the level after that step. 1.2 is above 1 and gets scaled down to a peak of 1; 0.9
    // fits and stays 0.9.
    struct LevelCase {
        float amplitude;
        float shownPeak;
    } const cases[] = {{1.2f / 0.70794576f, 1.0f}, {0.9f / 0.70794576f, 0.9f}};
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.amplitude);
        useSine(c.amplitude);
        EXPECT_EQ(scope()->getShownRow(), 0);
        std::vector<float> row(kScopePoints + 1);
        // Reads the same row directly to separate the two stages: first the row has to carry the
        // source's amplitude unscaled, then the scope's own wave shows the level step and the
        // limit.
        scope()->getDisplayManipulator()->getBandLimitedWave(0, 1.0, row.data(), false, false);
        EXPECT_NEAR(peakOf(row.data()) * 0.70794576f, c.amplitude * 0.70794576f, 0.01f) << "the row holds the source";
        const float peak = peakOf(scope()->getWave());
        if (c.shownPeak == 1.0f)
            EXPECT_FLOAT_EQ(peak, 1.0f) << "scaled to exactly 1";
        else
            EXPECT_NEAR(peak, 0.9f, 0.01f) << "left as it is";
        // Divided by the measured peak, so the check concerns the position of the crest, point 512
        // of 2048, for both levels.
        EXPECT_NEAR(scope()->getWave()[512] / peak, 1.0f, 0.01f) << "the sine's crest a quarter in";
    }
    // On pixels: the crest above the centre a quarter across, the trough below three quarters.
    const CRect r = scope()->getViewSize();
    auto canvas = drawScope();
    auto inkIn = [&](int x, double from, double to) {
        // Finds the strongest red plus green in one pixel column between two heights. The canvas
        // was painted black, so an untouched stretch gives 0, and the threshold does not depend on
        // the exact row the curve passes through.
        int best = 0;
        for (int y = int(from); y <= int(to); ++y)
            best = std::max(best, canvas->at(x, y).red + canvas->at(x, y).green);
        return best;
    };
    const double centre = (r.top + r.bottom) / 2;
    const int quarter = int(r.left + r.getWidth() / 4), threeQuarters = int(r.left + 3 * r.getWidth() / 4);
    // The searched bands keep 30 pixels away from the centre, so ink near the middle line can't
    // count as a crest or trough. The last check makes sure the column a quarter across is not
    // inked on both sides.
    EXPECT_GT(inkIn(quarter, r.top + 2, centre - 30), 200);
    EXPECT_GT(inkIn(threeQuarters, centre + 30, r.bottom - 2), 200);
    EXPECT_LT(inkIn(quarter, centre + 30, r.bottom - 2), 100);
}

TEST_F(COscScopeDisplayTest, WithNoVoiceATableSourceShowsTheWaveAtTheModulatedTablePositionFromItsOwnCopy)
{
    osc->setWaveSourceKind(2);
    Core::CDataStore store;
    storeScopeTwoWaveTable(store);
    osc->tableProcessor->readResamplerData(store);
    osc->tableProcessor->setNumWaves(2);
    // Kept for comparison at the end: the scope moves through the table on its own copy, and the
    // position the playing processor holds must not follow.
    const float playedPosition = osc->tableProcessor->voicePositions[0];
    Ostra::IPluginParameter* offset = parameter(131);  // the table position
    // The cases build on each other. The last one has the same input as the first, but proves that
    // the scope returns to wave 0 after the modulation is taken away.
    struct PositionCase {
        const char* name;
        double position;
        float voiceZeroOffset;
        int cycles;
    } const cases[] = {
        {"position 0 shows wave 0", 0.0, 0.0f, 1},
        {"position 1 shows wave 1", 1.0, 0.0f, 2},
        {"position 0 moved to 1 by voice 0's modulation shows wave 1", 0.0, 1.0f, 2},
        {"and back", 0.0, 0.0f, 1},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.name);
        offset->setNormalized(c.position, 4);
        // The position is announced to the scope, whereas the modulation value below is written
        // without any message, so the tick has to find that one by itself.
        scope()->updateFromParameter(offset);
        osc->paramMods[131].valuesB[0] = c.voiceZeroOffset;
        scope()->onTimer(15);
        EXPECT_FALSE(scope()->isWaveDirty());
        EXPECT_EQ(scope()->getDisplayManipulator()->source, scope()->getProcessorCopy());
        // Maps 1 to 2 and 2 to 1, the wave that must not be visible. Checking both harmonics rules
        // out a mix: two unit sines blended half and half would give at most 0.5 each and fail
        // both limits.
        const int other = 3 - c.cycles;
        EXPECT_GT(scopeHarmonic(scope()->getWave(), c.cycles), 0.6);
        EXPECT_LT(std::fabs(scopeHarmonic(scope()->getWave(), other)), 0.05);
    }
    EXPECT_NE(scope()->getProcessorCopy(), osc->tableProcessor.get());
    EXPECT_EQ(osc->tableProcessor->voicePositions[0], playedPosition) << "what plays is left alone";

    // The basic shape again: the row renders from the copy of the shape.
    osc->setWaveSourceKind(0);
    // Changing the source kind alone is not enough here; useSine also invalidates the rows and
    // updates the scope, after which the manipulator has to point away from the processor copy.
    useSine(1.0f);
    EXPECT_NE(scope()->getDisplayManipulator()->source, scope()->getProcessorCopy());
    EXPECT_GT(scopeHarmonic(scope()->getWave(), 1), 0.6);
    offset->setNormalized(0.0, 4);
}

TEST_F(COscScopeDisplayTest, AHeldNoteShowsItsWaveAtItsModulatedTablePosition)
{
    osc->setWaveSourceKind(2);
    Core::CDataStore store;
    storeScopeTwoWaveTable(store);
    osc->tableProcessor->readResamplerData(store);
    osc->tableProcessor->setNumWaves(2);
    Ostra::IPluginParameter* offset = parameter(131);
    offset->setNormalized(0.0, 4);
    Ostra::MidiList notes({enginetest::midi(0, 0x90, 60, 110)});
    core().processMidi(notes);
    enginetest::HostBlocks blocks{256};
    // The engine's worker brings the voice's table up to date between blocks.
    auto showsCycles = [&](int cycles) {
        // Polls for up to 400 blocks and returns at the first tick that shows the wanted wave. The
        // 1 ms sleep gives the worker thread time to run; without it the blocks could all pass
        // before the table is ready.
        for (int b = 0; b < 400; ++b) {
            blocks.process(core(), 256);
            scope()->onTimer(15);
            if (scopeHarmonic(scope()->getWave(), cycles) > 0.6)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    EXPECT_TRUE(showsCycles(1));
    // Read after the first wait, because the note begins to sound when blocks are processed, not
    // when the MIDI list is handed over.
    const int32_t voice = osc->getNewestVoiceOrNone();
    ASSERT_GE(voice, 0);
    EXPECT_EQ(scope()->getShownRow(), voice);
    // The voice's own modulation of the position, as a modulation-matrix slot sets it.
    osc->paramMods[131].valuesB[voice] = 1.0f;
    // The modulation was written directly into the array, so the refresh of the table has to be
    // requested by hand before the voice's row can move to wave 1.
    osc->requestTableRefresh(nullptr, 0, false);
    EXPECT_TRUE(showsCycles(2)) << "the voice's row at position 1";
    EXPECT_EQ(scope()->getShownRow(), voice);
    osc->paramMods[131].valuesB[voice] = 0.0f;
    // The note is released with its modulation back at 0, and 50 * 256 = 12800 frames give it time
    // to fade before the fixture is taken down.
    Ostra::MidiList off({enginetest::midi(0, 0x80, 60, 0)});
    core().processMidi(off);
    for (int b = 0; b < 50; ++b)
        blocks.process(core(), 256);
}

TEST_F(COscScopeDisplayTest, WithNoVoiceTheSpectralVariationMovesOnByTheBlocksRenderedAndStopsWithThem)
{
    // The variation leaves the fundamental alone: a wave with overtones.
    float* wave = osc->presetWave.getWave(0);
    ASSERT_NE(wave, nullptr);
    // Eight partials falling as 1 / k, so there are overtones for the variation to act on; a plain
    // sine would look the same before and after.
    for (int i = 0; i < osc->presetWave.length; ++i) {
        double x = 0.0;
        for (int k = 1; k <= 8; ++k)
            x += 0.5 / k * std::sin(2.0 * kScopePi * k * i / osc->presetWave.length);
        wave[i] = float(x);
    }
    scope()->getDisplayManipulator()->invalidateAllRows();
    scope()->updateWave();
    COscScopeDisplay* s = scope();
    // Only the ticks below: the timer thread's own would render between them.
    Merra::CTimerObject::unregisterTimer(s);
    osc->variationStrength = 0.8;
    osc->variationSpeed = 0.01;
    s->updateFromParameter(parameter(30));
    // The first tick takes in the edit and the second lets it settle, so that the time, the wave
    // and the render count read next are a steady starting point.
    s->onTimer(15);
    s->onTimer(15);
    const int32_t voice = s->getShownVoice();
    const double time = osc->getVoiceVariationTime(voice);
    const std::vector<float> before(s->getWave(), s->getWave() + kScopePoints);
    int32_t renders = s->getRenderCount();
    for (int i = 0; i < 5; ++i)
        s->onTimer(15);
    EXPECT_EQ(s->getRenderCount(), renders) << "no block rendered, nothing moves";

    // The engine's own block count is compared before and after, so the expectation does not
    // assume that ten host blocks raise it by exactly ten.
    const uint64_t counter = *osc->blockCounter;
    enginetest::HostBlocks blocks{256};
    for (int b = 0; b < 10; ++b)
        blocks.process(core(), 256);
    ASSERT_EQ(osc->getNewestVoiceOrNone(), -1);
    const uint64_t rendered = *osc->blockCounter - counter;
    ASSERT_GT(rendered, 0u);
    s->onTimer(15);
    // One tick catches up with all the blocks at once, so ten or so blocks cost a single render.
    EXPECT_EQ(s->getRenderCount(), renders + 1);
    const ManipulatorRow& row = s->getDisplayManipulator()->getRow(0);
    // With a speed of 0.01 per block, a counter that rose by 10 would move the time on by 0.1.
    EXPECT_NEAR(row.variationTime, time + 0.01 * double(rendered), 1e-9)
        << "the speed per block, as a playing voice moves on";
    EXPECT_DOUBLE_EQ(osc->getVoiceVariationTime(voice), time) << "the scope moves its own time, not the voice's";
    // The row takes over the voice's seed and strength and differs from it in time alone, so the
    // scope shows the same variation the voice would have.
    EXPECT_EQ(row.variationSeed, uint64_t(osc->getVoiceVariationSeed(voice)));
    EXPECT_FLOAT_EQ(row.variationStrength, 0.8f);
    double moved = 0.0;
    for (int i = 0; i < kScopePoints; ++i)
        moved = std::max(moved, double(std::fabs(s->getWave()[i] - before[size_t(i)])));
    EXPECT_GT(moved, 1e-3) << "the shown cycle changed with the variation";
    renders = s->getRenderCount();
    s->onTimer(15);
    EXPECT_EQ(s->getRenderCount(), renders) << "once caught up, it waits for the next blocks";

    // Without strength nothing of it shows, so the blocks move nothing.
    osc->variationStrength = 0.0;
    s->updateFromParameter(parameter(30));
    // While the host renders, the edit's look at the engine is taken by the next block.
    s->onTimer(15);
    blocks.process(core(), 256);
    s->onTimer(15);
    // Counted anew here, since applying the zero strength may itself have rendered; from this
    // point on further blocks must add nothing.
    renders = s->getRenderCount();
    for (int b = 0; b < 4; ++b)
        blocks.process(core(), 256);
    s->onTimer(15);
    EXPECT_EQ(s->getRenderCount(), renders);
    osc->variationSpeed = 0.0;
}

TEST_F(COscScopeDisplayTest, SampleModeDrawsTheStartLineAndTheRandomRangeAndRightClicksOpenNoMenu)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("scope-sample");
    const std::string path = (folder / "pad.wav").string();
    std::vector<float> left(20000), right(20000);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = right[i] = 0.5f * float(std::sin(double(i) * 0.01));
    float* channels[2] = {left.data(), right.data()};
    Core::writeWavStereo16(path.c_str(), channels, 20000, 44100.0f, nullptr, 0);
    // Loaded through the preset holder, not through the editor, which is why the panel has to be
    // told of the new sample two lines further on.
    ASSERT_EQ(core().getPresetHolder()->loadOscillatorSample(1, path.c_str(), 0, -1, -1, 2).code, 0);
    ASSERT_EQ(osc->generatorMode, 1);
    panel(1)->notify(nullptr, Notify::OscSampleChanged);

    // Converts a plain value to the parameter's normalized range, sets it, and tells the scope,
    // which would otherwise not hear of the change at once.
    auto setPlain = [&](int32_t number, double plain) {
        Ostra::IPluginParameter* p = parameter(number);
        p->setNormalized(p->toNormalized(plain), 4);
        scope()->updateFromParameter(p);
    };
    setPlain(75, 0.25);  // sample start
    setPlain(77, 0.5);   // random offset
    auto canvas = drawScope();
    const CRect r = scope()->getViewSize();
    // One less than the width, so that a position of 1.0 falls on the last pixel column rather
    // than one past it.
    const double w = r.getWidth() - 1;
    const int start = int(r.left + 0.25 * w);
    const CColor line = canvas->at(start, int(r.top + 10));
    // Green 255 at alpha 180 over black gives 255 * 180 / 255 = 180; the tolerance of 30 covers
    // antialiasing of the line.
    EXPECT_NEAR(line.green, 255 * 180 / 255, 30) << "(60, 255, 0) at alpha 180";
    EXPECT_LT(line.blue, 40);
    // The probe sits at 0.25 + 0.75 * 0.25 = 0.4375 of the width, to the right of the start line
    // and inside the random range; the one at 0.95 lies beyond it.
    const CColor fill = canvas->at(int(r.left + 0.25 * w + 0.75 * w * 0.25), int(r.top + 3));
    EXPECT_NEAR(fill.red, 40, 6) << "the random range in kDisplayColor2";
    EXPECT_NEAR(fill.blue, 54, 6);
    const CColor outside = canvas->at(int(r.left + 0.95 * w), int(r.top + 3));
    EXPECT_LT(outside.red + outside.blue, 20) << "past the range and its tail";

    // In both of these modes a right click has to leave the pop-up closed and also unfilled, so
    // the entry count is checked as well as the open container.
    for (int32_t mode : {1, 2}) {
        osc->setGeneratorMode(mode);
        CPoint at(r.left + 20, r.top + 20);
        EXPECT_EQ(scope()->onMouseDown(at, Merra::CButtonState(Merra::kRButton)), Merra::kMouseEventNotHandled);
        EXPECT_EQ(scope()->getMenu()->getOpenContainer(), nullptr) << "mode " << mode;
        EXPECT_EQ(scope()->getMenu()->getNbEntries(), 0);
    }
    osc->setGeneratorMode(0);
    std::filesystem::remove_all(folder);
}

TEST_F(COscScopeDisplayTest, TheTickRendersOnlyOnAMirroredChangeAndNeverDuringAPresetLoad)
{
    COscScopeDisplay* s = scope();
    // Takes in whatever was still pending from the set-up, so the count read next is a true
    // baseline.
    s->onTimer(15);
    const int32_t before = s->getRenderCount();
    for (int i = 0; i < 20; ++i)
        s->onTimer(15);
    EXPECT_EQ(s->getRenderCount(), before) << "nothing changed";

    // Written without any message to the scope. The tick notices it by comparing the engine's
    // value with its mirror, and then stores 0.25 there, so the following tick finds no
    // difference.
    osc->paramMods[31].valuesA[0] = 0.25f;  // the FM amount's modulation of voice 0
    s->onTimer(15);
    EXPECT_EQ(s->getRenderCount(), before + 1);
    EXPECT_FLOAT_EQ(s->getModulationMirror(COscScopeDisplay::kFMAmount, false), 0.25f);
    s->onTimer(15);
    EXPECT_EQ(s->getRenderCount(), before + 1);

    frame()->notify(nullptr, Notify::BeginSetPreset);
    osc->paramMods[31].valuesA[0] = 0.5f;
    // A modulation change and a parameter message both arrive during the load. They are kept, not
    // lost: the first tick after the load handles both with one render, hence before + 2.
    s->updateFromParameter(parameter(31));
    for (int i = 0; i < 3; ++i)
        s->onTimer(15);
    EXPECT_EQ(s->getRenderCount(), before + 1) << "a tick during a preset load does nothing";
    frame()->notify(nullptr, Notify::EndSetPreset);
    s->onTimer(15);
    EXPECT_EQ(s->getRenderCount(), before + 2);
    osc->paramMods[31].valuesA[0] = 0.0f;
}

TEST_F(COscScopeDisplayTest, WithTheFrameLockHeldElsewhereTheWaveStaysDirtyForTheNextTick)
{
    COscScopeDisplay* s = scope();
    std::atomic<bool> held{false}, release{false};
    // The lock is held by a second thread, as a painting thread would hold it. The two flags order
    // the threads: held tells the test that the lock is taken, release tells the painter to give
    // it up.
    std::thread painter([&] {
        frame()->lock();
        held = true;
        while (!release)
            std::this_thread::yield();
        frame()->unlock();
    });
    while (!held)
        std::this_thread::yield();
    // Marked while the painter holds the lock: no tick can rebuild it meanwhile.
    const int32_t before = s->getRenderCount();
    s->updateFromParameter(parameter(12));
    ASSERT_TRUE(s->isWaveDirty());
    // The tick must give up at once instead of waiting. If it blocked on the lock, the test would
    // hang here, because release is set further down.
    s->onTimer(15);
    EXPECT_TRUE(s->isWaveDirty());
    EXPECT_EQ(s->getRenderCount(), before);
    // Set before the join, since the painter spins until it sees the flag.
    release = true;
    painter.join();
    s->onTimer(15);
    EXPECT_FALSE(s->isWaveDirty());
    EXPECT_EQ(s->getRenderCount(), before + 1);
}

TEST_F(COscScopeDisplayTest, ADragWritesTheStartPhaseOrTheGrainPositionAsOneHostGesture)
{
    // Pairs each generator mode with the parameter its marker writes: mode 0 moves parameter 5 and
    // mode 2 moves parameter 139.
    struct DragCase {
        int32_t mode;
        int32_t parameter;
        const char* id;
    } const cases[] = {{0, 5, "StartPhase"}, {2, 139, "GrainPosition"}};
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.id);
        osc->setGeneratorMode(c.mode);
        panel(1)->notify(nullptr, Notify::OscSampleChanged);
        CRect r = scope()->getViewSize();
        // The raw events carry frame coordinates, so the view's rectangle has to be converted
        // before the pointer positions are taken from it.
        r = inFrame(scope(), r);
        // Drops the host calls made while the mode was being switched, so the list starts with
        // those of the drag.
        world->host.calls.clear();
        const int y = int(r.top + 20);
        send(gui::RawInput::kButtonPress, int(r.left + r.getWidth() * 0.25), y, 0, 1);
        send(gui::RawInput::kMotion, int(r.left + r.getWidth() * 0.5), y, gui::kXButton1Mask, 0);
        send(gui::RawInput::kMotion, int(r.left + r.getWidth() * 0.75), y, gui::kXButton1Mask, 0);
        send(gui::RawInput::kButtonRelease, int(r.left + r.getWidth() * 0.75), y, gui::kXButton1Mask, 1);
        // Repeated calls of one kind are folded into one, because the number of automate calls
        // depends on the number of motion events. The size check guards the access to kinds[1].
        std::vector<std::string> kinds;
        for (const auto& call : world->host.calls)
            if (kinds.empty() || kinds.back() != call.kind)
                kinds.push_back(call.kind);
        ASSERT_GE(kinds.size(), 3u);
        EXPECT_EQ(kinds.front(), "beginEdit");
        EXPECT_EQ(kinds[1], "automate");
        EXPECT_EQ(kinds.back(), "endEdit");
        Ostra::IPluginParameter* p = parameter(c.parameter);
        // Compared in plain units. The tolerance of 0.02 absorbs the rounding of the pointer
        // position to whole pixels.
        EXPECT_NEAR(p->fromNormalized(p->getNormalized()), 0.75, 0.02) << "where the drag ended";
    }
    osc->setGeneratorMode(0);
}

TEST(ShapeFolderMenu, ListsTheShapeFoldersOfFolderExpansionsOnly)
{
    testsupport::ContentLocation location;
    location.folderExpansion("Mine.qvxp", "Name=Mine\r\nUID=4242\r\nShapes=/shapes\r\n",
                             {{"shapes/Pads/Soft/a.wt", "x"}, {"shapes/Leads/b.wt", "x"}});
    location.containerExpansion("Packed.qvxp", "Name=Packed\r\nUID=4343\r\nShapes=/shapes\r\n",
                                {{"shapes/c.wt", "x"}});
    location.scan();
    Merra::CCustomOptionMenu menu(CRect(), nullptr, nullptr, nullptr, 0);
    // Starts with a stale entry to show that the builder replaces the list instead of appending to
    // it.
    std::vector<std::string> folders{"stale"};
    buildSampleConversionMenu(5, &menu, folders);
    const std::string root = (location.expansions() / "Mine.qvxp" / "shapes").string();
    // Each path ends in a slash and a parent stands before its children. Pads is listed although
    // it holds just a sub-folder and no shape of its own.
    EXPECT_EQ(folders, (std::vector<std::string>{root + "/", root + "/Leads/", root + "/Pads/", root + "/Pads/Soft/"}));
    ASSERT_EQ(menu.getNbEntries(), 1);
    EXPECT_STREQ(menu.getEntry(0)->getTitleText(), "Create shape");
    // The levels are nested as "Create shape", then the expansion's name, then its folders, so the
    // folder entries are two sub-menus down.
    Merra::COptionMenu* mine = menu.getSubMenu(0) ? menu.getSubMenu(0)->getSubMenu(0) : nullptr;
    ASSERT_NE(mine, nullptr) << "one sub-menu per expansion; the container expansion is left out";
    EXPECT_STREQ(menu.getSubMenu(0)->getEntry(0)->getTitleText(), "Mine");
    EXPECT_STREQ(mine->getEntry(0)->getTitleText(), "[root]");
    // A tag holds the folder's index in the list in its low bits and the first argument of the
    // builder from bit 24 up: index 1 with kind 5 is 1 + 83886080 = 83886081. That is how a chosen
    // entry leads back to its path.
    EXPECT_EQ(mine->getEntry(0)->getTag(), 0 | (5 << 24));
    EXPECT_EQ(mine->getEntry(1)->getTag(), 1 | (5 << 24));
    std::vector<std::string> none{"x"};
    buildSampleConversionMenu(8, &menu, none);
    EXPECT_TRUE(none.empty()) << "the granular conversions are another list";
}

TEST(COscScopeShapeNames, RefusesNamesThatAreNotPlainFileNames)
{
    for (const char* good : {"W1", "Bright Saw 2", "pad.v2"})
        EXPECT_TRUE(COscScopeDisplay::isValidShapeName(good)) << good;
    // The names cover the empty string, both kinds of path separator, the parent folder, a control
    // character, a wildcard, and what Windows does not accept: reserved device names, also with an
    // extension, and a trailing dot.
    for (const char* bad : {"", "../W1", "a/b", "a\\b", "..", "x\ty", "CON", "nul.txt", "what?", "end."})
        EXPECT_FALSE(COscScopeDisplay::isValidShapeName(bad)) << bad;
}

TEST_F(COscScopeDisplayTest, AShapeNamedInTheFieldIsWrittenWithItsTuneFileAndBadNamesWriteNothing)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("scope-shapes");
    std::filesystem::create_directories(folder / "Shapes");
    useSine(1.0f);
    auto fields = std::make_unique<gui::FakeTextFields>();
    // The raw pointer is taken before ownership moves to the installed maker; it serves to type
    // into the field until the maker is replaced further down.
    gui::FakeTextFields* typed = fields.get();
    gui::installTextFieldMaker(std::move(fields));

    // The refused names come first, so the listing of files at the end also shows that none of
    // them left anything behind.
    struct NameCase {
        const char* typed;
        bool written;
    } const cases[] = {{"../W1", false}, {"a/b", false}, {"", false}, {"W1", true}};
    int expansionsChanged = 0;
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.typed);
        scope()->createShape((folder / "Shapes").string().c_str());
        ASSERT_TRUE(scope()->getNameEdit()->isEditing());
        typed->type(c.typed);
        typed->press(kScopeEnterKey);
        // Runs the pending events before the outcome of the Enter key is checked.
        fake->pump();
        if (c.written) {
            ++expansionsChanged;
        } else {
            EXPECT_EQ(scope()->getNameText(), "INVALID NAME");
            EXPECT_TRUE(scope()->getNameEdit()->isEditing()) << "the field stays open";
            // A refused name leaves the field open, so it is closed with Escape before the next
            // case opens it again.
            typed->press(kScopeEscapeKey);
        }
        // A running total: it has to stay at 0 through the refused names and reach 1 with W1.
        EXPECT_EQ(log->count(Notify::ExpansionsChanged), expansionsChanged);
    }
    gui::installTextFieldMaker(nullptr);

    std::vector<std::string> files;
    // Searches from the parent of Shapes, so a file written through "../W1" would turn up in the
    // list. Directory order is unspecified, hence the sort before comparing.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), folder).generic_string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Shapes/W1.wt", "Shapes/W1.wt.tune"}));

    const std::string wt = (folder / "Shapes" / "W1.wt").string();
    sample_tune_t tune;
    std::unique_ptr<ExpansionFile> file(CExpansionManager::getInstance().resolveContentReference(wt.c_str(), false));
    readWavetableFile(tune, file.get());
    EXPECT_EQ(std::string(tune.magic, 4), "qvwt");
    EXPECT_EQ(tune.version, 1u);
    ASSERT_EQ(tune.numSamples, 2048u);
    float peak = 0.0f;
    for (uint32_t i = 0; i < tune.numSamples; ++i)
        peak = std::max(peak, std::fabs(tune.data[i]));
    // When the reader has already applied the gain of -12 dB, the factor 3.98107171, which is
    // 10^(12 / 20), takes it back, so the stored peak is compared with 1 in either case.
    EXPECT_NEAR(peak * (tune.gainApplied ? 3.98107171f : 1.0f), 1.0f, 1e-4f) << "stored at a peak of 1";
    std::ifstream text(wt + ".tune");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string tuneText((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
    EXPECT_NE(tuneText.find("Transpose="), std::string::npos);
    EXPECT_NE(tuneText.find("Gain=-12.00"), std::string::npos);
    EXPECT_NE(tuneText.find("SubShift="), std::string::npos);
    std::filesystem::remove_all(folder);
}

// A content location of the test's own with one folder expansion, made before the editor opens.
class OscScopeShapeMenuTest : public COscScopeDisplayTest {
protected:
    // As a member it is constructed together with the fixture object, which happens before SetUp
    // runs.
    testsupport::ContentLocation location;
};

TEST_F(OscScopeShapeMenuTest, ARightClickInTableModeOffersTheShapeFoldersAndTheChosenOneTakesTheShape)
{
    location.folderExpansion("Mine.qvxp", "Name=Mine\r\nUID=4242\r\nShapes=/shapes\r\n", {{"shapes/a.wt", "x"}});
    location.scan();
    useSine(1.0f);
    const CRect r = scope()->getViewSize();
    CPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // The click counts as not handled even though it opens the pop-up, so the return value can't
    // be used to tell whether a menu came up.
    EXPECT_EQ(scope()->onMouseDown(at, Merra::CButtonState(Merra::kRButton)), Merra::kMouseEventNotHandled);
    Merra::CCustomOptionMenu* menu = scope()->getMenu();
    EXPECT_NE(menu->getOpenContainer(), nullptr) << "the pop-up is open";
    EXPECT_EQ(scope()->getNameText(), "ENTER SHAPE NAME");
    // The one shape lies directly in the shapes folder, so the root is the whole list and entry 0
    // below stands for it.
    ASSERT_EQ(scope()->getFolderList().size(), 1u);
    auto* mine = menu->getSubMenu(0) ? dynamic_cast<Merra::CCustomOptionMenu*>(menu->getSubMenu(0)->getSubMenu(0)) : nullptr;
    ASSERT_NE(mine, nullptr);

    auto fields = std::make_unique<gui::FakeTextFields>();
    gui::FakeTextFields* typed = fields.get();
    gui::installTextFieldMaker(std::move(fields));
    // The count so far is kept, so messages sent while the location was set up don't matter to the
    // final check.
    const int changed = log->count(Notify::ExpansionsChanged);
    // The entry is chosen first and the pop-up closed after it; the name field is expected to be
    // open once both have happened.
    mine->choose(0, nullptr);
    menu->closePopup();
    ASSERT_TRUE(scope()->getNameEdit()->isEditing());
    typed->type("W2");
    typed->press(kScopeEnterKey);
    gui::installTextFieldMaker(nullptr);
    EXPECT_TRUE(std::filesystem::exists(location.expansions() / "Mine.qvxp" / "shapes" / "W2.wt"));
    EXPECT_EQ(log->count(Notify::ExpansionsChanged), changed + 1);
}


namespace {

bool samePixels(const displaytest::Canvas& a, const displaytest::Canvas& b, const CRect& r)
{
    // Compares the half-open rectangle pixel by pixel with no tolerance, alpha included, and stops
    // at the first difference.
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x) {
            const CColor p = a.at(x, y), q = b.at(x, y);
            if (p.red != q.red || p.green != q.green || p.blue != q.blue || p.alpha != q.alpha)
                return false;
        }
    return true;
}

}  // namespace

// While the host renders, the scope's look at the engine after an edit or a message is taken by
// the render at a block's end; with nothing rendering the scope looks under the engine's locks.
// After each kind of edit both draw the same pixels, and the edit does show.
TEST_F(COscScopeDisplayTest, AfterEachKindOfEditTheScopeDrawsWhileTheHostRendersWhatItDrawsWithoutIt)
{
    COscScopeDisplay* s = scope();
    ASSERT_NE(s, nullptr);
    // Only the ticks below.
    Merra::CTimerObject::unregisterTimer(s);
    // A second oscillator, used as the FM source in the last two cases; editing it has to change
    // the scope of oscillator 1.
    COscillator* source = core().getOscillator(2);
    ASSERT_NE(source, nullptr);
    enginetest::HostBlocks blocks{256};
    auto quiet = [&] {
        // Waits up to one second, in steps of 10 ms, for the engine to stop regarding the host as
        // rendering. The ASSERT leaves just this lambda if that does not happen.
        for (int wait = 0; wait < 100 && core().isHostRendering(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(core().isHostRendering());
    };
    auto setPlain = [&](int32_t number, double plain) {
        // Unlike the helper in the sample test, this one does not tell the scope: the message is
        // sent separately by tell, after a block has carried the edit into the engine.
        Ostra::IPluginParameter* p = parameter(number);
        p->setNormalized(p->toNormalized(plain), 4);
    };
    // The edits add up from case to case, so their order matters: moving the table position needs
    // the table of the case before it, and the last case changes the shape of an FM source chosen
    // just before.
    struct EditCase {
        const char* name;
        int32_t told;  // the parameter the scope is told of, or -1 for the sample message
        std::function<void()> edit;
    } const cases[] = {
        {"a basic shape chosen", -1, [&] { osc->setBasicShape(2); }},
        {"a resampled table", -1,
         [&] {
             osc->setWaveSourceKind(2);
             Core::CDataStore store;
             storeScopeTwoWaveTable(store);
             osc->tableProcessor->readResamplerData(store);
             osc->tableProcessor->setNumWaves(2);
         }},
        {"the table position moved", 131, [&] { setPlain(131, 1.0); }},
        {"the basic shape again", -1, [&] { osc->setWaveSourceKind(0); osc->setBasicShape(3); }},
        {"another oscillator as the FM source", 33,
         [&] {
             source->setBasicShape(2);
             setPlain(32, 0.0);
             setPlain(31, 0.7);
             // The offset of 2 from the first oscillator shape selects the oscillator edited above
             // as the source.
             setPlain(33, double(COscScopeDisplay::kFirstOscillatorShape + 2));
         }},
        {"the FM source's shape changed", -1, [&] { source->setBasicShape(1); }},
    };
    auto tell = [&](const EditCase& c) {
        if (c.told >= 0)
            s->updateFromParameter(parameter(c.told));
        else
            s->notify(nullptr, Notify::OscSampleChanged);
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the scope up to date with nothing rendering, so the picture taken here shows the
        // state left by the previous case.
        quiet();
        tell(c);
        s->onTimer(15);
        ASSERT_FALSE(s->isWaveDirty());
        auto before = drawScope();

        // The edit while the host renders: a knob move reaches the engine with the next block.
        blocks.process(core(), 256);
        ASSERT_TRUE(core().isHostRendering());
        c.edit();
        blocks.process(core(), 256);
        tell(c);
        const int32_t renders = s->getRenderCount();
        // Ticks and blocks alternate because the work needs both: a tick asks for the look, the
        // next block's end takes it, and a later tick renders from it. Six rounds leave room for
        // edits that need more than one exchange.
        for (int b = 0; b < 6; ++b) {
            s->onTimer(15);
            blocks.process(core(), 256);
        }
        s->onTimer(15);
        // Asks for at least one more render, not an exact number, since an edit may be picked up
        // in several steps.
        EXPECT_GT(s->getRenderCount(), renders);
        EXPECT_FALSE(s->isWaveDirty());
        auto rendering = drawScope();

        // The same state looked at under the engine's locks, with nothing rendering.
        quiet();
        tell(c);
        s->onTimer(15);
        EXPECT_FALSE(s->isWaveDirty());
        auto locked = drawScope();

        const CRect r = s->getViewSize();
        // Without this check the comparison below could pass on two pictures that both missed the
        // edit.
        EXPECT_FALSE(samePixels(*before, *locked, r)) << "the edit shows";
        EXPECT_TRUE(samePixels(*rendering, *locked, r)) << "both looks draw the same";
    }
    // Puts the FM source and amount back to 0, so the second oscillator no longer shapes the
    // first.
    setPlain(33, 0.0);
    setPlain(31, 0.0);
}

}  // namespace oscscopetest
