// The envelope option bar on its test page, driven through the frame's window on the fake window
// system: play modes chosen from the selector's pop-up, the selector's hint, speed drags landing
// on their snap points, the speed menu, the switch's notices, and modulation sources dragged over
// and dropped on the bar.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EnvelopeOptionBarFixtures.h"
#include "lib/Merra_CFrameWin32.h"
#include "platform/os/OsWindow.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/widgets/CModulationSourceDropper.h"
#include "source/engine/CoreNotifications.h"

namespace envelopeoptionbarinputtest {

namespace {

using Call = editortest::RecordingHostCallback::Call;
using E = libFX::CNPointEnvelope;
using Merra::CPoint;
using Merra::CRect;
// Passed as the held state with motions and releases during a drag. The press itself is sent with
// 0, since no button is down before it.
constexpr uint32_t kLeftHeld = testsupport::FakeWindowInput::kLeftHeld;

// The normalised speed of a factor in thousandths: 0.5 the factor 1, 0 a tenth, 1 ten.
double normalizedSpeed(int32_t thousandths)
{
    // Two mirrored halves meet at 0.5: above 1 the factor is linear, below 1 its reciprocal is.
    // 4000 gives (1 + 3 / 9) * 0.5 = 0.6667 and 500 gives (1 - 1 / 9) * 0.5 = 0.4444. The argument
    // must be above zero because the lower half divides by it.
    const double s = thousandths / 1000.0;
    return s >= 1.0 ? (1.0 + (s - 1.0) / 9.0) * 0.5 : (1.0 - (1.0 / s - 1.0) / 9.0) * 0.5;
}

// The value a drag must start from to land on the factor one pixel up.
double startOneBelow(int32_t thousandths)
{
    const double s = thousandths / 1000.0;
    // The same curve as normalizedSpeed, written as an offset f from -1 to 1. The 0.0025 taken off
    // at the end is what one pixel of drag adds: for 1930, f = 0.93 / 9 = 0.10333, the landing is
    // 0.551667 and the start 0.549167.
    const double f = s >= 1.0 ? (s - 1.0) / 9.0 : (1.0 - 1.0 / s) / 9.0;
    return (f + 1.0) / 2.0 - 0.0025;
}

class EnvelopeBarInput : public envbartest::EnvelopeBarPage {
protected:
    void SetUp() override
    {
        // The page has to be built first, as the lines below take the window from its frame.
        EnvelopeBarPage::SetUp();
        auto* window = dynamic_cast<Merra::CFrameWin32*>(frame->getPlatformFrame());
        ASSERT_NE(window, nullptr);
        native = static_cast<gui::FakeWindow*>(os::nativeWindow(window->getWindowHandle()));
        ASSERT_NE(native, nullptr);
    }
    CPoint modeCentre() { return centreOf(inFrame(bar->getModeRect())); }
    CPoint speedCentre() { return centreOf(inFrame(bar->getSpeedRect())); }
    CPoint switchCentre() { return centreOf(inFrame(bar->getSwitchRect())); }
    void hostSetsSpeed(double value)
    {
        // The value is stored before the notice goes out, because parameterChanged is handed only
        // the parameter and no value.
        speed->setNormalized(value, 2);
        barEditor.parameterChanged(speed, nullptr);
    }
    // Presses on the speed value, moves by dy (negative: up) and lets go.
    void dragSpeed(int dy)
    {
        // Taken once, so press, motion and release share one origin. The release repeats the
        // motion's point and adds no further movement.
        const CPoint at = speedCentre();
        send(gui::RawInput::kButtonPress, at, 1, 0);
        send(gui::RawInput::kMotion, CPoint(at.x, at.y + dy), 0, kLeftHeld);
        // Read between motion and release, the only time the drag is in progress.
        cursorWhileDragging = native->cursor();
        send(gui::RawInput::kButtonRelease, CPoint(at.x, at.y + dy), 1, kLeftHeld);
    }
    void expectOneGesture(float value)
    {
        // Fatal, since the lines below index the list. Callers must empty host.calls first, or
        // calls from an earlier step count as part of this gesture.
        ASSERT_EQ(host.calls.size(), 3u);
        EXPECT_EQ(host.calls[0], (Call{"beginEdit", speed->hostIndex, 0.0f}));
        EXPECT_EQ(host.calls[1].kind, "automate");
        EXPECT_EQ(host.calls[1].index, speed->hostIndex);
        // Compared with a tolerance because the host receives a float while the parameter works in
        // double.
        EXPECT_NEAR(host.calls[1].value, value, 1e-6);
        EXPECT_EQ(host.calls[2], (Call{"endEdit", speed->hostIndex, 0.0f}));
    }

    gui::FakeWindow* native = nullptr;
    int cursorWhileDragging = 0;
};

TEST_F(EnvelopeBarInput, EachModeEntrySetsItsWordAndTheSelectorShowsItsText)
{
    // The menu entry and the text shown afterwards are separate columns because two modes are
    // shortened on the selector: "SUSTAIN RLS JUMP" to "SUS-RLSJUMP" and "PINGPONG+RLS" to
    // "PGPG+RLS".
    const struct {
        const char* entry;
        int32_t mode;
        const char* text;
    } cases[] = {
        {"ONE SHOT", 0, "ONE SHOT"},
        {"SUSTAIN", 0x1001, "SUSTAIN"},
        {"SUSTAIN RLS JUMP", 0x1006, "SUS-RLSJUMP"},
        {"LOOP", 2, "LOOP"},
        {"LOOP+RLS", 0x1003, "LOOP+RLS"},
        {"PINGPONG", 4, "PINGPONG"},
        {"PINGPONG+RLS", 0x1005, "PGPG+RLS"},
    };
    Merra::CEnvelopeOptionBar::CLoopModeControl* selector = bar->getLoopModeControl();
    ASSERT_NE(selector, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // Another mode first, which the display has read.
        envelope->setMode(c.mode == E::kModeLoop ? E::kModePingPong : E::kModeLoop);
        // The display is told directly, so that its playMode also starts from the wrong mode and a
        // match later proves that it read the new one. The count is taken after this, so the
        // preparation is not counted.
        display->notify(nullptr, Notify::LoopModeChanged);
        const int before = notifiedCount(Notify::LoopModeChanged);
        ASSERT_TRUE(choose(modeCentre(), selector->getMenu(), c.entry));
        EXPECT_EQ(envelope->mode, c.mode);
        EXPECT_EQ(display->playMode, c.mode) << "the display re-read its markers";
        EXPECT_EQ(notifiedCount(Notify::LoopModeChanged) - before, 1);
        // The text is read after a paint, as in the next test, so it is current even if drawing is
        // what refreshes it.
        modwidgettest::paintFrameCanvas(*frame);
        EXPECT_STREQ(selector->getCurrentText(), c.text);
    }
}

TEST_F(EnvelopeBarInput, WithoutAnEnvelopeTheSelectorShowsOneShotAndAChoiceSetsNothing)
{
    // Ping-pong differs from both the text expected without an envelope, "ONE SHOT", and the entry
    // chosen below, "LOOP". Neither result could therefore come from this envelope by chance.
    envelope->setMode(E::kModePingPong);
    Merra::CEnvelopeOptionBar::CLoopModeControl* selector = bar->createLoopModeControl(nullptr);
    ASSERT_EQ(selector, bar->getLoopModeControl()) << "rebound, not rebuilt";
    modwidgettest::paintFrameCanvas(*frame);
    EXPECT_STREQ(selector->getCurrentText(), "ONE SHOT");
    const int before = notifiedCount(Notify::LoopModeChanged);
    ASSERT_TRUE(choose(modeCentre(), selector->getMenu(), "LOOP"));
    EXPECT_EQ(envelope->mode, E::kModePingPong);
    EXPECT_EQ(notifiedCount(Notify::LoopModeChanged) - before, 1) << "the message still goes out";
}

TEST_F(EnvelopeBarInput, HoveringTheSelectorShowsItsModeAsHint)
{
    envelope->setMode(E::kModeLoop);
    modwidgettest::paintFrameCanvas(*frame);
    // A point off the bar first, so that the next motion really enters the selector.
    send(gui::RawInput::kMotion, CPoint(300, 200));
    send(gui::RawInput::kMotion, modeCentre());
    EXPECT_STREQ(bar->getLoopModeControl()->getHintText(), "ENVELOPE MODE: LOOP");
    EXPECT_TRUE(host.calls.empty()) << "the selector's parameter never reaches the host";
}

TEST_F(EnvelopeBarInput, ASpeedDragLandsOnItsQuantisedAndSnappedFactor)
{
    ASSERT_GE(speed->hostIndex, 0);
    // Landing 1930 is 0.551667 and must end at factor 1.9, which is 0.55. The 331 case must end at
    // 0.333 exactly and not at a third: they are 0.388722 and 0.388889, far enough apart for the
    // 1e-6 tolerance to tell.
    const struct {
        int32_t landing;
        int32_t expected;
    } cases[] = {
        {1080, 1000}, {960, 1000}, {1930, 1900}, {507, 500}, {128, 125}, {113, 111}, {331, 333},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.landing);
        hostSetsSpeed(startOneBelow(c.landing));
        // If the start were not stored as given, the one-pixel drag would land on another factor
        // and the case would test nothing.
        ASSERT_NEAR(speed->getNormalized(), startOneBelow(c.landing), 1e-6);
        // Cleared after the host's change, so that only the calls of the drag are counted.
        host.calls.clear();
        dragSpeed(-1);
        EXPECT_NEAR(speed->getNormalized(), normalizedSpeed(c.expected), 1e-6);
        EXPECT_EQ(cursorWhileDragging, 3);
        expectOneGesture(float(normalizedSpeed(c.expected)));
    }
}

TEST_F(EnvelopeBarInput, DraggingPastEitherEndStopsAtTenOrATenth)
{
    // At 0.0025 a pixel, 19 pixels up from 0.99 would reach 1.0375, and 100 down from 0.02 would
    // reach -0.23. Both overshoot, so the exact ends show that the value is clamped.
    hostSetsSpeed(0.99);
    dragSpeed(-19);
    EXPECT_DOUBLE_EQ(speed->getNormalized(), 1.0) << "the factor 10";
    hostSetsSpeed(0.02);
    dragSpeed(100);
    EXPECT_DOUBLE_EQ(speed->getNormalized(), 0.0) << "a tenth";
}

TEST_F(EnvelopeBarInput, AHostChangeOfTheSpeedRedrawsTheValue)
{
    Merra::CTimeScaleControl* value = bar->getSpeedControl();
    modwidgettest::paintFrameCanvas(*frame);
    // Copied into a string because getText hands out a pointer, and the old text must survive the
    // change to be compared at the end.
    const std::string before = value->getText();
    hostSetsSpeed(normalizedSpeed(4000));
    // Checked with no paint in between: the host's notice alone has to mark the value for
    // redrawing.
    EXPECT_TRUE(value->isDirty());
    char expected[64] = {};
    Core::CString text(expected, 64);
    // The expected text comes from the parameter's own formatting, so the check does not depend on
    // how a factor is spelled.
    speed->getDisplayTextEx(speed->getNormalized(), &text, Merra::Merra_TextEdit::kFormatModeOption);
    EXPECT_STREQ(value->getText(), expected);
    EXPECT_NE(before, value->getText());
}

TEST_F(EnvelopeBarInput, TheSpeedMenuSetsFractionsAndMultiplesInOneGestureEach)
{
    Merra::CTimeScaleControl* value = bar->getSpeedControl();
    Merra::CCustomOptionMenu* menu = value->getSpeedMenu();
    click(speedCentre(), 3);
    ASSERT_NE(menu->getOpenContainer(), nullptr);
    auto* list = static_cast<Merra::MenuView*>(menu->getOpenContainer()->getView(0));
    ASSERT_EQ(list->getColumns().size(), 2u) << "fractions and multiples in two columns";
    EXPECT_STREQ(list->getColumns()[0].items.front()->item->getTitle(), "1/2");
    EXPECT_STREQ(list->getColumns()[1].items.front()->item->getTitle(), "X2");
    EXPECT_EQ(list->getColumns()[1].items.size(), 9u);
    // The pop-up is closed and the pending events are handled before the loop, where choose opens
    // the menu afresh.
    menu->closePopup();
    input.pump();

    const struct {
        const char* entry;
        double value;
    } cases[] = {{"1/10", 0.0}, {"X10", 1.0}, {"1/2", (1.0 - 1.0 / 9.0) * 0.5}};
    // Each value differs from the one before, so each choice must produce a full gesture. "1/2"
    // comes last because the repeat below needs it to be the current value already.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        host.calls.clear();
        ASSERT_TRUE(choose(speedCentre(), menu, c.entry, 3));
        EXPECT_NEAR(speed->getNormalized(), c.value, 1e-6);
        expectOneGesture(float(c.value));
    }
    // The same entry again changes nothing and tells the host nothing.
    host.calls.clear();
    ASSERT_TRUE(choose(speedCentre(), menu, "1/2", 3));
    EXPECT_TRUE(host.calls.empty());

    CPoint at = speedCentre();
    // Called on the control directly, not through the window, to see the return value: the press
    // is handled but asks for no motions or release.
    EXPECT_EQ(value->onMouseDown(at, Merra::kRButton), Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    menu->closePopup();
}

TEST_F(EnvelopeBarInput, OpenPopUpsCloseWhenTheBarLeavesTheFrame)
{
    Merra::CTimeScaleControl* value = bar->getSpeedControl();
    // Keeps the control alive past the bar's removal, as its menu is still inspected afterwards.
    // The forget at the end gives this reference back.
    value->remember();
    click(speedCentre(), 3);
    ASSERT_NE(value->getSpeedMenu()->getOpenContainer(), nullptr);
    frame->removeView(bar);
    // The bar must not be used once it has left the frame, so the fixture's pointer is cleared at
    // once.
    bar = nullptr;
    EXPECT_EQ(value->getSpeedMenu()->getOpenContainer(), nullptr);
    EXPECT_EQ(frame->getModalView(), nullptr);
    // With the pop-up gone, a click elsewhere in the frame must still be handled without reaching
    // the removed views.
    click(CPoint(300, 200));
    value->setParameter(nullptr);
    value->forget();
}

TEST_F(EnvelopeBarInput, TogglingTheSwitchTellsTheFrameOncePerChange)
{
    Merra::CEnvelopeOnOffControl* control = bar->getOnOffControl();
    ASSERT_TRUE(control->isOn());
    // Notices sent while the page was set up are already in the count, so the checks use the
    // difference: 1 after the first click, 2 after the second, and still 2 after the middle
    // button.
    const int before = notifiedCount(Notify::AmpExternalChanged);
    click(switchCentre());
    EXPECT_FALSE(control->isOn());
    EXPECT_DOUBLE_EQ(onOff->getNormalized(), 0.0);
    EXPECT_EQ(notifiedCount(Notify::AmpExternalChanged) - before, 1);
    click(switchCentre());
    EXPECT_TRUE(control->isOn());
    EXPECT_EQ(notifiedCount(Notify::AmpExternalChanged) - before, 2);
    // The middle button leaves the state as it is.
    click(switchCentre(), 2);
    EXPECT_TRUE(control->isOn());
    EXPECT_EQ(notifiedCount(Notify::AmpExternalChanged) - before, 2);
}

class EnvelopeBarDrops : public EnvelopeBarInput {
protected:
    void SetUp() override
    {
        EnvelopeBarInput::SetUp();
        velocity = source("MMX_MIDI_VELO");
        ASSERT_NE(velocity, nullptr);
        // Created after the base set-up because it needs the frame and the core, and after the
        // source has been found, which it is bound to.
        dropper = new Merra::CModulationSourceDropper("main.mod.velocity", frame.get(), core, velocity, true);
        frame->addView(dropper);
    }
    void startDrag()
    {
        // The press alone does not count as a drag; the motion 15 pixels up with the button held
        // starts it. Both points lie below the bar, so no zone is touched yet.
        send(gui::RawInput::kButtonPress, CPoint(50, 160), 1, 0);
        send(gui::RawInput::kMotion, CPoint(50, 145), 0, kLeftHeld);
        ASSERT_TRUE(dropper->isDragging());
    }
    static std::string text(const CRect& r) { return modwidgettest::rectText(r); }

    mod_source_t* velocity = nullptr;
    Merra::CModulationSourceDropper* dropper = nullptr;
};

TEST_F(EnvelopeBarDrops, ASourceOverTheSwitchOrTheSpeedHighlightsThatRectangle)
{
    ASSERT_EQ(bar->getZones().size(), 2u) << "the switch's and the speed's";
    startDrag();
    send(gui::RawInput::kMotion, switchCentre(), 0, kLeftHeld);
    ASSERT_TRUE(bar->hasHighlightedZone());
    EXPECT_EQ(text(bar->getHighlightedZoneRect()), text(bar->getSwitchRect()));
    {
        auto canvas = modwidgettest::paintFrameCanvas(*frame);
        // Both pixels are on the bar's top row: x 40 is on the switch control, x 150 on the mode
        // selector left of its brackets. The frame must surround the one zone and not the whole
        // bar.
        EXPECT_TRUE(modwidgettest::sameColour(canvas->at(40, 10), Merra::CColor(0, 128, 255, 255), 20)) << "its frame";
        EXPECT_FALSE(modwidgettest::sameColour(canvas->at(150, 10), Merra::CColor(0, 128, 255, 255), 60));
    }
    // The pointer goes straight from one zone to the other without leaving the bar, so the
    // highlight has to move by itself.
    send(gui::RawInput::kMotion, speedCentre(), 0, kLeftHeld);
    ASSERT_TRUE(bar->hasHighlightedZone());
    EXPECT_EQ(text(bar->getHighlightedZoneRect()), text(bar->getSpeedRect()));
    send(gui::RawInput::kButtonRelease, speedCentre(), 1, kLeftHeld);
    EXPECT_TRUE(routes(velocity, Merra::findModTargetOfParameter(speed)));
    // The drag passed over the switch on its way; only the zone under the release may get a route.
    EXPECT_FALSE(routes(velocity, Merra::findModTargetOfParameter(onOff)));
}

TEST_F(EnvelopeBarDrops, AfterRebindingOnlyTheSpeedADropRoutesToTheNewSpeed)
{
    CQuorvelParam* otherSpeed = core->getModuleParam(kParamKindModEnvelope, 1, CModEnvelope::kSpeed);
    ASSERT_NE(otherSpeed, nullptr);
    // Without a modulation target of its own the other speed could not receive the drop, and the
    // route check below would have nothing to find.
    ASSERT_NE(Merra::findModTargetOfParameter(otherSpeed), nullptr);
    EXPECT_EQ(bar->createSpeedControl(otherSpeed), bar->getSpeedControl());
    EXPECT_EQ(bar->getZones().size(), 2u) << "the speed zone replaced, not another appended";
    startDrag();
    send(gui::RawInput::kMotion, speedCentre(), 0, kLeftHeld);
    send(gui::RawInput::kButtonRelease, speedCentre(), 1, kLeftHeld);
    EXPECT_TRUE(routes(velocity, Merra::findModTargetOfParameter(otherSpeed)));
    // The old zone must be gone along with its parameter, or the drop could still reach the first
    // envelope's speed.
    EXPECT_FALSE(routes(velocity, Merra::findModTargetOfParameter(speed)));
    // Unbinds the control from the other envelope's speed before the page is torn down.
    bar->getSpeedControl()->setParameter(nullptr);
}

}  // namespace

}  // namespace envelopeoptionbarinputtest
