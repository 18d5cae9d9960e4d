// The tape stop's curve display and the waveshaper's transfer-curve editor in their editors on
// the effect host: the ink of the curve, its end handle and the running stop's dot; drags,
// middle-click resets and the edit gestures they open and close; the waveshaper's dB labels,
// floor, readout, point insertion, time limits, context-menu rule, and the sound of an edit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Controls/Merra_CustomOptionMenu.h"
#include "FXStereoVintageFixtures.h"
#include "libFX/CFixedTimeNPoint.h"
#include "libFX/CNPointEnvelope.h"
#include "source/editor/CFadingReadout.h"
#include "source/editor/fx/CCurvesDisplayCurve.h"
#include "source/editor/fx/CFXTapeStopEditor.h"
#include "source/editor/fx/CFXWaveshaperEditor.h"
#include "source/editor/fx/CFXWaveshaperEnvelopeDisplay.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/effects/CFXTapeStop.h"
#include "source/fx/effects/CFXWaveshaper.h"

namespace {

using fxstereovintagetest::kInsertBus;
using gui::RawInput;
using testsupport::FakeWindowInput;

// The results of place() are cast to the effect's class without a check, so each id has to belong
// to the class its helper casts to.
constexpr int32_t kCurveTapeStopId = 22;
constexpr int32_t kCurveWaveshaperId = 21;

// The sum runs from 0 for equal colours to 765 between black and white. Alpha is left out.
int colourDistance(const Merra::CColor& a, const Merra::CColor& b)
{
    return std::abs(int(a.red) - int(b.red)) + std::abs(int(a.green) - int(b.green)) + std::abs(int(a.blue) - int(b.blue));
}

// How close the nearest pixel of the 3 x 3 block around the point comes to the colour.
int nearestInkDistance(const displaytest::Canvas& canvas, double x, double y, const Merra::CColor& colour)
{
    // The start value lies above 765, the largest possible distance, so the first pixel always
    // replaces it. The block allows for a position that falls between pixels, which int() cuts to
    // a whole one. The point must lie at least one pixel inside the canvas.
    int best = 1000;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            best = std::min(best, colourDistance(canvas.at(int(x) + dx, int(y) + dy), colour));
    return best;
}

// Centres of the runs of marked positions, runs split by gaps of at least two positions.
std::vector<double> runCentres(const std::vector<bool>& marked)
{
    // A single unmarked position inside a label does not split it. With marks at 3, 5 and 8 the
    // first two form a run with its centre at 4, and 8 starts a new one because two positions lie
    // between. The last run has no successor to close it, so that happens after the loop.
    std::vector<double> centres;
    int start = -1, last = -10;
    for (int i = 0; i <= int(marked.size()); ++i) {
        const bool on = i < int(marked.size()) && marked[size_t(i)];
        if (on) {
            if (start < 0 || i - last > 2) {
                if (start >= 0)
                    centres.push_back((start + last) / 2.0);
                start = i;
            }
            last = i;
        }
    }
    if (start >= 0)
        centres.push_back((start + last) / 2.0);
    return centres;
}

class FXCurveDisplaysTest : public fxstereovintagetest::FXStereoVintageTest {
protected:
    // Gives the editor's first direct child of the wanted type. A missing editor ends the loop at
    // once and gives null, as does a missing child, and the tests assert on that.
    template <typename View>
    View* childOf(CFXGenericEditor* editor) const
    {
        for (int32_t i = 0; editor && i < editor->getNbViews(); ++i)
            if (auto* view = dynamic_cast<View*>(editor->getView(i)))
                return view;
        return nullptr;
    }
    Merra::CCurvesDisplayCurve* placeTapeStop()
    {
        tapeStop = static_cast<CFXTapeStop*>(place(kInsertBus, kCurveTapeStopId));
        return childOf<Merra::CCurvesDisplayCurve>(editorOf(kInsertBus));
    }
    Merra::CFXWaveshaperEnvelopeDisplay* placeWaveshaper()
    {
        shaper = static_cast<CFXWaveshaper*>(place(kInsertBus, kCurveWaveshaperId));
        auto* editor = dynamic_cast<Merra::CFXWaveshaperEditor*>(editorOf(kInsertBus));
        return editor ? editor->getCurveDisplay() : nullptr;
    }
    // The frame's hint line.
    std::string shownHint() const
    {
        return frame->getReadout() ? frame->getReadout()->getText() : "(no readout)";
    }
    // The value makes the trip through its normalised form and back, so it can differ from the
    // number set by a rounding error. Tests that expect equality compare two values read this way,
    // or allow for the difference.
    float plainOf(Ostra::ParameterProperty* parameter) const
    {
        return float(parameter->fromNormalized(parameter->getNormalized()));
    }
    // Positions are rounded to whole pixels, so what a press hits can lie up to half a pixel from
    // the point asked for. The default gap of 700 keeps one press from pairing with the last as a
    // double click; the double-click test passes 20 for its second press.
    void press(const Merra::CPoint& at, uint32_t button = 1, uint32_t state = 0, uint64_t gap = 700)
    {
        send(RawInput::kButtonPress, int(std::lround(at.x)), int(std::lround(at.y)), button, state, gap);
    }
    // The button still counts as held in the state sent with its own release.
    void release(const Merra::CPoint& at, uint32_t button = 1, uint32_t held = FakeWindowInput::kLeftHeld)
    {
        send(RawInput::kButtonRelease, int(std::lround(at.x)), int(std::lround(at.y)), button, held, 20);
    }
    void moveTo(const Merra::CPoint& at, uint32_t held = FakeWindowInput::kLeftHeld)
    {
        send(RawInput::kMotion, int(std::lround(at.x)), int(std::lround(at.y)), 0, held, 20);
    }
    // The waveshaper's positive curve as start level 0 and the points given, shown again.
    void shapeCurve(Merra::CFXWaveshaperEnvelopeDisplay* display, const std::vector<std::pair<double, float>>& points)
    {
        // Times are distances from the point before and not positions: {300, 0.3} and {300, 0.6}
        // lie at 300 and 600. The points are written straight into the envelope, so it has to be
        // updated and the display refreshed afterwards, in that order, before a handle is looked
        // up.
        libFX::CNPointEnvelope* curve = display->getCurve();
        curve->clearPoints();
        curve->startLevel = 0.0f;
        for (const auto& [time, level] : points) {
            libFX::NPoint point;
            point.timeMs = time;
            point.level = level;
            curve->insertPoint(curve->numPoints, point);
        }
        curve->updateAllPoints();
        display->refresh();
    }
    // The centre of a handle of the curve editor in frame coordinates.
    Merra::CPoint handleCentre(Merra::CFXWaveshaperEnvelopeDisplay* display, int32_t index)
    {
        // Handle 0 is the curve's start level and handle k is point k - 1, so there is one handle
        // more than there are points. The centre is local to the curve editor until the last step
        // converts it.
        Merra::CPoint centre;
        display->getCurveEditor()->handleAt(index)->handleRect.getCenter(centre);
        display->getCurveEditor()->localToFrame(centre);
        return centre;
    }
    // A point of the curve editor's plot at input time t (0..1000) and level (0..1), in frame
    // coordinates.
    Merra::CPoint plotPoint(Merra::CFXWaveshaperEnvelopeDisplay* display, double time, double level)
    {
        // Time runs to the right over 1000 units and level runs upwards, against the direction of
        // y. Time 500 and level 0.25 give the middle of the width, a quarter of the height above
        // the bottom.
        const Merra::CRect& area = display->getCurveEditor()->getArea();
        Merra::CPoint p(area.left + area.getWidth() * time / 1000.0, area.bottom - area.getHeight() * level);
        display->getCurveEditor()->localToFrame(p);
        return p;
    }
    // Adds up the distances between the points to get their places on the time axis: 300, 300 and
    // 300 become 300, 600 and 900.
    std::vector<double> cumulativeTimes(libFX::CNPointEnvelope* curve)
    {
        std::vector<double> times;
        double t = 0.0;
        for (int32_t i = 0; i < curve->numPoints; ++i)
            times.push_back(t += curve->getPoint(i)->timeMs);
        return times;
    }

    CFXTapeStop* tapeStop = nullptr;
    CFXWaveshaper* shaper = nullptr;
};

// ---- Tape stop ------------------------------------------------------------------------------------

TEST_F(FXCurveDisplaysTest, TheStopCurveRunsOnTheInnerDiagonalAndTheRangeRaisesItsEnd)
{
    Merra::CCurvesDisplayCurve* display = placeTapeStop();
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(display->getItemCount(), 1);
    const Merra::CRect inner = display->getInnerRect();
    const Merra::CRect view = display->getViewSize();
    EXPECT_EQ(inner.left, view.left + 3);
    EXPECT_EQ(inner.bottom, view.bottom - 3);
    const Merra::CColor line = display->lineColour;
    const double w = inner.getWidth(), h = inner.getHeight();

    struct Case {
        float range;
        float curve;
        double endHeight;  // of the inner height, above the bottom
    };
    // The end lies at 1 - range of the inner height: a range of 1 reaches the bottom, 0.25 stops
    // three quarters of the way up. The bend is 0 throughout, so the curve is a straight line.
    const Case cases[] = {{1.0f, 0.0f, 0.0}, {0.5f, 0.0f, 0.5}, {0.25f, 0.0f, 0.75}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.range);
        tapeStop->getProperty(CFXTapeStop::kRange)->setValue(c.range);
        tapeStop->getProperty(CFXTapeStop::kPowerDownCurve)->setValue(c.curve);
        auto canvas = paint();
        const double endY = inner.bottom - c.endHeight * h;
        // Each sample lies on the straight line from the top left corner to the expected end. The
        // spot ten pixels above must be free of ink, so a filled area would not pass for a line.
        for (double t : {0.1, 0.3, 0.5, 0.7, 0.9}) {
            const double x = inner.left + t * w, y = inner.top + t * (endY - inner.top);
            EXPECT_LT(nearestInkDistance(*canvas, x, y, line), 60) << "on the line at t " << t;
            EXPECT_GT(nearestInkDistance(*canvas, x, y - 10, line), 150) << "above the line at t " << t;
        }
        // The end handle is a dot of the line's colour on the raised end.
        EXPECT_LT(nearestInkDistance(*canvas, inner.right - 1, endY, line), 40);
        // With a range of 1 the end itself is in the bottom corner, so that corner is checked only
        // for a raised end.
        if (c.endHeight > 0) {
            EXPECT_GT(nearestInkDistance(*canvas, inner.right - 2, inner.bottom - 2, line), 150) << "no end below it";
        }
    }
}

TEST_F(FXCurveDisplaysTest, DragsBendTheCurveOrMoveTheEndWithinTheirRangesInsideOneEdit)
{
    Merra::CCurvesDisplayCurve* display = placeTapeStop();
    ASSERT_NE(display, nullptr);
    const Merra::CCurvesDisplayCurve::CurveItem& item = *display->getItem(0);
    struct Case {
        const char* name;
        float t;  // where on the curve the press lands
        Ostra::ParameterProperty* target;
        float after50, after100, after130;
        const char* hint;
    };
    // A press at 0.3 of the curve takes hold of the bend and one at 0.98 takes hold of the end.
    // Dragging upwards, 100 pixels cover the full range: the bend rises from 0 to 1 while the
    // range falls from 1 to 0. The last 30 pixels must change nothing.
    const Case cases[] = {
        {"bend", 0.3f, item.curve, 0.5f, 1.0f, 1.0f, "Power Down Curve 100.00%"},
        {"range", 0.98f, item.range, 0.5f, 0.0f, 0.0f, "Range 0.00%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both values go back to their starting points before the recorder is emptied, so nothing
        // noted while they are set counts towards the drag.
        item.curve->setValue(0.0f);
        item.range->setValue(1.0f);
        recorder.beganEdits.clear();
        recorder.endedEdits.clear();
        const Merra::CPoint at = display->curvePoint(item, c.t);
        ASSERT_GE(display->hitTest(at), 0);
        press(at);
        EXPECT_EQ(recorder.beganEdits, (std::vector<Ostra::IPluginParameter*>{c.target})) << "begun at the press";
        EXPECT_TRUE(recorder.endedEdits.empty());
        // Moving one pixel at a time shows that the steps add up: after 50 single moves the value
        // must stand at half, without a growing rounding error.
        for (int dy = 1; dy <= 130; ++dy) {
            moveTo(Merra::CPoint(at.x, at.y - dy));
            if (dy == 50) {
                EXPECT_NEAR(plainOf(c.target), c.after50, 1e-5);
            } else if (dy == 100) {
                EXPECT_NEAR(plainOf(c.target), c.after100, 1e-5);
            }
        }
        EXPECT_NEAR(plainOf(c.target), c.after130, 1e-6) << "clamped";
        EXPECT_EQ(shownHint(), c.hint);
        // No edit may have ended while the button is down, not even once the value has reached its
        // limit.
        EXPECT_TRUE(recorder.endedEdits.empty());
        release(Merra::CPoint(at.x, at.y - 130));
        EXPECT_EQ(recorder.endedEdits, (std::vector<Ostra::IPluginParameter*>{c.target})) << "ended at the release";
        EXPECT_EQ(recorder.beganEdits.size(), 1u);
        EXPECT_EQ(display->getDraggedItem(), -1);
    }
}

TEST_F(FXCurveDisplaysTest, AMiddleClickResetsTheRangeNearTheEndAndTheCurveElsewhereAsOneEdit)
{
    Merra::CCurvesDisplayCurve* display = placeTapeStop();
    ASSERT_NE(display, nullptr);
    const Merra::CCurvesDisplayCurve::CurveItem& item = *display->getItem(0);
    struct Case {
        const char* name;
        double pixelsLeftOfEnd;
        Ostra::ParameterProperty* reset;
        Ostra::ParameterProperty* kept;
    };
    // The distances of 8 and 40 pixels lie on either side of the 15 pixels that decide which
    // parameter is reset.
    const Case cases[] = {
        {"within 15 px of the end", 8.0, item.range, item.curve},
        {"further left", 40.0, item.curve, item.range},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        item.curve->setValue(0.4f);
        item.range->setValue(0.6f);
        // Read through the same conversion as the value after the click, so the comparison can
        // demand exact equality.
        const float keptBefore = plainOf(c.kept);
        recorder.beganEdits.clear();
        recorder.endedEdits.clear();
        const Merra::CCurvesDisplayCurve::Geometry g = display->geometryOf(item);
        // Turns a distance in pixels into a position on the curve, with x running evenly from
        // start to end. If the two were 200 pixels apart, 8 pixels from the end would be t = 0.96.
        const auto t = float((g.end.x - c.pixelsLeftOfEnd - g.start.x) / (g.end.x - g.start.x));
        const Merra::CPoint at = display->curvePoint(item, t);
        press(at, 2);
        release(at, 2, 0x200);
        EXPECT_EQ(plainOf(c.reset), c.reset->getDefault());
        EXPECT_EQ(plainOf(c.kept), keptBefore);
        // One begin and one end, both for the parameter that was reset: the other one must not
        // appear in the edits at all.
        EXPECT_EQ(recorder.beganEdits, (std::vector<Ostra::IPluginParameter*>{c.reset}));
        EXPECT_EQ(recorder.endedEdits, (std::vector<Ostra::IPluginParameter*>{c.reset}));
    }
}

TEST_F(FXCurveDisplaysTest, TheDotFollowsARenderedStopAndThePictureIsRepaintedOnlyWhenItChanges)
{
    Merra::CCurvesDisplayCurve* display = placeTapeStop();
    ASSERT_NE(display, nullptr);
    const Merra::CCurvesDisplayCurve::CurveItem& item = *display->getItem(0);
    tapeStop->getProperty(CFXTapeStop::kPowerDownLength)->setValue(500.0f);
    // The input is a constant 0.1 in both channels. Only the stop's progress is read here and the
    // rendered output is not looked at.
    std::vector<float> silence(64, 0.1f), left(64), right(64);
    FXTransport transport;
    transport.tempo = 120.0f;
    auto render = [&](int blocks) {
        for (int i = 0; i < blocks; ++i) {
            float* inputs[2] = {silence.data(), silence.data()};
            float* outputs[2] = {left.data(), right.data()};
            tapeStop->process(inputs, outputs, &transport, 64);
        }
    };
    render(2);
    // A position of -1 means that no stop is running.
    ASSERT_EQ(tapeStop->getDisplayPosition(), -1.0f);
    // Inside the dot and off the curve's line: perpendicular to the diagonal.
    auto offLine = [&](float t) {
        // (dy, -dx) divided by the length is the unit vector at right angles to the line. Moving
        // 2.2 pixels along it leaves the thin line but stays inside the dot, so ink found there
        // cannot come from the curve.
        const Merra::CCurvesDisplayCurve::Geometry g = display->geometryOf(item);
        const Merra::CPoint p = display->curvePoint(item, t);
        const double dx = g.end.x - g.start.x, dy = g.end.y - g.start.y, length = std::hypot(dx, dy);
        return Merra::CPoint(p.x + 2.2 * dy / length, p.y - 2.2 * dx / length);
    };
    // This picture from before the stop is kept for comparison with the same spot once the dot is
    // there.
    auto idleCanvas = paint();
    EXPECT_FALSE(display->isDirty()) << "nothing changed since the paint";

    tapeStop->getProperty(CFXTapeStop::kStop)->setValue(1.0f);
    render(60);
    const float position = tapeStop->getDisplayPosition();
    // The stop must be under way but not near either end, where the end handle could be taken for
    // the dot.
    ASSERT_GT(position, 0.05f);
    ASSERT_LT(position, 0.95f);
    // No idle pass lies between the rendering and this question: the display has to notice the new
    // position when it is asked.
    EXPECT_TRUE(display->isDirty()) << "the stop moved on";
    auto canvas = paint();
    EXPECT_EQ(display->getPosition(), position);
    const Merra::CPoint dot = offLine(position);
    EXPECT_LT(nearestInkDistance(*canvas, dot.x, dot.y, display->lineColour), 60) << "the dot";
    EXPECT_GT(nearestInkDistance(*idleCanvas, dot.x, dot.y, display->lineColour), 60) << "no dot before the stop";
    EXPECT_FALSE(display->isDirty());

    // After the paint the display is clean again, and only further progress may make it dirty.
    // This shows that the comparison is with the position painted last.
    render(40);
    ASSERT_GT(tapeStop->getDisplayPosition(), position);
    EXPECT_TRUE(display->isDirty());
    tapeStop->getProperty(CFXTapeStop::kStop)->setValue(0.0f);
}

// ---- Waveshaper -----------------------------------------------------------------------------------

TEST_F(FXCurveDisplaysTest, SixtyDecibelsOnA250PixelPlotLabelEverySixInAndEveryTenOut)
{
    Merra::CFXWaveshaperEnvelopeDisplay* display = placeWaveshaper();
    ASSERT_NE(display, nullptr);
    Merra::CFXWaveshaperEnvelope* editor = display->getCurveEditor();
    ASSERT_EQ(display->getFloor(), -60.0f) << "the effect's default floor";
    // A view 258 pixels wide leaves a plot of exactly 250, which the expected label positions are
    // worked out from.
    editor->setViewSize(Merra::CRect(0, 0, 258, 200));
    const Merra::CRect& area = editor->getArea();
    ASSERT_EQ(area.getWidth(), 250.0);
    // The editor's own origin in the frame, added to local coordinates whenever a canvas pixel is
    // read.
    Merra::CPoint origin(0, 0);
    editor->localToFrame(origin);

    // Only the labels differ between a floor of 0 dB (no labels) and one of -60 dB.
    editor->floor = 0.0f;
    auto bare = paint();
    editor->floor = -60.0f;
    auto labelled = paint();
    auto differs = [&](int x, int y) {
        return colourDistance(bare->at(x + int(origin.x), y + int(origin.y)),
                              labelled->at(x + int(origin.x), y + int(origin.y))) > 30;
    };
    // A column counts as soon as one pixel in the strip along the plot's bottom differs between
    // the two pictures. A few columns past the right edge are included.
    std::vector<bool> columns(size_t(area.right + 6), false);
    for (int x = 0; x < int(columns.size()); ++x)
        for (int y = int(area.bottom - 9); y < int(area.bottom + 1); ++y)
            if (differs(x, y))
                columns[size_t(x)] = true;
    std::vector<double> expectedIn;
    // Nine labels from -54 to -6 dB are expected, 25 pixels apart: -54 dB lies 225 pixels left of
    // the right edge. The 4 pixels allowed cover text whose ink is not quite centred.
    for (int e = -54; e <= -6; e += 6)
        expectedIn.push_back(area.right - 250.0 * (e / -60.0));
    const std::vector<double> input = runCentres(columns);
    ASSERT_EQ(input.size(), expectedIn.size());
    for (size_t i = 0; i < input.size(); ++i)
        EXPECT_NEAR(input[i], expectedIn[i], 4.0) << "input label " << i;

    // The rows end 12 pixels above the plot's bottom, which keeps the input labels in the strip
    // below out of the count of output labels.
    std::vector<bool> rows(size_t(area.bottom - 12), false);
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = int(area.left + 1); x < int(area.left + 21); ++x)
            if (differs(x, y))
                rows[size_t(y)] = true;
    const std::vector<double> output = runCentres(rows);
    ASSERT_EQ(output.size(), 5u);
    // Steps of 10 dB divide the height into six parts, with -10 dB one sixth from the top and -50
    // dB five sixths.
    for (size_t i = 0; i < output.size(); ++i)
        EXPECT_NEAR(output[i], area.top + area.getHeight() * double(i + 1) / 6.0, 4.0) << "output label " << i;
}

TEST_F(FXCurveDisplaysTest, TheFloorIsTheNoiseFloorParameterInWholeDecibels)
{
    Merra::CFXWaveshaperEnvelopeDisplay* display = placeWaveshaper();
    ASSERT_NE(display, nullptr);
    Ostra::ParameterProperty* floor = shaper->getProperty(CFXWaveshaper::kNoisePositive);
    struct Case {
        float plain;
        float decibels;
    };
    // The floor is 20 log10 of the parameter, rounded to the nearest whole decibel: 0.001 gives
    // -60, while -70.4 becomes -70 and -70.6 becomes -71. The last two would show a value that is
    // merely cut off.
    const Case cases[] = {{0.001f, -60.0f}, {0.0001f, -80.0f}, {float(std::pow(10.0, -70.4 / 20.0)), -70.0f},
                          {float(std::pow(10.0, -70.6 / 20.0)), -71.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        floor->setValue(c.plain);
        EXPECT_EQ(display->getFloor(), c.decibels);
        EXPECT_EQ(display->getCurveEditor()->floor, c.decibels);
    }
    Ostra::ParameterProperty* smoothing = shaper->getProperty(CFXWaveshaper::kSmoothPositive);
    // The smoothing reaches the curve editor from its parameter as well. It is compared with the
    // value read back, since the parameter may not return exactly 0.7.
    smoothing->setValue(0.7f);
    EXPECT_FLOAT_EQ(display->getCurveEditor()->smoothing, plainOf(smoothing));
}

TEST_F(FXCurveDisplaysTest, TheReadoutShowsInputAndOutputLevelsOfTheHoveredHandle)
{
    Merra::CFXWaveshaperEnvelopeDisplay* display = placeWaveshaper();
    ASSERT_NE(display, nullptr);
    shaper->getProperty(CFXWaveshaper::kNoisePositive)->setValue(0.001f);
    shapeCurve(display, {{500.0, 0.5f}, {250.0, 0.75f}});
    struct Case {
        int32_t handle;
        const char* readout;
    };
    // With a floor of -60 dB, both axes are linear in decibels. The second point lies at 500 + 250
    // = 750 of 1000, which is a quarter of 60 dB below the top, so -15 dB in, and its level of
    // 0.75 gives -15 dB out. The start handle sits at the floor on both axes.
    const Case cases[] = {{1, "-30.00dB -> -30.00dB"}, {2, "-15.00dB -> -15.00dB"}, {0, "-60.00dB -> -60.00dB"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        moveTo(handleCentre(display, c.handle), 0);
        EXPECT_EQ(shownHint(), c.readout);
        EXPECT_EQ(input.window()->cursor(), Merra::CFXWaveshaperEnvelope::kMoveCursor);
    }
    // This spot lies far from all three handles, so leaving the last one must reset both the
    // cursor and the text.
    moveTo(plotPoint(display, 900.0, 0.1), 0);
    EXPECT_EQ(input.window()->cursor(), 0) << "nothing hovered: the arrow";
    EXPECT_EQ(shownHint(), "") << "and the readout cleared";
}

TEST_F(FXCurveDisplaysTest, ADoubleClickAppendsPastTheLastPointAndDoesNothingOnAHandle)
{
    Merra::CFXWaveshaperEnvelopeDisplay* display = placeWaveshaper();
    ASSERT_NE(display, nullptr);
    shapeCurve(display, {{300.0, 0.3f}, {300.0, 0.6f}});
    libFX::CNPointEnvelope* curve = display->getCurve();
    // Counted after the curve has been shaped, so only rebuilds caused by the clicks make a
    // difference.
    const int32_t rebuilds = shaper->getTableRebuildCount();
    // The long gap separates the first press from whatever came before, and the short one makes
    // the second press complete the double click.
    auto doubleClick = [&](const Merra::CPoint& at) {
        press(at, 1, 0, 700);
        release(at);
        press(at, 1, 0, 20);
        release(at);
    };
    doubleClick(handleCentre(display, 2));
    EXPECT_EQ(curve->numPoints, 2) << "on a handle";
    EXPECT_EQ(cumulativeTimes(curve), (std::vector<double>{300.0, 600.0}));

    doubleClick(plotPoint(display, 800.0, 0.9));
    ASSERT_EQ(curve->numPoints, 3) << "past the last point";
    // The new point's time is its distance from the last one, 800 - 600 = 200. The tolerance
    // covers the rounding of the click to whole pixels.
    EXPECT_NEAR(curve->getPoint(2)->timeMs, 200.0, 3.0);
    EXPECT_NEAR(curve->getPoint(2)->level, 0.9f, 0.01f);
    EXPECT_EQ(curve->getPoint(1)->timeMs, 300.0) << "the others stay";
    EXPECT_GT(shaper->getTableRebuildCount(), rebuilds) << "the effect renders its tables again";
    // Three points and the start level make four handles.
    EXPECT_EQ(int32_t(display->getCurveEditor()->handles.size()), 4);
}

TEST_F(FXCurveDisplaysTest, APointDraggedCloserThanFifteenStopsThereAndTheNextPointStays)
{
    Merra::CFXWaveshaperEnvelopeDisplay* display = placeWaveshaper();
    ASSERT_NE(display, nullptr);
    shapeCurve(display, {{300.0, 0.3f}, {300.0, 0.6f}, {300.0, 0.9f}});
    libFX::CNPointEnvelope* curve = display->getCurve();
    // Handle 2 is the middle point, at 600 between neighbours at 300 and 900.
    const Merra::CPoint from = handleCentre(display, 2);
    press(from);
    // Towards the first point, then beyond the following one.
    for (double t : {500.0, 400.0, 310.0, 302.0, 200.0})
        moveTo(plotPoint(display, t, 0.6));
    // The point stops at 315, which is 15 after its neighbour, although the pointer goes on past
    // it to 200. The following distance must grow to 585 for the next point to remain at 900.
    EXPECT_NEAR(curve->getPoint(1)->timeMs, 15.0, 1e-9);
    EXPECT_NEAR(cumulativeTimes(curve)[2], 900.0, 1e-9) << "the next point keeps its place";
    // Still the same drag, as no button was released: the point has to leave its lower limit again
    // and then stops at 885, 15 before the next one.
    for (double t : {700.0, 890.0, 950.0})
        moveTo(plotPoint(display, t, 0.6));
    EXPECT_NEAR(curve->getPoint(2)->timeMs, 15.0, 1e-9);
    EXPECT_NEAR(cumulativeTimes(curve)[2], 900.0, 1e-9);
    release(plotPoint(display, 950.0, 0.6));
}

TEST_F(FXCurveDisplaysTest, ARightClickOpensNoMenuWithOnlyTwoHandles)
{
    Merra::CFXWaveshaperEnvelopeDisplay* display = placeWaveshaper();
    ASSERT_NE(display, nullptr);
    struct Case {
        std::vector<std::pair<double, float>> points;
        bool menu;
    };
    // One point and the start level are two handles, which is too few for the menu. A second point
    // makes three and the menu opens.
    const Case cases[] = {{{{600.0, 0.6f}}, false}, {{{300.0, 0.3f}, {300.0, 0.6f}}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points.size());
        shapeCurve(display, c.points);
        const Merra::CPoint at = handleCentre(display, 1);
        press(at, 3);
        release(at, 3, FakeWindowInput::kRightHeld);
        Merra::CCustomOptionMenu* menu = display->getCurveEditor()->getMenu();
        EXPECT_EQ(menu->getOpenContainer() != nullptr, c.menu);
        // The open menu is closed before the test ends, so it does not remain over the frame.
        if (menu->getOpenContainer())
            menu->closePopup();
    }
}

TEST_F(FXCurveDisplaysTest, DraggingAPointChangesWhatTheEffectMakesOfASine)
{
    Merra::CFXWaveshaperEnvelopeDisplay* display = placeWaveshaper();
    ASSERT_NE(display, nullptr);
    shaper->getProperty(CFXWaveshaper::kMix)->setValue(1.0f);
    // The two points lie on the diagonal, so the curve starts as a straight line and a lowered
    // middle point is a clear change.
    shapeCurve(display, {{500.0, 0.5f}, {500.0, 1.0f}});
    // The points were written past the usual editing, so the table is rebuilt by hand for the
    // first rendering. After the drag there is no such call: the edit itself must make the effect
    // use the new curve.
    shaper->rebuildTransferTable();
    auto render = [&] {
        std::vector<float> out;
        std::vector<float> in(64), left(64), right(64);
        FXTransport transport;
        transport.tempo = 120.0f;
        for (int block = 0; block < 40; ++block) {
            // The phase runs on from block to block and starts from 0 in each rendering, so the
            // two results can be compared sample by sample. One period is 100 samples, and the
            // peak of 0.5 lies at the input level of the point that is dragged.
            for (int i = 0; i < 64; ++i)
                in[size_t(i)] = 0.5f * float(std::sin(2.0 * M_PI * 441.0 * double(block * 64 + i) / 44100.0));
            float* inputs[2] = {in.data(), in.data()};
            float* outputs[2] = {left.data(), right.data()};
            shaper->process(inputs, outputs, &transport, 64);
            // The first 20 blocks let the effect settle. The other 20 give 1280 samples, more than
            // twelve periods.
            if (block >= 20)
                out.insert(out.end(), left.begin(), left.end());
        }
        return out;
    };
    const std::vector<float> before = render();
    const Merra::CPoint from = handleCentre(display, 1);
    press(from);
    moveTo(Merra::CPoint(from.x, from.y + 60));
    release(Merra::CPoint(from.x, from.y + 60));
    // Makes sure the drag really lowered the point before the sound is judged.
    ASSERT_LT(display->getCurve()->getPoint(0)->level, 0.4f);
    const std::vector<float> after = render();
    double difference = 0.0, level = 0.0;
    for (size_t i = 0; i < before.size(); ++i) {
        // The squared differences are set against the energy of the first output, so the limit of
        // 0.05 means a change of 5 % however loud the effect is. A silent first output is ruled
        // out before the division.
        difference += double(after[i] - before[i]) * double(after[i] - before[i]);
        level += double(before[i]) * double(before[i]);
    }
    ASSERT_GT(level, 0.0);
    EXPECT_GT(std::sqrt(difference / level), 0.05) << "the lowered point reshapes the output";
}

}  // namespace
