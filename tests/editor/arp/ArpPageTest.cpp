// The arpeggiator page as the editor builds it: eight panels on their tabs, the mode rules on the
// strum and octave-shift controls (state and pixels), the key range as one undo step, a dial's
// host gesture, and an arp preset chosen through the panel's kind playing in the engine.
#include "source/editor/arp/CARPContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "CenterAreaFixtures.h"
#include "ArpDisplayFixtures.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/InputTranslator.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorStates.h"
#include "source/editor/arp/ArpPanelControls.h"
#include "source/editor/arp/CArpPatternControl.h"
#include "source/editor/arp/CPatternArpDisplay.h"
#include "source/editor/views/CMidiKeySelector.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/editor/widgets/CQuorvelModTargetButton.h"
#include "source/editor/widgets/CTextLabel2.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/arpeggiator/CArpSequence.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/routing/RouteTable.h"
#include "source/engine/voices/CVoicePool.h"
#include "source/presets/CUndoManager.h"

namespace arppagetest {

using Merra::CPoint;
using Merra::CRect;

// The fixture holds no pointers of its own: each helper looks its object up again through the
// editor or the core. A test may therefore call reopen() and go on using panel() and arp() to
// reach whatever the editor and core hold by then, whereas a pointer saved in a local before that
// call must not be used after it.
class ArpPage : public centerareatest::CenterAreaTest {
public:
    // The cast gives null when arpPage holds another type of view. panel() and show() dereference
    // the result unchecked, so they need the real page; the first test asserts that before it
    // touches a panel.
    Merra::CARPContainer* page() { return dynamic_cast<Merra::CARPContainer*>(editor()->pages.arpPage); }
    Merra::CArpContainer* panel(int32_t i = 0) { return page()->getPanel(i); }
    CPatternArpeggiator& arp(int32_t i = 0) { return *core().getDispatcher()->getPatternArpeggiator(i); }
    // The centre tab "ARP" and the arpeggiator's own tab shown.
    void show(int32_t tab = 0)
    {
        // The centre tab is found by trying each one until the page becomes visible, so the order
        // of the centre tabs is not fixed here. If the page already shows, the loop does nothing.
        // A failing ASSERT leaves only this helper, not the calling test.
        CDynamicTabView* centre = editor()->pages.centerTabs;
        for (int32_t t = 0; t < centre->getTabCount() && !page()->isVisibleInHierarchy(); ++t)
            centre->selectTab(t);
        ASSERT_TRUE(page()->isVisibleInHierarchy());
        page()->getTabView()->selectTab(tab);
    }
    // The mode menu set to the entry of the mode, as a choice in its pop-up does.
    void chooseMode(int32_t mode, int32_t i = 0)
    {
        // The entry is looked up by tag because separators shift the positions: mode 6 sits at
        // position 7 and mode 7 at position 9. The panel's valueChanged is then called directly
        // with the menu, as that is where the mode is applied to the arpeggiator and the dependent
        // controls.
        Merra::CCustomOptionMenu* menu = panel(i)->getModeMenu();
        Merra::CMenuItem* item = menu->findEntryByTag(mode);
        ASSERT_NE(item, nullptr);
        menu->setCurrentItem(item);
        menu->valueChanged();
        panel(i)->valueChanged(menu);
    }
    int32_t strumState(int32_t i = 0)
    {
        // Starts at -1, which is neither off nor on, so a restore that writes nothing cannot pass
        // for a stored choice.
        int32_t value = -1;
        Merra::restoreEditorState(editor(), &value, "ARP_%i_STRUM_VISIBLE", int(i));
        return value;
    }
    // The frame's picture at a view's centre.
    Merra::CColor pixelAt(const Merra::CView* view, double dx = 0, double dy = 0)
    {
        // Every call draws the frame again, so the colour belongs to the state at the time of the
        // call and must be kept in a local if the state changes later. Scale 1.0 lets view
        // coordinates index the image directly. The sample lies 4 pixels in from the left edge at
        // half height, shifted by dx and dy.
        const testsupport::RgbaImage image = centerareatest::drawFrameOnCanvas(frame(), 1.0);
        const CRect r = centerareatest::rectInFrame(view);
        const uint8_t* p = image.at(int(r.left + 4 + dx), int(r.top + r.getHeight() / 2 + dy));
        return Merra::CColor(p[0], p[1], p[2], p[3]);
    }
    CPoint centreInFrame(const Merra::CView* view)
    {
        // Floored to whole units, since the dial test passes the point on as integers: a view from
        // 10 to 31 gives 20, not 20.5.
        const CRect r = centerareatest::rectInFrame(view);
        return CPoint(std::floor(r.left + r.getWidth() / 2), std::floor(r.top + r.getHeight() / 2));
    }
};

TEST_F(ArpPage, EightPanelsOnTheirTabsEachBoundToItsArpeggiator)
{
    ASSERT_NE(page(), nullptr) << "the page replaces its stand-in";
    EXPECT_EQ(page()->getTabView()->getTabCount(), 8);
    EXPECT_STREQ(page()->getTabView()->getStateName(), "ACTIVE_ARP");
    for (int32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(panel(i), nullptr);
        EXPECT_EQ(panel(i)->getIndex(), i);
        ASSERT_NE(panel(i)->getDisplay(), nullptr);
        // Compares addresses, not settings: eight fresh arpeggiators could hold equal values, and
        // a page that bound every panel to arpeggiator 0 would then only be noticed this way, from
        // i = 1 on.
        EXPECT_EQ(panel(i)->getDisplay()->getArpeggiator(), &arp(i));
        EXPECT_EQ(panel(i)->getModeMenu()->getTag(), Merra::CArpContainer::kModeTag);
        EXPECT_EQ(panel(i)->getOnOffButton()->getParameter(), core().getModuleParam(kParamKindArpeggiator, i, 9));
    }
    // The mode menu: separators before "Poly" and "Chords", the modes as tags.
    Merra::CCustomOptionMenu* menu = panel(0)->getModeMenu();
    std::vector<std::string> titles;
    for (int32_t e = 0; e < menu->getNbEntries(); ++e)
        titles.push_back(menu->getEntry(e)->isSeparator() ? "-" : menu->getEntry(e)->getTitle());
    EXPECT_EQ(titles, (std::vector<std::string>{"Up", "Down", "Alternate", "Alternate2", "Order", "Random", "-",
                                                "Poly", "-", "Chords"}));
    // The separator takes position 6, so "Poly" stands at position 7 but carries tag 6. Storing
    // the position would select 7, the mode of "Chords".
    chooseMode(6);
    EXPECT_EQ(arp().keySettings().playMode, 6) << "\"Poly\" stores its tag, not its position";

    // Showing the page stores main tab 0, whatever was stored.
    const int32_t other = 5;
    // A value other than 0 is stored first, so that the 0 read back can only come from
    // setVisible(true).
    Merra::storeEditorState(editor(), &other, "ACTIVE_MAIN_TAB");
    page()->setVisible(true);
    int32_t mainTab = -1;
    Merra::restoreEditorState(editor(), &mainTab, "ACTIVE_MAIN_TAB");
    EXPECT_EQ(mainTab, 0);
}

TEST_F(ArpPage, TheModeRulesShowOctaveShiftAndEnableStrumOnlyWhereTheyApply)
{
    show();
    Merra::CArpContainer* p = panel();
    Merra::CArpSimplebuttonHoverText* strum = p->getStrumButton();
    // The mode is chosen explicitly so that the rules have run for mode 0, whatever mode the panel
    // opened with.
    chooseMode(0);
    ASSERT_EQ(arp().keySettings().playMode, 0);
    EXPECT_FALSE(p->getOctaveShiftMenu()->isVisible());
    EXPECT_FALSE(p->getOctaveShiftLabel()->isVisible());
    EXPECT_FALSE(strum->getEnabled());
    EXPECT_FALSE(p->getStrumDial()->getEnabled());
    // Must be sampled before the switch to mode 7, which enables the button.
    const Merra::CColor disabled = pixelAt(strum);

    chooseMode(7);
    EXPECT_TRUE(p->getOctaveShiftMenu()->isVisible());
    EXPECT_TRUE(p->getOctaveShiftLabel()->isVisible());
    EXPECT_TRUE(strum->getEnabled());
    EXPECT_TRUE(p->getStrumDial()->getEnabled());
    const Merra::CColor enabled = pixelAt(strum);
    // Half opacity over the page: the face's fill shows at half its difference to the page.
    const Merra::CColor face = strum->getShape().off;
    // With dx = -8 the sample falls 4 pixels outside the button's left edge. The button has not
    // been clicked yet, so the "off" colour is the one to compare with. For example, a face red of
    // 200 over a page red of 40 must give about 200 enabled and about 120 disabled.
    const Merra::CColor page = pixelAt(strum, -8);  // left of the button, the page behind it
    EXPECT_NEAR(enabled.red, face.red, 3);
    EXPECT_NEAR(disabled.red, (int(face.red) + page.red) / 2, 4);
    EXPECT_NEAR(disabled.blue, (int(face.blue) + page.blue) / 2, 4);

    // Strum edit on, then "Random": off again, the display out of strum edit, the state kept.
    click(centreInFrame(strum));
    EXPECT_TRUE(strum->isOn());
    EXPECT_TRUE(p->getDisplay()->strumEditMode);
    EXPECT_EQ(strumState(), 1);
    EXPECT_STREQ(strum->shownText(), "Strum Edit");
    // Mode 5 forces the button off without touching the stored state. The button thus shows the
    // stored choice combined with the mode rule, and reading the choice back from the button would
    // lose it.
    chooseMode(5);
    EXPECT_FALSE(p->getOctaveShiftMenu()->isVisible());
    EXPECT_FALSE(strum->isOn());
    EXPECT_FALSE(p->getDisplay()->strumEditMode);
    EXPECT_EQ(strumState(), 1) << "the stored choice stays";
    EXPECT_STREQ(strum->shownText(), "Strum") << "disabled: always the plain text";
}

TEST_F(ArpPage, AStoredStrumChoiceMeetsTheModeRulesWhenThePanelIsBuilt)
{
    const int32_t on = 1;
    Merra::storeEditorState(editor(), &on, "ARP_%i_STRUM_VISIBLE", 0);
    // The mode is written straight into the settings, bypassing the menu, so only building the
    // panel anew can apply the rule. The stored choice stays 1 for both openings; the mode alone
    // makes the difference, 0 giving off and 7 giving on.
    arp().keySettings().playMode = 0;
    reopen();
    EXPECT_FALSE(panel()->getStrumButton()->isOn());
    EXPECT_FALSE(panel()->getDisplay()->strumEditMode);
    arp().keySettings().playMode = 7;
    reopen();
    EXPECT_TRUE(panel()->getStrumButton()->isOn());
    EXPECT_TRUE(panel()->getDisplay()->strumEditMode);
}

TEST_F(ArpPage, AStartKeyChangeIsOneArpSettingsStepThatUndoes)
{
    show();
    Merra::CMidiKeySelector* start = panel()->getStartKeySelector();
    // A copy, not a reference: keySettings() gives access to the live settings, which the key
    // change below overwrites.
    const ArpKeySetting before = arp().keySettings();
    CUndoManager& undo = *core().getUndoManager();
    // Emptied so that the single step counted below is the one made by the start key.
    undo.clear();
    start->setNote(before.lowestKey + 12);
    panel()->valueChanged(start);
    ASSERT_EQ(undo.getStepCount(), 1);
    const char* name = nullptr;
    undo.getStepName(0, &name);
    EXPECT_STREQ(name, "Arp. settings");
    EXPECT_EQ(arp().keySettings().lowestKey, before.lowestKey + 12);
    EXPECT_EQ(arp().getStartNote(), before.lowestKey + 12) << "applied to the note engine";
    // The neighbouring settings are compared as well, because a change of the start key must leave
    // the rest of the settings alone.
    EXPECT_EQ(arp().keySettings().highestKey, before.highestKey);
    EXPECT_EQ(arp().keySettings().playMode, before.playMode);

    undo.undoToStep(undo.getCurrentIndex());
    EXPECT_EQ(arp().keySettings().lowestKey, before.lowestKey);
    // The notification is sent by hand; the selector is expected to match the restored key once
    // the panel has received it.
    frame()->notify(nullptr, Notify::ARPChanged);
    EXPECT_EQ(start->getNote(), before.lowestKey) << "the selector follows";

    // The fixed note goes straight to the arpeggiator, with no step.
    Merra::CCustomOptionMenu* fixed = panel()->getFixedNoteMenu();
    // Set behind the menu's back, so the menu can only learn of it from the notification that
    // follows.
    arp().setFixedNote(CPatternArpeggiator::kFixedChordScale);
    frame()->notify(nullptr, Notify::PresetChanged);
    ASSERT_NE(fixed->getCurrent(), nullptr);
    EXPECT_EQ(fixed->getCurrent()->getTag(), CPatternArpeggiator::kFixedChordScale);
    EXPECT_STREQ(fixed->getCurrent()->getTitleText(), "Chord Detection with min/maj scale");
    // Counted just before the choice, so the comparison does not depend on what the undo above
    // left in the list.
    const int32_t steps = undo.getStepCount();
    Merra::CMenuItem* c3 = fixed->findEntryByTag(72);
    ASSERT_NE(c3, nullptr);
    // The menu's select callback is run directly, without opening the pop-up. The tag of the entry
    // is the note number that reaches the arpeggiator, here 72.
    fixed->getSelectCallback()(c3);
    EXPECT_EQ(arp().getFixedNote(), 72);
    EXPECT_EQ(undo.getStepCount(), steps);
}

TEST_F(ArpPage, TheLockButtonFollowsTheArpeggiatorsFlag)
{
    show();
    Merra::Merra_ActionButton* lock = panel()->getLockButton();
    ASSERT_FALSE(arp().getLockMode());
    // Both directions are covered: the clicks must change the arpeggiator's flag, and a flag set
    // directly must reach the button with the next PresetChanged.
    click(centreInFrame(lock));
    EXPECT_TRUE(arp().getLockMode());
    click(centreInFrame(lock));
    EXPECT_FALSE(arp().getLockMode());
    arp().setLockMode(true);
    frame()->notify(nullptr, Notify::PresetChanged);
    EXPECT_GT(lock->getValue(), 0.5f);
}

TEST_F(ArpPage, ADialDragIsOneHostGestureOnItsParameter)
{
    show();
    CQuorvelParam* humanize = core().getModuleParam(kParamKindArpeggiator, 0, 11);
    ASSERT_NE(humanize, nullptr);
    const double before = humanize->getNormalized();
    Merra::CModableKnob* knob = nullptr;
    // The knob is recognised by the parameter it is bound to, so its position among the panel's
    // views does not matter.
    for (int32_t v = 0; v < panel()->getNbViews(); ++v)
        if (auto* k = dynamic_cast<Merra::CModableKnob*>(panel()->getView(v)); k && k->getKnobParameter() == humanize)
            knob = k;
    ASSERT_NE(knob, nullptr);
    const CPoint at = centreInFrame(knob);
    // Cleared right before the press, so that the first and last recorded calls belong to this
    // drag.
    world->host.calls.clear();
    world->send(gui::RawInput::kButtonPress, int(at.x), int(at.y), 0, 1);
    world->send(gui::RawInput::kMotion, int(at.x), int(at.y) - 30, gui::kXButton1Mask, 0);
    world->send(gui::RawInput::kMotion, int(at.x), int(at.y) - 60, gui::kXButton1Mask, 0);
    // The button mask follows the X11 convention of giving the state just before the event: none
    // at the press, button 1 held during the motions and still at the release.
    world->send(gui::RawInput::kButtonRelease, int(at.x), int(at.y) - 60, gui::kXButton1Mask, 1);
    fake->pump();
    EXPECT_GT(humanize->getNormalized(), before + 0.05);
    const auto& calls = world->host.calls;
    // Three is the least a gesture can have: a begin, one automate and an end, all for the same
    // parameter index.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().kind, "beginEdit");
    EXPECT_EQ(calls.back().kind, "endEdit");
    EXPECT_EQ(calls.front().index, calls.back().index);
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [&](const auto& c) {
        return c.kind == "automate" && c.index == calls.front().index;
    }));
}

TEST_F(ArpPage, AnArpPresetChosenThroughThePanelPlaysItsPattern)
{
    show();
    CArpSequence& sequence = arp().getPattern();
    // A four-step pattern: 0, +7, +12, +3 semitones.
    CQuorvelParam* length = core().getModuleParam(kParamKindArpeggiator, 0, 3);
    length->setNormalized(length->toNormalized(4), 1);
    sequence.clearEvents(0);
    const int32_t offsets[] = {0, 7, 12, 3};
    for (int32_t step = 0; step < 4; ++step) {
        ArpPatternEvent* e = sequence.addEvent(0, step, 1, offsets[step], 1.0f);
        // Splits each offset into note and octave: 7 becomes note 7 in octave 0, and 12 becomes
        // note 0 in octave 1.
        sequence.changeEvent(e, [&](ArpPatternEvent& x) { x.arp_note = offsets[step] % 12, x.arp_octave = offsets[step] / 12; });
    }
    CArpBrowserInterface& kind = panel()->getPresetInterface();
    ASSERT_TRUE(kind.savePreset("Steps", true));
    // Emptied after saving, so the four events found later can only come from loading the preset.
    sequence.clearEvents(0);
    kind.rescanPresets();
    int32_t steps = -1;
    for (int32_t i = 0; i < kind.getNumPresets(); ++i)
        if (std::string(kind.getPresetName(i)) == "Steps")
            steps = i;
    ASSERT_GE(steps, 0);
    kind.loadPreset(steps);
    EXPECT_EQ(sequence.getEvents(0).size(), 4u);
    EXPECT_EQ(panel()->getPatternControl()->getSelectedPattern(), 0);

    arpdisplaytest::routeOscillatorThroughArp(core());
    CModuleDispatcher& dispatcher = *core().getDispatcher();
    dispatcher.noteOn(60, 0.8f, 0, 0);
    // The product 24806.25 is cut to 24806. The length may let a further note start after the
    // fourth, which is why only the first four keys are compared: 60 plus 0, 7, 12 and 3.
    const std::vector<int32_t> keys = arpdisplaytest::renderGeneratorStarts(core(), int64_t(4.5 * 5512.5));
    dispatcher.noteOff(60, 0, 0);
    ASSERT_GE(keys.size(), 4u);
    EXPECT_EQ(std::vector<int32_t>(keys.begin(), keys.begin() + 4), (std::vector<int32_t>{60, 67, 72, 63}));
}

TEST_F(ArpPage, LooksAsItShould)
{
    show();
    chooseMode(7);
    centerareatest::writeFramePngIfAsked(frame(), "arp-page-100", 1.0);
    centerareatest::writeFramePngIfAsked(frame(), "arp-page-50", 0.5);
    // The idle pass asks for no paint while nothing plays.
    page()->refreshActiveArpDisplay();
    centerareatest::drawFrameOnCanvas(frame(), 1.0);
    // The first refresh may still mark views for painting, and the draw after it settles them.
    // Only this second refresh tests the idle pass, so the draw has to stay between the two.
    page()->refreshActiveArpDisplay();
    EXPECT_FALSE(panel()->getPatternControl()->isDirty());
    EXPECT_FALSE(panel()->getDisplay()->isDirty());
}

}  // namespace arppagetest
