#pragma once

// Helpers of the display tests: a second X connection that plays the host (a top-level window),
// drives input through XTest and takes screenshots; a pump with a time limit; the back buffer of
// the current OpenGL context.

// Before Xlib, whose macros (None, Bool) would break it; the skip macro below uses it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/gui/window/WindowSystem.h"
#include "platform/os/OsWindow.h"
#include "source/engine/CQuorvel.h"
#include "support/PngFile.h"
#include "support/ContentLocation.h"
#include "support/TestSupport.h"

namespace displaytest {

// Skips the test when no display opens, unless CI is set, where that is a failure.
#define QV_REQUIRE_DISPLAY(display)                                                 \
    do {                                                                            \
        if (!(display).ok()) {                                                      \
            if (displaytest::onCi())                                                \
                FAIL() << "no X display (the display tests run under xvfb-run)";  \
            GTEST_SKIP() << "no X display";                                         \
        }                                                                           \
    } while (0)

bool onCi();

class HostDisplay {
public:
    HostDisplay();
    ~HostDisplay();
    HostDisplay(const HostDisplay&) = delete;
    HostDisplay& operator=(const HostDisplay&) = delete;

    bool ok() const { return display_ != nullptr; }
    Display* display() const { return display_; }

    // A mapped top-level window at (x, y) of the screen, selecting key input; destroyed with this.
    Window createTopLevel(int x, int y, int width, int height);
    // Pointer to window coordinates of a window, through XTest.
    void movePointer(Window window, int x, int y);
    void button(unsigned button, bool press);
    void click(unsigned button);
    void key(unsigned long keysym, bool press);
    // The RGB of a window's pixel.
    std::vector<uint8_t> pixel(Window window, int x, int y);
    // The whole window as RGBA (alpha 255), top row first; empty on failure.
    testsupport::RgbaImage screenshot(Window window);
    // The children of a window.
    std::vector<Window> children(Window window);
    // Waits up to the time limit for an event of the type on the window (this connection).
    bool waitForEvent(Window window, int type, XEvent& event, int timeLimitMs = 2000);

private:
    Display* display_ = nullptr;
    std::vector<Window> windows_;
};

// Keeps the OpenGL drivers loaded so far in memory for the rest of the process. Mesa unloads its
// driver when the last display connection using it closes; what the driver still held would
// then show up as leaks at exit.
void keepGlDriversLoaded();

// The back buffer of the current OpenGL context as RGBA, top row first.
testsupport::RgbaImage readBackBuffer(int width, int height);

// Pumps until done() or the time limit; true when done.
bool pumpUntil(gui::WindowSystem& system, const std::function<bool()>& done, int timeLimitMs = 2000);

// Finds the X window of a frame's platform window and pumps until it is mapped and has had its
// first paint, so input sent next reaches it; false when the window is not there.
bool showFrameWindow(os::WindowHandle handle, Window& frameWindow);

// Waits on a driver thread, in short naps, until the condition holds or the time is up.
bool waitFor(const std::function<bool()>& condition, int timeLimitMs = 3000);

// A factory library in the content location while it lives, so that no installation guide
// covers an editor opened meanwhile (in this process or in a program it starts).
class InstalledFactoryLibrary {
public:
    InstalledFactoryLibrary() : folder_(std::filesystem::path(CQuorvel::getContentPath(0)) / "Factory.qvxp")
    {
        std::filesystem::create_directories(folder_);
        testsupport::writeFileBytes(folder_ / ".info", {'U', 'I', 'D', '=', '7', '6', '3', '1', '6', '5', '\n'});
        // With its module presets up to date: no update question covers the pages.
        testsupport::writeUpdateCheckFiles();
    }
    ~InstalledFactoryLibrary()
    {
        std::filesystem::remove_all(folder_);
        testsupport::removeUpdateCheckFiles();
    }
    InstalledFactoryLibrary(const InstalledFactoryLibrary&) = delete;
    InstalledFactoryLibrary& operator=(const InstalledFactoryLibrary&) = delete;

private:
    std::filesystem::path folder_;
};

}  // namespace displaytest
