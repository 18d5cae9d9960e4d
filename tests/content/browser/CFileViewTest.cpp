// The FILES tab's file list over generated folders, in a headless frame on the built factory
// skin with a core's audio previews: rows from the folder item, previews started by clicks and
// key selection and stopped by the stop square, the marks on the CPU canvas, double-click loads,
// drags of a file's path to the view under the mouse, and the conversion menu's files.
#include "source/content/browser/CFileView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Controls/Merra_CDragContainer.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "framework/CKeyCode.h"
#include "lib/Merra_CBasicMessageBox.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "skin/BuiltFactorySkin.h"
#include "source/content/CExpansionManager.h"
#include "source/content/browser/CDrivesFolder.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/files/WavWriter.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/ContentLocation.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"

namespace {

namespace fs = std::filesystem;
using Merra::CColor;
using Merra::CFileView;
using Merra::CPoint;
using Merra::CRect;

// A view that takes file drops and keeps the dropped text.
class FileDropRecorder : public Merra::CView {
public:
    explicit FileDropRecorder(const CRect& size) : CView(size) {}
    void onDragEnter(Merra::CDragContainer*, const CPoint&) override { ++entered; }
    void onDragMove(Merra::CDragContainer*, const CPoint&) override { ++moved; }
    // Takes just the first item of the drag and copies its text, up to the terminating zero, so it
    // can still be checked once the drag is gone. A null result records nothing, but the drop is
    // accepted all the same.
    bool onDrop(Merra::CDragContainer* drag, const CPoint&) override
    {
        int32_t size = 0;
        int32_t type = 0;
        if (void* data = drag->first(size, type)) {
            dropped.push_back(static_cast<const char*>(data));
            types.push_back(type);
        }
        return true;
    }
    int entered = 0;
    int moved = 0;
    std::vector<std::string> dropped;
    std::vector<int32_t> types;
};

// Records the messages that reach the frame's children.
class FileViewMessageRecorder : public Merra::CView {
public:
    FileViewMessageRecorder() : CView(CRect(0, 0, 1, 1)) {}
    Merra::CMessageResult notify(Merra::CBaseObject*, const char* message) override
    {
        messages.push_back(message);
        return Merra::kMessageNotified;
    }
    std::vector<std::string> messages;
};

// Writes one 220 Hz sine at half scale to both channels as 16-bit stereo. A period is 44100 / 220,
// about 200 frames, and 22050 frames last half a second at the default rate.
void writeSine(const fs::path& path, int32_t frames, float rate = 44100.0f)
{
    std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i)
        left[size_t(i)] = right[size_t(i)] = 0.5f * float(std::sin(2.0 * 3.14159265358979 * 220.0 * i / rate));
    float* channels[2] = {left.data(), right.data()};
    Core::writeWavStereo16(path.string().c_str(), channels, frames, rate, nullptr, 0);
}

// Holds a frame with the file list on the left, a drop target on the right and a message recorder.
// The views are made with new and handed to the frame; the fixture keeps plain pointers and
// deletes none of them, so they must not be used once the frame is reset.
class FileView : public testing::Test {
protected:
    // Where the list sits in the frame. Cell bounds are relative to the list, so inRow adds these
    // to get a frame point.
    static constexpr double kListLeft = 20, kListTop = 10;

    void SetUp() override
    {
        // The window system and the frame factory go in before the frame is built, so that it
        // comes up without a real window.
        auto system = std::make_unique<gui::FakeWindowSystem>();
        gui::installWindowSystem(std::move(system));
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        folder = location.expansions().parent_path() / "files-tab";
        fs::create_directories(folder / "Other");
        for (const char* name : {"a.wav", "b.wav", "c.aif"})
            writeSine(folder / name, 22050);
        std::ofstream(folder / "Lead.qrvl") << "replaced by a saved preset where a test needs one";
        std::ofstream(folder / "kit.qvms") << "x";
        writeSine(folder / "Other" / "o.wav", 22050);
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 700, 500), &hostWindow, &editor);
        // Starts at x 400 while the list ends at 320, so a point such as (500, 200) lies over this
        // view and not over the list.
        drop = new FileDropRecorder(CRect(400, 10, 700, 500));
        frame->addView(drop);
        recorder = new FileViewMessageRecorder;
        frame->addView(recorder);
        list = new CFileView(CRect(kListLeft, kListTop, kListLeft + 300, kListTop + 300), frame.get(), nullptr,
                             &core);
        frame->addView(list);
        tree = std::make_unique<Merra::CDrivesFolder>("files-tab", nullptr, nullptr);
        tree->setPath(folder.string() + "/");
        tree->setExpanded(true);
        other = tree->getChild(0);
        other->setExpanded(true);
        list->setFolder(tree.get());
    }
    void TearDown() override
    {
        // The frame goes first: its list still points to tree, and the frame was built on the
        // installed window system, so both have to outlast it.
        frame.reset();
        tree.reset();
        gui::installWindowSystem(nullptr);
    }

    // The index among tree's files doubles as the row index, which holds only while the list shows
    // tree and its rows are up to date. Gives -1 for an unknown name.
    int32_t rowOf(const char* name)
    {
        for (int32_t i = 0; i < tree->getNumFiles(); ++i)
            if (tree->getFile(i)->displayName == name)
                return i;
        return -1;
    }
    // A frame point inside the row, dx from its left edge (negative: from its right edge).
    CPoint inRow(int32_t row, double dx = 40)
    {
        // The y is the middle of the row: a cell from 32 to 48 has its middle at 40, which is 50
        // in the frame. With dx = -8 the x lies 8 inside the right edge, on the stop square; with
        // 40 it is left of the square.
        const CRect cell = list->getCellBounds(row, 0);
        const double x = dx >= 0 ? cell.left + dx : cell.right + dx;
        return CPoint(kListLeft + x, kListTop + (cell.top + cell.bottom) / 2);
    }
    void press(const CPoint& at, Merra::CButtonState buttons = Merra::kLButton)
    {
        CPoint where = at;
        frame->onMouseDown(where, buttons);
    }
    void release(const CPoint& at, Merra::CButtonState buttons = 0)
    {
        CPoint where = at;
        frame->onMouseUp(where, buttons);
    }
    void move(const CPoint& at, Merra::CButtonState buttons = Merra::kLButton)
    {
        CPoint where = at;
        frame->onMouseMoved(where, buttons);
    }
    void click(const CPoint& at, Merra::CButtonState buttons = Merra::kLButton)
    {
        press(at, buttons);
        release(at, 0);
    }
    // The core itself plays the previews, and it is the same object the list was given.
    CAudioPreviews& previews() { return core; }
    // The list drawn over black at its own origin, as the editor's OpenGL context draws it.
    std::unique_ptr<displaytest::Canvas> drawList()
    {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 300, 300);
        canvas->paint(CColor(0, 0, 0, 255));
        // The list is moved to the origin while it draws, so that cell bounds and canvas pixels
        // share one coordinate system. The old size is put back because later mouse events need
        // the list at its real place in the frame.
        const CRect size = list->getViewSize();
        list->setViewSize(CRect(0, 0, 300, 300), false);
        list->drawRect(canvas->context(), CRect(0, 0, 300, 300));
        list->setViewSize(size, false);
        canvas->finish();
        return canvas;
    }
    // Whether the stop square's red shows at the row's right end.
    bool stopSquareOn(int32_t row)
    {
        // Draws the list anew and searches the last 20 columns of the cell for one strongly red
        // pixel. The limits let (220, 30, 30) pass but not an orange such as (255, 140, 0), whose
        // green is too high.
        auto canvas = drawList();
        const CRect cell = list->getCellBounds(row, 0);
        for (int x = int(cell.right) - 20; x < int(cell.right); ++x)
            // The glyph is set larger than the row; its edge may reach a neighbour's border.
            for (int y = int(cell.top) + 3; y < int(cell.bottom) - 3; ++y) {
                const CColor c = canvas->at(x, y);
                if (c.red > 180 && c.green < 60 && c.blue < 60)
                    return true;
            }
        return false;
    }

    // Members are built in this order and destroyed in reverse, so the content location and the
    // skin exist before the core and outlast it.
    testsupport::ContentLocation location;
    builtskin::FactorySkinModel skin;
    CQuorvel core{nullptr};
    int hostWindow = 0;
    editortest::RecordingEditor editor{nullptr, 700, 500};
    std::unique_ptr<Merra::CFrame> frame;
    fs::path folder;
    std::unique_ptr<Merra::CDrivesFolder> tree;
    Merra::CFolderItem* other = nullptr;
    CFileView* list = nullptr;
    FileDropRecorder* drop = nullptr;
    FileViewMessageRecorder* recorder = nullptr;
};

TEST_F(FileView, RowsFollowTheFolderAndAFolderWithoutFilesGivesAnEmptyList)
{
    ASSERT_EQ(list->getRows().size(), size_t(tree->getNumFiles()));
    for (int32_t i = 0; i < tree->getNumFiles(); ++i) {
        const Merra::GUI_ListView::Row& row = list->getRows()[size_t(i)];
        EXPECT_EQ(row.item, tree.get());
        EXPECT_EQ(row.rowHeight, 16);
        // A row's text holds at most the first 128 characters of the path. Cutting the expected
        // text as well keeps the check right when the scratch folder's path is longer.
        EXPECT_EQ(std::string(row.text), tree->getFilePath(i).substr(0, 128));
    }
    // This folder never gets a path, so it lists no files. The setFolder(nullptr) below also takes
    // the list off this local object before it goes out of scope.
    Merra::CDrivesFolder empty("empty", nullptr, nullptr);
    list->setFolder(&empty);
    EXPECT_TRUE(list->getRows().empty());
    list->setFolder(nullptr);
    EXPECT_TRUE(list->getRows().empty());
    Merra::CKeyCode down;
    down.virtualKey = 14;
    list->onKeyDown(down);
    EXPECT_EQ(list->getPreviewRow(), -1) << "keys do nothing";
    EXPECT_FALSE(previews().isPlaying());
}

TEST_F(FileView, AClickPreviewsASampleTheStopSquareStopsItAndTheMarksFollowThePlayingRow)
{
    const int32_t a = rowOf("a.wav");
    const int32_t b = rowOf("b.wav");
    click(inRow(a));
    EXPECT_TRUE(list->isPreviewPlaying());
    EXPECT_EQ(list->getPreviewRow(), a);
    EXPECT_EQ(list->getPreviewPath(), (folder / "a.wav").string());
    EXPECT_TRUE(previews().isPlaying());
    EXPECT_TRUE(stopSquareOn(a));
    EXPECT_FALSE(stopSquareOn(b));

    // The bar runs from the row's left to the reported position in the colours of the skin,
    // with the orange play head at its end.
    list->setPreviewPosition(0.5f);
    {
        auto canvas = drawList();
        const CRect cell = list->getCellBounds(a, 0);
        // One pixel line through the bar, 6 below the top of the row. The canvas was painted
        // black, so end becomes the last column where the list drew visible blue. The scan stops
        // at 260, short of the stop square.
        const int y = int(cell.top) + 6;
        int end = -1;
        for (int x = 1; x < 260; ++x)
            if (canvas->at(x, y).blue > 20)
                end = x;
        // The list is 300 wide, so position 0.5 ends the bar at 0.5 * 300 = 150, give or take 3
        // pixels.
        EXPECT_NEAR(end, 150, 3) << "half of the row";
        // Blue has to rise by more than 40 from column 20 to about column 140, which a bar in one
        // flat colour would not do.
        EXPECT_LT(canvas->at(20, y).blue + 40, canvas->at(end - 10, y).blue) << "from the left colour to the right";
        // The strongest red of the last three columns counts, so the play head need not fall on
        // one exact column.
        int headRed = 0;
        for (int x = end - 2; x <= end; ++x)
            headRed = std::max<int>(headRed, canvas->at(x, y).red);
        EXPECT_GT(headRed, canvas->at(end - 8, y).red + 20) << "the play head";
        EXPECT_EQ(canvas->at(end + 12, y).blue, 0) << "nothing past it";
    }

    click(inRow(b));
    EXPECT_EQ(list->getPreviewRow(), b) << "the other preview stopped, the new one started";
    EXPECT_TRUE(list->isPreviewPlaying());
    EXPECT_FALSE(stopSquareOn(a));
    EXPECT_TRUE(stopSquareOn(b));

    click(inRow(b, -8));
    EXPECT_FALSE(list->isPreviewPlaying()) << "the stop square stops it and starts nothing";
    EXPECT_FALSE(previews().isPlaying());
    EXPECT_FALSE(stopSquareOn(b));
    click(inRow(b, 40));
    EXPECT_TRUE(list->isPreviewPlaying()) << "left of the square the row plays again";

    // Another folder shows no marks; back in this one they return.
    list->setFolder(other);
    // Row 0 is o.wav here. The square returns below without another click, so the preview of b
    // goes on while its mark is hidden.
    EXPECT_FALSE(stopSquareOn(0));
    list->setFolder(tree.get());
    EXPECT_TRUE(stopSquareOn(b));
}

TEST_F(FileView, AfterAPreviewEndedSelectingItsRowAgainDoesNotReplayItButAClickDoes)
{
    const int32_t a = rowOf("a.wav");
    const int32_t b = rowOf("b.wav");
    const int32_t lead = rowOf("Lead.qrvl");
    // The arrow key below moves one row down from a and has to land on b.
    ASSERT_EQ(b, a + 1);
    list->setSelectedRow(a, true);
    list->getListSource()->dbSelectionChanged(list);
    EXPECT_EQ(list->getPreviewRow(), a) << "the selection previews";
    Merra::CKeyCode down;
    down.virtualKey = 14;
    list->onKeyDown(down);
    EXPECT_EQ(list->getPreviewRow(), b) << "so does the arrow key";
    EXPECT_TRUE(list->isPreviewPlaying());

    // The preview is stopped in the core and not through the list, so the next check holds only if
    // the list follows the core's playing state.
    previews().stopPreview();
    EXPECT_FALSE(list->isPreviewPlaying());
    // Going by way of the preset row makes selecting b a real change of selection. The preview row
    // stays at b meanwhile, which is what marks b as already played.
    list->setSelectedRow(lead, true);
    list->getListSource()->dbSelectionChanged(list);
    EXPECT_EQ(list->getPreviewRow(), b) << "a preset row previews nothing";
    list->setSelectedRow(b, true);
    list->getListSource()->dbSelectionChanged(list);
    EXPECT_FALSE(list->isPreviewPlaying()) << "the ended preview's row is not replayed by the selection";
    click(inRow(b));
    EXPECT_TRUE(list->isPreviewPlaying()) << "a click replays it";
}

TEST_F(FileView, ADoubleClickLoadsAPresetWithoutPreviewOrMenuAndOtherFilesOnlySelect)
{
    const std::string path = (folder / "Lead.qrvl").string();
    ASSERT_TRUE(core.getPresetHolder()->savePresetFile(path.c_str(), false));
    // Emptied after the save, so that finding the path here at the end proves the load and is no
    // leftover.
    core.getPresetHolder()->presetOrigin.clear();
    const int32_t lead = rowOf("Lead.qrvl");
    // A double click arrives as two presses, the second one with the double-click flag. The first,
    // plain press on a preset must not start a preview either.
    press(inRow(lead), Merra::kLButton);
    release(inRow(lead));
    press(inRow(lead), Merra::kLButton | Merra::kDoubleClick);
    release(inRow(lead));
    EXPECT_FALSE(list->isPreviewPlaying());
    EXPECT_EQ(list->getPreviewRow(), -1);
    EXPECT_EQ(list->getContextMenu(), nullptr);
    EXPECT_EQ(core.getPresetHolder()->presetOrigin, path) << "the preset holder loads the file";

    // Right clicks on files that convert to nothing open no menu.
    for (const char* name : {"c.aif", "Lead.qrvl", "kit.qvms"}) {
        // For these files not even a menu object is made, unlike a WAV file without an expansion,
        // whose menu exists but stays empty.
        click(inRow(rowOf(name)), Merra::kRButton);
        EXPECT_EQ(list->getContextMenu(), nullptr) << name;
    }
    // A click on a multisample plays it; one on an AIFF too.
    click(inRow(rowOf("c.aif")));
    EXPECT_EQ(list->getPreviewRow(), rowOf("c.aif"));
}

TEST_F(FileView, ADragBeyondFiveUnitsCarriesThePathToTheViewUnderTheMouseAndStopsThePreview)
{
    const int32_t a = rowOf("a.wav");
    const CPoint start = inRow(a);
    press(start);
    ASSERT_TRUE(list->isPreviewPlaying());
    // The two axes are added: 3 + 2 = 5 is not yet a drag, 4 + 2 = 6 is. The straight-line
    // distances, about 3.6 and 4.5, would both stay below five.
    move(CPoint(start.x + 3, start.y + 2));
    EXPECT_FALSE(list->isDragging()) << "five units start nothing";
    move(CPoint(start.x + 4, start.y + 2));
    EXPECT_TRUE(list->isDragging());
    // Far away over the drop view: still one drag.
    move(CPoint(500, 200));
    move(CPoint(520, 220));
    EXPECT_EQ(drop->entered, 1);
    EXPECT_GE(drop->moved, 1);
    release(CPoint(520, 220), 0);
    EXPECT_FALSE(list->isDragging());
    // Comparing the whole vector also proves that there was exactly one drop.
    EXPECT_EQ(drop->dropped, std::vector<std::string>{(folder / "a.wav").string()});
    EXPECT_EQ(drop->types, std::vector<int32_t>{CFileView::kPathDragType});
    EXPECT_FALSE(list->isPreviewPlaying()) << "the drop stops the preview";
}

// Conversions -------------------------------------------------------------------------------------

class FileViewConversions : public FileView {
protected:
    void SetUp() override
    {
        FileView::SetUp();
        // The small placeholder files make their folders exist. shapes/Leads gives the shape menu
        // a subfolder to offer besides [root].
        location.folderExpansion("Mine.qvxp", "Name=Mine\r\nUID=4242\r\nShapes=/shapes\r\nSamples=/samples\r\n",
                                 {{"shapes/Leads/x.txt", "x"}, {"samples/keep.txt", "x"}, {"granular/g.txt", "x"},
                                  {"resampler/r.txt", "x"}});
        location.scan();
        mine = location.expansions() / "Mine.qvxp";
        writeSine(folder / "Bass_C2.wav", 4096);
        writeSine(folder / "Lead.wav", 2048);
        std::ofstream(folder / "Broken.wav") << "RIFF but no audio";
        std::ofstream(folder / "Piano.sfz") << "<region> sample=a.wav\n";
        std::ofstream(folder / "Odd.sfz") << "<region> sample=a.mp3\n";
        fs::copy_file(folder / "a.wav", folder / "a-copy.wav");
        // The tree read the folder before these files were made. It is read again first and the
        // list then rebuilds its rows from it, so that rowOf and the rows agree.
        tree->refresh();
        list->setFolder(tree.get());
    }
    // Opens the row's menu and chooses the entry at the path of titles.
    void choose(const char* file, const std::vector<std::string>& titles)
    {
        // Cleared so that heardExpansionsChanged speaks of this choice alone, not of an earlier
        // one in the same test.
        recorder->messages.clear();
        click(inRow(rowOf(file)), Merra::kRButton);
        Merra::CCustomOptionMenu* menu = list->getContextMenu();
        // A failed ASSERT leaves just this helper; the calling test goes on with its own checks.
        ASSERT_NE(menu, nullptr) << file;
        EXPECT_EQ(list->getContextFile(), (folder / file).string());
        EXPECT_NE(menu->getOpenContainer(), nullptr) << "the menu pops up";
        Merra::COptionMenu* level = menu;
        Merra::CMenuItem* item = nullptr;
        // Goes down one menu level per title. For "Convert granular file", "Mine", "[root]" the
        // first two matches step into their submenus and the last one only sets item.
        for (size_t t = 0; t < titles.size(); ++t) {
            item = nullptr;
            // level is null when the entry above has no submenu; then nothing is found and the
            // ASSERT below names the missing title.
            for (int32_t i = 0; level && i < level->getNbEntries(); ++i)
                if (level->getEntry(i)->getTitleText() == titles[t]) {
                    item = level->getEntry(i);
                    if (t + 1 < titles.size())
                        level = level->getSubMenu(i);
                    break;
                }
            ASSERT_NE(item, nullptr) << titles[t];
        }
        ASSERT_TRUE(menu->getSelectCallback());
        // Called directly in place of a pick with the mouse. The tests look at the files right
        // afterwards, so the conversion has to be done when this returns.
        menu->getSelectCallback()(item);
        if (menu->getOpenContainer())
            menu->closePopup();
    }
    Merra::CBasicMessageBox* openBox()
    {
        // Goes backwards from the last view, so the box nearest the end of the frame's list
        // decides. If that one is closed, the result is null, just as when there is no box.
        for (int32_t i = frame->getNbViews() - 1; i >= 0; --i)
            if (auto* box = dynamic_cast<Merra::CBasicMessageBox*>(frame->getView(i)))
                return box->isClosed() ? nullptr : box;
        return nullptr;
    }
    bool heardExpansionsChanged()
    {
        for (const std::string& m : recorder->messages)
            if (m == Notify::ExpansionsChanged)
                return true;
        return false;
    }
    static std::string text(const fs::path& path)
    {
        // A missing file gives an empty string, so a search in it fails instead of stopping the
        // test.
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path mine;
};

TEST_F(FileViewConversions, ASampleBecomesAGranularFileInTheExpansionsGranularFolder)
{
    choose("Bass_C2.wav", {"Convert granular file", "Mine", "[root]"});
    EXPECT_TRUE(fs::is_regular_file(mine / "granular" / "Bass_C2.grnlr"));
    EXPECT_TRUE(heardExpansionsChanged());
    EXPECT_EQ(openBox(), nullptr);

    choose("Bass_C2.wav", {"Convert resampler file", "Mine", "[root]"});
    EXPECT_TRUE(fs::is_regular_file(mine / "resampler" / "Bass_C2.rsmpl"));
}

TEST_F(FileViewConversions, ASampleBecomesAShapeWithItsTuneFileInASubFolder)
{
    choose("Lead.wav", {"Convert shape", "Mine", "Leads"});
    const fs::path shape = mine / "shapes" / "Leads" / "Lead.wt";
    ASSERT_TRUE(fs::is_regular_file(shape));
    // The whole shape name is kept and .tune added, giving Lead.wt.tune. The values are searched
    // for one by one, so the order of the lines does not matter.
    const std::string tune = text(shape.string() + ".tune");
    EXPECT_NE(tune.find("Transpose=-12"), std::string::npos) << tune;
    EXPECT_NE(tune.find("Gain=2.00"), std::string::npos) << tune;
    EXPECT_NE(tune.find("SubShift=0"), std::string::npos) << tune;
    EXPECT_TRUE(heardExpansionsChanged());
}

TEST_F(FileViewConversions, AnSfzBecomesAMultisampleAndARejectedOneShowsTheImportersText)
{
    choose("Piano.sfz", {"Convert multisample", "Mine", "[root]"});
    EXPECT_TRUE(fs::is_regular_file(mine / "samples" / "Piano.qvms"));
    EXPECT_TRUE(heardExpansionsChanged());

    choose("Odd.sfz", {"Convert multisample", "Mine", "[root]"});
    EXPECT_FALSE(fs::exists(mine / "samples" / "Odd.qvms"));
    Merra::CBasicMessageBox* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->getText().find("Error"), std::string::npos) << box->getText();
    EXPECT_FALSE(heardExpansionsChanged()) << "nothing was written";
}

TEST_F(FileViewConversions, AnUnreadableSampleWritesNothingAndSaysWhy)
{
    // The menu opens for this file as for a good one; the failure shows when the conversion runs.
    choose("Broken.wav", {"Convert granular file", "Mine", "[root]"});
    EXPECT_FALSE(fs::exists(mine / "granular" / "Broken.grnlr"));
    Merra::CBasicMessageBox* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->getText().find("Broken.wav"), std::string::npos) << box->getText();
    EXPECT_FALSE(heardExpansionsChanged());
}

TEST_F(FileView, WithoutAFolderExpansionAWavOpensNoMenu)
{
    // The plain fixture makes no expansion, so there is no target to offer: the menu has no
    // entries and is not popped up.
    click(inRow(rowOf("a.wav")), Merra::kRButton);
    ASSERT_NE(list->getContextMenu(), nullptr) << "the menu object is made";
    EXPECT_EQ(list->getContextMenu()->getNbEntries(), 0);
    EXPECT_EQ(list->getContextMenu()->getOpenContainer(), nullptr);
}

}  // namespace
