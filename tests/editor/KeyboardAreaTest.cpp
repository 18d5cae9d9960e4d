// The performance area and the lock buttons as the editor builds them on the factory skin, in
// the open editor's fake window: the wheels' MIDI and positions, the nine source handles and
// the locks on the core's flags.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Controls/Merra_ActionButton.h"
#include "EditorResponseFixtures.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CFadingReadout.h"
#include "source/editor/CFrameHack.h"
#include "source/editor/KeyboardArea.h"
#include "source/editor/widgets/CModulationSourceDropper.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/modmatrix/ModRecords.h"
#include "support/DisplayCanvas.h"

namespace keyboardareatest {

// Drives the open editor with raw mouse events and checks what follows in the controls' values,
// the MIDI the host recorded, the drawn pixels and the core's flags. The helpers send an event at
// window coordinates and then pump the fake window, so its handlers have run before the next
// expectation. Controls are reached through the editor's pages or by walking the frame's views, so
// the editor must be open, and after reopen() they have to be fetched again.
class KeyboardAreaTest : public editorresponsetest::EditorResponseTest {
protected:
    // The opening builds the keyboard area and the lock buttons.
    void reopen() { world->reopen(); }
    // The result is used as a window position, which holds only while the view's parent starts at
    // the window's origin. The senders cut fractions off: edges 10 and 31 give 20.5, sent as 20.
    static Merra::CPoint middleOf(const Merra::CRect& r) { return Merra::CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    void pressAt(const Merra::CPoint& p, uint32_t button = 1)
    {
        // X reports the buttons held just before an event, so a press carries an empty mask while
        // the release carries its own button's mask.
        world->send(gui::RawInput::kButtonPress, int(p.x), int(p.y), 0, button);
        fake->pump();
    }
    // The default mask makes the motion a left-button drag; pass 0 for a plain hover.
    void moveTo(const Merra::CPoint& p, uint32_t mask = gui::kXButton1Mask)
    {
        world->send(gui::RawInput::kMotion, int(p.x), int(p.y), mask, 0);
        fake->pump();
    }
    void releaseAt(const Merra::CPoint& p, uint32_t button = 1)
    {
        // Any button other than 1 gets the mask of button 2, so the helper fits only these two.
        world->send(gui::RawInput::kButtonRelease, int(p.x), int(p.y), button == 1 ? gui::kXButton1Mask : gui::kXButton2Mask,
                    button);
        fake->pump();
    }
    void click(const Merra::CPoint& p)
    {
        pressAt(p);
        releaseAt(p);
    }
    std::string hint()
    {
        auto* hack = dynamic_cast<CFrameHack*>(frame());
        // A missing readout gives a text that matches no expected hint, so the test fails on a
        // comparison instead of a null pointer.
        return hack && hack->getReadout() ? hack->getReadout()->getText() : "(no readout)";
    }
    // Needs at least one recorded message, because back() on an empty container is undefined.
    const Ostra::MidiRecord& lastMidi() { return world->host.midi.back(); }
};

bool sameRect(const Merra::CRect& a, const Merra::CRect& b)
{
    // Exact comparison without a tolerance: a view moved or rounded after its rectangle was read
    // from the skin counts as different.
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(KeyboardAreaTest, ThePitchWheelSpringsBackToTheCentreAndTheModulationWheelStays)
{
    Merra::CControl* pitch = editor()->pages.pitchWheel;
    Merra::CControl* modulation = editor()->pages.modWheel;
    ASSERT_NE(pitch, nullptr);
    ASSERT_NE(modulation, nullptr);
    EXPECT_EQ(pitch->getTag(), keyboardarea::kPitchWheelTag);
    EXPECT_EQ(modulation->getTag(), keyboardarea::kModWheelTag);
    EXPECT_TRUE(sameRect(pitch->getViewSize(), Merra::getSkinFile()->getRect("main.pitchwheel.pos")));
    EXPECT_FLOAT_EQ(pitch->getValue(), 0.5f);
    EXPECT_FLOAT_EQ(modulation->getValue(), 0.0f);

    const Merra::CPoint p = middleOf(pitch->getViewSize());
    pressAt(p);
    moveTo(Merra::CPoint(p.x, p.y - 150));
    EXPECT_FLOAT_EQ(pitch->getValue(), 1.0f);
    // 0xE0 is the pitch bend status on the first MIDI channel.
    EXPECT_EQ(lastMidi().bytes[0], 0xE0);
    releaseAt(Merra::CPoint(p.x, p.y - 150));
    EXPECT_FLOAT_EQ(pitch->getValue(), 0.5f);
    EXPECT_EQ(lastMidi().bytes[0], 0xE0);
    // The bend's low seven bits come first: 0x00 and 0x40 make 0x40 * 128 = 8192, the middle of 0
    // to 16383.
    EXPECT_EQ(lastMidi().bytes[1], 0x00);
    EXPECT_EQ(lastMidi().bytes[2], 0x40);

    // Pressed in a corner, outside the drawn wheel: the whole rectangle takes the drag.
    const Merra::CRect& r = modulation->getViewSize();
    // One pixel in from the left and bottom edges, so the press still falls inside the rectangle.
    const Merra::CPoint corner(r.left + 1, r.bottom - 1);
    pressAt(corner);
    moveTo(Merra::CPoint(corner.x, corner.y - 140));
    // From 0, 140 pixels up give 0.7, so the whole range takes 200 pixels.
    EXPECT_NEAR(modulation->getValue(), 0.7f, 1e-6);
    // Counted after the drag, so that one more message on release would show as a difference.
    const size_t sent = world->host.midi.size();
    EXPECT_EQ(lastMidi().bytes[0], 0xB0);
    releaseAt(Merra::CPoint(corner.x, corner.y - 140));
    EXPECT_NEAR(modulation->getValue(), 0.7f, 1e-6);
    EXPECT_EQ(world->host.midi.size(), sent) << "the release sends nothing more";

    // Reopened, the wheel shows where it was left.
    reopen();
    EXPECT_NEAR(editor()->pages.modWheel->getValue(), 0.7f, 1e-6);
    EXPECT_FLOAT_EQ(editor()->pages.pitchWheel->getValue(), 0.5f);
}

TEST_F(KeyboardAreaTest, AMiddlePressStartsNoDragAndTheReleaseStillCentresThePitchWheel)
{
    for (Merra::CControl* wheel : {editor()->pages.modWheel, editor()->pages.pitchWheel}) {
        SCOPED_TRACE(wheel->getTag());
        const float before = wheel->getValue();
        const Merra::CPoint p = middleOf(wheel->getViewSize());
        // Emptied for each wheel, so the counts below hold only this wheel's messages.
        world->host.midi.clear();
        pressAt(p, 2);
        moveTo(Merra::CPoint(p.x, p.y - 100), gui::kXButton2Mask);
        EXPECT_FLOAT_EQ(wheel->getValue(), before);
        releaseAt(Merra::CPoint(p.x, p.y - 100), 2);
        EXPECT_FLOAT_EQ(wheel->getValue(), before);
        if (wheel == editor()->pages.pitchWheel) {
            // One message for the whole gesture: a motion taken as a drag would have added its own
            // bends.
            ASSERT_EQ(world->host.midi.size(), 1u) << "the centred bend is reported";
            EXPECT_EQ(lastMidi().bytes[2], 0x40);
        } else {
            EXPECT_TRUE(world->host.midi.empty());
        }
    }
}

TEST_F(KeyboardAreaTest, TheNineHandlesCarryTheirSourcesCaptionsAndRemappedControllers)
{
    const Merra::CControl* lastWheel = editor()->pages.modWheel;
    int32_t found = 0;
    for (int32_t i = 0; i < frame()->getNbViews(); ++i) {
        auto* handle = dynamic_cast<Merra::CModulationSourceDropper*>(frame()->getView(i));
        if (!handle)
            continue;
        // Stops a surplus handle before it indexes past the table; the count after the loop
        // catches a missing one.
        ASSERT_LT(found, keyboardarea::kHandleCount);
        // Handles are matched by position, so the frame must hold them in the table's order.
        const keyboardarea::HandleRow& row = keyboardarea::kHandles[found++];
        SCOPED_TRACE(row.caption);
        EXPECT_STREQ(handle->getText(), row.caption);
        EXPECT_TRUE(sameRect(handle->getViewSize(), Merra::getSkinFile()->getRect(row.skinKey, ".pos")));
        ASSERT_NE(handle->getModSource(), nullptr);
        EXPECT_STREQ(handle->getModSource()->name, row.source);
        auto* remap = dynamic_cast<Merra::CModulationSourceDropper_Remap*>(handle);
        // -1 in the table marks a plain handle, one without a remapped controller.
        EXPECT_EQ(remap ? remap->getRemapController() : -1, row.remapController);
    }
    EXPECT_EQ(found, keyboardarea::kHandleCount);
    // Each caption is drawn inside its handle's rectangle, and nothing around it.
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 1743, 1118);
    // Pure blue fails the red and green thresholds of the bright count, so untouched background is
    // never taken for a caption.
    const Merra::CColor clear(0, 0, 255, 255);
    canvas->context()->setClipRect(Merra::CRect(0, 0, 1743, 1118));
    canvas->paint(clear);
    // Only the handles are drawn, so a changed pixel outside their rectangles can come from
    // nothing else.
    for (int32_t i = 0; i < frame()->getNbViews(); ++i)
        if (auto* handle = dynamic_cast<Merra::CModulationSourceDropper*>(frame()->getView(i)))
            handle->draw(canvas->context());
    canvas->finish();
    for (const keyboardarea::HandleRow& row : keyboardarea::kHandles) {
        SCOPED_TRACE(row.caption);
        const Merra::CRect r = Merra::getSkinFile()->getRect(row.skinKey, ".pos");
        int32_t bright = 0;
        for (int y = int(r.top); y < int(r.bottom); ++y)
            for (int x = int(r.left); x < int(r.right); ++x) {
                const Merra::CColor c = canvas->at(x, y);
                bright += c.red > 120 && c.green > 120 && c.blue > 120;
            }
        EXPECT_GT(bright, 20) << "the caption's strokes";
        const Merra::CColor above = canvas->at(int(r.left + r.right) / 2, int(r.top) - 3);
        EXPECT_EQ(above.blue, 255);
        EXPECT_EQ(above.red, 0);
    }
    EXPECT_NE(lastWheel, nullptr);
    const int32_t remapped[] = {24948, 2, 11, 64};
    // The loop above compares handles with the table itself; these fixed numbers for rows 4 to 7
    // also catch a change to the table.
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(keyboardarea::kHandles[4 + k].remapController, remapped[k]);

    // The keyboard from the factory skin, attached to the core.
    Merra::CMidiKeys* keys = editor()->pages.keyboard;
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->getStartKey(), 24);
    // 85 keys from 24 upwards end at key 108.
    EXPECT_EQ(keys->getNumKeys(), 85);
    EXPECT_EQ(world->core().getKeyboardDisplay(), keys);
    editor()->close();
    // Only the core's pointer is looked at here, as keys belonged to the closed window.
    EXPECT_EQ(world->core().getKeyboardDisplay(), nullptr) << "the keyboard went with the window";
}

TEST_F(KeyboardAreaTest, ALockClickSetsTheCoresFlagASecondClearsItAndAPresetChangeShowsTheFlags)
{
    // Member pointers let one loop body check each lock against its own flag and setter.
    struct Lock {
        Merra::CControl* button;
        bool (CQuorvel::*flag)() const;
        void (CQuorvel::*set)(bool);
        const char* hint;
    } const locks[] = {
        {editor()->pages.lockShuffle, &CQuorvel::isShuffleLocked, &CQuorvel::setShuffleLocked, "Lock Shuffle"},
        {editor()->pages.lockMasterVolume, &CQuorvel::isMasterVolumeLocked, &CQuorvel::setMasterVolumeLocked,
         "Lock Master Volume"},
        {editor()->pages.lockMasterFilter, &CQuorvel::isMasterFilterLocked, &CQuorvel::setMasterFilterLocked,
         "Lock Master Filter"},
    };
    CQuorvel& core = world->core();
    for (const Lock& lock : locks) {
        SCOPED_TRACE(lock.hint);
        ASSERT_NE(lock.button, nullptr);
        const Merra::CPoint p = middleOf(lock.button->getViewSize());
        moveTo(p, 0);
        EXPECT_EQ(hint(), lock.hint);
        click(p);
        // The clicks toggle, so this relies on the flag being clear at the start.
        EXPECT_TRUE((core.*lock.flag)());
        click(p);
        EXPECT_FALSE((core.*lock.flag)());
        (core.*lock.set)(true);
        // The setter bypasses the button, which has to take its value from the flag when this
        // notification arrives.
        frame()->notify(nullptr, Notify::PresetChanged);
        EXPECT_FLOAT_EQ(lock.button->getValue(), 1.0f);
        (core.*lock.set)(false);
        // Repeated with the flag cleared, since a button that merely lit up on each notification
        // would pass the first half.
        frame()->notify(nullptr, Notify::PresetChanged);
        EXPECT_FLOAT_EQ(lock.button->getValue(), 0.0f);
    }
}

}  // namespace keyboardareatest
