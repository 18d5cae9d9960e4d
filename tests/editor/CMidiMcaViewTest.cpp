/*
 * Drives the MIDI controller assignment table through the editor's frame and checks what reaches
 * the controller map, the screen and the settings. A test assigns controllers, builds the view
 * over that map, then sends pointer input or calls the table's model directly, and reads the
 * result back from the map, from message boxes on top of the frame, from drawn pixels or from
 * files. File dialogs are answered by an installed backend, which records each request and returns
 * the path a test has put in `chosen`. The view has to be built before the cell, header and menu
 * helpers are used, since they all work through it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Controls/Merra_CFileSelector.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "EditorResponseFixtures.h"
#include "lib/Merra_CBasicMessageBox.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/midi/CMidi_MCA_View.h"
#include "source/engine/CMidi2ParameterHandler.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CConfigStore.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"

namespace {

using Merra::CBasicMessageBox;
using Merra::CMidi_MCA_View;
using Merra::CMidiCCLinkDBQrvl;
using Merra::CPoint;
using Merra::CRect;

// Opened in binary so that the bytes compare as they were written. A path that cannot be opened
// gives an empty string, which then fails the caller's comparison instead of throwing.
std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class MidiMcaViewTest : public editorresponsetest::EditorResponseTest {
protected:
    void SetUp() override
    {
        EditorResponseTest::SetUp();
        // The callback captures the fixture. An empty `chosen` plays the cancelled dialog: the
        // request is still recorded, but no path is added and false is returned.
        Merra::CFileSelector::installBackend([this](const Merra::CFileSelector::Request& request, std::vector<std::string>& paths) {
            requests.push_back(request);
            if (chosen.empty())
                return false;
            paths.push_back(chosen);
            return true;
        });
    }
    void TearDown() override
    {
        // Removed before the base class tears down, because the installed callback would otherwise
        // go on pointing at a fixture that is being destroyed.
        Merra::CFileSelector::installBackend(nullptr);
        EditorResponseTest::TearDown();
    }
    CMidi2ParameterHandler& map() { return *world->core().getMidiControllerMap(); }
    // Assigns the controllers to the core's first parameters, in order, and builds the table.
    CMidi_MCA_View* build(std::initializer_list<uint8_t> controllers)
    {
        // The position in the list picks the parameter: {7, 64} binds controller 7 to parameter 0
        // and controller 64 to parameter 1. The table's rows need not keep this order, see
        // controllers().
        int32_t index = 0;
        for (uint8_t controller : controllers)
            map().assignPluginParam(controller, world->core().getParameter(index++));
        // Built only after the assignments, so its first set of rows already holds them. The frame
        // is given the view, and the fixture keeps a plain pointer that it does not delete.
        view = new CMidi_MCA_View(CRect(0, 0, 400, 300), frame(), &world->core());
        frame()->addView(view);
        return view;
    }
    CMidiCCLinkDBQrvl* model() { return view->getModel(); }
    // The centre of a cell in window pixels.
    CPoint cellPoint(int32_t row, int32_t column)
    {
        // The bounds are relative to the parent of the row view, so the centre has to be converted
        // from that parent before it can serve as a pointer position.
        CRect cell = view->getCellBounds(row, column);
        CPoint p((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        view->getRowView()->getParentView()->localToFrame(p);
        return p;
    }
    CPoint headerPoint(int32_t column)
    {
        // The column's offset and half its width are added to the header's own left edge; the
        // header sits in a different container from the rows and needs that container's
        // conversion.
        const CRect& header = view->getHeader()->getViewSize();
        CPoint p(header.left + view->columnLeft(column) + view->columnUnit(column) / 2, (header.top + header.bottom) / 2);
        view->getHeaderContainer()->localToFrame(p);
        return p;
    }
    void click(const CPoint& p, uint32_t modifiers = 0, uint32_t button = 1)
    {
        // As in X, a release reports its own button as still held while the press does not, so
        // only the second event carries the mask. Any button other than 3 is given the mask of
        // button 1.
        const uint32_t mask = button == 3 ? gui::kXButton3Mask : gui::kXButton1Mask;
        world->send(gui::RawInput::kButtonPress, int(p.x), int(p.y), modifiers, button);
        world->send(gui::RawInput::kButtonRelease, int(p.x), int(p.y), mask | modifiers, button);
        fake->pump();
    }
    CBasicMessageBox* topBox()
    {
        // Looks at the last view of the frame only, so a box covered by another view is not found.
        // A closed box can remain in the tree until the next paint and counts as none, and an
        // empty frame is caught before index -1 is asked for.
        const int32_t count = frame()->getNbViews();
        auto* box = count ? dynamic_cast<CBasicMessageBox*>(frame()->getView(count - 1)) : nullptr;
        return box && !box->isClosed() ? box : nullptr;
    }
    // Clicks the box's button with this caption.
    void answer(CBasicMessageBox* box, const char* caption)
    {
        // The button's rectangle is used directly as window pixels, without the conversion the
        // table's cells need.
        for (const CBasicMessageBox::Button& button : box->getButtons())
            if (std::string(button.text) == caption) {
                click(CPoint((button.rect.left + button.rect.right) / 2, (button.rect.top + button.rect.bottom) / 2));
                // A closed box leaves the tree with the next paint.
                editortest::paintOnce(*frame());
                // The loop must stop here: the list being walked belongs to the box, which may be
                // gone after the paint.
                return;
            }
        ADD_FAILURE() << "no button " << caption;
    }
    // The context menu's entry of the tag, after a right click built it.
    void choose(int32_t tag)
    {
        // Column 1 is the name column, so this right click cannot be taken for a press on a delete
        // cell. The import test also calls this while the table has no rows.
        click(cellPoint(0, 1), 0, 3);
        Merra::CCustomOptionMenu* menu = model()->getContextMenu();
        // The pop-up is only needed to get the menu filled. It is closed again and the entry goes
        // straight to the model, so no click on the pop-up itself is involved.
        menu->closePopup();
        Merra::CMenuItem* item = menu->findEntryByTag(tag);
        // A fatal assertion in a helper leaves only the helper; the calling test continues and
        // fails on its own checks.
        ASSERT_NE(item, nullptr);
        model()->menuChosen(item, view);
    }
    // Read from the map, not from the table, in the map's row order. That order is ascending by
    // controller whatever the order of assignment: 7, 64, 127, 1 comes back as 1, 7, 64, 127.
    std::vector<int32_t> controllers()
    {
        std::vector<int32_t> list;
        for (int32_t row = 0; row < map().getAssignmentCount(); ++row)
            list.push_back(map().getAssignmentController(row));
        return list;
    }

    // Null until build() has run.
    CMidi_MCA_View* view = nullptr;
    // One entry per dialog, cancelled ones included, so back() is the latest request.
    std::vector<Merra::CFileSelector::Request> requests;
    std::string chosen;
};

TEST_F(MidiMcaViewTest, RowsShowTheControllersAndTheirParameters)
{
    build({7, 64, 127});
    EXPECT_EQ(model()->dbGetNumRows(view), 3);
    EXPECT_EQ(model()->dbGetNumColumns(view), 3);
    // Numbers are padded with zeros to three digits, so 0 becomes 000 and 99 becomes 099.
    const std::pair<int32_t, const char*> cases[] = {{7, "007"}, {64, "064"}, {127, "127"}, {0, "000"}, {10, "010"}, {99, "099"}};
    for (const auto& [controller, text] : cases)
        EXPECT_EQ(CMidiCCLinkDBQrvl::controllerText(controller), text);
    EXPECT_EQ(controllers(), (std::vector<int32_t>{7, 64, 127}));
    EXPECT_FALSE(map().getAssignmentName(0).empty());
    const double width = view->getViewSize().getWidth();
    // The name column takes eight tenths of the width that is left after 11 pixels are set aside:
    // for a width of 400 that is 0.8 * 389 = 311.2.
    EXPECT_DOUBLE_EQ(model()->dbGetCurrentColumnWidth(1, view), 0.8 * (width - 11));
}

TEST_F(MidiMcaViewTest, TheHoveredRowIsFilledBrighter)
{
    build({7, 64});
    const CPoint over = cellPoint(1, 1);
    // The hover row is set by real pointer motion through the window; the cells are then drawn
    // separately, on a small canvas of their own.
    world->send(gui::RawInput::kMotion, int(over.x), int(over.y), 0, 0);
    fake->pump();
    EXPECT_EQ(model()->getHoverRow(), 1);
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 40, 21);
    const auto fillAt = [&](int32_t row) {
        // Black goes underneath first, because the row fill is translucent and what is read back
        // depends on the background.
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        model()->dbDrawCell(canvas->context(), CRect(0, 0, 40, 21), row, 1, 0, view);
        canvas->finish();
        return canvas->at(1, 1);
    };
    const Merra::CColor hovered = fillAt(1);
    // Over black, a channel comes out as its colour times alpha over 255. The hovered row uses
    // alpha 180, so red is 48 * 180 / 255 = 33 in whole numbers; the tolerance of 2 covers the
    // dropped fraction and the renderer's rounding.
    EXPECT_NEAR(hovered.red, 48 * 180 / 255, 2);
    EXPECT_NEAR(hovered.green, 52 * 180 / 255, 2);
    EXPECT_NEAR(hovered.blue, 79 * 180 / 255, 2);
    const Merra::CColor even = fillAt(0);
    // Row 0 is not hovered and has a darker colour at alpha 160: 39 * 160 / 255 = 24 for blue,
    // against 55 for the hovered row.
    EXPECT_NEAR(even.blue, 39 * 160 / 255, 2);
}

// One cell as the table draws it, on black, at the cell's own size.
std::unique_ptr<displaytest::Canvas> drawMcaCell(CMidi_MCA_View* view, int32_t row, int32_t column)
{
    const CRect cell = view->getCellBounds(row, column);
    // The canvas drops a fraction of a pixel while the rectangle drawn into it keeps the full
    // size. A cell 38.9 wide would be drawn as 38.9 on a canvas of 38.
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, int(cell.getWidth()), int(cell.getHeight()));
    canvas->paint(Merra::CColor(0, 0, 0, 255));
    view->getModel()->dbDrawCell(canvas->context(), CRect(0, 0, cell.getWidth(), cell.getHeight()), row, column, 0, view);
    canvas->finish();
    return canvas;
}

bool sameMcaPixels(const displaytest::Canvas& a, const displaytest::Canvas& b)
{
    // Both images are walked by the size of the first, so the second must be at least as large.
    // The caller creates it with the first one's width and height.
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.at(x, y).differs(b.at(x, y)))
                return false;
    return true;
}

TEST_F(MidiMcaViewTest, ControllerCellsShowTheirNumberCentredInTheLabelColour)
{
    build({7, 64, 127});
    const Merra::CColor ink = Merra::getSkinFile()->getFont("center.system.display.label_font").color;
    const char* const texts[] = {"007", "064", "127"};
    for (int32_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(texts[row]);
        auto cell = drawMcaCell(view, row, 0);
        // The corner pixel stands for the row fill, as it lies away from the centred digits.
        const Merra::CColor fill = cell->at(1, 1);
        // The edges start inside out, so the first ink pixel sets all four. If no pixel counts as
        // ink, `right` stays at -1, which is what the assertion after the loops tests.
        int left = cell->width, right = -1, top = cell->height, bottom = -1, nearest = 255;
        for (int y = 0; y < cell->height; ++y)
            for (int x = 0; x < cell->width; ++x) {
                const Merra::CColor p = cell->at(x, y);
                // Only a clear change in green counts as ink, which leaves out the faintest edge
                // pixels of the smoothed strokes.
                if (std::abs(p.green - fill.green) < 60)
                    continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
                // A pixel's distance from the ink is its worst channel, and the smallest such
                // distance is kept. One pixel therefore has to match in red, green and blue at
                // once.
                nearest = std::min(nearest, std::max({std::abs(p.red - ink.red), std::abs(p.green - ink.green),
                                                      std::abs(p.blue - ink.blue)}));
            }
        ASSERT_GE(right, 0) << "no ink";
        EXPECT_LE(nearest, 8) << "the strokes' cores are the label colour";
        // For centred ink the first and last columns add up to the width minus one: ink from 10 to
        // 29 in 40 pixels gives 39. A difference of 3 in the sum is a shift of one and a half
        // pixels.
        EXPECT_NEAR(left + right, cell->width - 1, 3) << "centred across the cell";
        EXPECT_NEAR(top + bottom, cell->height - 1, 3) << "and down it";

        // Exactly the three digits: the same pixels as the text drawn alone in the cell.
        auto reference = displaytest::makeCanvas(displaytest::Backend::kSoftware, cell->width, cell->height);
        reference->paint(Merra::CColor(0, 0, 0, 255));
        Merra::CDrawContext* context = reference->context();
        // This is the colour already blended over black, as read back from the cell, so the row's
        // own alpha does not have to be repeated here.
        context->setFillColor(fill);
        context->drawRect(CRect(0, 0, cell->width, cell->height), Merra::kDrawFilled);
        context->setFontColor(ink);
        context->setFont(&Merra::kFontOswald, 12, 0);
        // Into the cell's own rectangle, which may end inside a pixel of the canvas.
        const CRect bounds = view->getCellBounds(row, 0);
        context->drawString(texts[row], CRect(0, 0, bounds.getWidth(), bounds.getHeight()), true, Merra::kCenterText);
        reference->finish();
        EXPECT_TRUE(sameMcaPixels(*cell, *reference));
    }
}

TEST_F(MidiMcaViewTest, DeleteIconsAreFullStrengthOnlyOnTheHoveredAndPressedRows)
{
    // Four rows leave one plain row on either side of the hovered and the pressed one.
    build({7, 64, 127, 1});
    const CPoint over = cellPoint(1, 1);
    world->send(gui::RawInput::kMotion, int(over.x), int(over.y), 0, 0);
    fake->pump();
    ASSERT_EQ(model()->getHoverRow(), 1);
    // The press goes to the model directly. A press through the window would move the pointer to
    // row 2 and take the hover away from row 1.
    model()->dbOnMouseDown(CPoint(), Merra::kLButton, 2, 2, view);
    ASSERT_EQ(model()->getPressedRow(), 2);
    const Merra::CColor ink = Merra::getSkinFile()->getFont("center.system.display.label_font").color;
    // The icon's strength: its fullest pixel's share of the way from the row fill to the ink.
    const auto strength = [&](int32_t row) {
        auto cell = drawMcaCell(view, row, 2);
        const Merra::CColor fill = cell->at(1, 1);
        double most = 0.0;
        // Only the 14 by 16 pixels starting at (9, 2) are searched. With a fill of 20 and an ink
        // of 220, a pixel of 120 counts as (120 - 20) / (220 - 20) = 0.5.
        for (int y = 2; y < 18; ++y)
            for (int x = 9; x < 23; ++x)
                most = std::max(most, double(cell->at(x, y).green - fill.green) / double(ink.green - fill.green));
        return most;
    };
    // A plain row draws its icon at 128 of 255, about half strength; hovering or pressing brings
    // it to full.
    const std::pair<int32_t, double> cases[] = {{0, 128.0 / 255.0}, {1, 1.0}, {2, 1.0}, {3, 128.0 / 255.0}};
    for (const auto& [row, expected] : cases)
        EXPECT_NEAR(strength(row), expected, 0.06) << "row " << row;
    // A release away from the rows deletes nothing and leaves the pressed row.
    model()->dbOnMouseUp(CPoint(), Merra::kLButton, -1, 2, view);
    EXPECT_NEAR(strength(2), 128.0 / 255.0, 0.06);
    EXPECT_EQ(controllers(), (std::vector<int32_t>{1, 7, 64, 127}));
}

TEST_F(MidiMcaViewTest, ADeleteClickAsksAndShiftDeletesAtOnce)
{
    build({7, 64, 127});
    click(cellPoint(1, 2));
    CBasicMessageBox* box = topBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), "Do you want to delete the selected row?");
    answer(box, "CANCEL");
    EXPECT_EQ(controllers(), (std::vector<int32_t>{7, 64, 127}));
    // The same row is clicked again, which also shows that a cancelled question leaves the table
    // ready for the next one.
    click(cellPoint(1, 2));
    ASSERT_NE(topBox(), nullptr);
    answer(topBox(), "OK");
    EXPECT_EQ(controllers(), (std::vector<int32_t>{7, 127}));
    // -1 means no row is pressed. A row number kept past the deletion would point at whichever row
    // moved up.
    EXPECT_EQ(model()->getPressedRow(), -1);

    // The rows are now 7 and 127, so row 0 is controller 7 and only 127 remains.
    click(cellPoint(0, 2), gui::kXShiftMask);
    EXPECT_EQ(topBox(), nullptr) << "no question with shift";
    EXPECT_EQ(controllers(), std::vector<int32_t>{127});
    // A release on a name cell without a press on a delete cell deletes nothing.
    click(cellPoint(0, 1), gui::kXShiftMask);
    EXPECT_EQ(controllers(), std::vector<int32_t>{127});
}

TEST_F(MidiMcaViewTest, TheHeaderDeletesAllAfterAskingAndAnEmptyTableAsksNothing)
{
    build({7, 64});
    click(headerPoint(2));
    CBasicMessageBox* box = topBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), "This will delete all assignments. Are you sure?");
    answer(box, "OK");
    EXPECT_TRUE(controllers().empty());
    click(headerPoint(2));
    EXPECT_EQ(topBox(), nullptr);
}

TEST_F(MidiMcaViewTest, ARightClickBelowTheLastRowOpensTheMenu)
{
    build({7});
    // With a single row, a height of 250 in a view 300 high is well below the table's content. The
    // view starts at the frame's origin, so the point needs no conversion.
    CPoint below(200, 250);
    click(below, 0, 3);
    Merra::CCustomOptionMenu* menu = model()->getContextMenu();
    ASSERT_NE(menu->getOpenContainer(), nullptr);
    // The separator counts as an entry, hence four for three commands.
    ASSERT_EQ(menu->getNbEntries(), 4);
    EXPECT_EQ(menu->getEntry(0)->getTag(), CMidiCCLinkDBQrvl::kImportTag);
    EXPECT_EQ(menu->getEntry(1)->getTag(), CMidiCCLinkDBQrvl::kExportTag);
    EXPECT_TRUE(menu->getEntry(2)->isSeparator());
    EXPECT_EQ(menu->getEntry(3)->getTag(), CMidiCCLinkDBQrvl::kDefaultTag);
    menu->closePopup();
}

TEST_F(MidiMcaViewTest, ExportAppendsTheExtensionAndAsksBeforeOverwriting)
{
    build({7, 64});
    const std::filesystem::path folder = config.root();
    // The counter is shared by the whole process, so only its increase from here means anything.
    const int32_t saves = CConfigStore::getSaveCount();
    chosen = (folder / "a").string();
    choose(CMidiCCLinkDBQrvl::kExportTag);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, 0);
    EXPECT_EQ(requests[0].title, "Export Settings");
    const std::filesystem::path written = folder / "a.quorvelMCA";
    EXPECT_EQ(readAll(written), map().buildMapXml());
    EXPECT_EQ(CConfigStore::getValue("LastMCAFile"), written.string());
    EXPECT_EQ(CConfigStore::getSaveCount(), saves + 1);

    // The extension is recognised whatever its case, so this name must be used as it is and not be
    // extended a second time.
    chosen = (folder / "b.QUORVELMCA").string();
    choose(CMidiCCLinkDBQrvl::kExportTag);
    EXPECT_TRUE(std::filesystem::exists(folder / "b.QUORVELMCA"));
    EXPECT_FALSE(std::filesystem::exists(folder / "b.QUORVELMCA.quorvelMCA"));
    EXPECT_EQ(requests.back().startFolder, folder.string()) << "starts in the last file's folder";

    // An existing file: CANCEL leaves it, the path is stored all the same.
    { std::ofstream(written) << "keep"; }
    // Emptied so that the check after CANCEL can only pass if this export stored the path again.
    CConfigStore::getValue("LastMCAFile") = "";
    // The name without its extension, so the existing file is only met if the extension is added
    // before the check for an overwrite.
    chosen = (folder / "a").string();
    choose(CMidiCCLinkDBQrvl::kExportTag);
    CBasicMessageBox* box = topBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), "This will overwrite the existing file\n" + written.string() + "\nAre you sure?");
    answer(box, "CANCEL");
    EXPECT_EQ(readAll(written), "keep");
    EXPECT_EQ(CConfigStore::getValue("LastMCAFile"), written.string());
    choose(CMidiCCLinkDBQrvl::kExportTag);
    answer(topBox(), "OK");
    EXPECT_EQ(readAll(written), map().buildMapXml());
}

TEST_F(MidiMcaViewTest, ImportDefaultAndACancelledDialog)
{
    // A map of a core parameter and the next-preset parameter, as the handler reads it.
    const std::string text =
        "<?xml version=\"1.0\" ?><Midimap><midi_controller cc_index=\"1\"><parameter type=\"0\" op_type=\"3\" "
        "op_index=\"0\" op_param_index=\"12\" /></midi_controller><midi_controller cc_index=\"64\"><parameter "
        "type=\"1\" param_id=\"@NextPreset\" /></midi_controller></Midimap>";
    build({});
    const std::filesystem::path file = config.root() / "set.quorvelMCA";
    { std::ofstream(file) << text; }
    EXPECT_EQ(model()->dbGetNumRows(view), 0);

    chosen = file.string();
    choose(CMidiCCLinkDBQrvl::kImportTag);
    // Import asks for its file with kind 1, where export uses 0.
    EXPECT_EQ(requests.back().kind, 1);
    EXPECT_EQ(requests.back().title, "Import Settings");
    EXPECT_EQ(controllers(), (std::vector<int32_t>{1, 64}));
    EXPECT_EQ(model()->dbGetNumRows(view), 2);
    // Compared as whole text, so the sample above has to match the writer's attribute order and
    // spacing exactly, not just its meaning.
    EXPECT_EQ(map().buildMapXml(), text);
    EXPECT_EQ(CConfigStore::getValue("LastMCAFile"), file.string());

    int32_t saves = CConfigStore::getSaveCount();
    choose(CMidiCCLinkDBQrvl::kDefaultTag);
    EXPECT_EQ(CConfigStore::getValue("DefaultMCA"), map().buildMapXml());
    EXPECT_EQ(CConfigStore::getSaveCount(), saves + 1);
    EXPECT_NE(readAll(config.configFile()).find("DefaultMCA"), std::string::npos);

    saves = CConfigStore::getSaveCount();
    // The dialog now counts as cancelled: the map stays as it is, yet the settings are still
    // written once.
    chosen.clear();
    choose(CMidiCCLinkDBQrvl::kImportTag);
    EXPECT_EQ(controllers(), (std::vector<int32_t>{1, 64}));
    EXPECT_EQ(CConfigStore::getSaveCount(), saves + 1) << "written unchanged";
}

TEST_F(MidiMcaViewTest, AssignmentAndPresetMessagesReloadTheTable)
{
    build({7});
    const char* const messages[] = {Notify::MIDI_AssignmentChanged, Notify::PresetChanged};
    int32_t index = 5;
    for (const char* message : messages) {
        // Controller 25 goes to parameter 5, then 26 to parameter 6. The map is changed directly,
        // without going through the table.
        map().assignPluginParam(uint8_t(20 + index), world->core().getParameter(index));
        ++index;
        // Taken after the assignment and still the old number, because the table keeps its own
        // rows until a message makes it reload: 1 becomes 2, then 2 becomes 3.
        const int32_t before = model()->dbGetNumRows(view);
        view->notify(nullptr, message);
        EXPECT_EQ(model()->dbGetNumRows(view), before + 1) << message;
    }
}

}  // namespace
