// The module's VST3 editor in a Linux host's window on a real display: the host hands an X11
// window inside its top-level window as "X11EmbedWindowID"; the editor opens as that window's
// child, paints when the host's run-loop timer fires, and its file dialogs are transient for the
// host's top-level window.
#include "framework/vst3/Ostra_VST3_EditorView.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Controls/Merra_CFileSelector.h"
#include "DisplayTestSupport.h"
#include "framework/IdleList.h"
#include "framework/vst3/Ostra_VST3.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "platform/os/OsProcess.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CQuorvel.h"
#include "support/TestSupport.h"
#include "support/Vst3RunLoopFrame.h"

namespace {

bool isEmbeddedMarkerRed(const std::vector<uint8_t>& rgb) { return rgb.size() == 3 && rgb[0] == 220 && rgb[1] == 30 && rgb[2] == 30; }

// The top-level windows of the screen.
std::vector<Window> screenTopLevels(Display* display)
{
    Window root = 0, parent = 0, *list = nullptr;
    unsigned count = 0;
    std::vector<Window> found;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &list, &count) && list) {
        found.assign(list, list + count);
        XFree(list);
    }
    return found;
}

Display* dialogWatcherDisplay = nullptr;
XErrorHandler handlerBeforeDialogWatcher = nullptr;

// Windows come and go while the watcher looks at them: its errors are dropped, the others go on.
int dropDialogWatcherErrors(Display* display, XErrorEvent* error)
{
    if (display == dialogWatcherDisplay)
        return 0;
    return handlerBeforeDialogWatcher ? handlerBeforeDialogWatcher(display, error) : 0;
}

// On a connection of its own: waits for a new shown top-level window that is transient for
// some window, records that window and its title, then ends the program that made it, as
// closing it would.
class DialogWatcher {
public:
    explicit DialogWatcher(Display* display) : before_(screenTopLevels(display))
    {
        dialogWatcherDisplay = XOpenDisplay(nullptr);
        handlerBeforeDialogWatcher = XSetErrorHandler(dropDialogWatcherErrors);
        thread_ = std::thread([this] { watch(); });
    }
    ~DialogWatcher() { join(); }
    void join()
    {
        if (!thread_.joinable())
            return;
        thread_.join();
        XSetErrorHandler(handlerBeforeDialogWatcher);
        XCloseDisplay(dialogWatcherDisplay);
        dialogWatcherDisplay = nullptr;
    }

    // Read after join.
    Window transientFor = 0;
    std::string title;

private:
    bool isNew(Window window) const
    {
        for (Window old : before_)
            if (old == window)
                return false;
        return true;
    }
    void watch()
    {
        Display* display = dialogWatcherDisplay;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!transientFor && std::chrono::steady_clock::now() < deadline) {
            for (Window window : screenTopLevels(display)) {
                XWindowAttributes attributes{};
                Window owner = 0;
                if (transientFor || !isNew(window) || !XGetWindowAttributes(display, window, &attributes) ||
                    attributes.map_state != IsViewable || !XGetTransientForHint(display, window, &owner) || !owner)
                    continue;
                char* name = nullptr;
                if (XFetchName(display, window, &name) && name) {
                    title = name;
                    XFree(name);
                }
                transientFor = owner;
                XKillClient(display, window);
            }
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Without a dialog, every new window goes, so that the run returns.
        if (!transientFor)
            for (Window window : screenTopLevels(display))
                if (isNew(window))
                    XKillClient(display, window);
        XSync(display, False);
    }

    std::vector<Window> before_;
    std::thread thread_;
};

}  // namespace

TEST(Ostra_VST3_EditorViewDisplay, TheEditorIsAChildOfTheHostsWindowPaintedByItsTimerWithDialogsTransientForTheTopLevel)
{
    displaytest::HostDisplay host;
    QV_REQUIRE_DISPLAY(host);
    ASSERT_STREQ(gui::activeWindowSystem().name(), "x11");
    // Half size fits the test screen.
    CQuorvel::writeRegistryString("EditorScale", "50");
    // No installation guide covers the editor.
    const displaytest::InstalledFactoryLibrary library;
    const int width = int(CQuorvelEditor::kEditorWidth * 0.5f), height = int(CQuorvelEditor::kEditorHeight * 0.5f);
    const Window topLevel = host.createTopLevel(0, 0, width + 40, height + 60);
    // The host's embedding window lies inside its top-level window, below the host's own bar.
    const Window embed = XCreateSimpleWindow(host.display(), topLevel, 20, 40, unsigned(width), unsigned(height), 0, 0, 0);
    XMapWindow(host.display(), embed);
    XSync(host.display(), False);

    auto* wrapper = new Ostra_VST3(0);
    ASSERT_EQ(wrapper->initialize(nullptr), vst3::kResultOk);
    vst3::IPlugView* view = wrapper->createView("editor");
    ASSERT_NE(view, nullptr);
    testsupport::RunLoopPlugFrame frame;
    ASSERT_EQ(view->setFrame(&frame), vst3::kResultOk);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(embed), "X11EmbedWindowID"), vst3::kResultOk);
    displaytest::keepGlDriversLoaded();
    auto* editor = dynamic_cast<CQuorvelEditor*>(wrapper->getEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isOpen());

    const std::vector<Window> children = host.children(embed);
    ASSERT_EQ(children.size(), 1u) << "the editor's window, in the embedding window";
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(host.display(), children[0], &attributes));
    EXPECT_EQ(attributes.width, width);
    EXPECT_EQ(attributes.height, height);
    EXPECT_EQ(attributes.map_state, IsViewable);
    ASSERT_NE(frame.timer, nullptr);
    EXPECT_EQ(frame.interval, vst3::TimerInterval(Ostra::IdleList::instance().getInterval()));

    // A view added to the open frame shows only once the host's timer has fired.
    auto* marker = new Merra::CViewContainer(Merra::CRect(100, 100, 300, 200));
    marker->setBackgroundColor(Merra::CColor(220, 30, 30, 255));
    editor->getFrame()->addView(marker);
    marker->invalid();
    const Window editorWindow = children[0];
    EXPECT_FALSE(isEmbeddedMarkerRed(host.pixel(editorWindow, 100, 75))) << "nothing pumped yet";
    const bool painted = displaytest::waitFor(
        [&] {
            frame.timer->onTimer();
            return isEmbeddedMarkerRed(host.pixel(editorWindow, 100, 75));
        },
        5000);
    EXPECT_TRUE(painted) << "the run-loop timer paints";

    // The desktop's file dialog, opened from the editor, belongs to the host's top-level window.
    if (os::findProgram("zenity")) {
        testsupport::EnvironmentOverride quietToolkit;
        quietToolkit.set("NO_AT_BRIDGE", "1");
        EXPECT_EQ(Merra::CFileSelector::ownerWindowOf(editor->getFrame()), uintptr_t(topLevel));
        Merra::CFileSelector selector(editor->getFrame());
        selector.setTitle("Load Sample");
        DialogWatcher watcher(host.display());
        const bool chosen = selector.run(1);
        watcher.join();
        EXPECT_FALSE(chosen) << "the dialog was closed";
        EXPECT_EQ(watcher.transientFor, topLevel) << "transient for the host's top-level window, not its embedding window";
        EXPECT_EQ(watcher.title, "Load Sample");
    } else if (displaytest::onCi()) {
        ADD_FAILURE() << "zenity is missing (scripts/install-deps installs it)";
    }

    EXPECT_EQ(view->removed(), vst3::kResultOk);
    XSync(host.display(), False);
    EXPECT_TRUE(host.children(embed).empty()) << "closing leaves no window";
    EXPECT_EQ(frame.timer, nullptr);
    EXPECT_EQ(frame.references, 0);
    view->release();
    wrapper->terminate();
    wrapper->release();
    CQuorvel::writeRegistryString("EditorScale", "100");
}
