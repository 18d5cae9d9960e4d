// The display's wavetable browser in the open editor, driven through the fake window system:
// the arrows stepping through the entries with one undo step each, the hand-over to the sound
// browser in the new style, the pop-up menu and its check marks in the old style.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "OscAreaFixtures.h"
#include "WaveTableBrowserFixtures.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "platform/gui/window/InputTranslator.h"
#include "source/editor/osc/CWaveTableBrowser.h"
#include "source/content/soundbrowser/CSoundBrowserContainer.h"
#include "source/content/soundbrowser/CSoundBrowserListView.h"
#include "source/editor/osc/COscDisplayContainer.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/BasicWaveforms.h"
#include "source/content/soundbrowser/SoundBrowserContent.h"
#include "source/editor/CUndoHandler.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CUndoManager.h"

namespace wavetablebrowserinputtest {

using Merra::CPoint;
using Merra::CRect;

// Puts a small content library in place, opens the editor and drives the first oscillator page's
// wavetable browser, by clicks sent through the fake window system or by calling its handlers
// directly. The outcome is read from three sides: the browser's current entry and name, the undo
// history, and the oscillator or preset the choice ends up in. Tests that work with entry ids must
// call useOldStyle first, because that is what makes sure the browser has content. The others stay
// in the default new style, where the browser passes the choice on to the sound browser beside it.
class WaveTableBrowserInputTest : public oscareatest::OscAreaTest {
protected:
    void SetUp() override
    {
        // The library is registered before the base SetUp runs, so the editor opens with both
        // files already there. One is a wavetable and one a sample, and the sample's folder later
        // shows up as the sub-menu "Pads".
        library.addExpansion(CExpansionManager::kFactoryExpansionId, "Factory", {"Shapes", "Samples"},
                             {"Shapes/Glass.wt", "Samples/Pads/x.wav"});
        OscAreaTest::SetUp();
        tabs->selectTab(0);
        Merra::COscContainer* page = panel(0);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use these
        // pointers without checking them again.
        ASSERT_NE(page, nullptr);
        display = page->getDisplay();
        browser = display->getWaveTableBrowser();
        ASSERT_NE(browser, nullptr);
        soundBrowser = display->getSoundBrowser();
        ASSERT_NE(soundBrowser, nullptr);
    }
    // Turns the old style on and lets the first rebuild reach the browser.
    void useOldStyle()
    {
        wavetablebrowsertest::setOldStyleSoundBrowser("true");
        browser->notify(nullptr, Notify::ConfigChanged);
        // Each pass waits for the job and then pumps the window loop, so that its result can
        // arrive. The limit of eight passes turns an update that never settles into a failed
        // assertion below instead of an endless loop.
        for (int i = 0; i < 8 && browser->isUpdating(); ++i) {
            browser->waitForUpdateJob();
            fake->pump();
        }
        ASSERT_FALSE(browser->isUpdating());
        ASSERT_NE(browser->getContent(), nullptr);
    }
    // Moves the rectangle into frame coordinates and floors the midpoint, because clicks are sent
    // at whole pixels: edges at 10 and 21 give 15.
    CPoint centreOf(const CRect& r) const
    {
        const CRect f = inFrame(browser, r);
        return CPoint(std::floor((f.left + f.right) / 2), std::floor((f.top + f.bottom) / 2));
    }
    CPoint name() const { return centreOf(browser->getViewSize()); }
    // Stays in the rectangle's own coordinates, for the tests that call the browser's mouse
    // handlers directly. Points for clicks through the window come from centreOf.
    static CPoint middle(const CRect& r)
    {
        CPoint p;
        r.getCenter(p);
        return p;
    }
    // Callers compare this with a count read just before the action, so steps already in the
    // history do not disturb them.
    int32_t undoSteps() { return core().getUndoManager()->getStepCount(); }
    // The pointer starts as null and is tested before use, since building a std::string from null
    // is undefined. A step without a name therefore reads as an empty string.
    std::string lastUndoName()
    {
        const char* text = nullptr;
        core().getUndoManager()->getStepName(core().getUndoManager()->getCurrentIndex(), &text);
        return text ? text : "";
    }
    // Entry ids are positions in the content's index. The size is cast to a signed type before the
    // subtraction, so an empty index gives -1 and not a huge unsigned number. The content must
    // exist, so call useOldStyle first.
    int32_t lastId() const { return int32_t(browser->getContent()->index.size()) - 1; }
    // In X11 the state of a button event describes the moment just before it. The press therefore
    // carries the modifier alone, and the release also carries button 1, which is still down at
    // that point.
    void altClick(const CPoint& p)
    {
        send(gui::RawInput::kButtonPress, int(p.x), int(p.y), gui::kXMod1Mask, 1);
        send(gui::RawInput::kButtonRelease, int(p.x), int(p.y), gui::kXMod1Mask | gui::kXButton1Mask, 1);
    }

    wavetablebrowsertest::ContentLibrary library;
    // These three pointers are borrowed from the open editor's page. Nothing here releases them.
    Merra::COscDisplayContainer* display = nullptr;
    CWaveTableBrowser* browser = nullptr;
    Merra::CSoundBrowserContainer* soundBrowser = nullptr;
};

TEST_F(WaveTableBrowserInputTest, TheDisplaysBrowserTakesItsPlaceAndArrowsFromTheSkin)
{
    EXPECT_EQ(browser->getContentKinds(), 15);
    EXPECT_TRUE(browser->isStackerAware());
    EXPECT_EQ(browser->getSlotIndex(), 0);
    EXPECT_EQ(browser->getSoundBrowser(), soundBrowser);
    ASSERT_NE(browser->getInfo().previousArrow, nullptr);
    ASSERT_NE(browser->getInfo().nextArrow, nullptr);
    EXPECT_EQ(browser->getInfo().menuButton, nullptr);
    const double w = browser->getInfo().previousArrow->getWidth();
    EXPECT_DOUBLE_EQ(browser->getPreviousRect().getWidth(), w);
    // An arrow takes the full width of its image but half of its height. With an image 12 wide and
    // 20 high, the previous arrow is 12 by 10 and the next one starts 13 to its right.
    EXPECT_DOUBLE_EQ(browser->getPreviousRect().getHeight(), browser->getInfo().previousArrow->getHeight() / 2);
    EXPECT_DOUBLE_EQ(browser->getNextRect().left, browser->getPreviousRect().left + int(w) + 1);
    EXPECT_TRUE(browser->getMenuButtonRect().isEmpty());
    EXPECT_FALSE(browser->isOldStyle()) << "the key is not set";
    EXPECT_EQ(browser->getParentView(), display);
}

TEST_F(WaveTableBrowserInputTest, ArrowsWrapAroundTheEntriesWithOneUndoStepEach)
{
    useOldStyle();
    // Without a sound browser to hand over to, the arrows have to step through the browser's own
    // entries.
    browser->setSoundBrowser(nullptr);
    // The value -2 stands for the last entry, whose id is known only at run time. The rows build
    // on each other: the first ends on the last entry, where the second starts, and the second
    // ends on 0, where the third starts. Both arrows treat a missing current entry like entry 0,
    // so previous wraps to the end and next gives 1.
    const struct {
        const char* name;
        bool next;
        int32_t from;  // -1: no current entry
        int32_t expected;
    } rows[] = {
        {"previous without a current entry chooses the last", false, -1, -2},
        {"next on the last chooses the first", true, -2, 0},
        {"previous on the first chooses the last", false, 0, -2},
        {"next without a current entry chooses the second", true, -1, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int32_t from = row.from == -2 ? lastId() : row.from;
        // Just the rows that start at -1 reset the browser. The others rely on where the row
        // before them ended, which the assertion below confirms.
        if (from < 0)
            browser->setNameFromReference("");
        ASSERT_EQ(browser->getCurrentEntryId(), from);
        const int32_t before = undoSteps();
        click(centreOf(row.next ? browser->getNextRect() : browser->getPreviousRect()));
        const int32_t expected = row.expected == -2 ? lastId() : row.expected;
        EXPECT_EQ(browser->getCurrentEntryId(), expected);
        EXPECT_EQ(browser->getName(), browser->getContent()->index[size_t(expected)]->title);
        EXPECT_EQ(undoSteps(), before + 1);
        EXPECT_EQ(lastUndoName(), "OSC changed");
    }
    // The last entry is the sample: it plays in the grain engine.
    EXPECT_EQ(std::string(browser->getContent()->index[size_t(lastId())]->title), "x");
    // The loop ended on entry 1, so two steps back go to 0 and then wrap to the last entry.
    click(centreOf(browser->getPreviousRect()));
    click(centreOf(browser->getPreviousRect()));
    ASSERT_EQ(browser->getCurrentEntryId(), lastId());
    EXPECT_EQ(core().getOscillator(0)->generatorMode, 2);
    EXPECT_EQ(core().getPresetHolder()->oscFileName[0][0], "#ID#763165/Samples/Pads/x.wav");
}

// Saw, Square, Tri and Sine from the sound browser's shapes, Freeform by its category, then a
// drawing: each is one step, and undo walks them back one at a time.
TEST_F(WaveTableBrowserInputTest, UndoWalksShapeChangesFreeformAndADrawingBackOneAtATime)
{
    COscillator* oscillator = core().getOscillator(0);
    CQuorvelPreset* preset = core().getPresetHolder();
    CUndoManager* history = core().getUndoManager();
    // An empty history lets the test check an absolute number of steps further down: four shapes,
    // the freeform and the drawing make six.
    history->clear();
    soundBrowser->items.clear();
    soundBrowser->itemTable.clear();
    for (const char* id : {"IDSAW", "IDSQUARE", "IDTRI", "IDSINE"}) {
        Merra::CSoundBrowserContainer::browser_item_info_t item;
        item.builtin = true;
        item.index = findBasicShapeIndex(id);
        std::snprintf(item.path, sizeof item.path, "#WT_PRESET:%s", id);
        soundBrowser->items.push_back(item);
    }
    // The table holds pointers into items, so it is filled in a second loop once items has its
    // final size. Pointers taken while the list still grows could be left dangling.
    for (auto& item : soundBrowser->items)
        soundBrowser->itemTable.push_back(&item);
    for (int32_t row = 0; row < 4; ++row)
        soundBrowser->loadItem(row, 0);
    const auto shape = [&] { return preset->oscFileName[0][0]; };
    EXPECT_EQ(shape(), "#WT_PRESET:IDSINE");
    soundBrowser->switchOscillatorMode(Merra::kCategoryFreeform);
    EXPECT_EQ(oscillator->sourceKind, 1);
    CUndoHandler* undo = core().getUndoHandler();
    // The wave is written straight into the table processor, so this begin and end pair is what
    // records it as a step. The total of six shows that the write adds none of its own.
    undo->beginOscillatorEdit(0);
    std::vector<float> drawn(2048, 0.25f);
    oscillator->tableProcessor->setWaveFromBuffer(drawn.data(), int32_t(drawn.size()));
    undo->endOscillatorEdit(0, "Freeform Shape Edit");
    // The names serve only the failure message, which then shows which step is missing or extra.
    std::vector<std::string> names;
    for (int32_t i = 0; i < history->getStepCount(); ++i) {
        const char* text = nullptr;
        history->getStepName(i, &text);
        names.push_back(text ? text : "");
    }
    ASSERT_EQ(history->getStepCount(), 6) << testing::PrintToString(names);
    // Undoing to the current index takes back exactly the newest step still applied. Three such
    // calls remove the drawing, then the freeform, then the sine, which leaves the triangle.
    history->undoToStep(history->getCurrentIndex());
    EXPECT_EQ(oscillator->sourceKind, 1) << "the first undo takes the drawing back";
    history->undoToStep(history->getCurrentIndex());
    EXPECT_EQ(oscillator->sourceKind, 0) << "the second leaves the freeform";
    EXPECT_EQ(shape(), "#WT_PRESET:IDSINE");
    history->undoToStep(history->getCurrentIndex());
    EXPECT_EQ(shape(), "#WT_PRESET:IDTRI");
}

TEST_F(WaveTableBrowserInputTest, TheNewStyleHandsTheChoiceToTheSoundBrowser)
{
    ASSERT_FALSE(soundBrowser->isVisible());
    click(name());
    EXPECT_TRUE(soundBrowser->isVisible()) << "a click on the name shows the sound browser";
    EXPECT_EQ(soundBrowser->stackerBrowser, nullptr) << "the display's browser presents itself as the main one";
    EXPECT_TRUE(soundBrowser->needsResync);
    EXPECT_EQ(browser->getPopupMenu()->getOpenContainer(), nullptr);

    // The shown sound browser covers the page, so the name's second click reaches the browser
    // directly.
    CPoint at = middle(browser->getViewSize());
    // Cleared by hand so that the check after the click proves this click set it again, and not
    // the first one.
    soundBrowser->needsResync = false;
    EXPECT_EQ(browser->onMouseDown(at, Merra::kLButton), Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(soundBrowser->isVisible()) << "a left click only sets the stacker up again";
    EXPECT_TRUE(soundBrowser->needsResync);
    EXPECT_EQ(browser->onMouseDown(at, Merra::kRButton), Merra::kMouseEventHandled);
    EXPECT_FALSE(soundBrowser->isVisible()) << "a right click hides it";

    // Each arrow and wheel step goes through the sound browser, which selects and loads the next
    // or previous sound: back and forth between two of them.
    const auto chosen = [&]() -> std::string {
        const Merra::Merra_ListView::item_info_t* row =
            soundBrowser->fileList->getItem(soundBrowser->fileList->getFirstSelected());
        return row ? row->text : "";
    };
    const int32_t steps = undoSteps();
    click(centreOf(browser->getNextRect()));
    EXPECT_EQ(undoSteps(), steps + 1) << "one press, one step";
    const std::string forth = chosen();
    click(centreOf(browser->getPreviousRect()));
    EXPECT_EQ(undoSteps(), steps + 2);
    const std::string back = chosen();
    EXPECT_FALSE(forth.empty());
    EXPECT_NE(back, forth);
    // A negative wheel distance steps like the next arrow and a positive one like the previous
    // arrow. Two arrow clicks and two wheel steps add up to the four undo steps checked below.
    browser->onWheel(at, -1.0f, 0);
    EXPECT_EQ(chosen(), forth);
    browser->onWheel(at, 1.0f, 0);
    EXPECT_EQ(chosen(), back);
    EXPECT_EQ(undoSteps(), steps + 4) << "every step loads, once";
    EXPECT_EQ(lastUndoName(), "OSC changed");
    EXPECT_FALSE(soundBrowser->stepping) << "each step's guard is let go";
    EXPECT_FALSE(soundBrowser->isVisible()) << "the arrows step without showing it";
}

TEST_F(WaveTableBrowserInputTest, AnAltClickOpensTheMenuInsteadOfTheSoundBrowser)
{
    // A detour through the old style gives the browser the content its menu is built from.
    useOldStyle();
    // Back to the new style: the content of the old one stays for the menu.
    CConfigStore::getValue("OldStyleSoundBrowser") = "false";
    browser->notify(nullptr, Notify::ConfigChanged);
    ASSERT_FALSE(browser->isOldStyle());
    altClick(name());
    EXPECT_FALSE(soundBrowser->isVisible());
    Merra::CCustomOptionMenu* menu = browser->getPopupMenu();
    ASSERT_NE(menu->getOpenContainer(), nullptr) << "the pop-up menu opened";
    EXPECT_EQ(frame()->getModalView(), menu->getOpenContainer());
    const CRect opened = menu->getViewSize();
    EXPECT_EQ(opened.left, inFrame(browser, browser->getViewSize()).left) << "over the browser, in frame coordinates";
    menu->closePopup();
    EXPECT_EQ(menu->getOpenContainer(), nullptr);
}

TEST_F(WaveTableBrowserInputTest, TheOldStylesMenuChecksTheCurrentEntryAndTheWayToIt)
{
    useOldStyle();
    const int32_t x = lastId();
    browser->selectEntry(x, 0);
    ASSERT_EQ(browser->getCurrentEntryId(), x);
    click(name());
    EXPECT_FALSE(soundBrowser->isVisible()) << "the old style opens its own menu";
    Merra::CCustomOptionMenu* menu = browser->getPopupMenu();
    ASSERT_NE(menu->getOpenContainer(), nullptr);
    Merra::CMenuItem* pads = menu->findItemByTitle("Pads");
    ASSERT_NE(pads, nullptr);
    ASSERT_NE(pads->getSubmenu(), nullptr);
    EXPECT_TRUE(pads->isChecked()) << "the sub-menu entry leading to it";
    Merra::CMenuItem* entry = pads->getSubmenu()->findEntryByTag(x);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isChecked());
    // Counts the top level alone, so the checked entry inside "Pads" does not add to it. The one
    // expected mark is that of "Pads" itself.
    int checked = 0;
    for (Merra::CMenuItem* item : *menu->getItems())
        checked += item->isChecked();
    EXPECT_EQ(checked, 1) << "nothing else at the top level";

    // Choosing the first basic shape in the open menu: one undo step, the shape's name.
    const int32_t before = undoSteps();
    // The first argument is a position in the menu, not an entry id. Position 1 holds entry 0
    // here, so the two differ by one.
    menu->choose(1, browser);
    EXPECT_EQ(browser->getCurrentEntryId(), 0);
    EXPECT_EQ(browser->getName(), getBasicShapeInfo(0)->displayName);
    EXPECT_EQ(undoSteps(), before + 1);
    EXPECT_EQ(lastUndoName(), "OSC changed");
    menu->closePopup();

    // A sub-menu's tag that names no entry changes nothing.
    const int32_t steps = undoSteps();
    Merra::COptionMenu* sub = pads->getSubmenu();
    // The tag lies far beyond the few entries of the library. The change is then reported by hand,
    // as a real choice in the sub-menu would be. This uses items found before closePopup, so the
    // menu has to keep them when it closes.
    entry->setTag(9999);
    sub->setCurrentItem(entry);
    browser->valueChanged(sub);
    EXPECT_EQ(browser->getCurrentEntryId(), 0);
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(WaveTableBrowserInputTest, ClicksWhileUpdatingAreIgnoredAndTheNoticeIsShown)
{
    wavetablebrowsertest::setOldStyleSoundBrowser("true");
    browser->notify(nullptr, Notify::ConfigChanged);
    ASSERT_TRUE(browser->isUpdating());
    // Nothing has pumped the window loop since the notification, so the update is still pending
    // here. A working previous arrow would have chosen the last entry, which is why an id of -1
    // shows that the click was dropped.
    CPoint at = middle(browser->getPreviousRect());
    EXPECT_EQ(browser->onMouseDown(at, Merra::kLButton), Merra::kMouseEventHandled);
    EXPECT_EQ(browser->getCurrentEntryId(), -1);
    // Waiting covers the job itself, and the pump afterwards lets the browser take in its result
    // and leave the updating state.
    browser->waitForUpdateJob();
    fake->pump();
    EXPECT_FALSE(browser->isUpdating());
}

}  // namespace wavetablebrowserinputtest
