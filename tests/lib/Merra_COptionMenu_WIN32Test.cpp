// The option menu's native pop-up: the entries it builds (texts, numbers, column breaks, greyed,
// disabled and checked entries, command ids in the tree's flat numbering), the cut of long
// texts, the corner it opens at in screen pixels, and the way back from a command to a menu,
// through the scripted chooser on the fake window system.
#include "lib/Merra_COptionMenu_WIN32.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Controls/Merra_COptionMenu.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFrameWin32.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/os/OsWindow.h"
#include "support/EditorFixtures.h"
#include "support/OptionMenuFixtures.h"
#include "support/PlainWindow.h"
#include "support/ViewTreeFixtures.h"

using Merra::CMenuItem;
using Merra::COptionMenu;
using Merra::COptionMenu_WIN32;
using Merra::CRect;

namespace {

// Entries are split at "|", and an entry "-" becomes a separator. Tests that add their own entries
// call removeAllEntries() first, so that positions and counts start from nothing.
std::unique_ptr<COptionMenu> makeMenu(const char* entries, uint32_t style = 0)
{
    auto menu = std::make_unique<COptionMenu>(CRect(0, 0, 50, 20), nullptr, nullptr, 0, nullptr, nullptr, style);
    menu->addEntriesFromString(entries);
    return menu;
}

// Builds the native menu with command ids starting at 0. The running number left afterwards is the
// first unused id, handed out through endId when the caller asks for it.
gui::PopupMenu build(COptionMenu& menu, int32_t* endId = nullptr)
{
    gui::PopupMenu native;
    int32_t running = 0;
    EXPECT_TRUE(COptionMenu_WIN32::buildMenu(&menu, native, running));
    if (endId)
        *endId = running;
    return native;
}

// Keeps ASCII and writes "?" for each other UTF-16 unit, so a surrogate pair shows as two marks.
// That is enough for comparing the plain titles used here.
std::string utf8(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

// "text" per entry, "-" for separators, "|" before an entry that starts a column.
std::string texts(const std::vector<gui::PopupItem>& items)
{
    std::string out;
    for (const gui::PopupItem& item : items) {
        if (!out.empty())
            out += ' ';
        if (item.columnBreak)
            out += '|';
        out += item.separator ? std::string("-") : utf8(item.text);
    }
    return out;
}

TEST(COptionMenu_WIN32, PrefixNumbersCountSeparators)
{
    struct Row {
        int32_t prefix;
        const char* shown;
    };
    // From 2 upwards the prefix value is one more than the number of digits: 2 gives "1", 3 gives
    // "01" and 4 gives "001", while 0 and 1 show no number. The separator uses up number 2 without
    // showing it, so B gets 3.
    const Row rows[] = {{0, "A - B"}, {1, "A - B"}, {2, "1 A - 3 B"}, {3, "01 A - 03 B"}, {4, "001 A - 003 B"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.prefix);
        auto menu = makeMenu("A|-|B");
        menu->setPrefixNumbers(row.prefix);
        EXPECT_EQ(texts(build(*menu).items), row.shown);
    }
    // The pop-up shows the first line of a title, never the control's text.
    auto twoLines = makeMenu("");
    twoLines->removeAllEntries();
    twoLines->addEntry("Long\nL");
    EXPECT_EQ(texts(build(*twoLines).items), "Long");
}

TEST(COptionMenu_WIN32, ColumnsBreakEveryOptionIntEntriesBelow255)
{
    auto numbered = [](int count) {
        auto menu = makeMenu("");
        menu->removeAllEntries();
        for (int i = 0; i < count; ++i)
            menu->addEntry(std::to_string(i + 1).c_str());
        menu->setOptionInt(10);
        return menu;
    };
    // Returns the positions of the entries that start a column, counted from 1: item index 10 is
    // reported as 11.
    auto breaks = [](const gui::PopupMenu& native) {
        std::vector<int> at;
        for (size_t i = 0; i < native.items.size(); ++i)
            if (native.items[i].columnBreak)
                at.push_back(int(i) + 1);
        return at;
    };
    EXPECT_EQ(breaks(build(*numbered(25))), (std::vector<int>{11, 21}));
    // Breaks fall at 11, 21 and so on up to 251, which makes 25. One entry more, 255, and the menu
    // is built as a single column.
    EXPECT_EQ(breaks(build(*numbered(254))).size(), 25u);
    EXPECT_TRUE(breaks(build(*numbered(255))).empty());
    EXPECT_TRUE(breaks(build(*numbered(300))).empty());
    auto single = numbered(25);
    single->setOptionInt(0);
    EXPECT_TRUE(breaks(build(*single)).empty());
    // A break that falls on a separator is lost.
    auto separated = makeMenu("A|B|-|C|D");
    // With two entries per column the breaks are due at the third and fifth entries. The third is
    // the separator, and its break is not passed on to C, so only D starts a column.
    separated->setOptionInt(2);
    EXPECT_EQ(texts(build(*separated).items), "A B - C |D");
}

TEST(COptionMenu_WIN32, GreyedDisabledAndCheckedEntries)
{
    // The same entries are built under each style, because the style decides only whether a check
    // mark shows; greying and disabling must come out the same each time.
    for (uint32_t style : {0u, unsigned(Merra::kCheckStyle), unsigned(Merra::kMultipleCheckStyle)}) {
        SCOPED_TRACE(style);
        auto menu = makeMenu("off|heading|on|plain");
        menu->setStyle(style);
        menu->getEntry(0)->setEnabled(false);
        menu->getEntry(1)->setIsTitle(true);
        menu->getEntry(2)->setChecked(true);
        menu->getEntry(3)->setKey("K");
        const gui::PopupMenu native = build(*menu);
        ASSERT_EQ(native.items.size(), 4u);
        // An entry that is switched off is greyed but not marked disabled, while a title is
        // disabled but keeps its normal look. The two flags are never set together here.
        EXPECT_TRUE(native.items[0].grayed);
        EXPECT_FALSE(native.items[0].disabled);
        EXPECT_TRUE(native.items[1].disabled);
        EXPECT_FALSE(native.items[1].grayed);
        // The entry is checked in all three passes, but the mark reaches the native menu only
        // under one of the two check styles.
        EXPECT_EQ(native.items[2].checked, style != 0);
        EXPECT_FALSE(native.items[3].checked || native.items[3].grayed || native.items[3].disabled);
        EXPECT_EQ(utf8(native.items[3].text), "plain");  // key texts are not shown
    }
}

using menutest::makeTree;

TEST(COptionMenu_WIN32, CommandIdsFollowTheFlatNumbering)
{
    auto menu = makeTree();
    int32_t end = 0;
    const gui::PopupMenu native = build(*menu, &end);
    // A menu numbers all its own entries before its sub-menus get theirs: the top level takes 0 to
    // 3, the first sub-menu 4 and 5, the second 6. The next free number is therefore 7.
    EXPECT_EQ(end, 7);
    ASSERT_EQ(native.items.size(), 4u);
    EXPECT_EQ(native.items[0].id, 0);
    EXPECT_TRUE(native.items[1].hasSubMenu);
    EXPECT_EQ(native.items[1].id, -1);  // a sub-menu's own entry is never chosen
    ASSERT_EQ(native.items[1].subItems.size(), 2u);
    EXPECT_EQ(native.items[1].subItems[0].id, 4);
    EXPECT_EQ(native.items[1].subItems[1].id, 5);
    EXPECT_EQ(native.items[2].id, 2);
    ASSERT_EQ(native.items[3].subItems.size(), 1u);
    EXPECT_EQ(native.items[3].subItems[0].id, 6);

    struct Row {
        int32_t id;
        COptionMenu* menu;
        int32_t index;
    };
    // The way back from an id: 5 lies one past the first sub-menu's start at 4, so it gives that
    // sub-menu and index 1. The id just past the end, 7, and the negative id give no menu and
    // index 0.
    const Row rows[] = {{5, menu->getSubMenu(1), 1}, {2, menu.get(), 2}, {6, menu->getSubMenu(3), 0},
                        {7, nullptr, 0},             {-1, nullptr, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const Merra::COptionMenuResult result = COptionMenu_WIN32::resultForId(menu.get(), row.id);
        EXPECT_EQ(result.menu, row.menu);
        EXPECT_EQ(result.index, row.index);
    }
}

TEST(COptionMenu_WIN32, AMenuThatHoldsItselfIsLeftOutBelowAFixedDepth)
{
    auto menu = makeMenu("A");
    // The menu now contains itself, so following sub-menus without a limit would never end. The
    // build must still report success and keep both entries of the top level.
    menu->addEntrySubMenu(menu.get(), "self");
    const gui::PopupMenu native = build(*menu);
    EXPECT_EQ(native.items.size(), 2u);
    // The cycle's holder drops its own reference before the menu goes.
    menu->getEntry(1)->setSubmenu(nullptr);
}

TEST(COptionMenu_WIN32, LongTextsAreCutAtACharacterBoundary)
{
    struct Row {
        const char* name;
        std::string text;
        size_t units;
    };
    const std::string smile = "\xF0\x9F\x98\x80";  // two UTF-16 units
    // The limit is 254 UTF-16 units, not bytes: the two-byte row has 600 bytes but 300 units. With
    // 253 letters the pair would take units 254 and 255, so it is dropped whole and 253 remain.
    // With 252 letters it just fits and only the "b" is cut.
    const Row rows[] = {
        {"ascii", std::string(300, 'a'), 254},
        {"two-byte", [] { std::string s; for (int i = 0; i < 300; ++i) s += "\xC3\xA9"; return s; }(), 254},
        {"pair across the end", std::string(253, 'a') + smile, 253},
        {"pair before the end", std::string(252, 'a') + smile + "b", 254},
        {"short", "ok", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::u16string native = COptionMenu_WIN32::toNativeText(row.text);
        EXPECT_EQ(native.size(), row.units);
        // Must stop the test on an empty text, because back() below needs at least one unit.
        ASSERT_FALSE(native.empty());
        EXPECT_FALSE(native.back() >= 0xD800 && native.back() <= 0xDBFF);  // no half pair at the end
    }
    EXPECT_EQ(COptionMenu_WIN32::toNativeText("\xC3\xA9"), u"\u00E9");
    EXPECT_EQ(COptionMenu_WIN32::toNativeText(smile), u"\U0001F600");
    // Bytes that are no UTF-8 show as replacement characters instead of being dropped.
    EXPECT_EQ(COptionMenu_WIN32::toNativeText("a\xFF" "b\xC3"), u"a\uFFFDb\uFFFD");
    EXPECT_EQ(COptionMenu_WIN32::toNativeText("\xED\xA0\x80"), u"\uFFFD");  // an encoded surrogate

    // Through the build, with the number in front.
    auto menu = makeMenu("");
    menu->removeAllEntries();
    menu->addEntry((std::string(260, 'x')).c_str());
    // The number counts towards the limit: "01 " takes 3 units, so 251 of the 260 letters remain
    // in the 254.
    menu->setPrefixNumbers(3);
    const gui::PopupMenu native = build(*menu);
    EXPECT_EQ(native.items[0].text.size(), 254u);
    EXPECT_EQ(native.items[0].text.substr(0, 3), u"01 ");
}

// A frame window on the fake window system at a screen position, at zoom 1.5, with a menu in
// a container and the scripted chooser as the pop-up.
class COptionMenu_WIN32Popup : public testing::Test {
protected:
    void SetUp() override
    {
        auto system = std::make_unique<gui::FakeWindowSystem>();
        gui::installWindowSystem(std::move(system));
        // The window system and the frame factory have to be in place before the frame is
        // constructed, because its platform window is looked up right after. The zoom is also set
        // on the editor before the frame receives it.
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
        auto owned = std::make_unique<gui::FakePopupChooser>();
        // Ownership moves to the installed presenter below. The plain pointer is kept so that
        // tests can queue answers and look at what was shown.
        chooser = owned.get();
        gui::installPopupPresenter(std::move(owned));
        editor.setZoomFactor(1.5);
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 300, 200), &hostWindow, &editor);
        native = static_cast<gui::FakeWindow*>(os::nativeWindow(frame->getPlatformFrame()->getWindowHandle()));
        ASSERT_NE(native, nullptr);
        native->setScreenOrigin(100, 40);
        // The menu's rectangle is relative to this container, so the container's corner at (5, 5)
        // is added to it: (10, 10) in the box is (15, 15) in the frame.
        auto* box = new Merra::CViewContainer(CRect(5, 5, 205, 105));
        frame->addView(box);
        menu = new COptionMenu(CRect(10, 10, 70, 30), frame.get(), &listener, 1, nullptr, nullptr, 0);
        box->addView(menu);
    }
    void TearDown() override
    {
        // The frame goes first, while the presenter and the window system it was opened with are
        // still installed and the editor and listener it was given still exist.
        frame.reset();
        gui::installPopupPresenter(nullptr);
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        gui::installWindowSystem(nullptr);
    }

    int hostWindow = 0;
    editortest::RecordingEditor editor{nullptr, 300, 200};
    std::unique_ptr<Merra::CFrame> frame;
    gui::FakeWindow* native = nullptr;
    COptionMenu* menu = nullptr;
    gui::FakePopupChooser* chooser = nullptr;
    // Comes before the listener, which keeps its address: members are destroyed in reverse order,
    // so the log outlives it.
    viewtree::Log log;
    viewtree::RecordingListener listener{&log};
};

TEST_F(COptionMenu_WIN32Popup, OpensBelowTheControlInScreenPixels)
{
    menu->addEntriesFromString("A|B");
    // One answer is queued for each pop-up. This one closes the menu without a choice, which makes
    // popup() return false, but the chooser still records where it was shown.
    chooser->queueNone();
    EXPECT_FALSE(menu->popup());
    menu->setStyle(Merra::kPopupStyle);
    chooser->queueNone();
    EXPECT_FALSE(menu->popup());
    ASSERT_EQ(chooser->shown().size(), 2u);
    // The control's frame rectangle (15, 15, 75, 35) at zoom 1.5 is (22.5, 22.5, 112.5, 52.5):
    // below it at (22, 52), over it at (22, 22), plus the window's (100, 40).
    EXPECT_EQ(chooser->shown()[0].x, 122);
    // The scaled halves are cut off and not rounded up: 22.5 becomes 22 and 52.5 becomes 52,
    // giving 122 and 92 on the screen.
    EXPECT_EQ(chooser->shown()[0].y, 92);
    EXPECT_EQ(chooser->shown()[1].x, 122);
    EXPECT_EQ(chooser->shown()[1].y, 62);
    EXPECT_EQ(chooser->shown()[0].owner, native);
}

TEST_F(COptionMenu_WIN32Popup, AScriptedChoiceInASubMenuReachesTheSubMenu)
{
    menutest::fillTree(*menu, frame.get());
    COptionMenu* s1 = menu->getSubMenu(1);

    // Id 5 is the second entry of the first sub-menu, since the four top entries take 0 to 3 and
    // the sub-menu starts at 4.
    chooser->queueChoice(5);
    // The point lies inside the menu's rectangle (10, 10, 70, 30), given relative to its
    // container.
    Merra::CPoint where(12, 12);
    EXPECT_EQ(menu->onMouseDown(where, Merra::kRButton), Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    int32_t index = -1;
    // The top menu is asked, but it names the sub-menu that holds the chosen entry, with the index
    // counted inside that sub-menu.
    EXPECT_EQ(menu->getLastResult(index), s1);
    EXPECT_EQ(index, 1);
    // The sub-menu's value is the index of the chosen entry, and its display text follows that
    // entry.
    EXPECT_EQ(s1->getValue(), 1.0f);
    EXPECT_STREQ(s1->getDisplayText(), "y");
    EXPECT_EQ(log, (viewtree::Log{"beginEdit", "endEdit", "endEdit"}));
    // The chooser saw the whole tree.
    ASSERT_EQ(chooser->shown().size(), 1u);
    EXPECT_EQ(texts(chooser->shown()[0].menu.items), "A S1 B S2");
    // Sub-menu entries hang below their parent item and are not mixed into the top list, where
    // only the titles S1 and S2 stand for them.
    EXPECT_EQ(texts(chooser->shown()[0].menu.items[1].subItems), "x y");
}

}  // namespace
