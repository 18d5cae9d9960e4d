// The preset list of an opened expansion in an open editor's frame on the fake window system,
// with the built factory skin: clicks, double clicks, stars and the menu as a user gives them,
// the favourites switch, the cell edit's font, the save-drop overlay; and the folder badges'
// ink on the software canvas.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "CORE/Lock.h"
#include "editor/TopBarFixtures.h"
#include "CORE/TickCount.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_IOSBitmap.h"
#include "lib/Merra_CScrollView.h"
#include "lib/Merra_CSkinFile.h"
#include "source/content/CExpansionManager.h"
#include "source/content/CRatingDatabase.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "source/content/expansionbrowser/CExpansionBrowser_FileItemView.h"
#include "source/content/expansionbrowser/CExpansionBrowser_FolderView.h"
#include "source/content/expansionbrowser/ExpansionBrowserNotifications.h"
#include "source/editor/CInternalDragContainer.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorNotifications.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/ContentLocation.h"
#include "support/DisplayCanvas.h"
#include "support/FakeGuiTick.h"
#include "support/FakeWindowInput.h"
#include "support/TestSupport.h"
#include "content/expansionbrowser/ExpansionPageWindowFixture.h"

using Merra::CExpansionBrowser;
using Merra::CExpansionBrowser_FileItemView_List;
using Merra::CRect;

// Counts the load-progress messages. A background preset load broadcasts its own messages from
// its worker thread, so this counter keeps nothing else.
class FileListLoadProgressCounter : public Merra::CView {
public:
    FileListLoadProgressCounter() : CView(CRect(0, 0, 1, 1)) {}
    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override
    {
        if (message == Notify::ShowLoadProgress)
            ++count;
        return CView::notify(sender, message);
    }
    std::atomic<int> count{0};
};

class ExpansionFileListInput : public testing::Test {
protected:
    void SetUp() override
    {
        window.open(700000);
        if (HasFatalFailure())
            return;
        const std::string scratch = (location.config().root() / "template.qrvl").string();
        ASSERT_TRUE(window.world->core().getPresetHolder()->savePresetFile(scratch.c_str(), false));
        presetBytes = testsupport::readFileBytes(scratch);
        recorder = new FileListLoadProgressCounter();
        window.frame->addView(recorder);
    }
    void TearDown() override { window.close(); }

    void install(int id, const std::vector<std::string>& files, bool container = false)
    {
        testsupport::ContentLocation::Entries entries;
        for (const std::string& file : files)
            entries.push_back({"presets/" + file, std::string(presetBytes.begin(), presetBytes.end())});
        const std::string name = "L" + std::to_string(id) + ".qvxp";
        const std::string info = "Name=L" + std::to_string(id) + "\r\nUID=" + std::to_string(id) + "\r\nPresets=/presets\r\n";
        if (container)
            location.containerExpansion(name, info, entries);
        else
            location.folderExpansion(name, info, entries);
    }
    void open(int id)
    {
        location.scan();
        window.page->showExpansion(CExpansionManager::getInstance().findExpansionById(uint64_t(id)));
    }
    CExpansionBrowser_FileItemView_List& list() { return *window.page->folderViewContainer->fileItemView->list; }
    // A point in a row, in frame coordinates: dx from the row's left, or from its right when negative.
    Merra::CPoint rowPoint(int32_t row, double dx = 40)
    {
        const CRect cell = list().getCellBounds(row, 0);
        Merra::CPoint p(dx >= 0 ? cell.left + dx : cell.right + dx, std::floor((cell.top + cell.bottom) / 2));
        list().getScrollContainer()->localToFrame(p);
        return p;
    }
    // The star's middle of a row, in frame coordinates.
    Merra::CPoint starPoint(int32_t row)
    {
        CRect cell = list().getCellBounds(row, 0);
        const CRect star = list().starRect(CRect(0, 0, cell.getWidth(), cell.getHeight()));
        Merra::CPoint p(cell.left + (star.left + star.right) / 2, cell.top + (star.top + star.bottom) / 2);
        list().getScrollContainer()->localToFrame(p);
        return p;
    }
    void click(const Merra::CPoint& p, uint32_t button = 1)
    {
        window.input->send(gui::RawInput::kButtonPress, int(p.x), int(p.y), button, 0);
        window.input->send(gui::RawInput::kButtonRelease, int(p.x), int(p.y), button,
                    button == 1 ? testsupport::FakeWindowInput::kLeftHeld : testsupport::FakeWindowInput::kRightHeld,
                    50);
    }
    void doubleClick(const Merra::CPoint& p)
    {
        click(p);
        window.input->send(gui::RawInput::kButtonPress, int(p.x), int(p.y), 1, 0, 100);
        window.input->send(gui::RawInput::kButtonRelease, int(p.x), int(p.y), 1, testsupport::FakeWindowInput::kLeftHeld, 50);
    }
    std::string current()
    {
        CQuorvelPreset* presets = window.world->core().getPresetHolder();
        presets->waitForPendingLoad();
        Core::Threads::ScopedLock guard(&presets->lock);
        return presets->presetOrigin;
    }

    testsupport::ContentLocation location;
    std::vector<uint8_t> presetBytes;
    expansionbrowsertest::ExpansionPageWindow window;
    FileListLoadProgressCounter* recorder = nullptr;
};

TEST_F(ExpansionFileListInput, AClickSelectsADoubleClickLoadsThatRow)
{
    install(31, {"Bass/One.qrvl", "Bass/Two.qrvl"});
    open(31);
    ASSERT_EQ(list().entries.size(), 2u);
    const std::string before = current();

    click(rowPoint(1));
    EXPECT_EQ(list().getSelectedRow(), 1);
    EXPECT_EQ(list().selectedRow, 1);
    EXPECT_EQ(current(), before) << "a single click only selects";
    EXPECT_EQ(recorder->count.load(), 0);

    doubleClick(rowPoint(0));
    EXPECT_EQ(current(), "#ID#31/presets/Bass/One.qrvl");
    EXPECT_EQ(recorder->count.load(), 1);
    EXPECT_EQ(window.frame->getFocusView(), &list()) << "the arrows go to the list";
}

TEST_F(ExpansionFileListInput, StarsToggleOnASecondClickAndTheSwitchHidesThem)
{
    install(32, {"Keys/Soft.qrvl", "Keys/Hard.qrvl"});
    open(32);
    ASSERT_TRUE(list().showFavourites) << "the editor state's default";
    const std::string reference = list().entries[0].reference;
    CRatingDatabase& ratings = CExpansionManager::getInstance().ratingDatabase;

    click(starPoint(0));
    EXPECT_EQ(list().entries[0].favourite, 0) << "a row not clicked before is only picked";
    click(starPoint(0));
    EXPECT_EQ(list().entries[0].favourite, 1);
    CRatingDatabase onDisk;
    onDisk.loadFrom(CRatingDatabase::defaultFilePath());
    EXPECT_EQ(onDisk.getRating(reference.c_str()), 1);
    EXPECT_EQ(ratings.getRating(reference.c_str()), 1);

    // The switch goes through the editor state and its message.
    uint8_t off = 0;
    window.world->editor().storeEditorStateByte(&off, "%s", "browser.show_rating");
    window.page->notify(nullptr, Notify::ShowRatingChanged);
    EXPECT_FALSE(list().showFavourites);
    click(starPoint(1));
    click(starPoint(1));
    EXPECT_EQ(list().entries[1].favourite, 0) << "without stars the place is a plain click";
    EXPECT_EQ(list().getSelectedRow(), 1);
    uint8_t on = 1;
    window.world->editor().storeEditorStateByte(&on, "%s", "browser.show_rating");
    list().notify(nullptr, Notify::ShowRatingChanged);
    EXPECT_TRUE(list().showFavourites);
}

TEST_F(ExpansionFileListInput, ARightClickOpensTheMenuOnlyInAFolderExpansion)
{
    install(33, {"Keys/Soft.qrvl"});
    install(34, {"Keys/Soft.qrvl"}, true);
    open(34);
    click(rowPoint(0), 3);
    EXPECT_EQ(list().contextMenu->getNbEntries(), 0) << "a container expansion opens no menu";

    open(33);
    click(rowPoint(0), 3);
    Merra::CCustomOptionMenu* menu = list().contextMenu;
    ASSERT_EQ(menu->getNbEntries(), 6);
    EXPECT_EQ(menu->getFrame(), window.frame);
    Merra::CMenuItem* mark = menu->findEntryByTag(5);
    ASSERT_NE(mark, nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        menu->getSelectCallback()(mark);
        EXPECT_EQ(list().entries[0].favourite, 1) << pass;
    }
    menu->closePopup();
}

TEST_F(ExpansionFileListInput, ACellEditUsesTheDefaultFontSixBelowTheRowHeight)
{
    install(35, {"Keys/Soft.qrvl"});
    open(35);
    auto* edit = new Merra::Merra_TextEdit(Merra::Merra_TextEdit::CInfo());
    list().dbCellSetupTextEdit(0, 0, edit, &list());
    const int32_t rowHeight = Merra::getSkinFile()->getInt("browser.content.display.presets.row_height");
    ASSERT_GT(rowHeight, 6);
    EXPECT_EQ(edit->editFontSize(), rowHeight - 6);
    EXPECT_EQ(edit->getFont(), &Merra::standardFont);
    edit->forget();
}

namespace {

int fileListOverlayInk(CExpansionBrowser_FileItemView_List& list)
{
    const CRect size = list.getViewSize();
    displaytest::AggCanvas canvas(int(size.getWidth()), int(size.getHeight()));
    canvas.paint(Merra::CColor(0, 0, 0, 255));
    list.drawRect(canvas.context(), CRect(0, 0, size.getWidth(), size.getHeight()));
    canvas.finish();
    // The floppy's white at alpha 160 lies in the middle, above the text band.
    int ink = 0;
    const int cx = int(size.getWidth() / 2), cy = int(size.getHeight() / 2) - 30;
    for (int y = cy - 20; y < cy + 20; ++y)
        for (int x = cx - 20; x < cx + 20; ++x)
            ink += canvas.at(x, y).red > 60 ? 1 : 0;
    return ink;
}

}  // namespace

TEST_F(ExpansionFileListInput, ASavedPresetDraggedOverAFolderExpansionShowsTheOverlay)
{
    install(36, {"Keys/Soft.qrvl"});
    install(37, {"Keys/Soft.qrvl"}, true);
    open(36);
    CInternalDragContainer save("My Sound", CExpansionBrowser_FileItemView_List::kSaveDragType);
    CInternalDragContainer other("My Sound");
    list().onDragEnter(&other, Merra::CPoint(10, 10));
    EXPECT_FALSE(list().dropOverlayShown) << "other payloads are not looked at";

    const int without = fileListOverlayInk(list());
    list().onDragEnter(&save, Merra::CPoint(10, 10));
    EXPECT_TRUE(list().dropOverlayShown);
    EXPECT_EQ(list().dropOverlayText, "Save with name: My Sound");
    EXPECT_GT(fileListOverlayInk(list()), without + 100) << "the floppy is drawn";
    EXPECT_TRUE(list().onDrop(&save, Merra::CPoint(10, 10)));
    list().onDragLeave(&save, Merra::CPoint(10, 10));
    EXPECT_FALSE(list().dropOverlayShown);
    EXPECT_EQ(fileListOverlayInk(list()), without);

    open(37);
    list().onDragMove(&save, Merra::CPoint(10, 10));
    EXPECT_FALSE(list().dropOverlayShown) << "nothing is saved into a container";
}

// ---- Folder badges --------------------------------------------------------------------------

namespace {

// The alpha of every pixel: the badge's ink whatever colour it was first drawn in.
std::vector<uint8_t> folderBadgeAlpha(Merra::CBitmap& bitmap)
{
    const Merra::IOSBitmap* os = bitmap.getOSBitmap();
    const auto* bytes = static_cast<const uint8_t*>(bitmap.getPixelBuffer());
    std::vector<uint8_t> alpha;
    for (uint32_t y = 0; y < os->height; ++y)
        for (uint32_t x = 0; x < os->width; ++x)
            alpha.push_back(bytes[size_t(y) * os->stride + size_t(x) * 4 + 3]);
    return alpha;
}

std::vector<uint8_t> folderBadgeText(const char* text)
{
    Merra::CBitmap bitmap;
    bitmap.setSize(500, 500);
    bitmap.ctx.clear(Merra::CColor(0, 0, 0, 0));
    bitmap.ctx.setFont(&Merra::kFontMyriadProBold, 400, 0);
    bitmap.ctx.setFontColor(Merra::CColor(255, 255, 255, 255));
    bitmap.ctx.drawString(text, CRect(0, 0, 500, 500), true, Merra::kCenterText);
    return folderBadgeAlpha(bitmap);
}

}  // namespace

TEST_F(ExpansionFileListInput, FoldersWithoutPicturesGetTheirTwoLetterBadge)
{
    install(38, {"Bass/a.qrvl", "arp/a.qrvl", "Xylo/a.qrvl"});
    open(38);
    const auto& rows = window.page->folderViewContainer->folderView->rows;
    ASSERT_EQ(rows.size(), 3u);
    const char* expected[] = {"AR", "BA", "XY"};  // the folders in their natural order
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        ASSERT_NE(rows[i].icon, nullptr);
        ASSERT_EQ(rows[i].icon->getWidth(), 500.0);
        EXPECT_EQ(folderBadgeAlpha(*rows[i].icon), folderBadgeText(expected[i]));
    }
    EXPECT_NE(folderBadgeText("AR"), folderBadgeText("BA"));
}
