// The loop display on the editor's own sample page: its pixels on the software canvas (start and
// loop markers, the mode box, the random range's fade, a multisample file without loop box),
// then input through the fake window system (wheel zoom, the start marker's drag with its host
// edit, the loop box's value drags and middle clicks, the mode menu) and the held note that
// plays the edited loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "CORE/Lock.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "SampleEditorFixtures.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/sample/CLoopDisplay.h"
#include "source/editor/sample/CSampleRenderer.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/wavetable/CStackLayerPlayer.h"
#include "support/DisplayCanvas.h"

namespace cloopdisplaytest {

using Merra::CColor;
using Merra::CLoopDisplay;
using Merra::CPoint;
using Merra::CRect;

// Puts one looped sample on the editor's page, works the display with drawn pixels or synthetic
// mouse events, and compares the outcome with two other views of the same state: the display's
// getters and the zone's fields. The helper showLoopedSample writes the zone by hand, and the
// display learns of such writes through reload(), so a test that touches the zone itself has to
// call it again before reading the display. Edits made with the mouse go the other way, from the
// display into the zone. The last test also plays a held note, to show that a menu choice reaches
// the engine's players.
class LoopDisplayTest : public sampleeditortest::SampleEditorTest {
protected:
    // One second of sample in layer 0, looped from a quarter to three quarters, shown on the
    // main page (a single layer, so with its loop box).
    CLoopDisplay* showLoopedSample(int32_t mode, int32_t frames = 44100)
    {
        loadStack({frames});
        sample_zone_t* zone = zoneOf(0);
        // The method returns a value, so ASSERT_NE, which returns nothing, cannot be used; a plain
        // check plus the if keeps a missing zone from being dereferenced.
        EXPECT_NE(zone, nullptr);
        if (zone) {
            zone->loopEnabled = 1;
            // Integer frames: 44100 gives a start of 11025 and an end of 33075, which is 250 ms
            // and 750 ms. The end multiplies before it divides, so that rounding stays below one
            // frame.
            zone->loopStart = uint32_t(frames / 4);
            zone->loopEnd = uint32_t(3 * frames / 4);
            zone->loopMode = mode;
            zone->loopCrossfade = 0.5f;
            zone->loopCrossfadeCurve = 5.0f;
        }
        showPage(0);
        CLoopDisplay* display = page->getMainDisplay();
        // The zone was changed after the stack was loaded, so the display reads it anew here; the
        // expected marker positions and box texts in the tests rest on this.
        display->reload();
        return display;
    }
    // Draws into a fresh canvas whose origin is the view's, so the display's own coordinates serve
    // as pixel indices. The ten extra pixels at the right and bottom keep probes just past the
    // edge inside the canvas. The opaque black ground makes every non-black pixel the display's
    // own, which the fade test uses when it expects a sum of 0.
    std::unique_ptr<displaytest::AggCanvas> drawDisplay(CLoopDisplay* display)
    {
        const CRect& r = display->getViewSize();
        auto canvas = std::make_unique<displaytest::AggCanvas>(int(r.right) + 10, int(r.bottom) + 10);
        canvas->paint(CColor(0, 0, 0, 255));
        display->draw(canvas->context());
        canvas->finish();
        return canvas;
    }
    CPoint middleOf(const CRect& r) const { return CPoint((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0); }
};

// Accepts a colour mixed a little at an edge: (210, 50, 50) counts as red, (190, 0, 0) does not.
// Alpha is not looked at.
bool isPure(const CColor& c, bool red)
{
    return red ? (c.red > 200 && c.green < 60 && c.blue < 60) : (c.green > 200 && c.red < 60 && c.blue < 60);
}

TEST_F(LoopDisplayTest, MarkersAndTheLoopBoxDrawWhereTheTimeAxisPutsThem)
{
    CLoopDisplay* display = showLoopedSample(CLoopDisplay::kPingPong);
    ASSERT_TRUE(display->hasLoopSettings());
    // The display length is 1000 ms, so a normalized 0.1 stands for a start at 100 ms. The
    // parameter is set directly, and the display is told by the call that follows.
    parameter(CLoopDisplay::kStartIndex)->setNormalized(0.1, 4);
    display->updateFromParameter(parameter(CLoopDisplay::kStartIndex));
    EXPECT_NEAR(display->getSampleStart(), 100.0f, 0.01f);
    const CRect wave = display->getWaveformRect();
    EXPECT_EQ(wave.bottom, display->getViewSize().bottom - 20) << "the loop row takes the bottom 20 pixels";

    auto canvas = drawDisplay(display);
    // The probes tell on which side of its time each triangle lies: the start marker to the left,
    // the loop start to the right and ten pixels lower, the loop end to the left and at the
    // bottom. Taking the floor names the pixel column that holds the position.
    const int xs = int(std::floor(display->xOfTime(100.0)));
    EXPECT_TRUE(isPure(canvas->at(xs - 3, int(wave.top) + 2), false)) << "the green start triangle at x(s)";
    const int xl = int(std::floor(display->xOfTime(250.0)));
    EXPECT_TRUE(isPure(canvas->at(xl + 2, int(wave.top) + 12), true)) << "the red loop start triangle";
    const int xe = int(std::floor(display->xOfTime(750.0)));
    EXPECT_TRUE(isPure(canvas->at(xe - 2, int(wave.bottom) - 2), true)) << "the red loop end triangle";
    // The same row twelve pixels to the right is not red, so a red line along the whole bottom
    // would not pass for the triangle.
    EXPECT_FALSE(isPure(canvas->at(xe + 12, int(wave.bottom) - 2), true));

    // The mode box names mode 2; its text differs from another mode's.
    EXPECT_STREQ(display->getLoopModeText(), "PINGPONG");
    const CRect box = display->boxRect(Merra::getSkinFile()->sampleLayout.loop_mode_pos);
    // Collects red plus green, 0 to 510 a pixel, row by row, so two lists from the same box can be
    // compared place by place. The margin of 2 rows and 8 columns leaves out the box's frame. The
    // box must be larger than 16 by 4 pixels, or the list is empty and max_element has nothing to
    // point at.
    const auto boxInk = [&](const displaytest::AggCanvas& c) {
        std::vector<int> ink;
        for (int y = int(box.top) + 2; y < int(box.bottom) - 2; ++y)
            for (int x = int(box.left) + 8; x < int(box.right) - 8; ++x)
                ink.push_back(c.at(x, y).red + c.at(x, y).green);
        return ink;
    };
    const std::vector<int> pingpong = boxInk(*canvas);
    EXPECT_GT(*std::max_element(pingpong.begin(), pingpong.end()), 150) << "the mode's text is drawn";
    // The mode is changed in the zone, behind the display's back; without the reload the old text
    // would still be shown and the two ink lists would agree.
    zoneOf(0)->loopMode = CLoopDisplay::kForward;
    display->reload();
    EXPECT_STREQ(display->getLoopModeText(), "FORWARD");
    EXPECT_NE(boxInk(*drawDisplay(display)), pingpong);
}

TEST_F(LoopDisplayTest, TheRandomRangeFadesOutAtOnePointTwoBandsPlusTwentyPixels)
{
    CLoopDisplay* display = showLoopedSample(CLoopDisplay::kForward);
    parameter(CLoopDisplay::kStartIndex)->setNormalized(0.2, 4);
    parameter(CLoopDisplay::kRandomIndex)->setNormalized(0.05, 4);
    // One call with null follows two changed parameters, and the numbers below need both the start
    // and the random range to have arrived.
    display->updateFromParameter(nullptr);
    // With the waveform left out, the probed row holds the band's colour or the black ground and
    // nothing else.
    display->getRenderer()->setEnabled(false);
    // The band is a share of what follows the start: 0.05 of 800 ms is 40 ms. The fade therefore
    // ends 20 pixels to the right of 200 + 1.2 * 40 = 248 ms, and the full colour is probed at 220
    // ms.
    const double s = 200.0, band = 0.05 * (1000.0 - s);
    const double end = display->xOfTime(s + 1.2 * band) + 20.0;
    EXPECT_NEAR(display->randomFadeEnd(s, 0.05), end, 1e-4);
    auto canvas = drawDisplay(display);
    // Sixty pixels down is well below the marker triangles at the top, whose colours would spoil
    // the comparison.
    const int y = int(display->getWaveformRect().top) + 60;
    const CColor colour = Merra::getSkinFile()->kDisplayColor2;
    const CColor inBand = canvas->at(int(display->xOfTime(s + band / 2.0)), y);
    EXPECT_NEAR(inBand.red, colour.red, 2);
    EXPECT_NEAR(inBand.green, colour.green, 2);
    // Six pixels before the end lies within the 20 added pixels, where the tint must be weaker
    // than the full colour but not yet gone, hence a check from both sides.
    const CColor fading = canvas->at(int(std::floor(end)) - 6, y);
    EXPECT_GT(int(fading.red) + fading.green + fading.blue, 0) << "still tinted just before the end";
    EXPECT_LT(int(fading.red) + fading.green + fading.blue, int(colour.red) + colour.green + colour.blue);
    // Rounding up and going two pixels on skips the column that the fade's end may still cover in
    // part.
    const CColor after = canvas->at(int(std::ceil(end)) + 2, y);
    EXPECT_EQ(int(after.red) + after.green + after.blue, 0) << "nothing past the end";
}

TEST_F(LoopDisplayTest, AMultisampleFileShowsNoLoopBoxAndUsesTheFullHeight)
{
    // A one-zone multisample file made from a loud WAV of short periods.
    const std::string wav = sampleeditortest::writeSampleEditorWav(folder, "loud.wav", 44100, 1.0f, 20.0);
    // The caller owns what createFromFile returns. This object serves to write the file; the
    // oscillator then loads the sample by path.
    std::unique_ptr<CMultiSample> made(CMultiSample::createFromFile(wav.c_str(), nullptr));
    ASSERT_NE(made, nullptr);
    const std::string qvms = (folder / "loud.qvms").string();
    made->save(qvms.c_str());
    ASSERT_EQ(core().getPresetHolder()->loadOscillatorSample(0, qvms.c_str(), 0, -1, -1, 2).code, 0);
    osc()->setGeneratorMode(1);
    // The rest of the test means something only if the slot really holds a multisample file, so a
    // failure stops here.
    ASSERT_TRUE(osc()->stackSlots[0] && osc()->stackSlots[0]->isMultisample);
    showPage(0);
    CLoopDisplay* display = page->getMainDisplay();
    EXPECT_FALSE(display->hasLoopSettings());
    const CRect& view = display->getViewSize();
    // Without the loop row the waveform keeps the 20 pixels that the marker test sees taken from
    // it.
    EXPECT_EQ(display->getWaveformRect().bottom, view.bottom);
    auto canvas = drawDisplay(display);
    // The envelope reaches down to 0.89 of the half height: into the bottom 20 pixels.
    const CColor low = canvas->at(int(view.left + view.getWidth() / 3), int(view.bottom) - 15);
    // The waveform is drawn in the display's text colour, so finding it 15 pixels above the bottom
    // shows that the envelope fills the space of the loop row.
    const CColor text = Merra::getSkinFile()->kDisplayTextColor;
    EXPECT_NEAR(low.red, text.red, 3);
    EXPECT_NEAR(low.green, text.green, 3);
    // The rectangle comes from the skin's layout and exists even when no box is drawn. Its corner
    // would carry a bracket's colour, so one differing component is enough to pass.
    const CRect box = display->boxRect(Merra::getSkinFile()->sampleLayout.loop_mode_pos);
    const CColor corner = canvas->at(int(box.left), int(box.top));
    const CColor brackets = Merra::getSkinFile()->kDisplayColor4;
    EXPECT_FALSE(corner.red == brackets.red && corner.green == brackets.green && corner.blue == brackets.blue)
        << "no bracket of a loop box";
}

TEST_F(LoopDisplayTest, TheWheelZoomsAroundThePointerWithinItsLimits)
{
    CLoopDisplay* display = showLoopedSample(CLoopDisplay::kForward);
    const CRect wave = display->getWaveformRect();
    // A whole pixel: the window rounds events to pixels.
    const double x = std::floor(wave.left + wave.getWidth() * 0.6), y = std::floor((wave.top + wave.bottom) / 2.0);
    // The time under the pointer is taken before the first wheel step, as the fixed point that ten
    // steps of zoom must not move.
    const double before = display->timeAtX(x);
    for (int i = 0; i < 10; ++i)
        wheel(display, x, y, true);
    // One step in multiplies the zoom by 0.9, so ten give 0.9^10 = 0.348678; the literal below
    // pins the same number without the formula.
    EXPECT_NEAR(display->getZoom(), std::pow(0.9, 10), 1e-5);
    EXPECT_NEAR(display->getZoom(), 0.34868f, 1e-5);
    EXPECT_NEAR(display->timeAtX(x), before, 0.01) << "the time under the pointer stays";
    EXPECT_NEAR(display->getScrollbar()->getValue(), display->getScrollPosition(), 1e-6);
    // Fifteen steps out after ten in leave some over, so the zoom has to stop at exactly 1. The
    // whole sample is then in view, which leaves no offset.
    for (int i = 0; i < 15; ++i)
        wheel(display, x, y, false);
    EXPECT_EQ(display->getZoom(), 1.0f) << "never above 1";
    EXPECT_EQ(display->getViewOffset(), 0.0f);
    // 0.9^87 is still above 0.0001 and 0.9^88 is below it, so 120 steps run well into the limit.
    for (int i = 0; i < 120; ++i)
        wheel(display, x, y, true);
    EXPECT_FLOAT_EQ(display->getZoom(), CLoopDisplay::kMinZoom) << "never below 0.0001";

    // Each oscillator keeps its own view.
    loadStack({22050}, 1);
    // The main page's display object is the same for both oscillators, so the pointer stays good
    // over the switch; what changes is the view it restores.
    page->switchParameters(1);
    EXPECT_EQ(display->getZoom(), 1.0f);
    page->switchParameters(0);
    EXPECT_FLOAT_EQ(display->getZoom(), CLoopDisplay::kMinZoom);
}

TEST_F(LoopDisplayTest, TheStartMarkerFollowsTheMouseOverThePreDelayAndTheHostSeesOneEdit)
{
    CLoopDisplay* display = showLoopedSample(CLoopDisplay::kForward);
    Ostra::IPluginParameter* start = parameter(CLoopDisplay::kStartIndex);
    start->setNormalized(0.2, 4);
    parameter(CLoopDisplay::kDelayIndex)->setNormalized(0.5, 4);
    display->updateFromParameter(nullptr);
    EXPECT_NEAR(display->getDisplayedLength(), 1100.0f, 0.01f) << "100 ms of pre-delay shown";
    const CRect wave = display->getWaveformRect();
    // Half a pixel past the floor is the middle of the marker's column, so the press hits the
    // marker even after the event is rounded.
    const double from = std::floor(display->xOfTime(200.0)) + 0.5;
    // The parameters set above must not count as part of the drag, so the record is emptied right
    // before the press.
    world->host.calls.clear();
    press(display, from, wave.top + 60);
    for (double to : {from + 40.0, from + 120.0, from + 200.0}) {
        dragTo(display, to, wave.top + 60);
        EXPECT_NEAR(display->xOfTime(display->getSampleStart()), to, 1.0) << "under the mouse at " << to;
        // The parameter covers the 1000 ms of sample, while the axis shows 1100 ms with the
        // pre-delay. The allowed error, 1.1 * 1000 / width, is therefore one pixel of time: 2 ms
        // at a width of 550.
        EXPECT_NEAR(start->getNormalized() * 1000.0, display->timeAtX(to), 1000.0 / wave.getWidth() * 1.1);
    }
    release(display, from + 200.0, wave.top + 60);
    const int32_t index = start->hostIndex;
    std::vector<std::string> kinds;
    // A drag sends many automate calls, so runs of the same kind are folded into one and other
    // parameters' calls are skipped. A second edit after the first would still show, as the list
    // would start over with beginEdit.
    for (const auto& call : world->host.calls)
        if (call.index == index && (kinds.empty() || kinds.back() != call.kind))
            kinds.push_back(call.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"beginEdit", "automate", "endEdit"}));
}

TEST_F(LoopDisplayTest, TheLoopBoxDragsStopAtTheOtherEndAndMiddleClicksReset)
{
    CLoopDisplay* display = showLoopedSample(CLoopDisplay::kXFade);
    const Merra::CSkinFile::sample_layout_t& layout = Merra::getSkinFile()->sampleLayout;
    const CPoint startBox = middleOf(display->boxRect(layout.loop_start_pos));
    press(display, startBox.x, startBox.y);
    // The loop starts at 25% and ends at 75%. Eight steps of 40 pixels upwards ask for more than
    // that distance, so the value has to stop on the way.
    for (int step = 1; step <= 8; ++step)
        dragTo(display, startBox.x, startBox.y - 40.0 * step);
    release(display, startBox.x, startBox.y - 320.0);
    // Exact equality is meant: the start takes over the end's value, so the frames in the zone and
    // the two texts agree as well.
    EXPECT_DOUBLE_EQ(display->getLoopStartFraction(), display->getLoopEndFraction()) << "stopped at the loop end";
    EXPECT_EQ(zoneOf(0)->loopStart, zoneOf(0)->loopEnd) << "the zone got it";
    EXPECT_STREQ(display->getLoopStartText(), display->getLoopEndText());

    // The end dragged down stops at the start.
    const CPoint endBox = middleOf(display->boxRect(layout.loop_end_pos));
    // Both ends stand at 75% after the first drag, so the end has no room below it and must not
    // move at all.
    press(display, endBox.x, endBox.y);
    dragTo(display, endBox.x, endBox.y + 300.0);
    release(display, endBox.x, endBox.y + 300.0);
    EXPECT_DOUBLE_EQ(display->getLoopEndFraction(), display->getLoopStartFraction());

    EXPECT_EQ(display->getCrossfadeLengthText(), "50.00%");
    EXPECT_EQ(display->getCrossfadeCurveText(), "5.00");
    const CPoint length = middleOf(display->boxRect(layout.loop_xfadelength_pos));
    // The last argument is the mouse button, here the middle one. The reset goes from the 0.5 and
    // 5.0 of showLoopedSample to 20% and 0, and into the zone as well as the text.
    click(display, length.x, length.y, 2);
    EXPECT_EQ(display->getCrossfadeLengthText(), "20.00%");
    EXPECT_FLOAT_EQ(zoneOf(0)->loopCrossfade, 0.2f);
    const CPoint curve = middleOf(display->boxRect(layout.loop_xfadecurve_pos));
    click(display, curve.x, curve.y, 2);
    EXPECT_EQ(display->getCrossfadeCurveText(), "0.00");
    EXPECT_NEAR(zoneOf(0)->loopCrossfadeCurve, 0.0f, 1e-5);

    // The loop switch toggles the zone's loop.
    const CPoint enable = middleOf(display->boxRect(layout.loop_enable_pos));
    click(display, enable.x, enable.y);
    EXPECT_FALSE(display->isLoopOn());
    EXPECT_EQ(zoneOf(0)->loopEnabled, 0);
}

// The largest step from one frame of channel 0 to the next, relative to the loudest frame,
// over the blocks of 64 frames; -1 for silence.
double renderHeldStepRatio(CQuorvel& core, int32_t blocks)
{
    // Dividing by the peak makes the result independent of loudness: a sine of 100 frames steps by
    // at most 2 * pi / 100, about 0.063 of its peak, while a jump in the loop gives more.
    CModuleDispatcher& dispatcher = *core.getDispatcher();
    std::vector<float> buffers[CModuleDispatcher::kNumChannels];
    float* pointers[CModuleDispatcher::kNumChannels] = {};
    for (size_t c = 0; c < CModuleDispatcher::kNumChannels; ++c) {
        // The vectors keep their size from here on, so the pointers taken from them stay valid for
        // all the blocks.
        buffers[c].assign(64, 0.0f);
        pointers[c] = buffers[c].data();
    }
    std::vector<float> out;
    for (int32_t b = 0; b < blocks; ++b) {
        // The lock is held for one block at a time and given up in between. A caller that holds it
        // itself must let it go first.
        Core::Threads::ScopedLock guard(core.getProcessingLock());
        dispatcher.renderBlock(pointers, 64);
        out.insert(out.end(), buffers[0].begin(), buffers[0].end());
    }
    double peak = 0.0, step = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        peak = std::max(peak, std::fabs(double(out[i])));
        // The first frame has no predecessor here, so a step between two calls of this function is
        // not measured.
        if (i > 0)
            step = std::max(step, std::fabs(double(out[i]) - double(out[i - 1])));
    }
    return peak > 0.0 ? step / peak : -1.0;
}

TEST_F(LoopDisplayTest, TheMenuWritesTheModeAndTheHeldNotePlaysTheEditedLoop)
{
    // A sine of 100 frames looped over its middle, held far past the sample's end.
    const std::string path = sampleeditortest::writeSampleEditorWav(folder, "short.wav", 4410, 0.8f, 100.0);
    CModuleKeeper& keeper = *core().getModuleKeeper();
    // Oscillator 0 alone stays active; the sound of another one would mix into the measured steps.
    for (int32_t i = 0; i < keeper.getModuleCount(kModuleOscillator); ++i)
        keeper.setModuleActive(keeper.getModule(kModuleOscillator, i), i == 0);
    ASSERT_EQ(core().getPresetHolder()->loadOscillatorSample(0, path.c_str(), 0, -1, -1, 2).code, 0);
    osc()->setGeneratorMode(1);
    sample_zone_t* zone = zoneOf(0);
    ASSERT_NE(zone, nullptr);
    zone->loopEnabled = 1;
    // The loop is 2450 frames long, which is 24.5 periods of the sine. Its ends are thus half a
    // period apart, and the crossfade has something to blend.
    zone->loopStart = 1000;
    zone->loopEnd = 3450;
    zone->loopMode = CLoopDisplay::kXFade;
    zone->loopCrossfade = 0.5f;
    zone->loopCrossfadeCurve = 0.0f;
    // The fields were written straight into the zone, so the slot is told of them before the note
    // starts.
    osc()->updateStackSlotSettings(0, zone);
    showPage(0);
    CLoopDisplay* display = page->getMainDisplay();
    display->reload();
    ASSERT_TRUE(display->hasLoopSettings());
    EXPECT_STREQ(display->getLoopModeText(), "XFADE");

    {
        // The braces end this lock before renderHeldStepRatio takes it for its own blocks.
        Core::Threads::ScopedLock guard(core().getProcessingLock());
        core().getDispatcher()->noteOn(60, 1.0f, 0, 0);
    }
    (void)renderHeldStepRatio(core(), 100);  // into the loop
    // The 100 blocks before this are 6400 frames, more than the sample's 4410, so what is measured
    // here comes from the loop. A result of -1 for silence fails the check below.
    const double blended = renderHeldStepRatio(core(), 300);
    ASSERT_GT(blended, 0.0) << "the held note sounds";

    const CPoint mode = middleOf(display->boxRect(Merra::getSkinFile()->sampleLayout.loop_mode_pos));
    press(display, mode.x, mode.y);
    Merra::CCustomOptionMenu* menu = display->getLoopModeMenu();
    ASSERT_NE(menu->getOpenContainer(), nullptr) << "the menu opened over the box";
    // The menu offers two modes; PINGPONG, which a zone can hold and the box can name, is not
    // among them.
    ASSERT_EQ(menu->getNbEntries(), 2);
    EXPECT_STREQ(menu->getEntry(0)->getTitleText(), "FORWARD");
    EXPECT_STREQ(menu->getEntry(1)->getTitleText(), "XFADE");
    // The entry is chosen on the menu object and not by a click, so the popup is closed by hand
    // before the button is released.
    menu->choose(0, nullptr);
    menu->closePopup();
    release(display, mode.x, mode.y);
    EXPECT_EQ(zone->loopMode, CLoopDisplay::kForward);
    EXPECT_STREQ(display->getLoopModeText(), "FORWARD");

    // Both players must hold the very zone object that was edited. With a copy of their own they
    // would go on playing the old mode.
    for (int32_t player = 0; player < 2; ++player)
        EXPECT_EQ(osc()->slotLayerPlayer(player, 0, 0).getSlotSample(0), zone) << "the players hold the edited zone";
    // No new note is sent, so this is still the one from before the menu. The test asks that it
    // sounds; the two step ratios are put into the message for comparison.
    const double stepped = renderHeldStepRatio(core(), 300);
    EXPECT_GT(stepped, 0.0) << "the held note goes on in its loop, " << stepped << " against " << blended;
}

}  // namespace cloopdisplaytest
