#pragma once

// A drag source on its own X connection: offers one data type over XDND, answers the target's
// selection request and records the status and finished messages it gets back.

#include <X11/Xlib.h>

#include <string>

namespace displaytest {

class XdndDragSource {
public:
    // The display is the test's own connection (not the one under test).
    explicit XdndDragSource(Display* display);
    ~XdndDragSource();

    void offer(const char* type, std::string data);
    void enter(Window target);
    // Root coordinates; the action is an XdndAction name.
    void position(Window target, int rootX, int rootY, const char* action = "XdndActionCopy");
    void leave(Window target);
    void drop(Window target);
    // Handles what has arrived: selection requests and the target's replies.
    void poll();

    int statuses = 0;
    bool accepted = false;
    std::string statusAction;  // of the last status
    bool finished = false;
    bool finishedAccepted = false;
    std::string finishedAction;
    int requests = 0;

private:
    void send(Window target, const char* type, long l1, long l2, long l3, long l4);
    std::string name(Atom atom);

    Display* display_;
    Window window_;
    Atom type_ = None;
    std::string data_;
};

}  // namespace displaytest
