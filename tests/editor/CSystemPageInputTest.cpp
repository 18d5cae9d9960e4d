// The system page in the editor's frame window on the fake window system: a Yes/No row chosen
// from its pop-up writes config.xml, and a vertical drag on the tuning field stores each step
// with the north-south cursor showing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Controls/Merra_MenuView.h"
#include "CORE/TickCount.h"
#include "lib/Merra_CFrameWin32.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/os/OsWindow.h"
#include "source/editor/CSystemPageControls.h"
#include "SystemPageFixtures.h"
#include "support/FakeGuiTick.h"
#include "support/FakeWindowInput.h"
#include "support/PlainWindow.h"

namespace systempagetest {

namespace {

// The fake clock goes in before the world is built and comes out after it is gone, so the page
// runs on fake time for its whole life. The tick moves only when a test adds to it.
class SystemPageWindow : public testing::Test {
protected:
    void SetUp() override
    {
        guitest::fakeTick = 500000;
        Merra::installTickCountSource(&guitest::readFakeTick);
        input = std::make_unique<testsupport::FakeWindowInput>();
        world = std::make_unique<SystemPageWorld>();
        ASSERT_TRUE(input->attach(*world->frame));
        native = input->window();
    }
    void TearDown() override
    {
        // The world goes first because its frame is attached to the input's window. The clock
        // source is taken out last, when nothing built on it is left.
        world.reset();
        input.reset();
        Merra::installTickCountSource(nullptr);
    }
    void send(gui::RawInput::Type type, const Merra::CPoint& at, uint32_t state, uint32_t button)
    {
        input->send(type, int(at.x), int(at.y), button, state);
    }
    void click(const Merra::CPoint& at)
    {
        // As in X11, the state tells which buttons were down before the event: none for the press,
        // button 1 for the release.
        send(gui::RawInput::kButtonPress, at, 0, 1);
        send(gui::RawInput::kButtonRelease, at, gui::kXButton1Mask, 1);
    }

    std::unique_ptr<testsupport::FakeWindowInput> input;
    gui::FakeWindow* native = nullptr;
    std::unique_ptr<SystemPageWorld> world;
};

TEST_F(SystemPageWindow, ChoosingYesInTheTooltipRowWritesTrueToTheConfigFile)
{
    Merra::CSystemPageItem* row = world->row("Show Tooltip");
    ASSERT_NE(row, nullptr);
    auto* menu = dynamic_cast<Merra::CMyContextMenu*>(row->getControl());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(CConfigStore::getValue("ShowToolTip"), "false");

    click(centreInFrame(menu));
    Merra::CMenuContainer* container = menu->getOpenContainer();
    ASSERT_NE(container, nullptr);
    auto* list = static_cast<Merra::MenuView*>(container->getView(0));
    const auto& items = list->getColumns()[0].items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_STREQ(items[1]->item->getTitle(), "Yes");
    // Copied by value because items belongs to the open pop-up, which the click below closes.
    const Merra::CRect entry = items[1]->rect;  // frame coordinates
    guitest::fakeTick += 1000;  // past the opening click's release guard
    click(Merra::CPoint((entry.left + entry.right) / 2, (entry.top + entry.bottom) / 2));

    EXPECT_EQ(menu->getOpenContainer(), nullptr);
    EXPECT_EQ(CConfigStore::getValue("ShowToolTip"), "true");
    // Checked apart from the value in memory: a change that was stored but not saved would pass
    // the line before and fail here.
    EXPECT_TRUE(world->fileHolds("ShowToolTip", "true")) << world->configText();
}

TEST_F(SystemPageWindow, AVerticalDragOnTheTuningFieldStoresEachStepWithTheResizeCursor)
{
    Merra::CSystemPageItem* row = world->row("Global Tune");
    ASSERT_NE(row, nullptr);
    auto* edit = dynamic_cast<Merra::TuneTextEdit*>(row->getControl());
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(CConfigStore::getValue("A_Tune"), "440.0");
    EXPECT_NE(native->cursor(), 3);

    Merra::CPoint at = centreInFrame(edit);
    send(gui::RawInput::kButtonPress, at, 0, 1);
    EXPECT_TRUE(edit->isDragging());
    // Up by 40 of the drag's 200 pixels over 415..466 Hz.
    for (int step = 1; step <= 4; ++step) {
        // Upwards means a smaller y and a higher tuning. Four steps of 10 make 40 of 200 pixels,
        // so 0.2 * 51 = 10.2 Hz above 440, which is 450.2. One pixel is worth 0.255 Hz, so the
        // tolerance of 0.6 allows about two.
        at.y -= 10;
        send(gui::RawInput::kMotion, at, gui::kXButton1Mask, 0);
    }
    EXPECT_EQ(native->cursor(), 3) << "north-south resize";
    const float stored = std::strtof(CConfigStore::getValue("A_Tune").c_str(), nullptr);
    EXPECT_NEAR(stored, 440.0f + 0.2f * 51.0f, 0.6f);
    // The global tuning has to equal the stored text read back, so what is heard and what is saved
    // cannot drift apart during the drag.
    EXPECT_FLOAT_EQ(CQuorvel::getReferenceTuning(), stored);
    EXPECT_EQ(std::string(edit->getText()).size(), std::string("450.200").size()) << "three decimals";
    EXPECT_TRUE(world->fileHolds("A_Tune", CConfigStore::getValue("A_Tune")));

    send(gui::RawInput::kButtonRelease, at, gui::kXButton1Mask, 1);
    EXPECT_FALSE(edit->isDragging());
    // Moves without the drag store nothing.
    const std::string after = CConfigStore::getValue("A_Tune");
    at.y -= 30;
    // State 0 says that no button is held, unlike the motions of the drag above.
    send(gui::RawInput::kMotion, at, 0, 0);
    EXPECT_EQ(CConfigStore::getValue("A_Tune"), after);
}

}  // namespace

}  // namespace systempagetest
