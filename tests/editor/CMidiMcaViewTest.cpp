#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Controls/Merra_CFileSelector.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "EditorResponseFixtures.h"
#include "lib/Merra_CBasicMessageBox.h"
#include "lib/Merra_CFrame.h"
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
        Merra::CFileSelector::installBackend(nullptr);
        EditorResponseTest::TearDown();
    }
    CMidi2ParameterHandler& map() { return *world->core().getMidiControllerMap(); }
    // Assigns the controllers to the core's first parameters, in order, and builds the table.
    CMidi_MCA_View* build(std::initializer_list<uint8_t> controllers)
    {
        int32_t index = 0;
        for (uint8_t controller : controllers)
            map().assignPluginParam(controller, world->core().getParameter(index++));
        view = new CMidi_MCA_View(CRect(0, 0, 400, 300), frame(), &world->core());
        frame()->addView(view);
        return view;
    }
    CMidiCCLinkDBQrvl* model() { return view->getModel(); }
    // The centre of a cell in window pixels.
    CPoint cellPoint(int32_t row, int32_t column)
    {
        CRect cell = view->getCellBounds(row, column);
        CPoint p((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        view->getRowView()->getParentView()->localToFrame(p);
        return p;
    }
    CPoint headerPoint(int32_t column)
    {
        const CRect& header = view->getHeader()->getViewSize();
        CPoint p(header.left + view->columnLeft(column) + view->columnUnit(column) / 2, (header.top + header.bottom) / 2);
        view->getHeaderContainer()->localToFrame(p);
        return p;
    }
    void click(const CPoint& p, uint32_t modifiers = 0, uint32_t button = 1)
    {
        const uint32_t mask = button == 3 ? gui::kXButton3Mask : gui::kXButton1Mask;
        world->send(gui::RawInput::kButtonPress, int(p.x), int(p.y), modifiers, button);
        world->send(gui::RawInput::kButtonRelease, int(p.x), int(p.y), mask | modifiers, button);
        fake->pump();
    }
    CBasicMessageBox* topBox()
    {
        const int32_t count = frame()->getNbViews();
        auto* box = count ? dynamic_cast<CBasicMessageBox*>(frame()->getView(count - 1)) : nullptr;
        return box && !box->isClosed() ? box : nullptr;
    }
    // Clicks the box's button with this caption.
    void answer(CBasicMessageBox* box, const char* caption)
    {
        for (const CBasicMessageBox::Button& button : box->getButtons())
            if (std::string(button.text) == caption) {
                click(CPoint((button.rect.left + button.rect.right) / 2, (button.rect.top + button.rect.bottom) / 2));
                // A closed box leaves the tree with the next paint.
                editortest::paintOnce(*frame());
                return;
            }
        ADD_FAILURE() << "no button " << caption;
    }
    // The context menu's entry of the tag, after a right click built it.
    void choose(int32_t tag)
    {
        click(cellPoint(0, 1), 0, 3);
        Merra::CCustomOptionMenu* menu = model()->getContextMenu();
        menu->closePopup();
        Merra::CMenuItem* item = menu->findEntryByTag(tag);
        ASSERT_NE(item, nullptr);
        model()->menuChosen(item, view);
    }
    std::vector<int32_t> controllers()
    {
        std::vector<int32_t> list;
        for (int32_t row = 0; row < map().getAssignmentCount(); ++row)
            list.push_back(map().getAssignmentController(row));
        return list;
    }

    CMidi_MCA_View* view = nullptr;
    std::vector<Merra::CFileSelector::Request> requests;
    std::string chosen;
};

TEST_F(MidiMcaViewTest, RowsShowTheControllersAndTheirParameters)
{
    build({7, 64, 127});
    EXPECT_EQ(model()->dbGetNumRows(view), 3);
    EXPECT_EQ(model()->dbGetNumColumns(view), 3);
    const std::pair<int32_t, const char*> cases[] = {{7, "007"}, {64, "064"}, {127, "127"}, {0, "000"}, {10, "010"}, {99, "099"}};
    for (const auto& [controller, text] : cases)
        EXPECT_EQ(CMidiCCLinkDBQrvl::controllerText(controller), text);
    EXPECT_EQ(controllers(), (std::vector<int32_t>{7, 64, 127}));
    EXPECT_FALSE(map().getAssignmentName(0).empty());
    const double width = view->getViewSize().getWidth();
    EXPECT_DOUBLE_EQ(model()->dbGetCurrentColumnWidth(1, view), 0.8 * (width - 11));
}

TEST_F(MidiMcaViewTest, TheHoveredRowIsFilledBrighter)
{
    build({7, 64});
    const CPoint over = cellPoint(1, 1);
    world->send(gui::RawInput::kMotion, int(over.x), int(over.y), 0, 0);
    fake->pump();
    EXPECT_EQ(model()->getHoverRow(), 1);
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 40, 21);
    const auto fillAt = [&](int32_t row) {
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        model()->dbDrawCell(canvas->context(), CRect(0, 0, 40, 21), row, 1, 0, view);
        canvas->finish();
        return canvas->at(1, 1);
    };
    const Merra::CColor hovered = fillAt(1);
    EXPECT_NEAR(hovered.red, 48 * 180 / 255, 2);
    EXPECT_NEAR(hovered.green, 52 * 180 / 255, 2);
    EXPECT_NEAR(hovered.blue, 79 * 180 / 255, 2);
    const Merra::CColor even = fillAt(0);
    EXPECT_NEAR(even.blue, 39 * 160 / 255, 2);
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
    click(cellPoint(1, 2));
    ASSERT_NE(topBox(), nullptr);
    answer(topBox(), "OK");
    EXPECT_EQ(controllers(), (std::vector<int32_t>{7, 127}));
    EXPECT_EQ(model()->getPressedRow(), -1);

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
    CPoint below(200, 250);
    click(below, 0, 3);
    Merra::CCustomOptionMenu* menu = model()->getContextMenu();
    ASSERT_NE(menu->getOpenContainer(), nullptr);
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

    chosen = (folder / "b.QUORVELMCA").string();
    choose(CMidiCCLinkDBQrvl::kExportTag);
    EXPECT_TRUE(std::filesystem::exists(folder / "b.QUORVELMCA"));
    EXPECT_FALSE(std::filesystem::exists(folder / "b.QUORVELMCA.quorvelMCA"));
    EXPECT_EQ(requests.back().startFolder, folder.string()) << "starts in the last file's folder";

    // An existing file: CANCEL leaves it, the path is stored all the same.
    { std::ofstream(written) << "keep"; }
    CConfigStore::getValue("LastMCAFile") = "";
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
    EXPECT_EQ(requests.back().kind, 1);
    EXPECT_EQ(requests.back().title, "Import Settings");
    EXPECT_EQ(controllers(), (std::vector<int32_t>{1, 64}));
    EXPECT_EQ(model()->dbGetNumRows(view), 2);
    EXPECT_EQ(map().buildMapXml(), text);
    EXPECT_EQ(CConfigStore::getValue("LastMCAFile"), file.string());

    int32_t saves = CConfigStore::getSaveCount();
    choose(CMidiCCLinkDBQrvl::kDefaultTag);
    EXPECT_EQ(CConfigStore::getValue("DefaultMCA"), map().buildMapXml());
    EXPECT_EQ(CConfigStore::getSaveCount(), saves + 1);
    EXPECT_NE(readAll(config.configFile()).find("DefaultMCA"), std::string::npos);

    saves = CConfigStore::getSaveCount();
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
        map().assignPluginParam(uint8_t(20 + index), world->core().getParameter(index));
        ++index;
        const int32_t before = model()->dbGetNumRows(view);
        view->notify(nullptr, message);
        EXPECT_EQ(model()->dbGetNumRows(view), before + 1) << message;
    }
}

// Rows deleted one by one while the MIDI side reads the controller lists (run under the
// thread sanitizer too).
TEST_F(MidiMcaViewTest, DeletingRowsWhileControllersArriveRunsClean)
{
    for (int32_t i = 0; i < 40; ++i)
        map().assignPluginParam(uint8_t(i % 4), world->core().getParameter(i));
    build({});
    std::atomic<bool> stop{false};
    std::thread midi([&] {
        while (!stop.load()) {
            Ostra::MidiList events(4);
            for (int32_t c = 0; c < 4; ++c) {
                events[size_t(c)].kind = Ostra::MidiRecord::kController;
                events[size_t(c)].valueB.controllerNumber = c;
                events[size_t(c)].valueA.valueFloat = 0.5f;
            }
            world->core().processMidi(events);
        }
    });
    while (model()->dbGetNumRows(view) > 0) {
        model()->dbOnMouseDown(CPoint(), Merra::kLButton, 0, 2, view);
        model()->dbOnMouseUp(CPoint(), Merra::kLButton | Merra::kShift, 0, 2, view);
    }
    stop = true;
    midi.join();
    EXPECT_TRUE(controllers().empty());
}

}  // namespace
