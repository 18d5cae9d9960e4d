// The trigger-mode menu on a real core: the entries and tags of each variant in order, built
// again at every opening (active oscillators and their names), what choosing an entry writes to
// the mode parameter and the trigger handler, the check mark on reopening, and the item
// handler's second text and widths on pixels.
#include "source/editor/modmatrix/CTriggerModeContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Controls/Merra_CLookAndFeel.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_COptionMenu.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/EditorFonts.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CMMX_LFO.h"
#include "source/modmatrix/CModEnvelope.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"
#include "support/FakeFrameWindow.h"
#include "support/engine/EngineTestHarness.h"

namespace triggermenutest {

namespace {

// A value copy of one menu entry, so comparisons hold no pointers into a menu that reopen()
// empties.
struct Entry {
    std::string title;
    int32_t tag;
    bool checked;
};

// A null menu gives an empty list, so a missing sub-menu shows up as a failed comparison and not
// as a crash.
std::vector<Entry> entriesOf(const Merra::COptionMenu* menu)
{
    std::vector<Entry> out;
    for (int32_t i = 0; menu && i < menu->getNbEntries(); ++i) {
        const Merra::CMenuItem* item = menu->getEntry(i);
        // A separator gets the fixed title "-" and tag 0 without its own title and tag being read,
        // which is where "-=0" in the expected lists comes from.
        out.push_back({item->isSeparator() ? "-" : item->getTitle(), item->isSeparator() ? 0 : item->getTag(),
                       item->isChecked()});
    }
    return out;
}

// Joins everything into one string so that a single comparison covers order, count, titles and
// tags: {"OSC 1", 1001} and {"OSC 2", 1002} become "OSC 1=1001, OSC 2=1002". The check marks are
// left out and are tested separately.
std::string titlesOf(const std::vector<Entry>& entries)
{
    std::string text;
    for (const Entry& e : entries)
        text += (text.empty() ? "" : ", ") + e.title + "=" + std::to_string(e.tag);
    return text;
}

// Takes the first entry whose title matches and returns null when there is none; entriesOf and
// chooseEntry both accept that null. Fetch the sub-menu again after a reopen, because the entries
// are rebuilt.
Merra::COptionMenu* subMenuOf(Merra::COptionMenu* menu, const char* title)
{
    for (int32_t i = 0; menu && i < menu->getNbEntries(); ++i)
        if (Merra::CMenuItem* item = menu->getEntry(i); item->getTitle() && std::string(item->getTitle()) == title)
            return item->getSubmenu();
    return nullptr;
}

// Chooses the entry of the title in the (sub-)menu as its pop-up view does.
bool chooseEntry(Merra::COptionMenu* menu, const char* title)
{
    // The cast gives null for a null menu as well as for one of another type; the loop is then
    // skipped and the result is false.
    auto* custom = dynamic_cast<Merra::CCustomOptionMenu*>(menu);
    for (int32_t i = 0; custom && i < custom->getNbEntries(); ++i)
        if (Merra::CMenuItem* item = custom->getEntry(i); item->getTitle() && std::string(item->getTitle()) == title) {
            // No listener is passed, so the changes the tests look for have to come from the menu
            // itself.
            custom->choose(i, nullptr);
            return true;
        }
    return false;
}

}  // namespace

class TriggerMenu : public testing::Test {
protected:
    void SetUp() override
    {
        // The window has to be open before makeMenu runs, since the menus are built on its frame.
        window.open(Merra::CRect(0, 0, 800, 400), &editor);
        envelope = core().getModEnvelope(0);
        modeParameter = core().getModuleParam(kParamKindModEnvelope, 0, CModEnvelope::kMode);
        ASSERT_NE(modeParameter, nullptr);
        // Oscillators 0 and 2 on and the rest off leave a gap, so a menu that numbered its entries
        // by position would show "OSC 2" where "OSC 3" is expected.
        for (int32_t i = 0; i < 8; ++i)
            setOscillatorActive(i, i == 0 || i == 2);
    }
    // The menus are not added to the frame, so the fixture drops its own reference here, while the
    // window and the core still exist.
    void TearDown() override
    {
        for (auto* menu : menus)
            menu->forget();
    }
    CQuorvel& core() { return engine.core(); }
    // Checks that the switch reached the oscillator. A failed ASSERT leaves this helper but not
    // the test that called it.
    void setOscillatorActive(int32_t i, bool on)
    {
        engine.keeper().setModuleActive(core().getOscillator(i), on);
        ASSERT_EQ(core().getOscillator(i)->isActive(), on);
    }
    // The parameter and the handler must belong to the same module, because the tests expect one
    // choice to show in both.
    Merra::CTriggerModeContext* makeMenu(Ostra::IPluginParameter* parameter, CTriggerHandler* handler)
    {
        auto* menu = new Merra::CTriggerModeContext(Merra::CRect(10, 10, 88, 26), window.frame.get(), parameter, handler);
        menus.push_back(menu);
        return menu;
    }
    // The menu as its pop-up shows it: built again from the current state.
    void reopen(Merra::CTriggerModeContext* menu)
    {
        // Emptied first, so that the entries read afterwards come from this build and not from an
        // earlier one.
        menu->removeAllEntries();
        menu->updateFromParameter(nullptr);
        menu->buildMenu();
    }

    // Declared first and therefore destroyed last: the envelope and parameter pointers below lead
    // into this engine's core.
    enginetest::EngineTestHarness engine;
    editortest::RecordingHostCallback host;
    editortest::RecordingEditor editor{&host, 800, 400};
    testsupport::FakeFrameWindow window;
    CModEnvelope* envelope = nullptr;
    CQuorvelParam* modeParameter = nullptr;
    // Holds one reference per menu made by makeMenu, released in TearDown.
    std::vector<Merra::CTriggerModeContext*> menus;
};

TEST_F(TriggerMenu, TheEnvelopeMenuListsItsEntriesAndOnlyActiveOscillatorsWithTheirNames)
{
    // Names are indexed from 0 while labels and tags count from 1: index 2 appears as "OSC 3(Pad)"
    // with tag 1000 + 2 + 1 = 1003.
    core().getPresetHolder()->oscName[2] = "Pad";
    Merra::CTriggerModeContext* menu = makeMenu(modeParameter, envelope);
    reopen(menu);
    // The two sub-menu entries carry tag 0, the same as "First MIDI Note", so a tag alone does not
    // identify a top-level entry.
    EXPECT_EQ(titlesOf(entriesOf(menu)),
              "First MIDI Note=0, Last MIDI Note=1, Arpeggiators=2, Drum SQ=3, OSC=0, Drums=0");
    EXPECT_EQ(titlesOf(entriesOf(subMenuOf(menu, "OSC"))), "All OSCs=1000, -=0, OSC 1=1001, OSC 3(Pad)=1003");
    // The drums are listed from the highest tag down; a tag is 2001 plus the slot, so "Bassdrum"
    // is slot 0 and "Crash" slot 11.
    EXPECT_EQ(titlesOf(entriesOf(subMenuOf(menu, "Drums"))),
              "Crash=2012, Open Hihat=2011, Ride=2010, Closed Hihat 2=2009, Percussion 2=2008, Closed Hihat 1=2007, "
              "Percussion 1=2006, Snare 2=2005, Clap=2004, Snare 1=2003, Rimshot=2002, Bassdrum=2001");

    // The entries follow the oscillators at the next opening; a name equal to the plain label adds nothing.
    setOscillatorActive(1, true);
    core().getPresetHolder()->oscName[1] = "Pad";
    core().getPresetHolder()->oscName[2] = "OSC 3";
    reopen(menu);
    EXPECT_EQ(titlesOf(entriesOf(subMenuOf(menu, "OSC"))),
              "All OSCs=1000, -=0, OSC 1=1001, OSC 2(Pad)=1002, OSC 3=1003");
}

TEST_F(TriggerMenu, ChoosingSnare1WritesDrumModeAndSelectsSlot2AndReopeningChecksIt)
{
    Merra::CTriggerModeContext* menu = makeMenu(modeParameter, envelope);
    // The pop-up builds its entries from the current state.
    menu->removeAllEntries();
    // The menu was emptied just before, so finding "Drums" afterwards shows that opening the
    // pop-up built the entries.
    EXPECT_TRUE(menu->popup());
    EXPECT_NE(menu->getOpenContainer(), nullptr);
    EXPECT_NE(subMenuOf(menu, "Drums"), nullptr);
    menu->closePopup();
    ASSERT_TRUE(chooseEntry(subMenuOf(menu, "Drums"), "Snare 1"));
    // Adding 0.5 before the cut to int rounds to the nearest entry, so a value of 4.9999 after the
    // conversion still reads as 5.
    EXPECT_EQ(int(modeParameter->fromNormalized(modeParameter->getNormalized()) + 0.5), 5);
    EXPECT_EQ(envelope->getTriggerMode(), kModulationMode_Drums);
    // Tag 2003 less 2001 gives slot 2.
    EXPECT_EQ(envelope->getSelectedSource(), 2);
    EXPECT_EQ(menu->getCurrentTag(), 2003);
    char label[32] = {};
    envelope->getModeLabel(label);
    // Compared with the handler's own text, so the test does not fix the wording of a drum label.
    EXPECT_EQ(menu->getLabel(), label);

    reopen(menu);
    for (const Entry& e : entriesOf(subMenuOf(menu, "Drums")))
        EXPECT_EQ(e.checked, e.tag == 2003) << e.title;

    // An oscillator, then all of them.
    ASSERT_TRUE(chooseEntry(subMenuOf(menu, "OSC"), "OSC 3"));
    EXPECT_EQ(envelope->getTriggerMode(), kModulationMode_Oscillator);
    // Slot 2 was already selected by "Snare 1", so here it is the mode and the tag that tell the
    // oscillator from the drum.
    EXPECT_EQ(envelope->getSelectedSource(), 2);
    EXPECT_EQ(menu->getCurrentTag(), 1003);
    EXPECT_EQ(menu->getLabel(), "OSC 3");
    reopen(menu);
    ASSERT_TRUE(chooseEntry(subMenuOf(menu, "OSC"), "All OSCs"));
    // -1 stands for all oscillators, which fits the tag rule: 1000 + (-1) + 1 = 1000.
    EXPECT_EQ(envelope->getSelectedSource(), -1);
    EXPECT_EQ(menu->getCurrentTag(), 1000);
    reopen(menu);
    ASSERT_TRUE(chooseEntry(menu, "Last MIDI Note"));
    EXPECT_EQ(envelope->getTriggerMode(), kModulationMode_LastNote);
    EXPECT_EQ(menu->getCurrentTag(), 1);
}

TEST_F(TriggerMenu, TheLfoVariantListsFreeFirstAndChoosingItWritesSixAndKeepsTheSelection)
{
    CMMX_LFO* lfo = core().getLFO(0);
    CQuorvelParam* lfoMode = core().getModuleParam(kParamKindLFO, 0, CMMX_LFO::kMode);
    ASSERT_NE(lfoMode, nullptr);
    Merra::CTriggerModeContext* menu = makeMenu(lfoMode, lfo);
    // Has to come before the build, which then puts "FREE" at index 0.
    menu->enableFreeMode();
    reopen(menu);
    const std::vector<Entry> entries = entriesOf(menu);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].title, "FREE");
    EXPECT_EQ(entries[0].tag, 3000);
    ASSERT_TRUE(chooseEntry(subMenuOf(menu, "OSC"), "OSC 1"));
    ASSERT_EQ(lfo->getSelectedSource(), 0);
    reopen(menu);
    ASSERT_TRUE(chooseEntry(menu, "FREE"));
    EXPECT_EQ(int(lfoMode->fromNormalized(lfoMode->getNormalized()) + 0.5), 6);
    EXPECT_EQ(lfo->getTriggerMode(), kModulationMode_Free);
    EXPECT_EQ(menu->getCurrentTag(), 3000);
    reopen(menu);
    EXPECT_TRUE(entriesOf(menu)[0].checked);
}

TEST_F(TriggerMenu, TheVoiceVariantChecksFirstNoteAfterItIsChosenAndVoiceSelectsAllOscillators)
{
    Merra::CTriggerModeContext* menu = makeMenu(modeParameter, envelope);
    menu->enableVoiceModes();
    reopen(menu);
    // This variant is a flat list without sub-menus, and its tags do not follow the order of the
    // entries.
    EXPECT_EQ(titlesOf(entriesOf(menu)), "First Note=5, Last Note=1, VOICE=1000, Global First Note=0");
    ASSERT_TRUE(chooseEntry(menu, "First Note"));
    // "First Note" shares mode value 5 with the drum mode, but its tag is the plain 5 and not 2001
    // plus a slot.
    EXPECT_EQ(envelope->getTriggerMode(), kModulationMode_Drums);
    EXPECT_EQ(menu->getCurrentTag(), 5);
    reopen(menu);
    for (const Entry& e : entriesOf(menu))
        EXPECT_EQ(e.checked, e.title == "First Note") << e.title;
    ASSERT_TRUE(chooseEntry(menu, "VOICE"));
    EXPECT_EQ(envelope->getTriggerMode(), kModulationMode_Oscillator);
    // "VOICE" has the tag and the effect of "All OSCs" in the envelope menu.
    EXPECT_EQ(envelope->getSelectedSource(), -1);
    EXPECT_EQ(menu->getCurrentTag(), 1000);
}

TEST_F(TriggerMenu, AParameterChangeFromElsewhereMovesTheLabelAndTheCheckMark)
{
    Merra::CTriggerModeContext* menu = makeMenu(modeParameter, envelope);
    // The parameter is set directly, past the menu, and the menu is then told by hand. The plain
    // entry 2 is converted first because setNormalized takes the normalized form.
    modeParameter->setNormalized(modeParameter->toNormalized(2.0), 2);
    menu->updateFromParameter(modeParameter);
    EXPECT_EQ(menu->getLabel(), kTriggerModeNames[2]);
    EXPECT_EQ(menu->getCurrentTag(), 2);
    reopen(menu);
    for (const Entry& e : entriesOf(menu))
        EXPECT_EQ(e.checked, e.tag == 2) << e.title;
}

namespace {

// A look whose menu items measure a set width, to reach the handler's threshold.
class FixedWidthLook : public Merra::CLookAndFeel {
public:
    void getMenuItemSize(Merra::CMenuItem* /*item*/, int32_t* width, int32_t* height) override
    {
        if (width)
            *width = itemWidth;
        if (height)
            *height = 23;
    }
    // Set by the test before each measurement.
    int32_t itemWidth = 0;
};

}  // namespace

TEST(TriggerModeHandler, NarrowItemsGrowByTwentyAndWiderOnesStay)
{
    FixedWidthLook look;
    Merra::CTriggerModeHandler handler(&look);
    Merra::CMenuItem item("First MIDI Note", nullptr);
    // Pairs of measured and expected width. 50 and 51 sit on either side of the limit: 50 still
    // grows to 70, 51 stays.
    for (const auto& [measured, expected] : std::vector<std::pair<int32_t, int32_t>>{{50, 70}, {51, 51}, {10, 30}, {200, 200}}) {
        look.itemWidth = measured;
        int32_t width = 0, height = 0;
        // The result is false although both sizes are filled in, so the return value does not tell
        // whether they were written.
        EXPECT_FALSE(handler.measureItem(&item, &width, &height, nullptr));
        EXPECT_EQ(width, expected) << measured;
        EXPECT_EQ(height, 23);
    }
}

TEST(TriggerModeHandler, VoiceEntriesDrawPerVoiceAndTheOthersGlobalAtTheRight)
{
    Merra::CTriggerModeHandler handler;
    const Merra::CRect row(0, 0, 160, 23);
    // Renders one row and returns its pixels. With withText the handler draws it and text is
    // unused, hence the nullptr; without it the expected picture is composed by hand.
    const auto drawn = [&](int32_t tag, bool withText, const char* text) {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 160, 23);
        // The pop-up's light background: the look writes its entries in black.
        canvas->paint(Merra::CColor(200, 200, 200, 255));
        Merra::CMenuItem item("Entry", nullptr, nullptr, tag);
        if (withText) {
            handler.drawItem(canvas->context(), row, &item, 0, nullptr);
        } else {
            // What the entry must show: the look's item, then the text right-aligned in Oswald 9.
            Merra::CLookAndFeel::getDefault()->drawMenuItem(canvas->context(), row, &item, 0);
            canvas->context()->setFont(&Merra::kFontOswald, 9.0, 0);
            // The text area is inset by 2 pixels on both sides of the 160-pixel row.
            canvas->context()->drawString(text, Merra::CRect(2, 0, 158, 23), true, Merra::kRightText);
        }
        canvas->finish();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 160; ++x) {
                const Merra::CColor c = canvas->at(x, y);
                // Packs red, green and blue into one number for an exact comparison; alpha is left
                // out.
                pixels.push_back(uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue);
            }
        return pixels;
    };
    EXPECT_EQ(drawn(1000, true, nullptr), drawn(1000, false, "PER VOICE"));
    EXPECT_EQ(drawn(1, true, nullptr), drawn(1, false, "GLOBAL"));
    // Confirms that the two texts give different pictures, so the matches above are not two
    // identical rows.
    EXPECT_NE(drawn(1000, true, nullptr), drawn(1, true, nullptr));
}

}  // namespace triggermenutest
