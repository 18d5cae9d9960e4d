#pragma once

// A host's top-level window on the X display, as a Linux host offers a plug-in's editor its
// parent, and the capture of what the window shows (its children included). Used by the test
// host; one thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gui {

class HostTopLevel {
public:
    // Null, with the reason, when no display opens ($DISPLAY) or the window cannot be made.
    static std::unique_ptr<HostTopLevel> open(int width, int height, const std::string& title, std::string& error);
    ~HostTopLevel();
    HostTopLevel(const HostTopLevel&) = delete;
    HostTopLevel& operator=(const HostTopLevel&) = delete;

    // The X11 window id, which the editor takes as its parent.
    uintptr_t id() const { return window_; }
    // Handles what the server sent this connection and waits until it has done every request.
    void sync();
    // R, G, B, A (alpha 255) of the window's area, top row first; false when it cannot be read.
    bool capture(int& width, int& height, std::vector<uint8_t>& rgba);
    // The sizes of the window's child windows, what the editor left in it.
    struct ChildSize {
        int width, height;
    };
    std::vector<ChildSize> children();
    // Asks the server to expose every child window whole, as a host does when its window is
    // uncovered: the editor then paints its whole picture again.
    void exposeChildren();
    // A left click at (x, y) of the window, sent to the deepest window there as the server would
    // send it (press, then release); false when no window of the editor lies there.
    bool click(int x, int y);

private:
    HostTopLevel() = default;
    void* display_ = nullptr;
    uintptr_t window_ = 0;
};

// Keeps the OpenGL drivers loaded so far in memory for the rest of the process. Mesa unloads its
// driver when the last display connection using it closes; what the driver still held would
// then show up as leaks at exit.
void keepLoadedGlDrivers();

}  // namespace gui
