// The resampler sample view on CPU pixels: the hint without a source, the wave blocks of each
// increment mode with the two around the table position lit, the markers by mode, the
// modulated envelope's outline, and the play dot with its trail driven by a playing note.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "ResamplerFixtures.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/resampler/CWavetableSampleZoomView.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"
#include "support/engine/HostTrafficRig.h"
#include "support/engine/MidiRecords.h"

namespace resamplerdrawtest {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using resamplertest::ResamplerOverlayTest;
using View = Merra::CWavetableSampleZoomView;

int brightness(const CColor& c) { return int(c.red) + int(c.green) + int(c.blue); }
bool isGreenMarker(const CColor& c) { return c.green > 200 && c.red < 80 && c.blue < 80; }
bool isCyanMarker(const CColor& c) { return c.green > 200 && c.blue > 200 && c.red < 80; }
bool isPlayRed(const CColor& c) { return c.red > 200 && c.green < 80 && c.blue < 80; }

int countPixels(const displaytest::AggCanvas& canvas, bool (*test)(const CColor&))
{
    int n = 0;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            n += test(canvas.at(x, y)) ? 1 : 0;
    return n;
}

class ResamplerSampleViewDrawTest : public ResamplerOverlayTest {
protected:
    // Silence, so that nothing but the overlays' own drawing leaves the centre line; blocks in
    // white, the envelope's fill in black so that it only darkens what lies under it.
    void showSilentSource(int32_t frames = 44100)
    {
        showSource(0, frames, 0.0f);
        view->tableGridColor = CColor(255, 255, 255, 255);
        view->envelopeFillColor = CColor(0, 0, 0, 255);
    }
    // The number of waves a normalised value of the parameter selects, as the processor counts.
    int32_t wavesFor(double value) const
    {
        const int32_t limit = std::clamp(const_cast<ResamplerSampleViewDrawTest*>(this)->processor()->waveLimit, 2, 256);
        return 2 + int32_t((limit - 2) * float(value) + 0.02f);
    }
    void setWaves(double value)
    {
        parameter(View::kNumWavesIndex)->setNormalized(value, 4);
        view->updateFromParameter(parameter(View::kNumWavesIndex));
    }
    // A row low in the view, below the markers' labels and triangles and off the centre line.
    // (The envelope's level lines run along the display's bottom.)
    int lowRow() const { return int(view->getViewSize().bottom) - 14; }
};

TEST_F(ResamplerSampleViewDrawTest, WithoutASourceOnlyTheHintIsDrawnAndTheViewIsDisabled)
{
    osc()->setWaveSourceKind(2);
    processor()->releaseTables();
    overlay->setOscillator(0);
    ASSERT_LT(view->getSampleLengthMs(), 1.0f);
    auto canvas = drawView();
    const CColor hint = Merra::getSkinFile()->kDisplayColor4;
    int hintPixels = 0;
    for (int y = 0; y < canvas->height; ++y)
        for (int x = 0; x < canvas->width; ++x) {
            const CColor c = canvas->at(x, y);
            hintPixels += c.red == hint.red && c.green == hint.green && c.blue == hint.blue ? 1 : 0;
        }
    EXPECT_GT(hintPixels, 100) << "\"drop sample here\"";
    EXPECT_EQ(countPixels(*canvas, isGreenMarker), 0) << "no marker";
    EXPECT_LT(view->getPlayDotX(), 0.0);
    EXPECT_EQ(view->getTableArea().getWidth(), 0.0);

    // With a source the view enables itself, the hint goes.
    showSilentSource();
    drawView();
    EXPECT_TRUE(view->getEnabled());
    processor()->releaseTables();
    overlay->setOscillator(0);
    drawView();
    EXPECT_FALSE(view->getEnabled()) << "no source data: modulation drops are refused";
}

TEST_F(ResamplerSampleViewDrawTest, WaveBlocksFollowTheIncrementModeAndTheTwoAroundThePositionAreLit)
{
    showSilentSource();
    parameter(View::kPositionIndex)->setNormalized(0.0, 4);
    struct BlockCase {
        const char* name;
        int32_t mode;
        double start, end, waves;
    };
    const BlockCase cases[] = {
        {"subdivide: spread from START to END minus one window", CWaveTableProcessor::kSubdivide, 0.2, 0.8, 0.02},
        {"x2: two windows apart", CWaveTableProcessor::kIncrementX2, 0.2, 0.8, 0.02},
        {"plain: one after the other", CWaveTableProcessor::kIncrement, 0.1, 0.9, 0.01},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        processor()->setIncrementMode(c.mode);
        parameter(View::kStartIndex)->setNormalized(c.start, 4);
        parameter(View::kEndIndex)->setNormalized(c.end, 4);
        overlay->setOscillator(0);
        setWaves(c.waves);
        const int32_t n = wavesFor(c.waves);
        ASSERT_EQ(view->getNumWaves(), n);
        auto canvas = drawView();

        const int64_t frames = processor()->sampleCount;
        const auto s0 = int64_t(std::floor(c.start * double(frames)));
        const auto s1 = int64_t(std::floor(c.end * double(frames)));
        const auto window = int64_t(std::floor(double(processor()->getWaveSize()) * double(processor()->step)));
        ASSERT_GT(window, 0);
        double left0 = 0, right0 = 0, leftN = 0, rightN = 0;
        ASSERT_TRUE(view->blockSpan(0, left0, right0));
        ASSERT_TRUE(view->blockSpan(n - 1, leftN, rightN));
        EXPECT_FALSE(view->blockSpan(n, leftN, leftN)) << "no block past the last";
        EXPECT_NEAR(left0, view->xOfTime(double(s0) / 44.1), 1e-3) << "the first block starts at START";
        EXPECT_NEAR(right0 - left0, view->xOfTime(double(window) / 44.1) - view->xOfTime(0.0), 1e-3)
            << "a block is one window wide";
        if (c.mode == CWaveTableProcessor::kSubdivide) {
            // The integer division leaves under n - 1 frames before END.
            EXPECT_LE(rightN, view->xOfTime(double(s1) / 44.1) + 1e-3);
            EXPECT_GE(rightN, view->xOfTime(double(s1 - (n - 1)) / 44.1) - 1e-3);
        } else {
            const double apart = double((c.mode + 1) * window) / 44.1;
            double left1 = 0, right1 = 0;
            ASSERT_TRUE(view->blockSpan(1, left1, right1));
            EXPECT_NEAR(left1 - left0, view->xOfTime(apart) - view->xOfTime(0.0), 1e-3);
        }
        const CRect& area = view->getTableArea();
        EXPECT_DOUBLE_EQ(area.left, left0);
        EXPECT_DOUBLE_EQ(area.right, rightN);

        // On the pixels: the first block (lit, position 0) is brighter than an unlit one, and
        // left of START nothing is drawn.
        const int y = lowRow();
        double leftU = 0, rightU = 0;
        ASSERT_TRUE(view->blockSpan(n - 1, leftU, rightU));
        const int lit = brightness(canvas->at(int(std::floor((left0 + right0) / 2.0)), y));
        const int unlit = brightness(canvas->at(int(std::floor((leftU + rightU) / 2.0)), y));
        EXPECT_GT(unlit, 9) << "an unlit block still shows";
        EXPECT_GT(lit, unlit + 30) << "the block at the table position is lit";
        EXPECT_LT(brightness(canvas->at(int(left0) - 6, y)), 6) << "nothing left of the first block";
        if (c.mode == CWaveTableProcessor::kIncrementX2) {
            double left1 = 0, right1 = 0;
            view->blockSpan(1, left1, right1);
            EXPECT_LT(brightness(canvas->at(int(std::floor((right0 + left1) / 2.0)), y)), 6)
                << "a window's gap between the blocks";
        }
    }
}

TEST_F(ResamplerSampleViewDrawTest, ZeroWavesDrawNoBlockNoDotAndNoTableArea)
{
    showSilentSource();
    parameter(View::kStartIndex)->setNormalized(0.0, 4);
    overlay->setOscillator(0);
    view->setNumWaves(0);
    auto canvas = drawView();
    EXPECT_EQ(view->getTableArea().getWidth(), 0.0);
    EXPECT_LT(view->getPlayDotX(), 0.0);
    const CRect& d = view->getDisplayRect();
    int lit = 0;
    for (int x = int(d.left) + 6; x < int(d.right) - 2; ++x)
        lit += brightness(canvas->at(x, lowRow())) > 6 ? 1 : 0;
    EXPECT_EQ(lit, 0) << "no block";
    EXPECT_EQ(countPixels(*canvas, isPlayRed), 0);
}

TEST_F(ResamplerSampleViewDrawTest, MarkersShowOnlyInSampleModeAndEndOnlyWhenSubdividing)
{
    showSilentSource();
    parameter(View::kStartIndex)->setNormalized(0.25, 4);
    parameter(View::kEndIndex)->setNormalized(0.75, 4);
    // The envelope's sides leave the markers' lines and triangles free.
    processor()->setEnvStartTime(0.5f);
    processor()->setEnvEndTime(0.5f);
    struct MarkerCase {
        const char* name;
        int32_t kind;
        int32_t mode;
        bool start, end;
    };
    const MarkerCase cases[] = {
        {"sample mode, subdividing: both", 1, CWaveTableProcessor::kSubdivide, true, true},
        {"sample mode, one after the other: START only", 1, CWaveTableProcessor::kIncrement, true, false},
        {"a wavetable file: none", 2, CWaveTableProcessor::kSubdivide, false, false},
    };
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(c.name);
        processor()->tableKind = c.kind;
        processor()->setIncrementMode(c.mode);
        overlay->setOscillator(0);
        auto canvas = drawView();
        EXPECT_EQ(countPixels(*canvas, isGreenMarker) > 10, c.start);
        EXPECT_EQ(countPixels(*canvas, isCyanMarker) > 10, c.end);
        EXPECT_EQ(view->isEndMarkerShown(), c.end);
        if (c.start) {
            EXPECT_NEAR(view->getMarkerTime(View::kStartMarker), 0.25f * view->getSampleLengthMs(), 1e-3);
            // The START line is drawn at its time from the display's left edge.
            const int x = int(std::floor(view->xOfTime(view->getMarkerTime(View::kStartMarker))));
            EXPECT_GT(brightness(canvas->at(x, int(view->getDisplayRect().top) + 20)), 700) << "a white line";
        } else {
            EXPECT_EQ(view->getMarkerTime(View::kStartMarker), 0.0f) << "outside sample mode the times are 0";
            EXPECT_EQ(view->getMarkerTime(View::kEndMarker), 0.0f);
        }
    }
}

TEST_F(ResamplerSampleViewDrawTest, AModulatedEnvelopeDrawsAThinOutlineUnderTheMainOne)
{
    showSilentSource();
    view->envelopeLineColor = CColor(255, 255, 255, 255);
    CWaveTableProcessor* p = processor();
    p->setEnvStartLevel(0.0f);
    p->setEnvEndTime(1.0f);
    p->setEnvStartTime(0.5f);
    p->setEnvEndLevel(0.0f);
    setWaves(0.05);
    const auto outlinePixel = [&](const displaytest::AggCanvas& canvas) {
        const CRect& a = view->getTableArea();
        const double h = a.getHeight() - 2.0;
        // The outline rises from the modulated start level; a few pixels in, it lies a little higher.
        const int from = int(std::floor(a.bottom - 0.3 * h));
        int brightest = 0;
        for (int y = from - 10; y <= from + 1; ++y)
            brightest = std::max(brightest, brightness(canvas.at(int(a.left) + 2, y)));
        return brightest;
    };
    auto plain = drawView();
    EXPECT_FALSE(view->drewModulatedEnvelope());

    p->envModB[CWaveTableProcessor::kEnvStartLevel] = 0.3f;  // adds 30 % of the range
    auto modulated = drawView();
    EXPECT_TRUE(view->drewModulatedEnvelope());
    // Over the lit first block: only the outline makes the difference.
    EXPECT_GT(outlinePixel(*modulated), outlinePixel(*plain) + 60) << "the outline starts at the modulated start level";
    // The drop zones stay on the main envelope's handles.
    const auto& zones = view->getZones();
    ASSERT_EQ(zones.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ((zones[i].rect.left + zones[i].rect.right) / 2.0, view->getHandlePoint(int32_t(i)).x);
        EXPECT_DOUBLE_EQ((zones[i].rect.top + zones[i].rect.bottom) / 2.0, view->getHandlePoint(int32_t(i)).y);
        EXPECT_DOUBLE_EQ(zones[i].rect.getWidth(), 12.0);
    }
    EXPECT_DOUBLE_EQ(view->getHandlePoint(0).y, view->getTableArea().bottom) << "P0 at the unmodulated level 0";
    p->envModB[CWaveTableProcessor::kEnvStartLevel] = 0.0f;
}

TEST_F(ResamplerSampleViewDrawTest, APlayingVoiceMovesTheDotAndLeavesATrailThatRestartsWithANewVoice)
{
    showSilentSource();
    setWaves(0.02);
    Ostra::IPluginParameter* position = parameter(View::kPositionIndex);
    position->setNormalized(0.1, 4);
    enginetest::TrafficBlocks blocks(256);
    const auto play = [&](uint8_t status, uint8_t key) {
        Ostra::MidiList list{enginetest::midi(0, status, key, 100)};
        core().processMidi(list);
        for (int i = 0; i < 8; ++i)
            blocks.render(core());
    };
    // The editor's timer thread runs the views' timers under the frame lock, this view's among
    // them, and a tick that finds the frame taken reads nothing: this one waits for such a pass
    // to end, and no pass runs between its reading and its drawing.
    const auto tickAndDraw = [&] {
        Merra::CFrameLock ticking(frame());
        view->onTimer(View::kRefreshMs);
        advance(1);
        return drawView();
    };
    play(0x90, 60);
    ASSERT_GE(osc()->getNewestVoiceOrNone(), 0) << "the note plays on the oscillator";
    // Block j = floor((n - 1) p) holds the dot, at its fraction g of the way plus half a block.
    const auto expectedDotX = [&](float p) {
        const double q = double(view->getNumWaves() - 1) * double(p);
        const auto j = int32_t(std::floor(q));
        double left = 0, right = 0;
        EXPECT_TRUE(view->blockSpan(j, left, right));
        return left + (right - left) * (q - j + 0.5);
    };
    auto first = tickAndDraw();
    EXPECT_NEAR(view->getPlayPosition(), 0.1f, 0.01f);
    const double dotAt = view->getPlayDotX();
    ASSERT_GE(dotAt, 0.0);
    EXPECT_NEAR(dotAt, expectedDotX(view->getPlayPosition()), 1e-6);
    EXPECT_TRUE(isPlayRed(first->at(int(std::floor(dotAt)), int(view->getViewSize().top + view->getViewSize().getHeight() / 2))));
    EXPECT_EQ(view->getTrailDrawn(), 0) << "a new voice restarts the trail";

    position->setNormalized(0.6, 4);
    for (int i = 0; i < 4; ++i)
        blocks.render(core());
    // What the engine's worker does for a sounding voice after a change.
    osc()->invalidateTables();
    osc()->rebuildVoiceWave();
    tickAndDraw();
    EXPECT_NEAR(view->getPlayPosition(), 0.6f, 0.01f) << "the voice's new position";
    EXPECT_NEAR(view->getPlayDotX(), expectedDotX(view->getPlayPosition()), 1e-6) << "the dot follows the voice";
    EXPECT_GT(view->getPlayDotX(), dotAt + 10.0);
    for (int i = 0; i < 60; ++i)
        tickAndDraw();
    EXPECT_EQ(view->getTrailDrawn(), View::kTrailLength) << "at most 40 entries";
    advance(View::kTrailMs + 1);
    tickAndDraw();
    EXPECT_EQ(view->getTrailDrawn(), 1) << "entries fade out after 200 ms";

    play(0x90, 64);
    tickAndDraw();
    EXPECT_EQ(view->getTrailDrawn(), 0) << "the newest voice changed";
    tickAndDraw();
    EXPECT_EQ(view->getTrailDrawn(), 1);

    play(0x80, 60);
    play(0x80, 64);
    for (int i = 0; i < 400 && osc()->getNewestVoiceOrNone() >= 0; ++i)
        blocks.render(core());
    ASSERT_LT(osc()->getNewestVoiceOrNone(), 0);
    auto silent = tickAndDraw();
    EXPECT_EQ(view->getPlayPosition(), -1.0f);
    EXPECT_LT(view->getPlayDotX(), 0.0) << "no voice: no dot";
    EXPECT_EQ(countPixels(*silent, isPlayRed), 0);
}

}  // namespace resamplerdrawtest
