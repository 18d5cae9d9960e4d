// The status line from the built factory skin in a core's open editor: the texts at
// construction and from the idle setters, the voice field in red at the limit, the tempo a
// host block reports, the refresh on a preset change, and a voice limit chosen from the menu
// through the fake window system.
#include "source/editor/CStatsDisplay.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>

#include "Controls/Merra_MenuView.h"
#include "engine/CoreProcessTestSupport.h"
#include "CORE/TickCount.h"
#include "lib/Merra_CFrameWin32.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/os/OsWindow.h"
#include "source/editor/EditorFonts.h"
#include "source/engine/CoreNotifications.h"
#include "support/EditorFixtures.h"
#include "support/FakeGuiTick.h"
#include "support/FakeWindowInput.h"
#include "support/PlainWindow.h"
#include "support/TimerStepper.h"
#include "TopBarFixtures.h"

namespace statsdisplaytest {

namespace {

using Merra::CColor;
using Merra::CRect;

const CColor kStatusFontColour(190, 194, 204, 255);  // main.statusdisplay.font.color

class StatusLine : public testing::Test {
protected:
    void SetUp() override
    {
        world.core().setVoiceLimit(16);
        frame = world.open();
        ASSERT_NE(frame, nullptr);
        status = createStatusDisplay(frame, &world.core());
    }

    // The editor's timers run only when a test steps them: a scope or zoom view's pass on the
    // timer thread holds the frame or tries the engine, and a host block meeting either would
    // leave the tempo for the next block or idle pass.
    testsupport::TimerStepper timers;
    topbartest::FactorySkinEditor world;
    Merra::CFrame* frame = nullptr;
    CStatsDisplay* status = nullptr;
};

TEST_F(StatusLine, StartsWithNoVoicesAgainstTheLimitPlaceholdersAndTheCoresTempo)
{
    EXPECT_TRUE(frame->isChild(status));
    EXPECT_EQ(editortest::text(status->getViewSize()), "(1320, 16, 1728, 56)");
    EXPECT_TRUE(status->getTransparency());
    CVoiceLimitControl* field = status->getVoiceField();
    EXPECT_STREQ(field->getText(), "0/16");
    EXPECT_STREQ(status->getOscLabel()->getText(), "OSC");
    EXPECT_STREQ(status->getCpuLabel()->getText(), "CPU");
    EXPECT_STREQ(status->getTempoLabel()->getText(), "120.00 BPM");
    ASSERT_EQ(status->getNbViews(), 4);
    const Merra::CParamDisplay* inOrder[] = {field, status->getOscLabel(), status->getCpuLabel(),
                                             status->getTempoLabel()};
    // The counts and the load at the right end, the MIDI monitor's room at the left.
    const char* rects[] = {"(284, 0, 346, 20)", "(284, 20, 346, 40)", "(346, 0, 408, 12)", "(346, 16, 408, 36)"};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(status->getView(i), inOrder[i]);
        EXPECT_EQ(editortest::text(inOrder[i]->getViewSize()), rects[i]);
        EXPECT_EQ(inOrder[i]->getFont(), &Merra::kFontOswald);
        EXPECT_EQ(inOrder[i]->getFontSize(), 11);
        EXPECT_TRUE(topbartest::nearColour(inOrder[i]->getFontColor(), kStatusFontColour, 0));
        EXPECT_TRUE(inOrder[i]->getTransparency());
    }

    // The limits, each tagged with its number.
    const int32_t limits[] = {1, 2, 3, 4, 6, 8, 12, 16, 18, 24, 32, 36, 40, 48, 64};
    ASSERT_EQ(field->getNbEntries(), 15);
    for (int32_t i = 0; i < 15; ++i) {
        SCOPED_TRACE(limits[i]);
        EXPECT_EQ(std::string(field->getEntry(i)->getTitle()), "max " + std::to_string(limits[i]));
        EXPECT_EQ(field->getEntry(i)->getTag(), limits[i]);
    }
}

TEST_F(StatusLine, TheIdleSettersFormatTheirFigures)
{
    struct Row {
        float load;
        const char* text;
    } const rows[] = {{0.37f, "CPU: 37%"}, {0.004f, "CPU:  0%"}, {1.0f, "CPU: 100%"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        status->setCPU(row.load);
        EXPECT_STREQ(status->getCpuLabel()->getText(), row.text);
    }
    status->setOscillators(3);
    EXPECT_STREQ(status->getOscLabel()->getText(), "OSC: 3");
    status->setVoices(5);
    EXPECT_STREQ(status->getVoiceField()->getText(), "5/16");
    world.core().setVoiceLimit(8);
    status->setVoices(5);
    EXPECT_STREQ(status->getVoiceField()->getText(), "5/8") << "the limit is read on every pass";
}

TEST_F(StatusLine, TheVoiceFieldTurnsRedAtTheLimit)
{
    world.core().setVoiceLimit(8);
    CVoiceLimitControl* field = status->getVoiceField();
    const CColor red(255, 0, 0, 255);
    struct Row {
        int32_t active;
        const char* text;
        bool red;
    } const rows[] = {{8, "8/8", true}, {7, "7/8", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        status->setVoices(row.active);
        EXPECT_STREQ(field->getText(), row.text);
        // The field draws at its place in the status line.
        const CRect all = field->getViewSize();
        displaytest::AggCanvas canvas(int(all.right), int(all.bottom));
        canvas.paint(CColor(0, 0, 0, 255));
        field->draw(canvas.context());
        canvas.finish();
        const int redInk = topbartest::countNear(canvas, all, red, 60);
        const int fontInk = topbartest::countNear(canvas, all, kStatusFontColour, 60);
        EXPECT_EQ(redInk > 0, row.red) << redInk;
        EXPECT_EQ(fontInk > 0, !row.red) << fontInk;
    }
}

TEST_F(StatusLine, AHostTempoChangeAndAPresetChangeShowAtOnce)
{
    enginetest::HostBlocks blocks(64);
    blocks.process(world.core(), 64, 128.0f);
    EXPECT_STREQ(status->getTempoLabel()->getText(), "128.00 BPM");

    status->setVoices(5);
    world.core().getPresetHolder()->voiceLimit = 24;  // as a preset load leaves it
    world.core().notify(Notify::PresetChanged);
    EXPECT_STREQ(status->getVoiceField()->getText(), "0/24") << "no voice counted before the next idle pass";
    EXPECT_EQ(status->getVoiceField()->getShownActive(), 0);
}

TEST_F(StatusLine, ATempoArrivingDuringAPaintWaitsForTheNextIdlePassInsteadOfTheLock)
{
    enginetest::HostBlocks blocks(64);
    blocks.process(world.core(), 64, 128.0f);
    ASSERT_STREQ(status->getTempoLabel()->getText(), "128.00 BPM");
    std::promise<void> locked, done;
    std::thread painter([&] {
        frame->lock();  // as a paint on the GUI thread holds it
        locked.set_value();
        done.get_future().wait();
        frame->unlock();
    });
    locked.get_future().wait();
    blocks.process(world.core(), 64, 140.0f);  // returns: the block does not wait for the paint
    done.set_value();
    painter.join();
    EXPECT_STREQ(status->getTempoLabel()->getText(), "128.00 BPM");
    status->setCPU(0.1f);
    EXPECT_STREQ(status->getTempoLabel()->getText(), "140.00 BPM");
}

// The status line in a frame window on the fake window system, for its menu.
class StatusLineMenu : public testing::Test {
protected:
    void SetUp() override
    {
        guitest::fakeTick = 500000;
        Merra::installTickCountSource(&guitest::readFakeTick);
        input = std::make_unique<testsupport::FakeWindowInput>();
        world = std::make_unique<topbartest::FactorySkinEditor>();
        world->core().setVoiceLimit(16);
        frame = world->open();
        ASSERT_NE(frame, nullptr);
        status = createStatusDisplay(frame, &world->core());
        ASSERT_TRUE(input->attach(*frame));
    }
    void TearDown() override
    {
        world.reset();
        input.reset();
        Merra::installTickCountSource(nullptr);
    }
    void click(int x, int y)
    {
        input->send(gui::RawInput::kButtonPress, x, y, 1, 0);
        input->send(gui::RawInput::kButtonRelease, x, y, 1, testsupport::FakeWindowInput::kLeftHeld);
    }

    std::unique_ptr<testsupport::FakeWindowInput> input;
    std::unique_ptr<topbartest::FactorySkinEditor> world;
    Merra::CFrame* frame = nullptr;
    CStatsDisplay* status = nullptr;
};

TEST_F(StatusLineMenu, ChoosingALimitSetsTheCoresAndTheTextFollowsAtTheNextIdlePass)
{
    CVoiceLimitControl* field = status->getVoiceField();
    click(1320 + 284 + 31, 16 + 10);  // the voice field's middle
    Merra::CMenuContainer* container = field->getOpenContainer();
    ASSERT_NE(container, nullptr);
    auto* list = static_cast<Merra::MenuView*>(container->getView(0));
    const CRect entry = list->getColumns()[0].items[6]->rect;  // "max 12"
    EXPECT_STREQ(list->getColumns()[0].items[6]->item->getTitle(), "max 12");
    guitest::fakeTick += 1000;  // past the opening click's release guard
    click(int((entry.left + entry.right) / 2), int((entry.top + entry.bottom) / 2));  // frame coordinates
    EXPECT_EQ(field->getOpenContainer(), nullptr);
    EXPECT_EQ(world->core().getVoiceLimit(), 12);
    EXPECT_STREQ(field->getText(), "0/16") << "until the next idle pass";
    status->setVoices(0);
    EXPECT_STREQ(field->getText(), "0/12");
}

}  // namespace

}  // namespace statsdisplaytest
