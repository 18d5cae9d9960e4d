// The multiband display over parameters of its own, in the factory skin's limiter rectangle of a
// frame in a fake window: the columns, their gradient and the labels on the pixels, the mouse
// rules through the window with the edits the frame passes on, and changes made off the GUI
// thread.
#include "source/editor/fx/CMBDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FXDynamicsFixtures.h"
#include "framework/ParameterProperty.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CFadingReadout.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/CFXMBDistortionEditor.h"
#include "support/DisplayCanvas.h"
#include "support/FakeWindowInput.h"

namespace {

// The ground colour that the pixel checks measure against: a small distance from it means nothing
// was drawn there, a large one means something was.
const Merra::CColor kMBDisplayGround(30, 33, 38, 255);

// The largest difference among red, green and blue; alpha is ignored. (30, 33, 38) against (32,
// 33, 48) gives 10. The subtraction is done in int, since a channel can be the smaller one.
int mbChannelDistance(const Merra::CColor& a, const Merra::CColor& b)
{
    return std::max({std::abs(int(a.red) - int(b.red)), std::abs(int(a.green) - int(b.green)),
                     std::abs(int(a.blue) - int(b.blue))});
}

// The colour over the editor area's ground at an alpha.
Merra::CColor mbOverGround(const Merra::CColor& c, int alpha)
{
    // Plain source-over blending in whole numbers: 200 over 30 at alpha 180 gives 30 + 170 * 180 /
    // 255 = 150. The division drops the fraction, one source of the small tolerances in the colour
    // checks.
    auto mix = [alpha](int over, int under) { return uint8_t(under + (over - under) * alpha / 255); };
    return Merra::CColor(mix(c.red, kMBDisplayGround.red), mix(c.green, kMBDisplayGround.green),
                         mix(c.blue, kMBDisplayGround.blue), 255);
}

// Fixture with eight parameters of its own (two crossovers, three gains, three solos) and a
// display that build() lays over them. Tests either set parameters and look at layout and pixels,
// or send mouse events through the fake window and look at the parameters and the recorded edits.
// Values are set on the GUI thread unless a test starts a thread, so the display follows them
// without an idle pass.
class MBDisplayTest : public fxdynamicstest::FXDynamicsTest {
protected:
    void SetUp() override
    {
        FXDynamicsTest::SetUp();
        define(crossover1, "Crossover 1", 0.0f, 22050.0f, 2000.0f, 0);
        define(crossover2, "Crossover 2", 0.0f, 22050.0f, 10000.0f, 1);
        for (int32_t b = 0; b < 3; ++b) {
            // The ids run on without gaps: crossovers 0 and 1, gains 2 to 4, solos 5 to 7.
            define(gains[b], ("Gain " + std::to_string(b + 1)).c_str(), -24.0f, 24.0f, 0.0f, 2 + b);
            define(solos[b], ("Solo " + std::to_string(b + 1)).c_str(), 0.0f, 1.0f, 0.0f, 5 + b);
        }
        input.pump();  // this thread is the GUI thread
    }
    void TearDown() override
    {
        // The display goes while the frame and the parameters it was built over still exist. A
        // test that never calls build() leaves it null and has nothing to remove.
        if (display)
            frame->removeView(display, true);
        display = nullptr;
        FXDynamicsTest::TearDown();
    }
    static void define(Ostra::ParameterProperty& p, const char* name, float min, float max, float value, int32_t id)
    {
        Ostra::EffectParameterRow row;
        row.key = row.name = row.shortName = name;
        row.min = min;
        row.max = max;
        row.value = row.defaultValue = value;
        row.id = id;
        p.setup(row);
    }
    // Over the whole frame, with or without the solo parameters.
    void build(bool withSolos)
    {
        // The order of the arguments is the order getParameterAt() counts in: crossovers, gains,
        // solos. Null solos are what switches a right click from soloing to setting the gain.
        display = new Merra::CMBDisplay("fx.insertfx.mblimiter.display", &crossover1, &crossover2, &gains[0], &gains[1],
                                        &gains[2], withSolos ? &solos[0] : nullptr, withSolos ? &solos[1] : nullptr,
                                        withSolos ? &solos[2] : nullptr);
        frame->addView(display);
    }
    const Merra::CRect& view() const { return display->getViewSize(); }
    // axisPosition() counts from the view's left edge, so the edge is added to get a frame
    // coordinate. The axis goes by the square root of the frequency: 5,512.5 Hz, a quarter of
    // 22,050, lies at half the width.
    double xOf(float frequency) const { return view().left + double(display->axisPosition(frequency)); }
    // The y of a gain on the view.
    double yOf(float gain) const { return view().top + view().getHeight() / 2 * (1.0 - gain / 24.0); }
    // Coordinates are cut to whole pixels here and in the other senders. One pixel is worth 48 dB
    // divided by the view's height, so gains set by mouse are compared with a tolerance.
    void press(double x, double y, uint32_t button = 1) { send(gui::RawInput::kButtonPress, int(x), int(y), button); }
    void moveHeld(double x, double y, uint32_t held = testsupport::FakeWindowInput::kLeftHeld)
    {
        send(gui::RawInput::kMotion, int(x), int(y), 0, held, 20);
    }
    void release(double x, double y, uint32_t button = 1)
    {
        // The held mask still names the button that is being let go, so it must match the button
        // of the press.
        send(gui::RawInput::kButtonRelease, int(x), int(y), button,
             button == 3 ? testsupport::FakeWindowInput::kRightHeld : testsupport::FakeWindowInput::kLeftHeld, 20);
    }
    void click(double x, double y, uint32_t button)
    {
        press(x, y, button);
        release(x, y, button);
    }
    // "begin Solo 1", "end Gain 2", ... in the order the frame passed them on.
    std::vector<std::string> editLog() const
    {
        std::vector<std::string> log;
        // The cast relies on the recorded edits coming from ParameterProperty objects, as the
        // fixture's parameters are. The names given in define() tell them apart in the log.
        for (const auto& e : edits.edits)
            log.push_back(e.kind + " " + static_cast<Ostra::ParameterProperty*>(e.parameter)->getNameText());
        return log;
    }

    Ostra::ParameterProperty crossover1, crossover2;
    Ostra::ParameterProperty gains[3];
    Ostra::ParameterProperty solos[3];
    Merra::CMBDisplay* display = nullptr;
};

TEST_F(MBDisplayTest, ColumnsRiseFromTheBottomWithTheGainOnAGradientAndTheCrossoversAreTheirBorders)
{
    build(true);
    // Puts the borders at 0.5 and about 0.71 of the width, so the sample columns below at 0.25,
    // 0.6 and 0.85 fall into bands 1, 2 and 3.
    crossover1.setValue(22050.0f / 4.0f);
    crossover2.setValue(22050.0f / 2.0f);
    gains[0].setValue(0.0f);
    gains[1].setValue(24.0f);
    gains[2].setValue(-24.0f);
    const Merra::CRect& r = view();
    // A quarter of 22,050 Hz at half the width (square-root axis).
    EXPECT_DOUBLE_EQ(display->getBandRect(0).right, r.left + r.getWidth() / 2);
    EXPECT_DOUBLE_EQ(display->getBandRect(1).left, r.left + r.getWidth() / 2);

    auto canvas = paint();
    const int centre = int(r.top + r.getHeight() / 2);
    const Merra::CColor band2 = display->getBandColor(1);
    // The gradient runs from the view's top (alpha 180) to its bottom (alpha 60).
    auto alphaAt = [&r](int y) { return int(180.0 - 120.0 * (y + 0.5 - r.top) / r.getHeight()); };
    // Band 1 at 0 dB: the lower half only (its flat handle sits on the 0 dB line).
    const int x1 = int(r.left + r.getWidth() / 4);
    // Ten pixels above and below the middle stay clear of the 0 dB line and the handle, which
    // would otherwise count as column.
    EXPECT_LE(mbChannelDistance(canvas->at(x1, centre - 10), kMBDisplayGround), 2);
    EXPECT_LE(mbChannelDistance(canvas->at(x1, int(r.top) + 3), kMBDisplayGround), 2);
    EXPECT_GT(mbChannelDistance(canvas->at(x1, centre + 10), kMBDisplayGround), 10);

    // Band 2 at +24 dB: the whole height, from alpha 180 at the top to 60 at the bottom.
    const int x2 = int(r.left + r.getWidth() * 0.6);
    // The rows keep off the outline and the 0 dB line, where the plain gradient colour is not to
    // be expected.
    for (int y : {int(r.top) + 6, centre - 30, centre + 30, int(r.bottom) - 3}) {
        SCOPED_TRACE(y);
        // The gradient's table has 256 steps over the height; a few levels of slack.
        EXPECT_LE(mbChannelDistance(canvas->at(x2, y), mbOverGround(band2, alphaAt(y))), 5);
    }
    // Compares two pixels with each other and not with the formula, so a flat fill fails here
    // whatever the tolerance above lets through.
    EXPECT_GT(int(canvas->at(x2, int(r.top) + 6).green), int(canvas->at(x2, int(r.bottom) - 3).green));

    // Band 3 at -24 dB: nothing; the 0 dB line and the outline only.
    const int x3 = int(r.left + r.getWidth() * 0.85);
    for (int y : {int(r.top) + 6, centre - 20, centre + 20, int(r.bottom) - 6})
        EXPECT_LE(mbChannelDistance(canvas->at(x3, y), kMBDisplayGround), 2) << y;
    EXPECT_GT(mbChannelDistance(canvas->at(x3, centre), kMBDisplayGround), 10) << "the 0 dB line";

    // The crossover between bands 1 and 2: empty ground on its left above 0 dB, band 2 right of it.
    const int border = int(r.left + r.getWidth() / 2);
    // Three pixels to either side clear the crossover's own line. Band 1 at 0 dB leaves the upper
    // half empty, band 2 at +24 dB fills it, so the same row shows both.
    EXPECT_LE(mbChannelDistance(canvas->at(border - 3, centre - 20), kMBDisplayGround), 2);
    EXPECT_LE(mbChannelDistance(canvas->at(border + 3, centre - 20), mbOverGround(band2, alphaAt(centre - 20))), 5);
}

TEST_F(MBDisplayTest, FrequencyLabelsWithTicksStandBelowTheView)
{
    build(false);
    auto canvas = paint();
    const Merra::CRect& r = view();
    const Merra::CColor label = Merra::getSkinFile()->fxLabelColor;
    const int x = int(xOf(1500.0f));
    int tickRows = 0;
    // Seven rows are scanned and six must be coloured, which leaves one row of slack at the tick's
    // ends.
    for (int y = int(r.bottom) + 5; y < int(r.bottom) + 12; ++y)
        tickRows += mbChannelDistance(canvas->at(x, y), kMBDisplayGround) > 20;
    EXPECT_GE(tickRows, 6) << "the tick of 1.5k";
    // Between the ticks of 350 Hz and 1.5 kHz, nothing.
    const int between = int((xOf(350.0f) + xOf(1500.0f)) / 2);
    for (int y = int(r.bottom) + 1; y < int(r.bottom) + 12; ++y)
        EXPECT_LE(mbChannelDistance(canvas->at(between, y), kMBDisplayGround), 2) << y;
    // "1.5k" under its tick, in the label colour.
    int ink = 0, nearest = 255;
    // Glyph edges are blended with the ground, so few pixels have the exact label colour. Pixels
    // clearly off the ground count as ink, and only the one closest to the label colour has to
    // match it. With no ink at all, nearest stays 255 and fails too.
    for (int y = int(r.bottom) + 13; y < int(r.bottom) + 14 + Merra::getSkinFile()->labelFontSize; ++y)
        for (int dx = -10; dx <= 10; ++dx) {
            const Merra::CColor p = canvas->at(x + dx, y);
            if (mbChannelDistance(p, kMBDisplayGround) > 40) {
                ++ink;
                nearest = std::min(nearest, mbChannelDistance(p, label));
            }
        }
    EXPECT_GT(ink, 10);
    EXPECT_LE(nearest, 30) << "drawn in the label colour";
}

TEST_F(MBDisplayTest, SoloedBandsAreBrightAndTheOthersDimmed)
{
    build(true);
    gains[0].setValue(24.0f);
    gains[1].setValue(24.0f);
    // Three quarters down lies inside both full-height columns and away from the 0 dB line.
    const int y = int(view().top + view().getHeight() * 0.75);
    const int x1 = int(view().left + 5), x2 = int(xOf(5000.0f));
    auto plain = paint();
    solos[0].setValue(1.0f);
    auto soloed = paint();
    EXPECT_LE(mbChannelDistance(soloed->at(x1, y), plain->at(x1, y)), 2) << "the soloed band as before";
    EXPECT_GT(mbChannelDistance(plain->at(x2, y), soloed->at(x2, y)), 15) << "the others at a quarter";
    EXPECT_EQ(display->soloedBand(), 0);
}

TEST_F(MBDisplayTest, RightClicksSoloUnsoloAndMoveTheSoloEachInAGestureOfItsOwn)
{
    build(true);
    const double y = view().top + view().getHeight() * 0.75;
    // The crossovers keep their 2,000 and 10,000 Hz from SetUp(), so 5,000 Hz is in band 2 and the
    // left edge in band 1.
    const double band1 = view().left + 4, band2 = xOf(5000.0f);
    struct Step {
        const char* name;
        double x;
        std::vector<float> solos;
        std::vector<std::string> edits;
    };
    // The steps build on each other: each starts from the solo state the one before left, so their
    // order matters. In the last one the old solo is cleared in a complete gesture before the new
    // one begins, so the edits never overlap.
    const Step steps[] = {
        {"solo band 1", band1, {1, 0, 0}, {"begin Solo 1", "end Solo 1"}},
        {"again: unsolo", band1, {0, 0, 0}, {"begin Solo 1", "end Solo 1"}},
        {"solo band 1 again", band1, {1, 0, 0}, {"begin Solo 1", "end Solo 1"}},
        {"band 2 takes it", band2, {0, 1, 0}, {"begin Solo 1", "end Solo 1", "begin Solo 2", "end Solo 2"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        edits.edits.clear();
        click(step.x, y, 3);
        EXPECT_EQ((std::vector<float>{solos[0].getValue(), solos[1].getValue(), solos[2].getValue()}), step.solos);
        EXPECT_EQ(editLog(), step.edits);
        // The click is at the height of -12 dB, so a click taken as a gain edit would show here.
        EXPECT_EQ(gains[0].getValue(), 0.0f) << "no gain changes";
    }
    edits.edits.clear();
    click(view().left + 4, view().bottom + 6, 3);
    EXPECT_TRUE(edits.edits.empty()) << "below the columns: nothing";
}

TEST_F(MBDisplayTest, WithoutSolosARightClickSetsTheGainAsALeftClickDoes)
{
    build(false);
    const double x = view().left + 4;
    // 12 dB: a quarter of the height from the top.
    const double y = view().top + view().getHeight() / 4;
    click(x, y, 3);
    EXPECT_NEAR(gains[0].getValue(), 12.0f, 0.4f);
    EXPECT_EQ(editLog(), (std::vector<std::string>{"begin Gain 1", "end Gain 1"}));
    edits.edits.clear();
    click(x, view().top + view().getHeight() * 0.75, 1);
    EXPECT_NEAR(gains[0].getValue(), -12.0f, 0.4f);
    EXPECT_EQ(editLog(), (std::vector<std::string>{"begin Gain 1", "end Gain 1"}));
}

TEST_F(MBDisplayTest, DraggingABandEdgeSnapsWithin2dBOf0AndIsOneGesture)
{
    build(true);
    // Setting a value from the test leaves no begin or end in the log, so the log at the end holds
    // the drag alone.
    gains[1].setValue(12.0f);
    const double x = xOf(5000.0f);
    press(x, yOf(12.0f));
    moveHeld(x, yOf(18.0f));
    EXPECT_NEAR(gains[1].getValue(), 18.0f, 0.4f);
    // 1.4 and -1.6 dB land on exactly 0, from both sides of the line; 18 and -6 dB are outside the
    // 2 dB and stay where the mouse puts them.
    moveHeld(x, yOf(1.4f));
    EXPECT_EQ(gains[1].getValue(), 0.0f) << "within 2 dB of 0";
    moveHeld(x, yOf(-1.6f));
    EXPECT_EQ(gains[1].getValue(), 0.0f);
    moveHeld(x, yOf(-6.0f));
    EXPECT_NEAR(gains[1].getValue(), -6.0f, 0.4f);
    // The drag goes on outside the view: 40 pixels below the bottom would be less than -24 dB, and
    // the value stops at the parameter's minimum.
    moveHeld(x, view().bottom + 40);
    EXPECT_EQ(gains[1].getValue(), -24.0f) << "held at the range";
    release(x, view().bottom + 40);
    EXPECT_EQ(editLog(), (std::vector<std::string>{"begin Gain 2", "end Gain 2"}));
    EXPECT_NEAR(display->getBandRect(1).top, view().bottom, 1e-9) << "the layout followed";
}

TEST_F(MBDisplayTest, CrossoversStopFourPixelsBeforeEachOtherAndAPressInReachOfBothTakesTheSecond)
{
    build(true);
    crossover1.setValue(2000.0f);
    crossover2.setValue(10000.0f);
    const double y = view().top + 20;

    press(xOf(2000.0f), y);
    // Aims 30 pixels past the second crossover, so only the limit can stop the first one. The gap
    // is measured in pixels on the axis, not in Hz, and holds in the other direction for the
    // second drag below.
    moveHeld(xOf(10000.0f) + 30, y);
    release(xOf(10000.0f) + 30, y);
    EXPECT_NEAR(display->axisPosition(crossover1.getValue()), display->axisPosition(10000.0f) - 4.0f, 0.01);
    EXPECT_EQ(editLog(), (std::vector<std::string>{"begin Crossover 1", "end Crossover 1"}));

    // Put back first: with crossover 1 still 4 pixels from crossover 2, the next press would reach
    // both lines and the second drag would have no room.
    crossover1.setValue(2000.0f);
    edits.edits.clear();
    press(xOf(10000.0f), y);
    moveHeld(view().left + 1, y);
    release(view().left + 1, y);
    EXPECT_NEAR(display->axisPosition(crossover2.getValue()), display->axisPosition(2000.0f) + 4.0f, 0.01);
    EXPECT_EQ(editLog(), (std::vector<std::string>{"begin Crossover 2", "end Crossover 2"}));

    // Both lines within 8 pixels of the press.
    crossover1.setValue(6000.0f);
    crossover2.setValue(6400.0f);
    // A precondition of the case, not a result: the two lines are about 1.7 % of the width apart,
    // so a much wider view would need closer frequencies. The press at their midpoint is then less
    // than 4 pixels from either.
    ASSERT_LT(xOf(6400.0f) - xOf(6000.0f), 8.0);
    edits.edits.clear();
    const double between = (xOf(6000.0f) + xOf(6400.0f)) / 2;
    press(between, y);
    release(between, y);
    EXPECT_EQ(editLog(), (std::vector<std::string>{"begin Crossover 2", "end Crossover 2"}));
}

TEST_F(MBDisplayTest, HoveringACrossoverHighlightsItAndShowsItsReadout)
{
    build(true);
    const double y = view().top + 20, x = xOf(10000.0f);
    auto before = paint();
    // Starts 40 pixels beside the line with no button held, so the next motion is a plain hover
    // that arrives from outside its reach.
    send(gui::RawInput::kMotion, int(x) - 40, int(y), 0, 0);
    send(gui::RawInput::kMotion, int(x) + 2, int(y), 0, 0);
    EXPECT_EQ(display->getHoveredCrossover(), 1);
    auto hovered = paint();
    // One pixel beside the line's position is where the highlight's extra width shows.
    EXPECT_GT(mbChannelDistance(hovered->at(int(x) + 1, int(y)), before->at(int(x) + 1, int(y))), 20)
        << "the wide line";
    ASSERT_NE(frame->getReadout(), nullptr);
    // rfind() from position 0 tests for a prefix: the name must lead, the value after it is left
    // open.
    EXPECT_EQ(std::string(frame->getReadout()->getText()).rfind("Crossover 2: ", 0), 0u) << frame->getReadout()->getText();
    send(gui::RawInput::kMotion, int(x) + 40, int(y) + 60, 0, 0);
    EXPECT_EQ(display->getHoveredCrossover(), -1);
    send(gui::RawInput::kMotion, int(x) + 2, int(y), 0, 0);
    ASSERT_EQ(display->getHoveredCrossover(), 1);
    // Leaves straight from the hovered line, with no motion elsewhere in the view in between, so
    // it is the exit itself that has to clear the highlight.
    send(gui::RawInput::kMotion, int(x) + 2, int(view().bottom) + 40, 0, 0);
    EXPECT_EQ(display->getHoveredCrossover(), -1) << "left the view";
    EXPECT_LE(mbChannelDistance(paint()->at(int(x) + 1, int(y)), before->at(int(x) + 1, int(y))), 2);
}

TEST_F(MBDisplayTest, ChangesFromAnotherThreadShowAtTheNextIdlePass)
{
    build(true);
    std::thread automation([this] {
        crossover1.setValue(1000.0f);
        gains[2].setValue(9.0f);
    });
    // Joined before the checks, so both values are certainly set and the display's old ones can
    // only mean that the change still waits for the idle pass.
    automation.join();
    EXPECT_EQ(display->getCrossover(0), 2000.0f) << "the value at construction; nothing is laid out off the GUI thread";
    EXPECT_EQ(display->getBandValue(2), 0.0f);
    idle();
    EXPECT_EQ(display->getCrossover(0), 1000.0f);
    EXPECT_EQ(display->getBandValue(2), 9.0f);
    EXPECT_DOUBLE_EQ(display->getBandRect(0).right, xOf(1000.0f));
}

TEST_F(MBDisplayTest, OnTheDistortionsEditorARightClickSetsTheBandsGain)
{
    CInsertFX* distortion = place(fxstereovintagetest::kInsertBus, 14);
    auto* distDisplay = dynamic_cast<Merra::CFXMBDistortionEditor*>(editorOf(fxstereovintagetest::kInsertBus))->getBandDisplay();
    ASSERT_NE(distDisplay, nullptr);
    // Parameter ids in the display's order: 0 and 1 are the crossovers, 3, 5 and 7 the gains of
    // bands 1 to 3. The three solo places stay null, which is why a right click sets a gain here.
    const int32_t distIds[5] = {0, 1, 3, 5, 7};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(distDisplay->getParameterAt(i), distortion->getProperty(distIds[i])) << i;
    for (int32_t i = 5; i < 8; ++i)
        EXPECT_EQ(distDisplay->getParameterAt(i), nullptr) << i;
    // A right click on a column of the distortion sets its gain.
    const Merra::CRect r = distDisplay->getViewSize();
    Merra::CPoint at(r.left + 3, r.top + r.getHeight() / 4);
    // This display sits inside the editor's views, so its own coordinates have to be turned into
    // frame coordinates before the window gets the click. A quarter down is 12 dB, and 3 pixels
    // from the left is band 1, hence id 3.
    distDisplay->localToFrame(at);
    click(at.x, at.y, 3);
    EXPECT_NEAR(distortion->getProperty(3)->getValue(), 12.0f, 0.5f);
}

}  // namespace
