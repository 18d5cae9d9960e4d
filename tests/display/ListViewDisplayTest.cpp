// A list view on a real display: an editor frame in a host's window holds a long list; an
// XTest click on the second row selects it and shows its blue background, and wheel turns over
// the list scroll it smoothly, the painted rows following the content a step at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "Controls/Merra_ListView.h"
#include "DisplayTestSupport.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CFrameWin32.h"
#include "lib/Merra_CWin32Bitmap.h"
#include "platform/gui/window/NativeWindow.h"
#include "platform/os/OsWindow.h"
#include "support/EditorFixtures.h"
#include "support/PlainWindow.h"

namespace {

// The list at (20, 20), 200 x 200; its scroll container stands framed at (1, 1); rows of 20.
constexpr int kListLeft = 20, kListTop = 20, kRow = 20, kRows = 60;

class ListViewDisplay : public testing::Test {
protected:
    void SetUp() override
    {
        QV_REQUIRE_DISPLAY(host);
        ASSERT_STREQ(gui::activeWindowSystem().name(), "x11");
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
        hostWindow = host.createTopLevel(100, 80, 300, 260);
        frame = std::make_unique<Merra::CFrame>(Merra::CRect(0, 0, 300, 260), reinterpret_cast<void*>(hostWindow),
                                                &editor);
        list = new Merra::Merra_ListView(Merra::CRect(kListLeft, kListTop, kListLeft + 200, kListTop + 200),
                                         frame.get(), Merra::CScrollView::kVerticalScrollbar, 8);
        list->rowHeight = kRow;
        for (int i = 0; i < kRows; ++i)
            list->addItem("row " + std::to_string(i));
        frame->addView(list);
        // The software paint, as an editor's idle runs it, into a back buffer the window shows.
        auto* backBuffer = new Merra::CWin32Bitmap;
        ASSERT_TRUE(backBuffer->create(300, 260));
        auto* renderer = new Merra::CAggRenderer;
        renderer->attach(static_cast<uint8_t*>(backBuffer->getPixels()), 300, 260, -backBuffer->stride);
        frame->setSoftwareBuffers(renderer, backBuffer);
        // The window is mapped and has had its first paint before any input.
        ASSERT_TRUE(displaytest::showFrameWindow(frame->getPlatformFrame()->getWindowHandle(), frameWindow));
    }
    void TearDown() override
    {
        frame.reset();
        Merra::installPlatformFrameFactory(nullptr);
    }
    // Each pass paints what is dirty and lets the window show the back buffer.
    void paint()
    {
        frame->paintNow();
        frame->invalidRect(frame->getViewSize());
    }
    void pump(int ms)
    {
        displaytest::pumpUntil(gui::activeWindowSystem(), [&] { paint(); return false; }, ms);
    }
    bool pumpUntil(const std::function<bool()>& done)
    {
        return displaytest::pumpUntil(gui::activeWindowSystem(), [&] { paint(); return done(); }, 3000);
    }
    // The first window row, from the list's top, whose pixel in the middle of the rows is blue.
    int firstBlueRow()
    {
        for (int y = kListTop + 1; y < kListTop + 199; ++y) {
            const std::vector<uint8_t> rgb = host.pixel(frameWindow, kListLeft + 96, y);
            if (rgb.size() == 3 && rgb[2] > 200 && rgb[0] < 60 && rgb[1] < 60)
                return y;
        }
        return -1;
    }
    int appliedOffset()
    {
        Merra::CFrameLock lock(frame.get());
        return int(list->getScrollContainer()->getAppliedOffset().y);
    }

    displaytest::HostDisplay host;
    Window hostWindow = 0, frameWindow = 0;
    editortest::RecordingEditor editor{nullptr, 300, 260};
    std::unique_ptr<Merra::CFrame> frame;
    Merra::Merra_ListView* list = nullptr;
};

TEST_F(ListViewDisplay, AClickSelectsTheSecondRowAndTheWheelScrollsTheListSmoothly)
{
    // Row 1 spans window y 41..61.
    EXPECT_EQ(firstBlueRow(), -1);
    host.movePointer(frameWindow, kListLeft + 60, kListTop + 1 + kRow + 10);
    host.click(1);
    ASSERT_TRUE(pumpUntil([&] { return list->isItemSelected(1); }));
    for (int i = 0; i < kRows; ++i)
        EXPECT_EQ(list->isItemSelected(i), i == 1) << i;
    ASSERT_TRUE(pumpUntil([&] { return firstBlueRow() == kListTop + 1 + kRow; })) << firstBlueRow();

    // Quick turns towards the user: the content glides down, 30 % of the remaining way per
    // paint. Row 8 is selected too, so that a blue row stays in view however far it goes.
    list->setItemSelected(8, true);
    for (int i = 0; i < 4; ++i)
        host.click(5);
    ASSERT_TRUE(pumpUntil([&] {
        Merra::CFrameLock lock(frame.get());
        return list->getScrollContainer()->targetOffset.y > 0;
    }));
    std::set<int> seen;
    int target = 0;
    ASSERT_TRUE(pumpUntil([&] {
        const int applied = appliedOffset();
        seen.insert(applied);
        Merra::CFrameLock lock(frame.get());
        target = int(list->getScrollContainer()->targetOffset.y);
        return applied == target;
    }));
    ASSERT_GT(target, 1);
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](int y) { return y > 0 && y < target; }))
        << "a glide, not a jump";
    // The painted rows follow the content: the first blue pixel is the top of the higher selected
    // row still in view, clipped at the scroll container's top.
    int expected = -1;
    for (int row : {1, 8}) {
        const int top = kListTop + 1 + kRow * row - target;
        if (top + kRow > kListTop + 1 && expected == -1)
            expected = std::max(top, kListTop + 1);
    }
    ASSERT_TRUE(pumpUntil([&] { return firstBlueRow() == expected; })) << firstBlueRow() << " " << expected;
}

}  // namespace
