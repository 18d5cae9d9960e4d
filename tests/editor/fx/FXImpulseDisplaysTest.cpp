// The impulse effect's scope, envelope and LOAD button: the scope's columns by frame count and
// its drawing at a fractional width, the envelope's handles, right clicks, point and segment
// drags (the straight-line hold, fine steps with shift), and the button's flash, dialog and load.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../CenterAreaFixtures.h"
#include "Controls/Merra_CFileSelector.h"
#include "FXStereoVintageFixtures.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/fx/CFXImpulseEditor.h"
#include "source/editor/fx/ImpulseDisplays.h"
#include "source/fx/CImpulseLoader.h"
#include "source/fx/effects/CFXImpulse.h"
#include "support/DisplayCanvas.h"
#include "support/ImpulseTestSupport.h"
#include "support/ScratchConfig.h"
#include "support/TestSupport.h"

namespace {

using fxstereovintagetest::kInsertBus;
using gui::RawInput;
using testsupport::FakeWindowInput;
using Envelope = Merra::CFXImpulseEnvelope;

// SetUp casts the effect placed under this id to CFXImpulse without a check, so the id and that
// cast have to change together.
constexpr int32_t kScopeImpulseId = 9;

// The sum of the three channel differences, from 0 for equal colours to 765 for black against
// white. Alpha is ignored. The handle test reads below 40 as the handle's colour and above 60 as
// something else.
int impulseColourDistance(const Merra::CColor& a, const Merra::CColor& b)
{
    return std::abs(int(a.red) - int(b.red)) + std::abs(int(a.green) - int(b.green)) + std::abs(int(a.blue) - int(b.blue));
}

// The columns of a 40-pixel scope after an impulse of the given channels.
std::vector<Merra::CFXImpulseScope::Column> scopeColumnsOf(std::vector<float> left, std::vector<float> right)
{
    Merra::CFXImpulseScope scope(Merra::CRect(0, 0, 40, 30));
    float* channels[2] = {left.data(), right.data()};
    scope.setImpulse(channels, int32_t(left.size()));
    std::vector<Merra::CFXImpulseScope::Column> columns;
    for (int32_t i = 0; i < scope.getColumnCount(); ++i)
        columns.push_back(scope.getColumn(i));
    return columns;
}

// Each test gets a fresh impulse effect in the insert bus and works on its envelope through real
// mouse events. The helpers convert between the envelope's own coordinates, the frame's
// coordinates and plain parameter values.
class FXImpulseDisplaysTest : public fxstereovintagetest::FXStereoVintageTest {
protected:
    // The base has to be set up first, as place() and editorOf() work on what it builds. A failed
    // assertion here keeps the test body from running, so the tests use the pointers without
    // checking them.
    void SetUp() override
    {
        FXStereoVintageTest::SetUp();
        effect = static_cast<CFXImpulse*>(place(kInsertBus, kScopeImpulseId));
        editor = dynamic_cast<Merra::CFXImpulseEditor*>(editorOf(kInsertBus));
        ASSERT_NE(editor, nullptr);
        envelope = editor->getEnvelope();
        ASSERT_NE(envelope, nullptr);
    }
    Ostra::ParameterProperty* role(int32_t r) const { return envelope->getParameterAt(r); }
    // Converts the normalized value back to the plain range, the one setValue() takes, so results
    // can be compared with what a test has set.
    float plainOf(int32_t r) const
    {
        Ostra::ParameterProperty* parameter = role(r);
        return float(parameter->fromNormalized(parameter->getNormalized()));
    }
    // The target's point is relative to the envelope, while mouse events and canvas pixels count
    // from the frame. localToFrame changes the point in place, hence the copy.
    Merra::CPoint targetInFrame(int32_t target) const
    {
        Merra::CPoint p = envelope->getTarget(target).point;
        envelope->localToFrame(p);
        return p;
    }
    // Events carry whole pixels, so the point is rounded to the nearest one. That rounding is one
    // reason why dragged values are compared with a tolerance.
    void pressAt(const Merra::CPoint& p, uint32_t button = 1)
    {
        send(RawInput::kButtonPress, int(std::lround(p.x)), int(std::lround(p.y)), button, 0);
    }
    // The held mask tells the view which button and modifier keys are down during the move; a
    // caller adds kShiftHeld to it for fine steps.
    void moveHeld(double x, double y, uint32_t held = FakeWindowInput::kLeftHeld)
    {
        send(RawInput::kMotion, int(std::lround(x)), int(std::lround(y)), 0, held, 20);
    }
    // This is a release of button 1 only. The right click test sends its own release for button 3.
    void releaseAt(double x, double y, uint32_t held = FakeWindowInput::kLeftHeld)
    {
        send(RawInput::kButtonRelease, int(std::lround(x)), int(std::lround(y)), 1, held, 20);
    }

    // Set anew by SetUp for each test and not deleted here.
    CFXImpulse* effect = nullptr;
    Merra::CFXImpulseEditor* editor = nullptr;
    Envelope* envelope = nullptr;
};

// ---- Scope ------------------------------------------------------------------------------------------

TEST(FXImpulseScopeColumns, FewerFramesInterpolateMoreGiveExtremesAndNoneClear)
{
    testsupport::ScratchConfig config;
    // A ramp stretched over four times as many columns stays a ramp; the last sample holds.
    {
        // Ten frames on forty columns put column i at sample i / 4. Column 6 lies at 1.5, halfway
        // between 0.1 and 0.2, and gives 0.15.
        std::vector<float> left(10), right(10);
        for (size_t k = 0; k < 10; ++k) {
            left[k] = float(k) / 10.0f;
            right[k] = -left[k];
        }
        const auto columns = scopeColumnsOf(left, right);
        ASSERT_EQ(columns.size(), 40u);
        for (size_t i = 0; i < columns.size(); ++i) {
            SCOPED_TRACE(i);
            // The ramp reaches the last sample's 0.9 at column 36. Columns 37 to 39 have no later
            // sample to interpolate towards and stay at 0.9 where the line would go on to 0.975.
            const float expected = std::min(float(i) / 40.0f, 0.9f);
            EXPECT_NEAR(columns[i].max, expected, 1e-6);
            EXPECT_NEAR(columns[i].min, -expected, 1e-6);
        }
    }
    // More frames than columns: each column spans its whole samples, both channels.
    struct Spike {
        int32_t sample;
        float left, right;
        int32_t column;  // -1: a sample no column covers
    };
    struct Case {
        int32_t frames;
        std::vector<Spike> spikes;
    };
    // With 160 frames a column covers four: sample 30 falls in column 7, 83 in 20, 159 in 39. With
    // 100 frames the step is 2.5 but only whole samples count: column 2 starts at 5, column 39 at
    // 97.5 cut to 97, and sample 99 is left to no column, so its large spike must not show.
    const Case cases[] = {
        {160, {{30, 0.8f, 0.0f, 7}, {83, 0.0f, -0.6f, 20}, {159, 0.3f, -0.2f, 39}}},
        {100, {{97, 0.4f, 0.0f, 39}, {99, 0.9f, -0.9f, -1}, {5, -0.7f, 0.2f, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        std::vector<float> left(size_t(c.frames), 0.0f), right(size_t(c.frames), 0.0f);
        for (const Spike& s : c.spikes) {
            left[size_t(s.sample)] = s.left;
            right[size_t(s.sample)] = s.right;
        }
        const auto columns = scopeColumnsOf(left, right);
        for (size_t i = 0; i < columns.size(); ++i) {
            // Both extremes start at 0 because the samples around a spike are silent. Column 7 of
            // the first case therefore has a maximum of 0.8 and a minimum of 0. The comparison is
            // exact, as extremes are picked from the samples and not calculated.
            float low = 0.0f, high = 0.0f;
            for (const Spike& s : c.spikes)
                if (s.column == int32_t(i)) {
                    low = std::min({low, s.left, s.right});
                    high = std::max({high, s.left, s.right});
                }
            EXPECT_EQ(columns[i].min, low) << "column " << i;
            EXPECT_EQ(columns[i].max, high) << "column " << i;
        }
    }
    // No frames clear what was shown; missing channels change nothing.
    Merra::CFXImpulseScope scope(Merra::CRect(0, 0, 40, 30));
    std::vector<float> full(80, 0.5f);
    float* channels[2] = {full.data(), full.data()};
    scope.setImpulse(channels, 80);
    // The scope must show something first, or the two checks after it would pass on an empty one.
    ASSERT_EQ(scope.getColumn(10).max, 0.5f);
    // One null channel is enough for the call to be ignored: the left one is valid here, and the
    // old columns stay.
    float* missing[2] = {full.data(), nullptr};
    scope.setImpulse(missing, 80);
    EXPECT_EQ(scope.getColumn(10).max, 0.5f);
    // The channels are valid this time and only the count is zero. That clears every column,
    // unlike the call with a missing channel.
    scope.setImpulse(channels, 0);
    for (int32_t i = 0; i < scope.getColumnCount(); ++i) {
        EXPECT_EQ(scope.getColumn(i).min, 0.0f);
        EXPECT_EQ(scope.getColumn(i).max, 0.0f);
    }
}

TEST(FXImpulseScopeColumns, AFractionalWidthDrawsOneBarPerColumnAndNoMore)
{
    testsupport::ScratchConfig config;
    // The width is 100.5, and the fraction is dropped: 100 columns, not 101.
    Merra::CFXImpulseScope scope(Merra::CRect(10, 10, 110.5, 60));
    ASSERT_EQ(scope.getColumnCount(), 100);
    // Three frames per column, left at 0.5 and right at -0.5, give every column the same bar,
    // symmetric about the middle.
    std::vector<float> up(300, 0.5f), down(300, -0.5f);
    float* channels[2] = {up.data(), down.data()};
    scope.setImpulse(channels, 300);
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 130, 70);
    canvas->paint(Merra::CColor(0, 0, 0, 255));
    // The colours are set before the draw. With frame and background black and the bars white, the
    // red channel alone tells whether a pixel is lit.
    scope.frameColor = Merra::CColor(0, 0, 0, 255);  // only the bars show
    scope.scopeColor = Merra::CColor(255, 255, 255, 255);
    scope.draw(canvas->context());
    canvas->finish();
    // Bars from cy - h/2 to cy + h/2: the middle row and a row a fifth of h up are lit.
    for (int x = 10; x < 110; ++x) {
        // Row 35 is the middle of the scope, which runs from 10 to 60. The limit of 60 out of 255
        // accepts a bar that covers its pixel only in part.
        EXPECT_GT(canvas->at(x, 35).red, 60) << "bar at " << x;
        EXPECT_GT(canvas->at(x, 30).red, 60) << "bar at " << x;
    }
    // Column 110 is not checked, because the scope's edge at 110.5 runs through it; 111 is the
    // first pixel wholly outside.
    EXPECT_LT(canvas->at(111, 35).red, 20) << "nothing right of the last column";
}

// ---- Envelope -----------------------------------------------------------------------------------------

TEST_F(FXImpulseDisplaysTest, AnAttackTimeOfZeroHidesTheStartHandleAndPutsTheAttackOnTheLeftEdge)
{
    // The start handle is put at half height. With an attack time of 0 both points lie on the left
    // edge, so only the difference between this level and the attack level keeps the two sampled
    // pixels apart.
    role(Envelope::kStartLevel)->setValue(0.5f);
    const Merra::CColor handle = Merra::getSkinFile()->kDisplayTextColorDARK;
    struct Case {
        float attackTime;
        bool startHandle;
    };
    for (const Case c : {Case{0.25f, true}, Case{0.0f, false}}) {
        SCOPED_TRACE(c.attackTime);
        role(Envelope::kAttackTime)->setValue(c.attackTime);
        EXPECT_EQ(envelope->getAttackTime(), c.attackTime);
        const Merra::CPoint start = targetInFrame(Envelope::kStartPoint);
        const Merra::CPoint attack = targetInFrame(Envelope::kAttackPoint);
        // The attack time is a fraction of the area's width: 0.25 on an area 200 wide puts the
        // attack 50 pixels right of the start, and 0 puts it at the same x.
        EXPECT_NEAR(attack.x - start.x, c.attackTime * envelope->getArea().getWidth(), 1e-3);
        // Painted after the parameter has changed, so each case reads a picture of its own.
        auto canvas = paint();
        const int distance = impulseColourDistance(canvas->at(int(start.x) + 1, int(start.y)), handle);
        if (c.startHandle)
            EXPECT_LT(distance, 40) << "the start handle";
        else
            EXPECT_GT(distance, 60) << "no start handle";
        EXPECT_LT(impulseColourDistance(canvas->at(int(attack.x) + 1, int(attack.y)), handle), 40) << "the attack handle";
    }
}

TEST_F(FXImpulseDisplaysTest, ARightClickOnAPointOpensAndClosesItsEditAtOnceAndChangesNothing)
{
    const float level = plainOf(Envelope::kAttackLevel), time = plainOf(Envelope::kAttackTime);
    const Merra::CPoint at = targetInFrame(Envelope::kAttackPoint);
    // Edits recorded before the click are dropped, so that the lists below hold what this press
    // causes and nothing else.
    recorder.beganEdits.clear();
    recorder.endedEdits.clear();
    pressAt(at, 3);
    // A point edits two parameters, the level first and then the time; the comparison depends on
    // that order.
    const std::vector<Ostra::IPluginParameter*> both = {role(Envelope::kAttackLevel), role(Envelope::kAttackTime)};
    EXPECT_EQ(recorder.beganEdits, both);
    EXPECT_EQ(recorder.endedEdits, both) << "ended with the press";
    // Had the press started a drag, moving twenty pixels both ways would change level and time.
    // The unchanged values below show that it did not.
    moveHeld(at.x + 20, at.y + 20, FakeWindowInput::kRightHeld);
    send(RawInput::kButtonRelease, int(at.x + 20), int(at.y + 20), 3, FakeWindowInput::kRightHeld, 20);
    EXPECT_EQ(plainOf(Envelope::kAttackLevel), level);
    EXPECT_EQ(plainOf(Envelope::kAttackTime), time);
    // Still two entries: the release must not end the same edits a second time.
    EXPECT_EQ(recorder.endedEdits.size(), 2u);
}

TEST_F(FXImpulseDisplaysTest, ASegmentDragHoldsAtTheStraightLineForAboutFourPixels)
{
    // An attack from level 0 to 1 over 0.3 of the width gives a slanted segment to take hold of. A
    // normalized curve of 0.5 is the straight line, and the drag starts below it at 0.4.
    role(Envelope::kAttackTime)->setValue(0.3f);
    role(Envelope::kAttackLevel)->setValue(1.0f);
    role(Envelope::kStartLevel)->setValue(0.0f);
    role(Envelope::kAttackCurve)->setNormalizedAndNotify(0.4f);
    const Merra::CPoint at = targetInFrame(Envelope::kAttackSegment);
    // Makes sure that a press at this spot takes the segment and not one of the points at its
    // ends.
    ASSERT_EQ(envelope->findTarget(envelope->getTarget(Envelope::kAttackSegment).point), Envelope::kAttackSegment);
    // The attack rises: a drag down bends it towards and past the straight line.
    std::vector<double> values = dragThrough(role(Envelope::kAttackCurve), int(std::lround(at.x)),
                                             int(std::lround(at.y)), int(std::lround(at.y)) + 40);
    // Each pixel adds 0.005, so from 0.4 the drag reads 0.405 after the first, 0.495 after the
    // nineteenth and reaches 0.5 at the twentieth. There it must stay for four or five moves
    // before 0.505 follows.
    int held = 0, first = -1;
    for (size_t i = 0; i < values.size(); ++i)
        if (std::fabs(values[i] - 0.5) < 1e-6) {
            ++held;
            first = first < 0 ? int(i) : first;
        }
    EXPECT_GE(held, 4);
    EXPECT_LE(held, 5);
    // Stops here if 0.5 was never reached or came first, since the checks below index the value
    // before it.
    ASSERT_GT(first, 0);
    EXPECT_NEAR(values[0], 0.405, 1e-4) << "no jump at the press";
    EXPECT_NEAR(values[size_t(first - 1)], 0.495, 1e-4);
    EXPECT_NEAR(values[size_t(first + held)], 0.505, 1e-4) << "it goes on from the straight line";
}

TEST_F(FXImpulseDisplaysTest, ShiftSlowsASegmentDragAndItsReleaseContinuesAtTheCoarseStep)
{
    role(Envelope::kAttackTime)->setValue(0.3f);
    role(Envelope::kAttackLevel)->setValue(1.0f);
    role(Envelope::kStartLevel)->setValue(0.0f);
    // Starting at 0.3 keeps the whole drag below 0.5: ten plain moves add 0.05 and the twenty
    // after them about 0.03 more. The hold at the straight line therefore never disturbs the steps
    // measured here.
    role(Envelope::kAttackCurve)->setNormalizedAndNotify(0.3f);
    Ostra::ParameterProperty* bend = role(Envelope::kAttackCurve);
    const Merra::CPoint at = targetInFrame(Envelope::kAttackSegment);
    pressAt(at);
    std::vector<double> plain, shifted, released;
    // One y runs on through all three loops, so every move is exactly one pixel further than the
    // last, also where shift goes down or up.
    int y = int(std::lround(at.y));
    for (int i = 0; i < 10; ++i) {
        moveHeld(at.x, ++y);
        plain.push_back(bend->getNormalized());
    }
    for (int i = 0; i < 10; ++i) {
        moveHeld(at.x, ++y, FakeWindowInput::kLeftHeld | FakeWindowInput::kShiftHeld);
        shifted.push_back(bend->getNormalized());
    }
    for (int i = 0; i < 10; ++i) {
        moveHeld(at.x, ++y);
        released.push_back(bend->getNormalized());
    }
    releaseAt(at.x, y);
    // The move that brings or drops shift may still take the step before; none jumps.
    struct Phase {
        const char* name;
        const std::vector<double>& values;
        double previous;
        double step;
    };
    // Built after the loops, because each phase measures its first step from the last value of the
    // phase before. With shift a pixel counts a tenth of the plain step; once shift is let go it
    // counts 0.0025, half of the plain one.
    const Phase phases[] = {{"plain", plain, 0.3, 0.005},
                            {"with shift", shifted, plain.back(), 0.0005},
                            {"shift let go", released, shifted.back(), 0.0025}};
    for (const Phase& p : phases) {
        SCOPED_TRACE(p.name);
        // The first move of a phase has a range in place of a fixed step: it must go forward, by
        // no more than one plain step. The exact step is checked from the second move on.
        EXPECT_GT(p.values[0] - p.previous, 0.0);
        EXPECT_LE(p.values[0] - p.previous, 0.005 + 2e-5);
        for (size_t i = 1; i < p.values.size(); ++i)
            EXPECT_NEAR(p.values[i] - p.values[i - 1], p.step, 2e-5) << "move " << i;
    }
}

TEST_F(FXImpulseDisplaysTest, PointDragsSetLevelAndTimeAndTheReleaseLeftOfTheAttackGivesZero)
{
    role(Envelope::kAttackTime)->setValue(0.5f);
    role(Envelope::kReleaseTime)->setValue(0.5f);
    const Merra::CRect area = envelope->getArea();
    // The area's corner is converted to frame coordinates once; the drags below add fractions of
    // width and height to it.
    Merra::CPoint origin(area.left, area.top);
    envelope->localToFrame(origin);
    const double w = area.getWidth(), h = area.getHeight();
    struct Case {
        const char* name;
        int32_t target;
        double toX, toY;  // fractions of the area
        int32_t levelRole, timeRole;
        float level, time;
    };
    // The cases build on each other. The first leaves the attack at 0.3, so the release has the
    // remaining 0.7 to itself: 0.65 gives (0.65 - 0.3) / 0.7 = 0.5, and 0.1 lies left of the
    // attack and gives 0. Levels count from the bottom, so 0.25 down is 0.75.
    const Case cases[] = {
        {"attack", Envelope::kAttackPoint, 0.3, 0.25, Envelope::kAttackLevel, Envelope::kAttackTime, 0.75f, 0.3f},
        {"release right of the attack", Envelope::kReleasePoint, 0.65, 0.5, Envelope::kReleaseLevel,
         Envelope::kReleaseTime, 0.5f, 0.5f},
        {"release left of the attack", Envelope::kReleasePoint, 0.1, 0.9, Envelope::kReleaseLevel,
         Envelope::kReleaseTime, 0.1f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.beganEdits.clear();
        recorder.endedEdits.clear();
        const std::vector<Ostra::IPluginParameter*> edited = {role(c.levelRole), role(c.timeRole)};
        pressAt(targetInFrame(c.target));
        // If the press had taken another target, the values below would be checked on the wrong
        // parameters.
        ASSERT_EQ(envelope->getDragTarget(), c.target);
        EXPECT_EQ(recorder.beganEdits, edited) << "begun at the press";
        moveHeld(origin.x + c.toX * w, origin.y + c.toY * h);
        // However far the pointer moves, the edit stays open until the button goes up.
        EXPECT_TRUE(recorder.endedEdits.empty());
        releaseAt(origin.x + c.toX * w, origin.y + c.toY * h);
        EXPECT_EQ(recorder.endedEdits, edited) << "ended at the release";
        EXPECT_NEAR(plainOf(c.levelRole), c.level, 0.01f);
        EXPECT_NEAR(plainOf(c.timeRole), c.time, 0.01f);
    }

    // With the attack at the far end no width remains for the release: dragged onto that
    // end, its time is 0, never a division by nothing.
    role(Envelope::kAttackTime)->setValue(1.0f);
    // Attack and release now share the right edge. Levels of 1 and 0.5 keep their handles apart,
    // so the press finds the release point.
    role(Envelope::kAttackLevel)->setValue(1.0f);
    role(Envelope::kReleaseLevel)->setValue(0.5f);
    pressAt(targetInFrame(Envelope::kReleasePoint));
    ASSERT_EQ(envelope->getDragTarget(), Envelope::kReleasePoint);
    moveHeld(origin.x + w, origin.y + 0.25 * h);
    releaseAt(origin.x + w, origin.y + 0.25 * h);
    EXPECT_EQ(plainOf(Envelope::kReleaseTime), 0.0f);
    EXPECT_NEAR(plainOf(Envelope::kReleaseLevel), 0.75f, 0.01f);
}

// ---- LOAD -----------------------------------------------------------------------------------------------

TEST_F(FXImpulseDisplaysTest, LoadFlashesFadesAndLoadsTheChosenSample)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("qv-impulse-picker");
    const std::filesystem::path wav = folder / "Plate.wav";
    {
        // A decaying sine of 2500 frames, the same in both channels; its length is how the test
        // recognises the loaded sample later.
        std::vector<float> samples(2500, 0.0f);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = float(std::exp(-double(i) / 600.0) * std::sin(double(i) * 0.37));
        const fxtest::Bytes bytes = fxtest::floatWav(44100, samples, samples);
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before a click loads it.
        std::ofstream(wav, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<Merra::CFileSelector::Request> requests;
    Merra::CFileSelector::installBackend([&](const Merra::CFileSelector::Request& request, std::vector<std::string>& paths) {
        requests.push_back(request);
        paths = {wav.string()};
        return true;
    });
    Merra::CImpulsePicker* picker = editor->getPicker();
    ASSERT_NE(picker, nullptr);
    const Merra::CRect r = picker->getViewSize();
    const int px = int(r.left) + 4, py = int((r.top + r.bottom) / 2);
    // The flash's fill over black: its brightest channel tells its alpha.
    const Merra::CColor fill = Merra::getSkinFile()->kDisplayColor3;
    // Over black a channel shows its own value times the alpha. If the brightest one is 200, an
    // alpha of 155 gives about 122, which flashAlpha() turns back into 155. One colour level is
    // then worth 255 / 200 of alpha, hence the tolerance used in the loop.
    const int full = std::max({int(fill.red), int(fill.green), int(fill.blue)});
    ASSERT_GT(full, 60);
    // Every call draws the button and so counts as a paint: it moves the fade on by one step. An
    // extra call anywhere would shift the expected sequence.
    auto flashAlpha = [&] {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, int(r.right) + 10, int(r.bottom) + 10);
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        picker->draw(canvas->context());
        canvas->finish();
        const Merra::CColor c = canvas->at(px, py);
        return 255.0 * double(std::max({int(c.red), int(c.green), int(c.blue)})) / double(full);
    };
    EXPECT_NEAR(flashAlpha(), 0.0, 3.0) << "no flash before a click";

    // The second round shows that the flash starts afresh after a full fade and that the dialog
    // opens again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        send(RawInput::kButtonPress, px, py, 1, 0);
        send(RawInput::kButtonRelease, px, py, 1, FakeWindowInput::kLeftHeld, 20);
        ASSERT_EQ(requests.size(), size_t(round + 1)) << "a dialog at every click";
        // The sample is in the engine as soon as the release has been handled; nothing has to be
        // pumped or waited for.
        EXPECT_EQ(effect->getEngine().getLength(), 2500);
        EXPECT_TRUE(picker->isDirty());
        // The flash starts above the alpha limit and fades by 30 per paint.
        for (int expected : {180, 180, 180, 155, 125, 95, 65, 35, 5, 0})
            EXPECT_NEAR(flashAlpha(), expected, 255.0 / full + 2.0);
        // The first three values are cut off at 180: counting back by 30 from 155 gives 185, 215
        // and 245. The fade ends at 0 after 5, not below it, and the button stops asking for
        // paints.
        EXPECT_FALSE(picker->isDirty()) << "the fade is over";
    }
    centerareatest::writeFramePngIfAsked(frame.get(), "fx_CFXImpulseEditor", 1.0);
    // The reference stays valid because the vector no longer grows: the replacement installed
    // further down records nothing.
    const Merra::CFileSelector::Request& request = requests[0];
    EXPECT_EQ(request.kind, 1);
    EXPECT_EQ(request.title, "Select Impulse");
    ASSERT_EQ(request.types.size(), 2u);
    EXPECT_EQ(request.types[0].description, "Impulse Samples");
    ASSERT_EQ(request.types[0].getExtensionCount(), 3);
    EXPECT_STREQ(request.types[0].getExtension(0), "wav");
    EXPECT_STREQ(request.types[0].getExtension(1), "aif");
    EXPECT_STREQ(request.types[0].getExtension(2), "aiff");
    EXPECT_EQ(request.types[1].description, "All Files");
    EXPECT_STREQ(request.types[1].getExtension(0), "*");
    EXPECT_TRUE(request.startFolder.empty() || request.startFolder.find("Plate") == std::string::npos);

    // A cancelled dialog loads nothing and still flashes.
    Merra::CFileSelector::installBackend(
        [](const Merra::CFileSelector::Request&, std::vector<std::string>&) { return false; });
    // The length is still that of the file loaded above, so a cancelled dialog must also leave the
    // earlier sample in place.
    const int32_t length = effect->getEngine().getLength();
    send(RawInput::kButtonPress, px, py, 1, 0);
    send(RawInput::kButtonRelease, px, py, 1, FakeWindowInput::kLeftHeld, 20);
    // Nothing has been drawn since the click, so the flash still has its full start value.
    EXPECT_EQ(picker->getFlash(), Merra::CImpulsePicker::kFlashStart);
    EXPECT_EQ(effect->getEngine().getLength(), length);
    // Takes the replacement dialog out again, so later tests in the same process do not get it.
    Merra::CFileSelector::installBackend(nullptr);
    std::filesystem::remove_all(folder);
}

}  // namespace
