// The mini slider: its bars by orientation, the modulation bar, drags and fine drags through the
// fake window system, steps, the middle-button reset, the wheel, drops on a disabled slider, and
// its type and copy.
#include "source/editor/widgets/CMiniSlider.h"

#include <gtest/gtest.h>

#include <memory>

#include "SliderButtonFixtures.h"
#include "source/editor/EditorNotifications.h"
#include "source/engine/CoreNotifications.h"
#include "support/FakeWindowInput.h"

namespace cminislidertest {

namespace {

using Merra::CMiniSlider;
using Merra::CPoint;
using Merra::CRect;
using sliderbuttontest::kBlack;
using sliderbuttontest::runOf;

const Merra::CColor kElementColour(205, 138, 73, 255);  // the skin's slider element
const Merra::CColor kBlue(90, 190, 255, 255);  // the modulation bar

// A target of the test's own whose scaled amount the test sets.
struct AmountTarget {
    // The record points into this object's two arrays, so the object must stay in place and
    // outlive every control bound to the record.
    explicit AmountTarget(CQuorvel* core)
    {
        record = createModTarget(nullptr, "test.amount", "Amount", values, nullptr, -1, 0, nullptr);
        record->offsets = offsets;
        record->core = core;
        record->shownPeakValue = record->shownPeakOffset = -1000.0f;
    }
    // Frees the record alone; the arrays it points to are members and go with the object.
    ~AmountTarget() { safeFree(record); }
    // Zeroed, so the target carries no modulation until a test sets the first entry.
    float values[80] = {};
    float offsets[80] = {};
    mod_target_t* record = nullptr;
};

using MiniSliderDrawing = sliderbuttontest::SliderButtonTest;

// A bar covers travel x value + 1 pixels, where the travel is the length less one: 100 x 0.5 + 1 =
// 51. A value of 0 therefore still shows one pixel. From the right or the bottom the same count
// ends at 120, so 51 pixels run from 70 to 120.
TEST_F(MiniSliderDrawing, TheValueBarGrowsFromTheOrientationsEdge)
{
    // A 101-pixel slider: R - L = 101 across, or B - T = 101 down.
    const CRect across(20, 20, 121, 30);
    const CRect down(200, 20, 210, 121);
    struct Row {
        const char* name;
        int32_t orientation;
        float value;
        bool horizontal;
        int count, first, last;
    };
    const Row rows[] = {
        {"left, 0: one pixel", CMiniSlider::kFromLeft, 0.0f, true, 1, 20, 20},
        {"left, 1: all 101", CMiniSlider::kFromLeft, 1.0f, true, 101, 20, 120},
        {"right, 0.5", CMiniSlider::kFromRight, 0.5f, true, 51, 70, 120},
        {"top, 0.5", CMiniSlider::kFromTop, 0.5f, false, 51, 20, 70},
        {"bottom, 0.5", CMiniSlider::kFromBottom, 0.5f, false, 51, 70, 120},
        {"bottom, 0: one pixel", CMiniSlider::kFromBottom, 0.0f, false, 1, 120, 120},
        {"no orientation: the whole rectangle", 7, 0.2f, true, 101, 20, 120},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An orientation outside the four known ones ignores the value: 0.2 would give 21 pixels,
        // but the last row expects all 101.
        CMiniSlider slider(row.horizontal ? across : down, nullptr, nullptr, row.orientation, nullptr);
        slider.setValue(row.value);
        displaytest::AggCanvas canvas(400, 200);
        canvas.paint(kBlack);
        slider.draw(canvas.context());
        // The run is read along the middle of the 10-pixel thickness, at y 25 across or x 205
        // down, so the slider's long edges don't disturb it.
        const sliderbuttontest::Run run = runOf(canvas, kElementColour, row.horizontal ? 25 : 205, row.horizontal);
        EXPECT_EQ(run.count, row.count);
        EXPECT_EQ(run.first, row.first);
        EXPECT_EQ(run.last, row.last);
        EXPECT_EQ(runOf(canvas, kBlue, row.horizontal ? 25 : 205, row.horizontal).count, 0) << "nothing bound";
        // Drawing clears the dirty mark that setting the value may have left.
        EXPECT_FALSE(slider.isDirty());
    }
}

TEST_F(MiniSliderDrawing, TheSkinKeyGivesRectangleAndColour)
{
    // Built from a skin key, the slider takes its rectangle and bar colour from that entry. Built
    // from a rectangle, as below, it falls back to the skin's general slider element.
    CMiniSlider slider("test.minislider", nullptr, nullptr, CMiniSlider::kFromLeft, nullptr);
    EXPECT_EQ(modwidgettest::rectText(slider.getViewSize()), "(20, 20, 121, 30)");
    EXPECT_TRUE(modwidgettest::sameColour(slider.getBarColor(), sliderbuttontest::kSliderColour, 0));
    EXPECT_FLOAT_EQ(slider.getWheelInc(), 0.05f);
    CMiniSlider plain(CRect(0, 0, 10, 10), nullptr, nullptr, CMiniSlider::kFromLeft, nullptr);
    EXPECT_TRUE(modwidgettest::sameColour(plain.getBarColor(), kElementColour, 0)) << "element 14";
}

TEST_F(MiniSliderDrawing, TheBlueBarShowsModulationAndOnlyModulation)
{
    viewtree::FakeParameter parameter;
    parameter.value = 0.2;
    // Parameter and target are declared before the slider, so they are destroyed after it and its
    // pointers stay valid to the end.
    AmountTarget target(core);
    CMiniSlider slider(CRect(20, 20, 121, 30), nullptr, nullptr, CMiniSlider::kFromLeft, &parameter);
    static_cast<Merra::IModControl&>(slider).setModTarget(target.record, &parameter);
    slider.setIdleMode(0);
    slider.setValue(0.2f);
    // Each call paints on a fresh black canvas, because the modulation bar is added to what is
    // already there and a second paint on top would change its colour.
    auto blueRun = [&] {
        displaytest::AggCanvas canvas(400, 200);
        canvas.paint(kBlack);
        slider.draw(canvas.context());
        return runOf(canvas, kBlue, 25, true, 4);
    };
    // The modulated value is refreshed by the idle notification and not by drawing, so each change
    // of the target below is followed by one before anything is checked.
    slider.notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_FLOAT_EQ(slider.getModulatedValue(), 0.2f);
    EXPECT_EQ(blueRun().count, 0) << "no modulation: equal to the value in single precision";

    target.values[0] = 0.5f;  // 0.2 + 0.5 x 0.8 = 0.6
    // Cleared by hand, so the dirty mark checked below can come from nothing but the idle
    // notification.
    slider.setDirty(false);
    slider.notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_FLOAT_EQ(slider.getModulatedValue(), 0.6f);
    EXPECT_TRUE(slider.isDirty()) << "a new modulated value asks for a paint";
    // Added over black beyond the value bar: the bar's own colour. Over the value bar it mixes.
    const sliderbuttontest::Run run = blueRun();
    // The value bar takes 100 x 0.2 + 1 = 21 pixels, 20 to 40. Blue mixes with it there and
    // matches the pure colour from 41 on.
    EXPECT_EQ(run.first, 41) << "the value bar's 21 pixels lie under it";
    EXPECT_EQ(run.last, 80) << "(121 - 1 - 20) x 0.6 + 1 = 61 pixels from 20";

    // A preset load keeps the last values.
    target.values[0] = 0.0f;
    // The amount is already back at zero, but between the begin and end notifications an idle
    // doesn't read it, so 0.6 stays. The first idle after the end brings the value back to 0.2 and
    // the blue bar goes.
    slider.notify(nullptr, Notify::BeginSetPreset);
    slider.notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_FLOAT_EQ(slider.getModulatedValue(), 0.6f);
    slider.notify(nullptr, Notify::EndSetPreset);
    slider.notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_EQ(blueRun().count, 0);
}

TEST_F(MiniSliderDrawing, ADraggedSourceLightsTheWholeSlider)
{
    auto frame = makeHostFrame();
    // The slider is handed to the frame by addView and released with it, so the test doesn't free
    // it.
    auto* slider = new CMiniSlider(CRect(20, 20, 121, 30), frame.get(), nullptr, CMiniSlider::kFromLeft,
                                   macroParameter(1));
    frame->addView(slider);
    sliderbuttontest::HeldModDrag held(source("MMX_MIDI_VELO"));
    frame->onDragEnter(held.drag, CPoint(60, 25));
    frame->onDragMove(held.drag, CPoint(60, 25));
    ASSERT_TRUE(slider->hasHighlightedZone());
    // The highlight is part of the slider's own drawing, so the slider can be drawn straight onto
    // a separate canvas while the drag is still over it.
    displaytest::AggCanvas canvas(400, 200);
    canvas.paint(kBlack);
    slider->draw(canvas.context());
    EXPECT_TRUE(modwidgettest::sameColour(canvas.at(60, 20), Merra::CColor(0, 128, 255, 255), 20)) << "the frame";
    // The fill is blended: 255 x 100 / 255 = 100 in each channel. The probe lies inside the frame
    // and near the right end, far from where the value bar starts.
    EXPECT_TRUE(modwidgettest::sameColour(canvas.at(110, 26), Merra::CColor(100, 100, 100, 255), 8))
        << "white at alpha 100 over black";
    frame->onDragLeave(held.drag, CPoint(60, 25));
    EXPECT_FALSE(slider->hasHighlightedZone());
}

TEST_F(MiniSliderDrawing, ADisabledSliderStillTakesADropAndTellsTheFrame)
{
    auto frame = makeHostFrame();
    auto* slider = new CMiniSlider(CRect(20, 20, 121, 30), frame.get(), nullptr, CMiniSlider::kFromLeft,
                                   macroParameter(1));
    frame->addView(slider);
    // Disabled before any drag begins, so both the highlight and the drop are tested in that
    // state.
    slider->setEnabled(false);
    ASSERT_EQ(slider->getZones().size(), 1u);
    EXPECT_EQ(slider->getZones()[0].target, macroTarget(1));
    EXPECT_EQ(modwidgettest::rectText(slider->getZones()[0].rect), "(20, 20, 121, 30)");
    EXPECT_EQ(slider->getModHandler(), matrix());
    mod_source_t* velocity = source("MMX_MIDI_VELO");
    sliderbuttontest::HeldModDrag held(velocity);
    // The point lies on the bottom edge, y 30, which ordinary pixel coverage of the rectangle
    // would leave out; the zone counts it as inside.
    frame->onDragMove(held.drag, CPoint(120, 30));
    EXPECT_TRUE(slider->hasHighlightedZone()) << "edges included";
    // Remembering the count lets the test demand exactly one new notification for the drop,
    // whatever the setup has already sent.
    const size_t before = hostEditor.notified.size();
    EXPECT_TRUE(frame->onDrop(held.drag, CPoint(120, 30)));
    EXPECT_TRUE(routes(velocity, macroTarget(1)));
    EXPECT_FALSE(slider->hasHighlightedZone());
    ASSERT_EQ(hostEditor.notified.size(), before + 1);
    EXPECT_EQ(hostEditor.notified.back(), Notify::ModMatrixModified);
    EXPECT_EQ(hostEditor.notifySenders.back(), slider);
}

TEST_F(MiniSliderDrawing, TypeAndCopy)
{
    CMiniSlider slider(CRect(20, 20, 121, 30), nullptr, nullptr, CMiniSlider::kFromRight, macroParameter(2));
    // The step count comes before the value, since with steps set the value is a step number: 2.0
    // means step 2 of 0 to 3, not an out-of-range normalised value.
    slider.setStepCount(4);
    slider.setBarColor(Merra::CColor(1, 2, 3, 255));
    slider.setValue(2.0f);
    EXPECT_STREQ(slider.getClassName(), "CMiniSlider");
    for (const char* name : {"CMiniSlider", "CControl", "CView"})
        EXPECT_TRUE(slider.isTypeOf(name)) << name;
    EXPECT_FALSE(slider.isTypeOf("CModResponderViewTemplate"));
    EXPECT_FALSE(slider.isTypeOf(nullptr));
    Merra::CView* copy = slider.newCopy();
    // newCopy returns a plain view pointer, so the cast also proves that the copy has the slider's
    // real type.
    auto* twin = dynamic_cast<CMiniSlider*>(copy);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->getStepCount(), 4);
    EXPECT_EQ(twin->getOrientation(), CMiniSlider::kFromRight);
    EXPECT_FLOAT_EQ(twin->getValue(), 2.0f);
    EXPECT_TRUE(modwidgettest::sameColour(twin->getBarColor(), Merra::CColor(1, 2, 3, 255), 0));
    ASSERT_EQ(twin->getZones().size(), 1u);
    EXPECT_EQ(twin->getZones()[0].target, macroTarget(2));
    EXPECT_EQ(twin->getModHandler(), matrix());
    // The drop zone's target and the target of the modulation display are separate bindings, and
    // the copy must carry both.
    EXPECT_EQ(twin->getModControlTarget(), macroTarget(2));
    copy->forget();
}

// The slider holds two bindings that part ways here. Drops follow the edited parameter to macro 2,
// while the modulation display stays on macro 1, where the constructor put it.
TEST_F(MiniSliderDrawing, ANewParameterMovesTheZoneAndLeavesTheDisplaysBinding)
{
    CMiniSlider slider(CRect(20, 20, 121, 30), nullptr, nullptr, CMiniSlider::kFromLeft, macroParameter(1));
    slider.setParameter(macroParameter(2));
    EXPECT_EQ(slider.getParameter(), macroParameter(2));
    // Still one zone: the rebind replaces the old one instead of adding to it.
    ASSERT_EQ(slider.getZones().size(), 1u);
    EXPECT_EQ(slider.getZones()[0].target, macroTarget(2)) << "drops go to what the slider edits";
    EXPECT_EQ(slider.getModControlTarget(), macroTarget(1));
    viewtree::FakeParameter plain;
    slider.setParameter(&plain);
    EXPECT_EQ(slider.getZones().size(), 1u) << "a parameter of no core leaves the zone";
}

// ---- input through the fake window system ------------------------------------------------------

class MiniSliderInput : public sliderbuttontest::SliderButtonTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the frame is made by its helper and needs what it
        // sets up.
        SliderButtonTest::SetUp();
        frame = makeHostFrame(&hostWindow);
        parameter.hostIndex = 7;
        // A fatal failure in SetUp makes googletest skip the test body, so no test sends events to
        // a frame that isn't attached. TearDown still runs.
        ASSERT_TRUE(input.attach(*frame));
    }
    void TearDown() override
    {
        // The frame and its sliders go first, while the parameter they point to still lives. The
        // pump then drains events left by the closing, before the base fixture is taken down.
        frame.reset();
        input.pump();
        SliderButtonTest::TearDown();
    }
    CMiniSlider* addSlider(const CRect& rect, int32_t orientation)
    {
        auto* slider = new CMiniSlider(rect, frame.get(), nullptr, orientation, &parameter);
        frame->addView(slider);
        // Drops any host calls made while the slider was built and added, so tests see just those
        // of their own input.
        host.calls.clear();
        return slider;
    }
    // Buttons are numbered as in X11: 1 left, 2 middle, 3 right. X11 reports the state from just
    // before an event, so a press carries no held button, while motion and release do.
    void press(int x, int y, uint32_t button = 1) { input.send(gui::RawInput::kButtonPress, x, y, button, 0); }
    void drag(int x, int y, uint32_t held = testsupport::FakeWindowInput::kLeftHeld)
    {
        input.send(gui::RawInput::kMotion, x, y, 0, held);
    }
    void release(int x, int y, uint32_t button = 1, uint32_t held = testsupport::FakeWindowInput::kLeftHeld)
    {
        input.send(gui::RawInput::kButtonRelease, x, y, button, held);
    }
    void wheel(int x, int y, bool up, uint32_t state = 0)
    {
        // X11 has no wheel event of its own here: a notch is a press and release of button 4 for
        // up or 5 for down.
        input.send(gui::RawInput::kButtonPress, x, y, up ? 4 : 5, state);
        input.send(gui::RawInput::kButtonRelease, x, y, up ? 4 : 5, state);
    }

    testsupport::FakeWindowInput input;
    int hostWindow = 0;
    std::unique_ptr<CFrameHack> frame;
    viewtree::FakeParameter parameter;
};

TEST_F(MiniSliderInput, DragsRaiseTheValueTowardTheBarsFreeEnd)
{
    // The travel is 100 pixels, so positions read as hundredths. From the left, (90 - 20) / 100 =
    // 0.7; from the right, (120 - 40) / 100 = 0.8; from the top, (80 - 20) / 100 = 0.6. The last
    // row would reach (120 - 5) / 100 = 1.15 and is held at 1.
    struct Row {
        const char* name;
        int32_t orientation;
        CRect rect;
        CPoint from, to;
        float atPress, afterDrag;
    };
    const Row rows[] = {
        {"from the left: dragged right", CMiniSlider::kFromLeft, CRect(20, 60, 120, 70), CPoint(70, 65), CPoint(90, 65), 0.5f, 0.7f},
        {"from the right: dragged left", CMiniSlider::kFromRight, CRect(20, 60, 120, 70), CPoint(70, 65), CPoint(40, 65), 0.5f, 0.8f},
        {"from the top: dragged down", CMiniSlider::kFromTop, CRect(150, 20, 160, 120), CPoint(155, 70), CPoint(155, 80), 0.5f, 0.6f},
        {"from the bottom: dragged up", CMiniSlider::kFromBottom, CRect(150, 20, 160, 120), CPoint(155, 70), CPoint(155, 40), 0.5f, 0.8f},
        {"dragged past the end", CMiniSlider::kFromBottom, CRect(150, 20, 160, 120), CPoint(155, 70), CPoint(155, 5), 0.5f, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMiniSlider* slider = addSlider(row.rect, row.orientation);
        press(int(row.from.x), int(row.from.y));
        EXPECT_TRUE(slider->isDragging());
        EXPECT_NEAR(slider->getValue(), row.atPress, 1e-6) << "the value jumps to the pointer";
        drag(int(row.to.x), int(row.to.y));
        EXPECT_NEAR(slider->getValue(), row.afterDrag, 1e-5);
        EXPECT_NEAR(parameter.value, row.afterDrag, 1e-5);
        EXPECT_EQ(parameter.lastOrigin, 4);
        release(int(row.to.x), int(row.to.y));
        EXPECT_FALSE(slider->isDragging());
        const std::vector<std::string> kinds = hostKinds();
        // The shortest valid gesture is begin, one automate and end. Stopping here also keeps
        // front() and back() off an empty list.
        ASSERT_GE(kinds.size(), 3u);
        EXPECT_EQ(kinds.front(), "beginEdit");
        EXPECT_EQ(kinds.back(), "endEdit");
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "beginEdit"), 1) << "one gesture per drag";
        // Some rows share a rectangle, so a slider left in the frame would lie in the way of the
        // next row's input.
        frame->removeView(slider, true);
    }
}

// Pressing at the left edge starts from 0. The full travel, 100 / 100, is then divided by 20,
// which gives 0.05.
TEST_F(MiniSliderInput, ARightButtonDragIsTwentyTimesFiner)
{
    CMiniSlider* slider = addSlider(CRect(20, 60, 120, 70), CMiniSlider::kFromLeft);
    press(20, 65, 3);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
    drag(120, 65, testsupport::FakeWindowInput::kRightHeld);
    EXPECT_NEAR(slider->getValue(), 0.05f, 1e-6) << "100 pixels over a 100-pixel travel";
    release(120, 65, 3, testsupport::FakeWindowInput::kRightHeld);
    // Shift with the left button is fine too.
    press(20, 65);
    // The press before this carries no shift, so it jumps the value back to 0 and the fine drag
    // starts from there. Had it continued from the earlier 0.05, the result would be 0.1.
    drag(120, 65, testsupport::FakeWindowInput::kLeftHeld | testsupport::FakeWindowInput::kShiftHeld);
    EXPECT_NEAR(slider->getValue(), 0.05f, 1e-6);
    release(120, 65);
}

TEST_F(MiniSliderInput, WithStepsTheValueIsAStepNumber)
{
    CMiniSlider* slider = addSlider(CRect(20, 60, 120, 70), CMiniSlider::kFromLeft);
    // Five steps are numbered 0 to 4 and stored as step / 4. The step is the position in quarters
    // of the travel, rounded down: x 94 is 74 pixels in and still step 2, x 95 is 75 and step 3.
    // Step 4 needs the full 100 pixels.
    slider->setStepCount(5);
    struct Row {
        int x;
        float step;
    };
    // Step boundaries at 25, 50 and 75 pixels from the left edge.
    const Row rows[] = {{70, 2.0f}, {94, 2.0f}, {95, 3.0f}, {44, 0.0f}, {45, 1.0f}, {120, 4.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.x);
        press(row.x, 65);
        EXPECT_FLOAT_EQ(slider->getValue(), row.step);
        // The qualified call goes past the slider's own getValue, which converts to a step, and
        // reads the normalised value underneath: step 2 is stored as 0.5.
        EXPECT_FLOAT_EQ(slider->CControl::getValue(), row.step / 4.0f) << "stored";
        EXPECT_NEAR(parameter.value, row.step / 4.0, 1e-6) << "the parameter gets the stored value";
        release(row.x, 65);
    }
    // A host change shows as its step.
    parameter.value = 0.25;
    // 0.25 x 4 = 1, so the host's normalised value is shown as step 1.
    slider->updateFromParameter(&parameter);
    EXPECT_FLOAT_EQ(slider->getValue(), 1.0f);
}

TEST_F(MiniSliderInput, AMiddleClickResetsToTheDefaultAndStartsNoDrag)
{
    CMiniSlider* slider = addSlider(CRect(20, 60, 120, 70), CMiniSlider::kFromLeft);
    viewtree::Log log;
    viewtree::RecordingListener listener(&log);
    slider->setListener(&listener);
    // 0.9 differs both from the default 0.3 and from the pressed position, (100 - 20) / 100 = 0.8,
    // so a result of 0.3 can come from nothing but the reset.
    parameter.value = 0.9;
    slider->updateFromParameter(&parameter);
    press(100, 65, 2);
    EXPECT_FALSE(slider->isDragging());
    EXPECT_DOUBLE_EQ(parameter.value, 0.3) << "the parameter's default";
    EXPECT_NEAR(slider->getValue(), 0.3f, 1e-6);
    // At x 40 a running drag would set 0.2; the unchanged parameter shows that the middle button
    // started none.
    drag(40, 65, gui::kXButton2Mask);
    EXPECT_DOUBLE_EQ(parameter.value, 0.3);
    release(40, 65, 2, gui::kXButton2Mask);
    ASSERT_EQ(host.calls.size(), 3u) << "begin, automate, end once: the release closes nothing more";
    EXPECT_EQ(host.calls[0].kind, "beginEdit");
    EXPECT_EQ(host.calls[1].kind, "automate");
    EXPECT_NEAR(host.calls[1].value, 0.3f, 1e-6);
    EXPECT_EQ(host.calls[2].kind, "endEdit");
    // The control tells its listener of a gesture's end twice; the release adds no end of its own.
    EXPECT_EQ(std::count(log.begin(), log.end(), "beginEdit"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "endEdit"), 2);
    // The listener is a local, while the slider lives on in the frame until TearDown, so it is
    // detached before it goes out of scope.
    slider->setListener(nullptr);
}

TEST_F(MiniSliderInput, TheWheelMovesByAnIncrementOrAStep)
{
    CMiniSlider* slider = addSlider(CRect(20, 60, 120, 70), CMiniSlider::kFromLeft);
    parameter.value = 0.5;
    slider->updateFromParameter(&parameter);
    wheel(60, 65, true);
    EXPECT_NEAR(slider->getValue(), 0.55f, 1e-6);
    EXPECT_NEAR(parameter.value, 0.55, 1e-6);
    // One notch is a complete gesture for the host, opened and closed by itself.
    EXPECT_EQ(hostKinds(), (std::vector<std::string>{"beginEdit", "automate", "endEdit"}));
    // A tenth of the 0.05 increment is 0.005, so 0.55 goes down to 0.545.
    wheel(60, 65, false, gui::kXShiftMask);
    EXPECT_NEAR(slider->getValue(), 0.545f, 1e-6) << "a tenth with shift";
    // Twelve notches would add 0.6 and reach 1.145 without the upper limit.
    for (int i = 0; i < 12; ++i)
        wheel(60, 65, true);
    EXPECT_FLOAT_EQ(slider->getValue(), 1.0f) << "kept in range";

    // With five steps the stored 0.5 is step 2. The wheel now moves by whole steps and no longer
    // by the increment: one notch up is step 3, stored as 3 / 4 = 0.75.
    slider->setStepCount(5);
    parameter.value = 0.5;
    slider->updateFromParameter(&parameter);
    wheel(60, 65, true);
    EXPECT_FLOAT_EQ(slider->getValue(), 3.0f) << "one step up";
    EXPECT_NEAR(parameter.value, 0.75, 1e-6);
    wheel(60, 65, false);
    wheel(60, 65, false);
    EXPECT_FLOAT_EQ(slider->getValue(), 1.0f);
    // Three notches down from step 1 would end at -2 without the lower limit.
    for (int i = 0; i < 3; ++i)
        wheel(60, 65, false);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f) << "clamped at the first step";

    // The slider stands at its lowest step, so the notch goes upward: a downward one would leave
    // the value at 0 even if the slider still listened.
    slider->setEnabled(false);
    wheel(60, 65, true);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f) << "a disabled slider takes no wheel";
}

}  // namespace

}  // namespace cminislidertest
