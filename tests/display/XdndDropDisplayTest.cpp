// Drops from another X client onto the editor's window: a drag source on the test's own
// connection drags file URIs or text over the OpenGL frame window at zoom 1.5; the view under
// the pointer gets the drag in GUI units and the source the protocol's answers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Controls/Merra_CDragContainer.h"
#include "DisplayTestSupport.h"
#include "XdndDragSource.h"
#include "lib/Merra_CDropTarget.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_IFrame.h"
#include "platform/os/OsWindow.h"
#include "support/EditorFixtures.h"
#include "support/ViewTreeFixtures.h"

using viewtree::Log;

namespace {

// Logs only the drag calls, with what the container holds at the drop.
class DropView : public viewtree::RecordingView {
public:
    using RecordingView::RecordingView;
    // Copies the type and texts during the call, so that the test can still compare them when the
    // drag is over.
    bool onDrop(Merra::CDragContainer* drag, const Merra::CPoint& p) override
    {
        RecordingView::onDrop(drag, p);
        type = drag->getType();
        for (int32_t i = 0; i < drag->getCount(); ++i)
            items.push_back(drag->getItemText(i));
        return true;
    }
    // Stays at -99 if no drop came.
    int32_t type = -99;
    std::vector<std::string> items;
};

class XdndDropDisplay : public testing::Test {
protected:
    void SetUp() override
    {
        // Without a display everything below stays null, so each test has to begin with
        // QV_REQUIRE_DISPLAY before it uses source or view.
        if (!host.ok())
            return;
        Merra::installPlatformFrameFactory(nullptr);
        editor.setZoomFactor(1.5);
        // Large enough for the whole frame, which at zoom 1.5 covers 450 x 300 pixels.
        hostWindow = host.createTopLevel(0, 0, 600, 400);
        frame = std::make_unique<Merra::CFrame>(Merra::CRect(0, 0, 300, 200), reinterpret_cast<void*>(hostWindow), &editor);
        view = new DropView(Merra::CRect(0, 0, 300, 200), "view", &log);
        frame->addView(view);
        os::WindowInfo info;
        ASSERT_TRUE(os::getWindowInfo(frame->getPlatformFrame()->getWindowHandle(), info));
        // The source addresses its messages to the X window behind the frame, not to the host
        // window around it.
        frameWindow = Window(info.nativeId);
        displaytest::keepGlDriversLoaded();
        source = std::make_unique<displaytest::XdndDragSource>(host.display());
    }
    void TearDown() override
    {
        // Explicit, because log is declared after frame and would otherwise be destroyed first,
        // while the frame's view still holds a pointer to it. The source destroys its window while
        // the host's connection is still open.
        source.reset();
        frame.reset();
        // The default window, as in SetUp: the OpenGL window tests that run later need it.
        Merra::installPlatformFrameFactory(nullptr);
    }
    // Target and source run on this one thread, so each round must serve both: without poll the
    // target's request for the data would stay unanswered and its status or finished message would
    // never be recorded.
    bool until(const std::function<bool()>& done)
    {
        return displaytest::pumpUntil(gui::activeWindowSystem(), [&] {
            source->poll();
            return done();
        });
    }
    // The leading space matches the call name after the view's name, as in "view dragEnter", and
    // leaves paint and other lines out.
    Log drags() const
    {
        Log only;
        for (const std::string& line : log)
            if (line.find(" drag") != std::string::npos || line.find(" drop") != std::string::npos)
                only.push_back(line);
        return only;
    }
    // Pointer and position message at window pixels of the frame's window.
    void moveTo(int x, int y)
    {
        host.movePointer(frameWindow, x, y);
        int rootX = 0, rootY = 0;
        Window child;
        // XDND positions are in root coordinates, so the window pixels are translated; the child
        // result is not needed, but the call demands a place for it.
        XTranslateCoordinates(host.display(), frameWindow, DefaultRootWindow(host.display()), x, y, &rootX, &rootY, &child);
        source->position(frameWindow, rootX, rootY);
    }

    displaytest::HostDisplay host;
    editortest::RecordingEditor editor{nullptr, 300, 200};
    Window hostWindow = 0, frameWindow = 0;
    std::unique_ptr<Merra::CFrame> frame;
    DropView* view = nullptr;
    Log log;
    std::unique_ptr<displaytest::XdndDragSource> source;
};

TEST_F(XdndDropDisplay, TwoFileUrisArriveDecodedAtTheViewInGuiUnits)
{
    QV_REQUIRE_DISPLAY(host);
    // One name has its spaces escaped as %20 and the other has a bare space; both must come out as
    // plain paths, without the line ends.
    source->offer("text/uri-list", "file:///tmp/drop%20test/a%20b.wav\r\nfile:///tmp/c d.wav\r\n");
    source->enter(frameWindow);
    moveTo(30, 45);
    ASSERT_TRUE(until([&] { return source->statuses >= 1; })) << "status after the first position";
    EXPECT_TRUE(source->accepted);
    EXPECT_EQ(source->statusAction, "XdndActionCopy");
    // The data is fetched once, before the drop, and the drop must be able to use it.
    EXPECT_EQ(source->requests, 1);
    source->drop(frameWindow);
    ASSERT_TRUE(until([&] { return source->finished; }));
    EXPECT_TRUE(source->finishedAccepted);
    EXPECT_EQ(source->finishedAction, "XdndActionCopy");
    // Window pixel (30, 45) at zoom 1.5 is (20, 30) in GUI units. One position message gives both
    // the enter and the move; the drop message has no coordinates, so it uses the last position.
    EXPECT_EQ(drags(), (Log{"view dragEnter (20, 30)", "view dragMove (20, 30)", "view drop (20, 30)",
                            "view dragLeave (20, 30)"}));
    EXPECT_EQ(view->type, Merra::kDragFilePath);
    EXPECT_EQ(view->items, (std::vector<std::string>{"/tmp/drop test/a b.wav", "/tmp/c d.wav"}));
}

TEST_F(XdndDropDisplay, TextGivesTypeOneAndALeaveClearsTheDrag)
{
    QV_REQUIRE_DISPLAY(host);
    source->offer("UTF8_STRING", "hello");
    source->enter(frameWindow);
    moveTo(60, 90);
    ASSERT_TRUE(until([&] { return source->statuses >= 1; }));
    // The container already holds the text during the drag, before any drop.
    ASSERT_NE(Merra::CDropTarget::getCurrentContainer(), nullptr);
    EXPECT_EQ(Merra::CDropTarget::getCurrentContainer()->getType(), Merra::kDragText);
    EXPECT_EQ(Merra::CDropTarget::getCurrentContainer()->getItemText(0), "hello");
    source->leave(frameWindow);
    // A leave gets no reply in the protocol, so the vanished container is what shows that it was
    // handled.
    ASSERT_TRUE(until([&] { return Merra::CDropTarget::getCurrentContainer() == nullptr; }));
    // 60 / 1.5 = 40 and 90 / 1.5 = 60; the leave is reported at the last position.
    EXPECT_EQ(drags(), (Log{"view dragEnter (40, 60)", "view dragMove (40, 60)", "view dragLeave (40, 60)"}));
    EXPECT_FALSE(source->finished);
}

}  // namespace
