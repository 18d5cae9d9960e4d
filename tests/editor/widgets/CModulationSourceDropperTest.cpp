// The source droppers: the remap switch of the aftertouch dropper, every dropper's refresh, the
// mod-wheel dropper's second frame while a controller is mapped, the hints, and locating a source
// before and after its dropper is gone.
#include "source/editor/widgets/CModulationSourceDropper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ModWidgetFixtures.h"
#include "source/editor/CFadingReadout.h"
#include "source/engine/CoreNotifications.h"

namespace cmodulationsourcedroppertest {

namespace {

using Merra::CPoint;
using Merra::CRect;
using modwidgettest::sameColour;

constexpr int32_t kAftertouch = CMidiModSourceController::kAftertouchCode;

// Three droppers in one frame, placed by their skin names. They share the core's MIDI mapping, so
// a switch on one of them can be observed on the others.
class SourceDroppers : public modwidgettest::ModWidgetTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first: makeFrame(), core and source() below rely on what it
        // prepares.
        ModWidgetTest::SetUp();
        frame = makeFrame();
        velocity = new Merra::CModulationSourceDropper("main.mod.velocity", frame.get(), core,
                                                       source("MMX_MIDI_VELO"), true);
        modWheel = new Merra::CModulationSourceDropper("main.mod.modwheel", frame.get(), core,
                                                       source("MMX_MIDI_CC1"), true);
        // The mod-wheel dropper alone is told to show the mapping on its strip. The aftertouch
        // dropper learns of it too, but its strip keeps the plain colour.
        modWheel->setShowRemapState(true);
        modWheel->setText("MOD.");
        aftertouch = new Merra::CModulationSourceDropper_Remap("main.mod.aftertouch", frame.get(), core,
                                                               source("MMX_MIDI_AFTERTOUCH"), kAftertouch);
        aftertouch->setText("AFTERTOUCH");
        // A braced list in a range-for needs one element type, and the aftertouch dropper is of a
        // derived class, hence the casts to the common base.
        for (Merra::CView* view : {static_cast<Merra::CView*>(velocity), static_cast<Merra::CView*>(modWheel),
                                   static_cast<Merra::CView*>(aftertouch)})
            frame->addView(view);
    }
    // The colour at a point of the mod-wheel dropper's strip, left of its caption.
    Merra::CColor modWheelFace()
    {
        // Paints the whole frame anew on each call, so the colour reflects the state at that
        // moment and not an earlier drawing.
        auto canvas = modwidgettest::paintFrameCanvas(*frame);
        return canvas->at(103, 152);
    }
    // A frame without a readout yields "(none)", so a missing hint fails as a readable text
    // difference and not as a null access.
    std::string readout() { return frame->getReadout() ? frame->getReadout()->getText() : "(none)"; }

    std::unique_ptr<CFrameHack> frame;
    // Plain pointers for the tests' use; the fixture never deletes them, as the views were handed
    // to the frame.
    Merra::CModulationSourceDropper* velocity = nullptr;
    Merra::CModulationSourceDropper* modWheel = nullptr;
    Merra::CModulationSourceDropper_Remap* aftertouch = nullptr;
};

TEST_F(SourceDroppers, TheAftertouchSwitchMapsItsControllerAndEveryDropperFollows)
{
    ASSERT_EQ(aftertouch->getRemapController(), kAftertouch);
    EXPECT_EQ(modwidgettest::rectText(aftertouch->getRemapRect()), "(250, 154, 266, 166)");
    EXPECT_FALSE(aftertouch->isRemapOn());
    EXPECT_TRUE(sameColour(modWheelFace(), modwidgettest::kStripOff));

    // The middle of the switch: (250 + 266) / 2 = 258 and (154 + 166) / 2 = 160. The result
    // checked next says that the click is finished on the press, so no drag can follow from it.
    CPoint onSwitch(258, 160);
    EXPECT_EQ(frame->onMouseDown(onSwitch, Merra::kLButton), Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(aftertouch->isRemapOn());
    EXPECT_TRUE(midi()->isMappedToModWheel(kAftertouch));
    // Only the aftertouch switch was pressed; the other two droppers must have been told of the
    // change.
    for (auto* dropper : {velocity, modWheel, static_cast<Merra::CModulationSourceDropper*>(aftertouch)})
        EXPECT_TRUE(dropper->isAnyControllerRemapped()) << dropper->getText();
    EXPECT_TRUE(sameColour(modWheelFace(), modwidgettest::kStripOn)) << "the mod-wheel dropper's second frame";
    {
        auto canvas = modwidgettest::paintFrameCanvas(*frame);
        // Two pixels inside the switch's top-left corner, so the sample shows its fill and not its
        // edge.
        EXPECT_TRUE(sameColour(canvas->at(252, 156), modwidgettest::kSwitchOn));
        EXPECT_TRUE(sameColour(canvas->at(193, 152), modwidgettest::kStripOff)) << "no remap state shown there";
    }

    // This second press also switches the mapping back off, so the mouse click is a toggle.
    CPoint again(250, 154);  // the switch's corner counts
    EXPECT_EQ(frame->onMouseDown(again, Merra::kLButton), Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FALSE(midi()->isMappedToModWheel(kAftertouch));
    EXPECT_FALSE(modWheel->isAnyControllerRemapped());
    EXPECT_TRUE(sameColour(modWheelFace(), modwidgettest::kStripOff));

    CPoint rightClick(258, 160);
    EXPECT_EQ(frame->onMouseDown(rightClick, Merra::kRButton), Merra::kMouseEventHandled) << "a right click only arms a drag";
    CPoint release(258, 160);
    // The right press is still waiting for its movement or release, so it is ended here before the
    // mapping is checked once more.
    frame->onMouseUp(release, 0);
    EXPECT_FALSE(midi()->isMappedToModWheel(kAftertouch));
}

TEST_F(SourceDroppers, APresetChangeShowsThePresetsMappingAndANewDropperStartsFromIt)
{
    // The mapping is changed behind the droppers' backs. They keep a state of their own, so the
    // switch still reads off until a notification makes them look again.
    midi()->setMappedToModWheel(kAftertouch, true);
    EXPECT_FALSE(aftertouch->isRemapOn());
    frame->notify(nullptr, Notify::PresetChanged);
    EXPECT_TRUE(aftertouch->isRemapOn());
    EXPECT_TRUE(modWheel->isAnyControllerRemapped());
    // This dropper is never notified, so its state can come only from what its constructor reads.
    Merra::CModulationSourceDropper_Remap later("main.mod.aftertouch", frame.get(), core, source("MMX_MIDI_AFTERTOUCH"),
                                                kAftertouch);
    EXPECT_TRUE(later.isRemapOn()) << "a window opened while the controller is mapped shows the switch on";
}

TEST_F(SourceDroppers, HintsNameTheSourceOrTheSwitch)
{
    CPoint overCaption(200, 160);
    frame->onMouseMoved(overCaption, 0);
    EXPECT_EQ(readout(), std::string(source("MMX_MIDI_AFTERTOUCH")->displayName));
    CPoint overSwitch(258, 160);
    frame->onMouseMoved(overSwitch, 0);
    EXPECT_EQ(readout(), Merra::CModulationSourceDropper_Remap::kRemapHint);
    // Back over the caption, but with the button down. Were hints still updated, the text would
    // return to the source's name; the switch's hint staying proves that they are not.
    CPoint pressed(200, 160);
    frame->onMouseMoved(pressed, Merra::kLButton);
    EXPECT_EQ(readout(), Merra::CModulationSourceDropper_Remap::kRemapHint) << "no hint while a button is held";
}

TEST_F(SourceDroppers, CaptionsAndTheRectangleConstructor)
{
    Merra::CModulationSourceDropper plain(CRect(0, 0, 40, 20), frame.get(), core, source("MMX_MIDI_KEY"), true);
    EXPECT_STREQ(plain.getText(), "");
    // The route exists from here on, yet the dropper's in-use state is refreshed by the message
    // and not by the matrix itself.
    matrix()->addRoute(source("MMX_MIDI_KEY"), macroTarget(1), CModHandler::kAddRouteReuse);
    EXPECT_FALSE(plain.isInUse()) << "until the first refresh message";
    plain.notify(nullptr, Notify::ModMatrixModified);
    EXPECT_TRUE(plain.isInUse());
    const std::string longText(100, 'x');
    plain.setText(longText.c_str());
    // Captions are cut at 65 characters: of the 100 given, the last 35 are dropped without an
    // error.
    EXPECT_EQ(std::string(plain.getText()), longText.substr(0, 65));
    Merra::CModulationSourceDropper fromSkin("main.mod.velocity", frame.get(), core, nullptr, true);
    EXPECT_STREQ(fromSkin.getText(), "M");
    EXPECT_EQ(modwidgettest::rectText(fromSkin.getViewSize()), "(10, 150, 90, 170)");
    CPoint press(20, 160);
    EXPECT_EQ(fromSkin.onMouseDown(press, Merra::kLButton), Merra::kMouseEventHandled);
    // 60 pixels above the press and outside the dropper, with the button held: far enough that too
    // short a movement cannot explain the missing drag.
    CPoint out(20, 100);
    fromSkin.onMouseMoved(out, Merra::kLButton);
    EXPECT_FALSE(fromSkin.isDragging()) << "a dropper without a source never drags";
}

TEST_F(SourceDroppers, TheGripIconSitsAtTheCaptionsLeftEdge)
{
    Merra::CModulationSourceDropper grip(CRect(10, 5, 70, 25), frame.get(), core, source("MMX_MIDI_KEY"), true);
    grip.setFont(Merra::CColor(255, 255, 255, 255), 12.0f, 0);
    displaytest::AggCanvas canvas(80, 30);
    canvas.paint(modwidgettest::kBackdrop);
    grip.draw(canvas.context());
    // The canvas's top-left pixel lies outside the dropper and serves as the bare backdrop to
    // compare with.
    EXPECT_EQ(modwidgettest::inkIn(canvas, CRect(10, 5, 70, 25)), modwidgettest::inkIn(canvas, CRect(0, 0, 1, 1)))
        << "no caption, no icon: nothing";
    grip.setShowIcon(true, 12);
    // Wiped again, so that ink found below comes from this second drawing alone.
    canvas.paint(modwidgettest::kBackdrop);
    grip.draw(canvas.context());
    EXPECT_GT(modwidgettest::inkIn(canvas, CRect(11, 6, 25, 24)), 170) << "the six dots, dimmed with the caption";
    EXPECT_EQ(modwidgettest::inkIn(canvas, CRect(30, 5, 70, 25)), modwidgettest::inkIn(canvas, CRect(0, 0, 1, 1)));
}

TEST_F(SourceDroppers, TheNameStartsRightOfTheGripEvenWhereItHasTooLittleRoom)
{
    // 12-pixel grip dots end by x = 11 + 0.66 * 9.6 + 0.6; a centred 11-pixel "GRANULAR" in this
    // box would start on them.
    Merra::CModulationSourceDropper grip(CRect(10, 5, 66, 25), frame.get(), core, source("MMX_MIDI_KEY"), true);
    grip.setFont(Merra::CColor(255, 255, 255, 255), 11.0f, 1);
    grip.setText("GRANULAR");
    grip.setShowIcon(true, 12);
    displaytest::AggCanvas canvas(90, 30);
    canvas.paint(modwidgettest::kBackdrop);
    grip.draw(canvas.context());
    // Column 0 is left of the dropper, which starts at x = 10, so this is the value of the
    // untouched backdrop.
    const int nothing = modwidgettest::inkIn(canvas, CRect(0, 0, 1, 20));
    EXPECT_GT(modwidgettest::inkIn(canvas, CRect(11, 6, 19, 24)), nothing) << "the dots";
    // The dots end at 11 + 6.34 + 0.6, about 17.94, so columns 19 to 21 are past them and must
    // still show the backdrop.
    EXPECT_EQ(modwidgettest::inkIn(canvas, CRect(19, 5, 22, 25)), modwidgettest::inkIn(canvas, CRect(0, 0, 3, 20)))
        << "a clear gap between the dots and the name";
    EXPECT_GT(modwidgettest::inkIn(canvas, CRect(22, 5, 40, 25)), nothing) << "the name's first letters";
}

TEST_F(SourceDroppers, LocatingASourceFlashesItsDropperUntilTheDropperIsGone)
{
    mod_source_t* key = source("MMX_MIDI_KEY");
    auto* dropper = new Merra::CModulationSourceDropper(CRect(20, 10, 60, 30), frame.get(), core, key, true);
    // The dropper's rectangle is relative to the container at (100, 50), so the highlight expected
    // below is (20 + 100, 10 + 50, 60 + 100, 30 + 50).
    auto* container = new Merra::CViewContainer(CRect(100, 50, 300, 120));
    frame->addView(container);
    container->addView(dropper);
    const int32_t before = frame->getHighlightCount();
    locateModSource(key);
    ASSERT_EQ(frame->getHighlightCount(), before + 1);
    EXPECT_EQ(modwidgettest::rectText(frame->getHighlight(before).rect), "(120, 60, 160, 80)") << "in frame coordinates";
    // The highlight rectangle is read in the container's coordinates, like the dropper's own: (0,
    // 0, 200, 70) shifted by (100, 50) gives the container's whole area.
    dropper->setHighlightRect(CRect(0, 0, 200, 70));
    locateModSource(key);
    EXPECT_EQ(modwidgettest::rectText(frame->getHighlight(before + 1).rect), "(100, 50, 300, 120)");

    // Passing true frees the dropper along with its removal, so the pointer is dead from here on.
    // Its destructor has to clear the source's callback, which outlives it.
    container->removeView(dropper, true);
    EXPECT_EQ(key->locateCallback, nullptr);
    locateModSource(key);  // a freed dropper would be reached here
    EXPECT_EQ(frame->getHighlightCount(), before + 2);

    // A dropper given another source leaves none behind in the first.
    mod_source_t* random = source("MMX_MATH_RND");
    {
        Merra::CModulationSourceDropper moving(CRect(0, 0, 10, 10), frame.get(), core, random, true);
        // The change of source has two halves: the callback leaves the old source and is installed
        // in the new one, with the dropper itself as argument.
        moving.setModSource(key);
        EXPECT_EQ(random->locateCallback, nullptr);
        EXPECT_EQ(key->locateArgument, &moving);
    }
    EXPECT_EQ(key->locateCallback, nullptr);
    // A dropper takes out only the callback it installed itself.
    Merra::CModulationSourceDropper first(CRect(0, 0, 10, 10), frame.get(), core, key, true);
    {
        Merra::CModulationSourceDropper second(CRect(0, 0, 10, 10), frame.get(), core, nullptr, true);
        // A source holds one callback with one argument, so the second dropper displaces the first
        // here although the first still has key as its source.
        second.setModSource(key);
        // The first dropper lets go of key but finds the second one's entry there. Clearing it
        // regardless would leave a living dropper that can no longer be located.
        first.setModSource(nullptr);
        EXPECT_EQ(key->locateArgument, &second);
    }
    EXPECT_EQ(key->locateCallback, nullptr);
}

}  // namespace

}  // namespace cmodulationsourcedroppertest
