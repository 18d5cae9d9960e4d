// The oscillators' sound browsers in the open editor over the built factory skin, in a fake
// window: one hidden browser per oscillator on the frame, its buttons and their settings, its
// three places, see-through with ALT and clicks through its clear margin, keys, the editor's tab
// messages, its lists on the CPU canvas and the file list's press and release rules.
#include "source/content/soundbrowser/CSoundBrowserContainer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "OscAreaFixtures.h"
#include "framework/CKeyCode.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "support/FakeTextField.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "source/content/CExpansionManager.h"
#include "source/content/soundbrowser/CSoundBrowserControls.h"
#include "source/content/soundbrowser/CSoundBrowserListView.h"
#include "source/content/soundbrowser/SoundBrowserContent.h"
#include "source/content/soundbrowser/SoundBrowserDisplaySkin.h"
#include "CenterAreaFixtures.h"
#include "source/editor/osc/COscDisplayContainer.h"
#include "source/editor/osc/CWaveTableBrowser.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/modules/ModuleType.h"
#include "source/presets/CConfigStore.h"
#include "support/ContentLocation.h"
#include "support/DisplayCanvas.h"
#include "support/FilmStripPng.h"

namespace {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using Merra::CSoundBrowserContainer;

// X keysyms, the form that RawInput carries: key() sends them through the fake window. Calls
// straight to onKeyDown use virtualKey codes instead, such as 12 for up.
constexpr uint32_t kSoundBrowserKeyTab = 0xff09;
constexpr uint32_t kSoundBrowserKeyUp = 0xff52;

// A view under the browser that writes down the presses that reach it.
class PressesBeneath : public Merra::CView {
public:
    // The ALT test lays one under a browser. Which presses arrive here tells whether the browser
    // took a click or let it through.
    explicit PressesBeneath(const CRect& size) : CView(size) {}
    Merra::CMouseEventResult onMouseDown(CPoint& where, const Merra::CButtonState&) override
    {
        // The press is claimed as well as written down, so one click adds one entry and the tests
        // can count clicks by the vector's size.
        presses.push_back(where);
        return Merra::kMouseEventHandled;
    }
    std::vector<CPoint> presses;
};

// Rectangles compared as text, so that a mismatch shows both.
std::string soundBrowserRectText(const CRect& r)
{
    // %g prints at most 13 characters for a double, so four numbers, the eight characters between
    // and around them and the closing zero need 61 of the 96. It keeps six significant digits: 392
    // and 392.0001 give the same text and so compare equal.
    char out[96];
    std::snprintf(out, sizeof out, "(%g, %g, %g, %g)", r.left, r.top, r.right, r.bottom);
    return out;
}

// The browser's clock under test control. The tick source is a plain function, which is why this
// stands outside the fixture. SetUp does not set it back, so a test that measures how long a
// button is held moves it on from a known value or by a known step.
uint32_t soundBrowserTestTicks = 0;
uint32_t soundBrowserTestTickSource() { return soundBrowserTestTicks; }

// Opens the editor over a small factory library, so that browsers, frame, core and fake window
// work together. Tests act by clicks and keys sent through the window, or by calls to a browser's
// own methods, and read the results from the browser's fields, the core and CConfigStore.
class SoundBrowserContainerTest : public oscareatest::OscAreaTest {
protected:
    void SetUp() override
    {
        // The font size is one global for all browsers and outlives a test. It is set before the
        // editor is built because the row heights follow it (20 gives 22), and TearDown sets it
        // back for the tests that follow.
        Merra::browserFontSize = Merra::kDefaultBrowserFontSize;
        // The factory library with a red icon: no installation guide covers the editor.
        location.folderExpansion("Factory.qvxp",
                                 "Name=Factory\r\nUID=763165\r\nExpansionBitmap=/icon.png\r\nSamples=/Samples\r\n",
                                 {{"icon.png", testsupport::filmStripPng(32, 32, {kFactoryIconColour})},
                                  {"Samples/Pads/Warm Pad.wav", "listed only"},
                                  {"Samples/Pads/Glass Pad.wav", "listed only"},
                                  {"Samples/Keys/Soft Keys.wav", "listed only"}});
        // The scan and the update check files come before the base SetUp, so that the editor is
        // opened with the library already known.
        testsupport::ContentLocation::scan();
        testsupport::writeUpdateCheckFiles();
        OscAreaTest::SetUp();
        // The editor hears the rebuilt area's tab changes, as it hears the one it builds.
        tabs->setTabListener(world->editor(), false);
        // Selected after the editor has become the listener, so the editor hears it and takes the
        // first oscillator as its current one. The tests of the Tab key and of
        // ShowCorrectSoundBrowser depend on what the editor holds as shown.
        tabs->selectTab(0);
        Merra::installSoundBrowserTickSource(&soundBrowserTestTickSource);
    }
    void TearDown() override
    {
        // SetUp's steps backwards: the tick source goes first, then the base fixture with its
        // editor, and last the update check files that were written before it.
        Merra::installSoundBrowserTickSource(nullptr);
        OscAreaTest::TearDown();
        testsupport::removeUpdateCheckFiles();
        Merra::browserFontSize = Merra::kDefaultBrowserFontSize;
    }

    // Goes from a tab position through its panel and display to the browser. A position without a
    // panel gives null, so use it for tabs of active oscillators; browsersOnFrame() also finds the
    // browsers of the inactive ones.
    CSoundBrowserContainer* browser(int32_t position)
    {
        Merra::COscContainer* page = panel(position);
        return page ? page->getDisplay()->getSoundBrowser() : nullptr;
    }
    // Lists the browsers in the frame's view order. Showing a browser moves it to the front, that
    // is to the end of this list, so an entry's place equals its oscillator index only as long as
    // none has been shown. Take the list first if you want to index it. A browser made by
    // freshBrowser() is listed too.
    std::vector<CSoundBrowserContainer*> browsersOnFrame()
    {
        std::vector<CSoundBrowserContainer*> found;
        for (int32_t i = 0; i < frame()->getNbViews(); ++i)
            if (auto* b = dynamic_cast<CSoundBrowserContainer*>(frame()->getView(i)))
                found.push_back(b);
        return found;
    }
    // A fresh browser for oscillator 0 on top of the frame, built from the settings as they are.
    CSoundBrowserContainer* freshBrowser()
    {
        // The constructor reads the stored font size, place and preview switch, so a test writes
        // its settings before it calls this. The frame holds the new browser from addView on;
        // tests that make one per case take it out again with removeView.
        auto* b = new CSoundBrowserContainer(CRect(0, 0, 785, 392), frame(), &core(), 0);
        frame()->addView(b);
        return b;
    }
    // Rounded down to whole pixels, since the raw input carries integers: from 10 to 33 the middle
    // 21.5 becomes 21.
    static CPoint centre(const CRect& r) { return CPoint(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2)); }
    // A child's rectangle in frame coordinates.
    static CRect childInFrame(const Merra::CView* child) { return inFrame(child, child->getViewSize()); }
    void key(uint32_t keysym)
    {
        // Press and release travel the whole way from the native window to the editor. The queue
        // is pumped after each, so the press has been dealt with before the release is written.
        for (const auto type : {gui::RawInput::kKeyPress, gui::RawInput::kKeyRelease}) {
            gui::RawInput input;
            input.type = type;
            input.keysym = keysym;
            input.timeMs = 0;
            fake->script(world->native()->handle(), input);
            fake->pump();
        }
    }
    static std::vector<Merra::Merra_ListView*> lists(CSoundBrowserContainer* b)
    {
        // In the order in which they stand from left to right. The layout test pairs them with
        // width1, width2 and width3 by this order.
        return {b->categoryList, b->groupList, b->fileList};
    }
    // The list drawn over black at its own origin, as the editor's OpenGL context draws it.
    static std::unique_ptr<displaytest::Canvas> drawList(Merra::Merra_ListView* list)
    {
        const CRect size = list->getViewSize();
        const int w = int(size.getWidth()), h = int(size.getHeight());
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, w, h);
        canvas->paint(CColor(0, 0, 0, 255));
        // The canvas is just as large as the list, so the list is moved to the origin for the
        // drawing. A cell rectangle from getCellBounds can then be used directly as canvas pixels.
        list->setViewSize(CRect(0, 0, w, h), false);
        list->drawRect(canvas->context(), CRect(0, 0, w, h));
        // Put back at its place in the browser, or later clicks worked out from its view size
        // would miss it.
        list->setViewSize(size, false);
        canvas->finish();
        return canvas;
    }
    // Rows of our own in a list, keys as given.
    static void setRows(Merra::Merra_ListView* list, const std::vector<std::pair<std::string, int64_t>>& rows)
    {
        list->removeAllItems(false);
        for (const auto& [text, key] : rows)
            list->addItem(text)->key = key;
        // The layout is worked out once, after the last row, and before a test asks getCellBounds
        // where a row lies.
        list->recalculateLayout(false);
    }
    // Items of our own for the file list: names, hashes 1000 + index.
    static void setFiles(CSoundBrowserContainer* b, const std::vector<std::string>& names)
    {
        // itemTable holds the addresses of the elements of items, so the two are emptied together.
        // An item is entered in the table only after it has its final place in items.
        b->items.clear();
        b->itemTable.clear();
        std::vector<std::pair<std::string, int64_t>> rows;
        for (const std::string& name : names) {
            CSoundBrowserContainer::browser_item_info_t item;
            // Taken before the item is added, so the count is the item's own index. "Alpha",
            // "Beta" become index 0 with hash 1000 and index 1 with hash 1001. The index is also
            // the row's key, which ties a row of the list to its entry in itemTable.
            item.index = int32_t(b->itemTable.size());
            item.hash = 1000u + uint32_t(item.index);
            // Cuts a name that is longer than the field and still ends it with a zero.
            std::snprintf(item.name, sizeof item.name, "%s", name.c_str());
            b->items.push_back(item);
            b->itemTable.push_back(&b->items.back());
            rows.emplace_back(name, item.index);
        }
        setRows(b->fileList, rows);
    }
    // A frame point in the file list's row.
    static CPoint inFileRow(CSoundBrowserContainer* b, int32_t row)
    {
        // The cell is measured from the list's corner. Adding the list's own corner gives browser
        // coordinates, and inFrame carries these on to the frame: a cell at (0, 22) in a list at
        // (300, 60) lies at (300, 82) in the browser.
        const CRect cell = b->fileList->getCellBounds(row, 0);
        CRect r = cell;
        r.offset(CPoint(b->fileList->getViewSize().left, b->fileList->getViewSize().top));
        return centre(inFrame(b->fileList, r));
    }
    // Plays a preview of a built-in shape, as the preview job starts one.
    void startPreview(CSoundBrowserContainer* b, uint32_t hash)
    {
        // A preview has two halves: the core plays the sound, and the file list remembers by its
        // hash which item is heard. The release rule and the bar in the row need both, so both are
        // set here.
        core().previewSoundBrowserItem("#WT_PRESET:IDSAW");
        // This ends only the helper when it fails, not the calling test, and the hash then stays
        // as it was.
        ASSERT_TRUE(core().isPlaying());
        b->fileList->previewHash = hash;
    }
    // An installed expansion whose icon is one flat colour.
    void addExpansionWithIcon(int64_t id, const std::string& name, const CColor& colour)
    {
        // The scan after it is needed before CExpansionManager can find the expansion by its id.
        location.folderExpansion(name + ".qvxp",
                                 "Name=" + name + "\r\nUID=" + std::to_string(id) + "\r\nExpansionBitmap=/icon.png\r\n",
                                 {{"icon.png", testsupport::filmStripPng(32, 32, {colour})}});
        testsupport::ContentLocation::scan();
    }
    static std::string setting(const char* key) { return CConfigStore::getValue(key); }

    // Far from the green icon of the expansion that a test adds, so the colour of a row's icon
    // tells which library it came from.
    static inline const CColor kFactoryIconColour{250, 40, 40, 255};
    testsupport::ContentLocation location;
};

TEST_F(SoundBrowserContainerTest, EachOscillatorHasAHiddenBrowserOnTheFrameLaidOutFromTheSkin)
{
    const std::vector<CSoundBrowserContainer*> all = browsersOnFrame();
    // One for each oscillator slot, not just for those with a tab: four oscillators are active at
    // the start, as the activation test checks.
    ASSERT_EQ(all.size(), 8u);
    Merra::CSkinFile* skin = Merra::getSkinFile();
    const SoundBrowserDisplaySkin& display = getSoundBrowserDisplaySkin();
    for (int64_t index = 0; index < 8; ++index) {
        SCOPED_TRACE(index);
        CSoundBrowserContainer* b = all[size_t(index)];
        EXPECT_EQ(b->oscIndex, index);
        EXPECT_FALSE(b->isVisible());
        EXPECT_EQ(b->core, &core());
        EXPECT_EQ(b->getBlendMode(), 20);
        const std::vector<CModuleListener*>& listeners = core().getModuleKeeper()->getListeners();
        EXPECT_NE(std::find(listeners.begin(), listeners.end(), b), listeners.end()) << "listens to the modules";
        EXPECT_EQ(soundBrowserRectText(b->getViewSize()), soundBrowserRectText(skin->getRect("osc.soundbrowser.pos")));
        EXPECT_EQ(b->getBackground(), skin->getBitmap("osc.soundbrowser.bitmap_path"));
        // The lists stand side by side without a gap, each starting where the one before ends.
        // With a left edge of 20 and widths of 150 and 200, the second list runs from 170 to 370.
        // Top and bottom are the same for the three.
        double left = display.pos.left;
        const int32_t widths[] = {display.width1, display.width2, display.width3};
        for (size_t k = 0; k < 3; ++k) {
            const CRect r = lists(b)[k]->getViewSize();
            EXPECT_EQ(soundBrowserRectText(r), soundBrowserRectText(CRect(left, display.pos.top, left + widths[k], display.pos.bottom))) << "list " << k;
            EXPECT_EQ(lists(b)[k]->rowHeight, 22) << "font 20 + 2";
            left += widths[k];
        }
        EXPECT_TRUE(b->categoryList->showIcons);
        EXPECT_TRUE(b->groupList->showIcons);
        EXPECT_FALSE(b->fileList->showIcons);
        for (int32_t category = 0; category < 7; ++category)
            EXPECT_NE(b->categoryIcons[category], nullptr) << "icon of category " << category;
        EXPECT_EQ(b->autoplayButton->getHintText(), std::string("SWITCH PREVIEW ON/OFF"));
        EXPECT_EQ(b->closeButton->getHintText(), std::string("CLOSE SOUNDBROWSER"));
        EXPECT_EQ(b->fontSizeButton->getHintText(), std::string("CHANGE FONT SIZE"));
        EXPECT_EQ(b->expandButton->getHintText(), std::string("CHANGE POSITION/SIZE"));
        EXPECT_EQ(std::string(b->searchEdit->getText()), "-ENTER SEARCH TEXT-");
    }
    for (int32_t position = 0; position < 4; ++position)
        EXPECT_EQ(browser(position)->oscIndex, panel(position)->getDisplay()->getSoundBrowser()->oscIndex);
}

TEST_F(SoundBrowserContainerTest, TheFontSizeButtonStepsTheSizeStoresItAndGrowsTheRows)
{
    struct Case {
        const char* stored;
        std::vector<int32_t> sizes;
    };
    // From 20 the size goes up by two to 24 and then starts over at 18. A stored 12, below that
    // range, is not pulled into it but climbs from where it is: 14, 16, 18, 20.
    for (const Case& c : {Case{"20", {22, 24, 18, 20}}, Case{"12", {14, 16, 18, 20}}}) {
        SCOPED_TRACE(c.stored);
        CConfigStore::getValue("SoundBorwser.FontSize") = c.stored;
        CSoundBrowserContainer* b = freshBrowser();
        b->setVisible(true);
        ASSERT_EQ(Merra::browserFontSize, std::atoi(c.stored));
        for (int32_t size : c.sizes) {
            // Counted anew before each click, so that the check asks for exactly one save per
            // click.
            const int32_t saves = CConfigStore::getSaveCount();
            click(centre(childInFrame(b->fontSizeButton)));
            EXPECT_EQ(Merra::browserFontSize, size);
            EXPECT_EQ(setting("SoundBorwser.FontSize"), std::to_string(size));
            EXPECT_EQ(CConfigStore::getSaveCount(), saves + 1) << "saved at once";
            for (Merra::Merra_ListView* list : lists(b))
                EXPECT_EQ(list->rowHeight, size + 2);
        }
        // Makes room for the next case's browser, which is built from another stored size.
        frame()->removeView(b, true);
    }
}

TEST_F(SoundBrowserContainerTest, ThePlaceButtonsThirdsChooseThePlaceAndTheNextBrowserStartsThere)
{
    CSoundBrowserContainer* b = browser(0);
    b->setVisible(true);
    Merra::CSkinFile* skin = Merra::getSkinFile();
    const CRect button = childInFrame(b->expandButton);
    // The button is read in thirds, and each case aims at the middle of one. On a button 60 wide
    // the points lie at 50, 30 and 10 from its left edge and choose the modes 2, 1 and 0.
    const double third = button.getWidth() / 3;
    struct Case {
        double x;
        int32_t mode;
        const char* rect;
        const char* background;
        const char* listArea;
    };
    const Case cases[] = {
        {button.left + third * 2.5, 2, "osc.soundbrowser.pos_big", "osc.soundbrowser.bitmap_path_big",
         "osc.soundbrowser.display.pos_big"},
        {button.left + third * 1.5, 1, "osc.soundbrowser.pos_bottom", "osc.soundbrowser.bitmap_path_bottom",
         "osc.soundbrowser.display.pos_bottom"},
        {button.left + third * 0.5, 0, "osc.soundbrowser.pos", "osc.soundbrowser.bitmap_path",
         "osc.soundbrowser.display.pos"},
    };
    // Remembered before the first click: a change of place keeps the top of the lists, and the
    // checks below measure from it.
    const CRect topRow = b->categoryList->getViewSize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The button moves with the browser: take its place anew each time.
        const CRect now = childInFrame(b->expandButton);
        click(CPoint(now.left + (c.x - button.left), centre(now).y));
        EXPECT_EQ(b->expandMode, c.mode);
        EXPECT_EQ(setting("SoundBorwser.Expanded"), std::to_string(c.mode));
        EXPECT_EQ(soundBrowserRectText(b->getViewSize()), soundBrowserRectText(skin->getRect(c.rect)));
        // The area that takes the mouse has to follow the view. Left at the old place, it would
        // cut clicks off in the new one.
        EXPECT_EQ(soundBrowserRectText(b->getMouseableArea()), soundBrowserRectText(skin->getRect(c.rect)));
        EXPECT_EQ(b->getBackground(), skin->getBitmap(c.background));
        EXPECT_EQ(b->expandButton->glyph, Merra::kGlyphExpandMode0 + c.mode);
        // The button's picture is a strip with one image per mode, one below the other: at an
        // image height of 20, mode 2 starts at 40.
        EXPECT_DOUBLE_EQ(b->expandButton->offset.y, c.mode * double(b->expandButton->imageHeight));
        // Only the height of this rectangle counts for the lists. With their top at 60 and an area
        // 300 high they end at 360, wherever the skin puts the area itself.
        const CRect area = skin->getRect(c.listArea);
        for (Merra::Merra_ListView* list : lists(b)) {
            const CRect r = list->getViewSize();
            EXPECT_EQ(r.top, topRow.top);
            EXPECT_EQ(r.bottom, r.top + area.getHeight());
        }
    }
    // The last click stored "0", so the setting is written again to tell a browser that reads it
    // from one that starts in the first place.
    CConfigStore::getValue("SoundBorwser.Expanded") = "2";
    CSoundBrowserContainer* next = freshBrowser();
    EXPECT_EQ(next->expandMode, 2);
    EXPECT_EQ(soundBrowserRectText(next->getViewSize()), soundBrowserRectText(skin->getRect("osc.soundbrowser.pos_big")));
    EXPECT_EQ(next->expandButton->glyph, Merra::kGlyphExpandMode2);
}

TEST_F(SoundBrowserContainerTest, AStoredPlaceOutsideTheThreeShowsTheNearestGlyphAndKeepsTheLayout)
{
    // The glyph is held within the three modes, while the layout follows only an exact 0, 1 or 2.
    // So 7 shows the glyph of mode 2 over the first place's rectangle. "wide" holds no number and
    // ends at the glyph of mode 0.
    for (const auto& [stored, glyph] : std::vector<std::pair<const char*, int32_t>>{
             {"7", Merra::kGlyphExpandMode2}, {"-3", Merra::kGlyphExpandMode0}, {"wide", Merra::kGlyphExpandMode0}}) {
        SCOPED_TRACE(stored);
        CConfigStore::getValue("SoundBorwser.Expanded") = stored;
        CSoundBrowserContainer* b = freshBrowser();
        EXPECT_EQ(b->expandButton->glyph, glyph);
        EXPECT_EQ(soundBrowserRectText(b->getViewSize()), soundBrowserRectText(Merra::getSkinFile()->getRect("osc.soundbrowser.pos")));
        frame()->removeView(b, true);
    }
}

TEST_F(SoundBrowserContainerTest, ThePreviewSwitchStoresItsStateAndOffStopsThePreview)
{
    CSoundBrowserContainer* b = browser(0);
    b->setVisible(true);
    ASSERT_TRUE(b->autoplayButton->on) << "the default is on";
    // The hash only has to be something other than 0, which stands for no preview; no item with
    // this hash is needed.
    startPreview(b, 1);
    click(centre(childInFrame(b->autoplayButton)));
    EXPECT_FALSE(b->autoplayButton->on);
    EXPECT_EQ(setting("SoundBorwser.Autoplay"), "false");
    EXPECT_FALSE(core().isPlaying()) << "switched off, the preview stops";
    click(centre(childInFrame(b->autoplayButton)));
    EXPECT_TRUE(b->autoplayButton->on);
    EXPECT_EQ(setting("SoundBorwser.Autoplay"), "true");
    CConfigStore::getValue("SoundBorwser.Autoplay") = "TRUE";
    EXPECT_FALSE(freshBrowser()->autoplayButton->on) << "on only for exactly \"true\"";
}

TEST_F(SoundBrowserContainerTest, TheCloseButtonAndARightClickHideAndEveryHideStopsThePreview)
{
    CSoundBrowserContainer* b = browser(0);
    struct Case {
        const char* how;
        std::function<void()> act;
    };
    // Three ways to close: the button's own message, a right click that lands on a child view, and
    // one that lands on the browser's bare header. The second shows that a list does not keep the
    // right click to itself.
    const Case cases[] = {
        {"close button", [&] { click(centre(childInFrame(b->closeButton))); }},
        {"right click on a list", [&] { click(centre(childInFrame(b->groupList)), 3); }},
        {"right click on the header", [&] { click(CPoint(b->getViewSize().left + 400, b->getViewSize().top + 20), 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        b->setVisible(true);
        EXPECT_EQ(frame()->getFocusView(), b) << "shown, it takes the keys";
        EXPECT_EQ(frame()->getView(frame()->getNbViews() - 1), b) << "and comes to the front";
        // Started anew in each round, because the hide at the end of the round before has stopped
        // it.
        startPreview(b, 1);
        c.act();
        EXPECT_FALSE(b->isVisible());
        EXPECT_FALSE(core().isPlaying());
        EXPECT_NE(frame()->getFocusView(), b);
    }
}

TEST_F(SoundBrowserContainerTest, WithAltHeldNothingIsDrawnAndClicksReachTheViewBeneathAsOnItsClearMargin)
{
    CSoundBrowserContainer* b = browser(0);
    const CRect area = b->getViewSize();
    auto* beneath = new PressesBeneath(area);
    // Added before the browser is shown: the new view is on top at first, and showing the browser
    // then lifts it over this one. In the other order the recorder would lie above and take the
    // clicks.
    frame()->addView(beneath);
    b->setVisible(true);
    const CPoint inside(area.left + 400, area.top + 200);
    // One pixel inside the left edge, where the background is almost clear. It is the same spot as
    // pixel (1, 200) of the bitmap, whose alpha is checked at the end.
    const CPoint margin(area.left + 1, area.top + 200);

    // Drawn normally the browser covers the point; with ALT held the frame shows what lies beneath.
    const testsupport::RgbaImage hidden = [&] {
        // The comparison picture needs the recorder in the frame but the browser out of sight. The
        // browser is shown again at once, since the next two pictures are taken with it visible.
        b->setVisible(false);
        testsupport::RgbaImage image = centerareatest::drawFrameOnCanvas(frame(), 1.0);
        b->setVisible(true);
        return image;
    }();
    const testsupport::RgbaImage shown = centerareatest::drawFrameOnCanvas(frame(), 1.0);
    // Drawing gets no event that could carry a modifier, so ALT is set in the pointer state of the
    // fake window system. It is released after the picture, before the plain click further down.
    fake->setPointer(int(inside.x), int(inside.y), gui::kXMod1Mask);
    const testsupport::RgbaImage seeThrough = centerareatest::drawFrameOnCanvas(frame(), 1.0);
    fake->setPointer(int(inside.x), int(inside.y), 0);
    const auto pixel = [](const testsupport::RgbaImage& image, const CPoint& p) {
        const uint8_t* at = image.at(int(p.x), int(p.y));
        return CColor(at[0], at[1], at[2], at[3]);
    };
    // One point in the lists, one in the header and one near the lower right corner. Shown, each
    // must differ from the hidden picture by more than 6; with ALT each must match it within 1.
    for (const CPoint& p : {inside, CPoint(area.left + 100, area.top + 20), CPoint(area.right - 30, area.bottom - 30)}) {
        SCOPED_TRACE(testsupport::colourText(pixel(shown, p)));
        EXPECT_FALSE(testsupport::colourNear(pixel(shown, p), pixel(hidden, p), 6)) << "the browser covers it";
        EXPECT_TRUE(testsupport::colourNear(pixel(seeThrough, p), pixel(hidden, p), 1))
            << "with ALT, what is beneath: " << testsupport::colourText(pixel(seeThrough, p)) << " "
            << testsupport::colourText(pixel(hidden, p));
    }

    click(inside);
    EXPECT_TRUE(beneath->presses.empty()) << "the browser takes a plain click";
    EXPECT_TRUE(b->isVisible());
    // Sent by hand so that the state carries ALT. X reports the state as it was just before the
    // event, so the button's own bit is missing from the press and present in the release.
    send(gui::RawInput::kButtonPress, int(inside.x), int(inside.y), gui::kXMod1Mask, 1);
    send(gui::RawInput::kButtonRelease, int(inside.x), int(inside.y), gui::kXMod1Mask | gui::kXButton1Mask, 1);
    EXPECT_EQ(beneath->presses.size(), 1u) << "with ALT the click goes through";
    click(margin);
    // A plain click, without ALT. The recorder's count goes on from the one before, hence two.
    EXPECT_EQ(beneath->presses.size(), 2u) << "the clear margin lets it through";
    EXPECT_LT(b->getBackground()->getPixel(1, 200).alpha, 10);
    EXPECT_TRUE(b->isVisible());
}

TEST_F(SoundBrowserContainerTest, TabTogglesOnlyTheShownOscillatorsBrowserAndUpStepsOnlyWhenShown)
{
    // The editor shows the first oscillator's panel.
    ASSERT_NE(world->editor()->getCurrentModule(), nullptr);
    const int32_t shown = world->editor()->getCurrentModule()->getIndex();
    // Taken while the browsers are still hidden. The Tab key below brings one to the front and
    // changes the frame's order, but this copy can still be indexed by oscillator.
    std::vector<CSoundBrowserContainer*> all = browsersOnFrame();
    key(kSoundBrowserKeyTab);
    for (CSoundBrowserContainer* b : all)
        EXPECT_EQ(b->isVisible(), b->oscIndex == shown) << "oscillator " << b->oscIndex;
    key(kSoundBrowserKeyTab);
    for (CSoundBrowserContainer* b : all)
        EXPECT_FALSE(b->isVisible()) << "oscillator " << b->oscIndex;

    // Up and down go to the shown browser, which steps; a hidden one lets the keys pass.
    CSoundBrowserContainer* b = all[size_t(shown)];
    Merra::CKeyCode up;
    up.virtualKey = 12;
    // The answer is 1 for a key that the browser takes and -1 for one that it leaves to others.
    // Hidden, it leaves even the keys it knows; shown, it still leaves plain letters.
    EXPECT_EQ(b->onKeyDown(up), -1) << "hidden";
    b->setVisible(true);
    EXPECT_EQ(b->onKeyDown(up), 1);
    Merra::CKeyCode right;
    right.virtualKey = 13;
    EXPECT_EQ(b->onKeyDown(right), 1) << "the right arrow is taken and does nothing";
    Merra::CKeyCode letter;
    letter.character = 'a';
    EXPECT_EQ(b->onKeyDown(letter), -1);
    // The same key once more, now by way of the window and the editor. Stepping must not close the
    // browser.
    key(kSoundBrowserKeyUp);
    EXPECT_TRUE(b->isVisible());
}

TEST_F(SoundBrowserContainerTest, ATabChangeMovesAnOpenBrowserToTheNewOscillatorAndOpensNoneOtherwise)
{
    browser(0)->setVisible(true);
    // The editor hears the change, since SetUp made it the listener. It hides the browser of the
    // tab that is left and shows the one of the new tab only if the former was open.
    tabs->selectTab(2);
    EXPECT_FALSE(browser(0)->isVisible());
    EXPECT_TRUE(browser(2)->isVisible()) << "the new oscillator's browser takes its place";
    EXPECT_TRUE(browser(0)->needsResync);
    browser(2)->setVisible(false);
    tabs->selectTab(1);
    for (CSoundBrowserContainer* b : browsersOnFrame())
        EXPECT_FALSE(b->isVisible()) << "none was open: none opens";
}

TEST_F(SoundBrowserContainerTest, TheMessagesItAnswers)
{
    CSoundBrowserContainer* b = browser(1);
    // A visible browser answers the query by telling the frame.
    log->messages.clear();
    // The frame passes the answer on, and the log counts it. The query is a way to ask whether any
    // browser is open without knowing the browsers.
    b->notify(nullptr, Notify::QuerySoundBrowserState);
    EXPECT_EQ(log->count("Notify:OneSoundBrowserOpen"), 0) << "hidden: no answer";
    b->setVisible(true);
    b->notify(nullptr, Notify::QuerySoundBrowserState);
    EXPECT_EQ(log->count("Notify:OneSoundBrowserOpen"), 1);

    // A preset change hides it, except while it loads itself; a hide request always.
    b->needsResync = false;
    // Loading a sound out of the browser also sends PresetChanged. This flag marks the browser's
    // own load, which would otherwise close it under the user's hand. needsResync is cleared first
    // so that the check can tell whether the message set it.
    b->selfLoading = true;
    b->notify(nullptr, Notify::PresetChanged);
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(b->needsResync);
    // Sent with selfLoading still on, which shows that a hide request does not look at the flag.
    b->notify(nullptr, Notify::HideOscSoundBrowser);
    EXPECT_FALSE(b->isVisible());
    EXPECT_TRUE(b->needsResync);
    // Taken back by hand, since the test set it itself. The same message now hides the browser and
    // marks it for a resync.
    b->selfLoading = false;
    b->setVisible(true);
    b->needsResync = false;
    b->notify(nullptr, Notify::PresetChanged);
    EXPECT_FALSE(b->isVisible());
    EXPECT_TRUE(b->needsResync);

    // The stacker set-up keeps a wavetable browser as the sender and asks for a resync.
    CWaveTableBrowser* display = panel(1)->getDisplay()->getWaveTableBrowser();
    b->needsResync = false;
    // The sender's type decides: a CWaveTableBrowser is kept and gives its slot index. The log in
    // the second call is another type, so the pointer is cleared and the slot falls back to 0.
    b->notify(display, Notify::SoundBrowserStackerSetup);
    EXPECT_EQ(b->stackerBrowser, display);
    EXPECT_EQ(b->stackerSlot(), display->getSlotIndex());
    EXPECT_TRUE(b->needsResync);
    b->notify(log, Notify::SoundBrowserStackerSetup);
    EXPECT_EQ(b->stackerBrowser, nullptr) << "another sender is no wavetable browser";
    EXPECT_EQ(b->stackerSlot(), 0);

    // Showing the correct browser toggles only the shown oscillator's.
    tabs->selectTab(1);
    // Sent to the browser of a tab that is not shown, so nothing happens. The next browser gets
    // the same message, but its oscillator is the one the editor shows. It was hidden by the
    // preset change above, so the tab change alone opened nothing.
    browser(0)->notify(nullptr, Notify::ShowCorrectSoundBrowser);
    EXPECT_FALSE(browser(0)->isVisible());
    EXPECT_EQ(b->notify(nullptr, Notify::ShowCorrectSoundBrowser), Merra::kMessageNotified);
    EXPECT_TRUE(b->isVisible());
}

TEST_F(SoundBrowserContainerTest, ASearchListsMatchingSoundsOfAllGroupsUntilTheResetButtonEndsIt)
{
    auto owned = std::make_unique<gui::FakeTextFields>();
    // Installing hands the object over, so the plain pointer is taken first. It serves until the
    // maker is taken out at the end of the test.
    gui::FakeTextFields* fields = owned.get();
    gui::installTextFieldMaker(std::move(owned));
    CSoundBrowserContainer* b = browser(0);
    b->setVisible(true);
    const auto clickRow = [&](Merra::Merra_ListView* list, int32_t row) {
        // Worked out for each click, because the rows of a list change with the category and the
        // search.
        CRect cell = list->getCellBounds(row, 0);
        cell.offset(CPoint(list->getViewSize().left, list->getViewSize().top));
        click(centre(inFrame(list, cell)));
    };
    const auto fileNames = [&] {
        std::vector<std::string> names;
        for (int32_t i = 0; i < b->fileList->getItemCount(); ++i)
            names.push_back(b->fileList->getItem(i)->text);
        return names;
    };
    const auto search = [&](const char* text) {
        click(centre(childInFrame(b->searchEdit)));
        ASSERT_TRUE(b->searchEdit->isEditing());
        ASSERT_NE(fields->last(), nullptr);
        // Emptied first, so that the search is just the typed text whatever the field opened with.
        // Enter then commits it.
        fields->last()->setText(u"");
        fields->type(text);
        fields->press(0x0D);
        ASSERT_FALSE(b->searchEdit->isEditing());
    };
    // Key 4 is the sample category. Its groups are the two folders under Samples that SetUp wrote.
    clickRow(b->categoryList, b->categoryList->findByKey(4));
    ASSERT_EQ(b->groupList->getItemCount(), 2) << "Keys and Pads";

    search("pAd");
    EXPECT_EQ(b->searchText, "pAd");
    EXPECT_FALSE(b->groupList->getEnabled()) << "the groups wait while a search is on";
    EXPECT_EQ(b->shownGroupKey, -1);
    // Case does not matter in a search, so "pAd" finds both. They lie in the Pads folder, which
    // the test never chose, and come sorted by name although SetUp wrote "Warm Pad" first.
    EXPECT_EQ(fileNames(), (std::vector<std::string>{"Glass Pad", "Warm Pad"})) << "from every group";

    click(centre(childInFrame(b->resetSearchButton)));
    EXPECT_TRUE(b->groupList->getEnabled());
    EXPECT_TRUE(b->searchText.empty());
    EXPECT_EQ(std::string(b->searchEdit->getText()), "-ENTER SEARCH TEXT-");
    EXPECT_EQ(b->groupList->getFirstSelected(), 0);
    // The reset chooses the first group again. Keys stands before Pads, so its one sound is listed
    // and the two hits are gone.
    EXPECT_EQ(fileNames(), (std::vector<std::string>{"Soft Keys"})) << "the first group's sounds";

    // The prompt committed as it stands is no search.
    search("-ENTER SEARCH TEXT-");
    EXPECT_TRUE(b->searchText.empty());
    EXPECT_TRUE(b->groupList->getEnabled());

    // A category without groups: the reset empties the sound list.
    clickRow(b->categoryList, b->categoryList->findByKey(6));
    // The reset normally falls back on the first group. Here there is none, so the hits must be
    // cleared away without anything to put in their place.
    search("x");
    click(centre(childInFrame(b->resetSearchButton)));
    EXPECT_EQ(b->groupList->getItemCount(), 0);
    EXPECT_EQ(b->fileList->getItemCount(), 0);
    b->setVisible(false);
    // The maker is global. Taken out here, it does not reach the tests that follow.
    gui::installTextFieldMaker(nullptr);
}

TEST_F(SoundBrowserContainerTest, ADoubleClickedSampleCategorySwitchesTheWholeOscillatorPageFromTheResampler)
{
    CSoundBrowserContainer* b = browser(0);
    Merra::COscContainer* page = panel(0);
    b->setVisible(true);
    const auto categoryPoint = [&](int64_t key) {
        const int32_t row = b->categoryList->findByKey(key);
        CRect cell = b->categoryList->getCellBounds(row, 0);
        cell.offset(CPoint(b->categoryList->getViewSize().left, b->categoryList->getViewSize().top));
        return centre(inFrame(b->categoryList, cell));
    };
    // Sets the starting point: table mode with the name "Resampler" on display. The second double
    // click then has to change the oscillator, the name and the controls of the page.
    doubleClick(categoryPoint(Merra::kCategoryResample));
    COscillator* oscillator = core().getOscillator(0);
    ASSERT_EQ(oscillator->generatorMode, 0);
    ASSERT_EQ(page->getShownMode(), 0);
    ::CWaveTableBrowser* name = page->getDisplay()->getWaveTableBrowser();
    EXPECT_EQ(name->getName(), "Resampler");
    // The table controls (X-SIDE first) in the frame, drawn while they show.
    Merra::CView* tableControl = page->getModeList(0).front();
    // Noted while the control shows. The two pictures are compared only within this rectangle.
    const CRect controlArea = childInFrame(tableControl);
    // Out of sight for the picture, because the browser could cover the controls that are
    // compared; it is needed again for the next double click.
    b->setVisible(false);
    const testsupport::RgbaImage before = centerareatest::drawFrameOnCanvas(frame(), 1.0);
    b->setVisible(true);

    // Cleared, so that the count below covers the second double click alone.
    log->messages.clear();
    doubleClick(categoryPoint(Merra::kCategorySamples));
    EXPECT_EQ(oscillator->generatorMode, 1);
    EXPECT_EQ(log->count("Notify:ShowFreeformEditorOnFreeformSelect"), 1) << "the centre shows the sample editor";
    EXPECT_TRUE(b->isVisible()) << "the browser's own switch keeps it open";
    EXPECT_EQ(page->getShownMode(), 1);
    for (Merra::CView* view : page->getModeList(0)) {
        // The last view of the second list is left out: where both modes share it, it has to stay
        // visible, and the loop below asks for just that.
        if (view != page->getModeList(1).back()) {
            EXPECT_FALSE(view->isVisible()) << "a table control still shows";
        }
    }
    for (Merra::CView* view : page->getModeList(1))
        EXPECT_TRUE(view->isVisible()) << "a sample control is missing";
    EXPECT_NE(name->getName(), "Resampler");
    b->setVisible(false);
    const testsupport::RgbaImage after = centerareatest::drawFrameOnCanvas(frame(), 1.0);
    int changed = 0;
    for (int y = int(controlArea.top); y < int(controlArea.bottom); ++y)
        for (int x = int(controlArea.left); x < int(controlArea.right); ++x)
            changed += std::memcmp(before.at(x, y), after.at(x, y), 3) != 0;
    EXPECT_GT(changed, int(controlArea.getWidth() * controlArea.getHeight()) / 10)
        << "the X-SIDE menu's place is drawn again without it";
}

TEST_F(SoundBrowserContainerTest, AnActivatedOscillatorsBrowserFollowsItsSound)
{
    std::vector<CSoundBrowserContainer*> all = browsersOnFrame();
    CModuleKeeper* keeper = core().getModuleKeeper();
    // The 4 in the loop below rests on this: with the oscillators 0 to 3 active, the first
    // inactive one is number 4.
    ASSERT_EQ(keeper->countActiveModules(kModuleOscillator), 4);
    // Each browser pointed somewhere else; the activated oscillator's (a fresh table oscillator)
    // follows it back to the shapes, the others stay.
    for (CSoundBrowserContainer* b : all)
        b->categoryList->selectOnly(3);
    ASSERT_NE(keeper->activateFirstInactive(kModuleOscillator), nullptr);
    for (CSoundBrowserContainer* b : all) {
        // selectOnly took a row, while this check reads the row's key. In the category list the
        // fourth row also has key 3, so the browsers left alone still show 3, and the followed one
        // is back at key 0.
        const Merra::Merra_ListView::item_info_t* row = b->categoryList->getItem(b->categoryList->getFirstSelected());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->key, b->oscIndex == 4 ? 0 : 3) << "oscillator " << b->oscIndex;
    }
}

TEST_F(SoundBrowserContainerTest, TakenOutOfTheFrameItStopsListeningToTheModules)
{
    CSoundBrowserContainer* b = browser(3);
    // Keeps the browser alive after the frame has let go of it. So it is the leaving of the frame,
    // not the destructor, that has to end the listening. forget() at the end gives this reference
    // back.
    b->remember();
    frame()->removeView(b, true);
    const std::vector<CModuleListener*>& listeners = core().getModuleKeeper()->getListeners();
    EXPECT_EQ(std::find(listeners.begin(), listeners.end(), b), listeners.end());
    b->forget();
}

TEST_F(SoundBrowserContainerTest, ListRowsShowTheirIconsTheSelectionAndTheirTextOnTheCanvas)
{
    addExpansionWithIcon(55, "Pads Vol 1", CColor(40, 250, 40, 255));
    CSoundBrowserContainer* b = browser(0);
    b->setVisible(true);
    const SoundBrowserDisplaySkin& skin = getSoundBrowserDisplaySkin();

    // The categories with an icon have the keys 0 to 6, so 99 gives a row whose icon square must
    // stay empty.
    setRows(b->categoryList, {{"VA-Shapes", 0}, {"Odd", 99}});
    b->categoryList->selectOnly(0);
    auto categories = drawList(b->categoryList);
    const CRect first = b->categoryList->getCellBounds(0, 0);
    const CRect second = b->categoryList->getCellBounds(1, 0);
    // The icon square at the left of a row is as wide as the row is high, so this one number tells
    // icon and text apart in the checks below.
    const int h = int(first.getHeight());
    // The square holds the category's icon (its accent strokes); the row without one stays dark.
    int lit = 0;
    for (int y = int(first.top) + 2; y < int(first.bottom) - 2; ++y)
        for (int x = 2; x < h - 2; ++x)
            lit += categories->at(x, y).blue > 150;
    EXPECT_GT(lit, 4) << "the va icon";
    for (int y = int(second.top) + 1; y < int(second.bottom) - 1; ++y)
        for (int x = 1; x < h - 1; ++x)
            ASSERT_LT(categories->at(x, y).red + categories->at(x, y).green, 60) << x << "," << y << " empty square";
    // Selected: the skin's colour over the row, round at its corners; the icon shows through.
    const CColor& selected = skin.selectedBgColor;
    // The selection drawn over black is its colour scaled by its alpha and rounded: red 100 at
    // alpha 128 gives 50.
    const double a = selected.alpha / 255.0;
    const CColor overBlack(uint8_t(selected.red * a + 0.5), uint8_t(selected.green * a + 0.5),
                           uint8_t(selected.blue * a + 0.5), 255);
    // Places without text or icon: near the right end at the top and the bottom of the row, and
    // just to the right of the icon square.
    for (const CPoint& p : {CPoint(first.right - 6, first.top + 3), CPoint(first.right - 6, first.bottom - 3),
                            CPoint(first.left + h + 2, first.top + 1)})
        EXPECT_TRUE(testsupport::colourNear(categories->at(int(p.x), int(p.y)), overBlack, 6))
            << testsupport::colourText(categories->at(int(p.x), int(p.y)));
    EXPECT_LT(categories->at(int(first.right) - 1, int(first.top)).blue, overBlack.blue - 10) << "a rounded corner";
    EXPECT_LT(categories->at(int(second.right) - 6, int(second.top) + 3).blue, 10) << "unselected: no background";
    // Looks column by column for the first bright pixel of the second row, which has neither icon
    // nor selection to disturb it. If nothing is bright the value stays -1 and fails the next
    // check. In a row 22 high the text has to start from 28 to 33.
    int textLeft = -1;
    for (int x = 0; x < int(first.right) && textLeft < 0; ++x)
        for (int y = int(second.top) + 3; y < int(second.bottom) - 3; ++y)
            if (categories->at(x, y).red > 120 && x >= h) {
                textLeft = x;
                break;
            }
    EXPECT_GE(textLeft, h + 2 + 4) << "the text starts past the square";
    EXPECT_LT(textLeft, h + 2 + 4 + 6);

    // Groups: the mapped expansion's icon; a key without one shows the factory library's.
    const int32_t padsKey = 7, unmappedKey = 8;
    // Maps this group's key to the green expansion. The other key is left out on purpose, to see
    // what the drawing does with a key it does not find.
    b->groupExpansions[padsKey] = CExpansionManager::getInstance().findExpansionById(55);
    ASSERT_NE(b->groupExpansions[padsKey], nullptr);
    setRows(b->groupList, {{"Pads", padsKey}, {"Basic Shapes", unmappedKey}});
    auto groups = drawList(b->groupList);
    const CRect g0 = b->groupList->getCellBounds(0, 0), g1 = b->groupList->getCellBounds(1, 0);
    EXPECT_TRUE(testsupport::colourNear(groups->at(h / 2, int(g0.top) + h / 2), CColor(40, 250, 40, 255), 8))
        << testsupport::colourText(groups->at(h / 2, int(g0.top) + h / 2));
    EXPECT_TRUE(testsupport::colourNear(groups->at(h / 2, int(g1.top) + h / 2), kFactoryIconColour, 8))
        << testsupport::colourText(groups->at(h / 2, int(g1.top) + h / 2));
    // Counted before the next line, whose own operator[] would enter the key and hide whether the
    // drawing had done so.
    EXPECT_EQ(b->groupExpansions.count(unmappedKey), 1u) << "the missing key is entered without an expansion";
    EXPECT_EQ(b->groupExpansions[unmappedKey], nullptr);

    // The text grows with the font size.
    const auto inkRows = [&](displaytest::Canvas& canvas, const CRect& cell) {
        int rows = 0;
        for (int y = int(cell.top); y < int(cell.bottom); ++y)
            for (int x = int(cell.left); x < int(cell.right); ++x)
                if (canvas.at(x, y).red > 120) {
                    ++rows;
                    break;
                }
        return rows;
    };
    setRows(b->fileList, {{"HIGH", 0}});
    const int small = inkRows(*drawList(b->fileList), b->fileList->getCellBounds(0, 0));
    // The size button sets font, row height and layout together. Here they are set by hand, by the
    // same rule: 24 + 2 is 26.
    Merra::browserFontSize = 24;
    b->fileList->rowHeight = 26;
    b->fileList->recalculateLayout(false);
    const int large = inkRows(*drawList(b->fileList), b->fileList->getCellBounds(0, 0));
    EXPECT_GT(large, small + 1);
}

TEST_F(SoundBrowserContainerTest, OnlyThePreviewedRowDrawsABarThatGrowsWithThePlayPosition)
{
    CSoundBrowserContainer* b = browser(0);
    b->setVisible(true);
    setFiles(b, {"Alpha", "Beta"});
    // Draws the list afresh and gives the last coloured pixel on one line near the top of the row,
    // or -1 if there is none.
    const auto barEnd = [&](int32_t row) {
        auto canvas = drawList(b->fileList);
        const CRect cell = b->fileList->getCellBounds(row, 0);
        const int y = int(cell.top) + 2;  // above the text
        int end = -1;
        for (int x = 0; x < int(cell.right); ++x)
            if (canvas->at(x, y).blue > 8)
                end = x;
        return end;
    };
    EXPECT_EQ(barEnd(0), -1) << "no preview, no bar";
    startPreview(b, 1001);  // Beta
    EXPECT_EQ(barEnd(0), -1);
    float left[4096], right[4096];
    float* channels[2] = {left, right};
    const auto play = [&](int frames) {
        // Moves the preview on in blocks of at most 4096 frames, the size of the buffers: 8192
        // takes two blocks and 12288 three. The buffers are cleared before each block.
        for (int done = 0; done < frames; done += 4096) {
            std::fill(left, left + 4096, 0.0f), std::fill(right, right + 4096, 0.0f);
            // The qualified name calls the render of the CAudioPreviews base itself, so only the
            // preview is rendered.
            core().CAudioPreviews::render(channels, std::min(4096, frames - done));
        }
    };
    play(8192);
    const int early = barEnd(1);
    play(12288);
    const int later = barEnd(1);
    const double width = b->fileList->getCellBounds(1, 0).getWidth();
    EXPECT_GT(early, 0);
    EXPECT_GT(later, early + 10) << "it grows";
    // The bar covers the played share of the row, and its last pixel is one less than its width:
    // at position 0.25 in a row 400 wide it ends at 99.
    EXPECT_NEAR(later, core().getPosition() * width - 1, 3);
    EXPECT_EQ(barEnd(0), -1) << "only on the previewed row";
    core().stopPreview();
    EXPECT_EQ(barEnd(1), -1) << "stopped, no bar";
}

TEST_F(SoundBrowserContainerTest, AFileRowsReleaseWithinThreeSecondsLetsThePreviewEndLaterItStopsIt)
{
    CSoundBrowserContainer* b = browser(0);
    b->setVisible(true);
    setFiles(b, {"Alpha", "Beta"});
    struct Case {
        uint32_t heldMs;
        bool stillPlaying;
        uint32_t hashAfter;
    };
    // The limit belongs to the short press: 3000 ms still lets the preview play on, 3001 stops it
    // and sets the hash back to 0.
    for (const Case& c : {Case{100, true, 1001}, Case{3000, true, 1001}, Case{3001, false, 0}}) {
        SCOPED_TRACE(c.heldMs);
        startPreview(b, 1001);
        const CPoint at = inFileRow(b, 1);
        // Set before the press, which writes it down as lastPressTicks. The release compares the
        // clock with that value, so only the difference of heldMs counts.
        soundBrowserTestTicks = 50000;
        send(gui::RawInput::kButtonPress, int(at.x), int(at.y), 0, 1);
        EXPECT_EQ(b->fileList->lastPressTicks, 50000u);
        EXPECT_EQ(b->fileList->getFirstSelected(), 1);
        EXPECT_EQ(frame()->getFocusView(), b->fileList) << "the file list takes the keys";
        EXPECT_FALSE(b->selfLoading) << "set only around the load";
        soundBrowserTestTicks += c.heldMs;
        send(gui::RawInput::kButtonRelease, int(at.x), int(at.y), gui::kXButton1Mask, 1);
        EXPECT_EQ(core().isPlaying(), c.stillPlaying);
        EXPECT_EQ(b->fileList->previewHash.load(), c.hashAfter);
        EXPECT_TRUE(b->isVisible());
        // The short presses leave the preview running; the next case starts from silence.
        core().stopPreview();
    }
    // A released preview ends by itself: rendered on it stops within its length.
    startPreview(b, 1001);
    soundBrowserTestTicks = 1000;
    const CPoint at = inFileRow(b, 0);
    send(gui::RawInput::kButtonPress, int(at.x), int(at.y), 0, 1);
    send(gui::RawInput::kButtonRelease, int(at.x), int(at.y), gui::kXButton1Mask, 1);
    float left[4096], right[4096];
    float* channels[2] = {left, right};
    // At most 40 blocks, or 163840 frames, so a preview without an end fails the check below
    // instead of hanging the test.
    for (int k = 0; k < 40 && core().isPlaying(); ++k)
        core().CAudioPreviews::render(channels, 4096);
    EXPECT_FALSE(core().isPlaying()) << "it played out";

    // Without a started preview a release does nothing.
    startPreview(b, 0);
    send(gui::RawInput::kButtonPress, int(at.x), int(at.y), 0, 1);
    // Far beyond the three seconds, and yet the core plays on: with hash 0 the list has no preview
    // of its own to stop.
    soundBrowserTestTicks += 10000;
    send(gui::RawInput::kButtonRelease, int(at.x), int(at.y), gui::kXButton1Mask, 1);
    EXPECT_TRUE(core().isPlaying());
}

TEST_F(SoundBrowserContainerTest, ARightPressOnAFileClosesWithoutLoadingADoubleClickClosesAndStops)
{
    CSoundBrowserContainer* b = browser(0);
    b->setVisible(true);
    setFiles(b, {"Alpha", "Beta"});
    // The first row is chosen so that a right press that selected the second would show in the
    // check below.
    b->fileList->selectOnly(0);
    click(inFileRow(b, 1), 3);
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(b->fileList->getFirstSelected(), 0) << "nothing was chosen";

    b->setVisible(true);
    startPreview(b, 1001);
    // The first press chooses the row as a single click does, and the second closes the browser,
    // which stops the preview even though the button was held only briefly.
    doubleClick(inFileRow(b, 1));
    EXPECT_FALSE(b->isVisible());
    EXPECT_FALSE(core().isPlaying());
    EXPECT_EQ(b->fileList->getFirstSelected(), 1);
}

TEST_F(SoundBrowserContainerTest, TheOpenBrowserInTheWholeEditor)
{
    CSoundBrowserContainer* b = browser(0);
    b->setVisible(true);
    const testsupport::RgbaImage image = centerareatest::drawFrameOnCanvas(frame(), 1.0);
    const CRect area = b->getViewSize();
    // The panel's accent outline runs round it, inside its clear margin.
    const uint8_t* edge = image.at(int(area.left) + 2, int(area.top) + 150);
    EXPECT_GT(edge[2], 120) << "accent outline";
    // The samples: the factory library's sub-folders as groups.
    const int32_t samples = b->categoryList->findByKey(4);
    ASSERT_GE(samples, 0);
    CRect cell = b->categoryList->getCellBounds(samples, 0);
    cell.offset(CPoint(b->categoryList->getViewSize().left, b->categoryList->getViewSize().top));
    click(centre(inFrame(b->categoryList, cell)));
    EXPECT_GE(b->groupList->getItemCount(), 2);
    centerareatest::writeFramePngIfAsked(frame(), "sound-browser-100", 1.0);
    centerareatest::writeFramePngIfAsked(frame(), "sound-browser-50", 0.5);
    CConfigStore::getValue("SoundBorwser.Expanded") = "2";
    b->expandMode = 2;
    // The call is given no mode, so the setting and the field are both put to 2 before it.
    b->applyExpandMode(b->expandButton);
    centerareatest::writeFramePngIfAsked(frame(), "sound-browser-big-100", 1.0);
}

}  // namespace
