// Drags from other applications onto the OpenGL frame window: the registration the window makes
// and revokes, effect reduction, the live pointer in GUI units, the shared container's life and
// the target's reference count.
#include "lib/Merra_CDropTarget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Controls/Merra_CDragContainer.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFrameWin32_OpenGL.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "platform/gui/dnd/DragData.h"
#include "platform/gui/dnd/DropRegistry.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/os/OsMessageBox.h"
#include "support/EditorFixtures.h"
#include "support/ViewTreeFixtures.h"

using Merra::CDropTarget;
using Merra::CFrame;
using Merra::CRect;
using viewtree::Log;

namespace {

// Logs the drag calls and what a drop carries.
class DropView : public viewtree::RecordingView {
public:
    using RecordingView::RecordingView;
    // Runs the base first so that the drop line lands in the log, then copies the texts during the
    // call, because the shared container is gone once the drop has returned.
    bool onDrop(Merra::CDragContainer* drag, const Merra::CPoint& p) override
    {
        RecordingView::onDrop(drag, p);
        for (int32_t i = 0; i < drag->getCount(); ++i)
            dropped.push_back(drag->getItemText(i));
        return true;
    }
    std::vector<std::string> dropped;
};

class CDropTargetTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The raw pointer is taken before the move, because system is empty afterwards. fake only
        // borrows the object and lets the tests move the pointer.
        auto system = std::make_unique<gui::FakeWindowSystem>();
        fake = system.get();
        gui::installWindowSystem(std::move(system));
        // GL does not start on the fake system; its error boxes are not the subject here.
        os::installMessageBoxResponder([](const os::MessageBoxRequest&) { return int32_t(os::kAnswerOk); });
        // Takes out the headless factory, which TearDown puts back for the other tests. This has
        // to happen before the CFrame below is built.
        Merra::installPlatformFrameFactory(nullptr);
        // At zoom 1.5 window pixels are divided by 1.5 to give GUI units, so a pointer at (30, 45)
        // reaches the view as (20, 30).
        editor.setZoomFactor(1.5);
        frame = std::make_unique<CFrame>(CRect(0, 0, 300, 200), &hostWindow, &editor);
        // The view covers the whole frame, so each pointer position used here hits it.
        view = new DropView(CRect(0, 0, 300, 200), "view", &log);
        frame->addView(view);
        // Kept as a plain value so that the registration can still be looked up after the frame is
        // gone.
        handle = frame->getPlatformFrame()->getWindowHandle();
    }
    void TearDown() override
    {
        // The frame goes first, while the window system that its window registered with is still
        // installed. A test that has already reset it loses nothing, as resetting an empty
        // unique_ptr does nothing.
        frame.reset();
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        os::installMessageBoxResponder(nullptr);
        gui::installWindowSystem(nullptr);
    }
    // Looks the callbacks up by window handle on each call, so the tests reach the target through
    // its registration and not through a CDropTarget object.
    const gui::DropTargetCallbacks& target()
    {
        const gui::DropTargetCallbacks* found = gui::findDropTarget(handle);
        EXPECT_NE(found, nullptr);
        return *found;
    }

    gui::FakeWindowSystem* fake = nullptr;
    int hostWindow = 0;
    editortest::RecordingEditor editor{nullptr, 300, 200};
    std::unique_ptr<CFrame> frame;
    DropView* view = nullptr;
    void* handle = nullptr;
    // Declared after frame and therefore destroyed before it. The reset in TearDown ends the frame
    // while the log, whose address the view was given, still exists.
    Log log;
};

TEST_F(CDropTargetTest, TheWindowRegistersOnOpenAndRevokesOnClose)
{
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(gui::findDropTarget(handle), nullptr);
    frame.reset();
    EXPECT_EQ(gui::findDropTarget(handle), nullptr);
}

TEST_F(CDropTargetTest, DragsReachTheViewAtTheLivePointerInGuiUnitsAndTheDropCarriesTheFiles)
{
    gui::MemoryDragData data;
    data.addFile("/samples/my kick.wav");
    data.addFile("/samples/snare.wav");
    // The callbacks take no position, so the place of the drag is set on the window system before
    // each call.
    fake->setPointer(30, 45, 0);
    // The offer 3 holds bits 1 and 2, and enter must cut it down to 1. Below, over turns 6 (bits 2
    // and 4) into 2.
    uint32_t effect = 3;
    target().enter(&data, effect);
    EXPECT_EQ(effect, 1u);
    ASSERT_NE(CDropTarget::getCurrentContainer(), nullptr);
    fake->setPointer(60, 90, 0);
    effect = 6;
    target().over(effect);
    EXPECT_EQ(effect, 2u);
    effect = 5;
    target().drop(&data, effect);
    EXPECT_EQ(effect, 5u) << "the drop answers the offer unchanged";
    EXPECT_EQ(CDropTarget::getCurrentContainer(), nullptr);
    // The container ends the view's drag after the drop.
    EXPECT_EQ(log, (Log{"view dragEnter (20, 30)", "view dragMove (40, 60)", "view drop (40, 60)", "view dragLeave (40, 60)"}));
    EXPECT_EQ(view->dropped, (std::vector<std::string>{"/samples/my kick.wav", "/samples/snare.wav"}));

    // A second drop without a new enter does nothing.
    target().drop(&data, effect);
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(CDropTargetTest, NoDataGivesNoEffectAndNoContainerAndALeaveClears)
{
    uint32_t effect = 7;
    target().enter(nullptr, effect);
    EXPECT_EQ(effect, 0u);
    EXPECT_EQ(CDropTarget::getCurrentContainer(), nullptr);
    effect = 6;
    target().over(effect);
    EXPECT_EQ(effect, 6u) << "no drag in progress: the effect stays";
    EXPECT_TRUE(log.empty());

    // The pointer was not moved in this test, so the log shows (0, 0).
    gui::MemoryDragData text;
    text.setText("hello", 5);
    effect = 4;
    target().enter(&text, effect);
    EXPECT_EQ(effect, 4u);
    EXPECT_EQ(CDropTarget::getCurrentContainer()->getType(), Merra::kDragText);
    target().leave();
    EXPECT_EQ(CDropTarget::getCurrentContainer(), nullptr);
    // leave has already ended the drag, so this drop adds no line to the log.
    target().drop(&text, effect);
    EXPECT_EQ(log, (Log{"view dragEnter (0, 0)", "view dragLeave (0, 0)"}));
}

TEST(CDropTargetEffects, ReductionKeepsOneBitInTheOrderCopyMoveLink)
{
    // The lowest of the bits 1, 2 and 4 wins: 6 gives 2 and 5 gives 1. A value with none of them
    // passes through, as 8 does, while 0x80000003 loses its high bit because bit 1 is set.
    const uint32_t rows[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {4, 4}, {5, 1}, {6, 2}, {7, 1}, {8, 8}, {0x80000003u, 1}};
    for (const auto& row : rows)
        EXPECT_EQ(CDropTarget::reduceEffect(row[0]), row[1]) << row[0];
}

TEST(CDropTargetCount, ReleaseOnTheLastReferenceDeletesAndAnswersZero)
{
    // A new target starts at a count of 0, not 1, so the first addRef answers 1.
    auto* target = new CDropTarget(nullptr);
    EXPECT_EQ(target->addRef(), 1);
    EXPECT_EQ(target->addRef(), 2);
    EXPECT_EQ(target->release(), 1);
    EXPECT_EQ(target->release(), 0);  // deleted: the address sanitizer sees a second use
    // Releasing without any addRef answers 0 and not -1, so target and fresh both need no delete
    // here.
    auto* fresh = new CDropTarget(nullptr);
    EXPECT_EQ(fresh->release(), 0) << "a count of 0 also deletes";
}

}  // namespace
