/*
 * Plays the source side of an XDND drag against a target window of another client. One hidden
 * window stands for the source: it owns the XdndSelection and is named in every message sent. A
 * test calls offer first, then enter, position and finally drop or leave. Nothing is received in
 * between unless poll runs, which hands out the data on request and stores the target's answers in
 * the public fields.
 */
#include "XdndDragSource.h"

#include <X11/Xatom.h>

namespace displaytest {

XdndDragSource::XdndDragSource(Display* display) : display_(display)
{
    // Never mapped; it only has to exist so that it can own the selection and be an address for
    // the target's replies.
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display_, XInternAtom(display_, "XdndSelection", False), window_, CurrentTime);
    XSync(display_, False);
}

XdndDragSource::~XdndDragSource()
{
    XDestroyWindow(display_, window_);
    XSync(display_, False);
}

void XdndDragSource::offer(const char* type, std::string data)
{
    type_ = XInternAtom(display_, type, False);
    data_ = std::move(data);
}

void XdndDragSource::send(Window target, const char* type, long l1, long l2, long l3, long l4)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom(display_, type, False);
    // With format 32 Xlib takes the data as five longs, even where a long has 64 bits.
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(window_);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    // With an empty event mask the event goes to the client that created the target window,
    // whatever events it has selected.
    XSendEvent(display_, target, False, NoEventMask, &event);
    XFlush(display_);
}

// The top byte carries protocol version 5. The lowest bit stays clear, which says that the types
// all fit in this message.
void XdndDragSource::enter(Window target) { send(target, "XdndEnter", 5L << 24, long(type_), 0, 0); }

void XdndDragSource::position(Window target, int rootX, int rootY, const char* action)
{
    // Both root coordinates share one long, x in the upper 16 bits: (130, 145) becomes 130 * 65536
    // + 145 = 8519825.
    send(target, "XdndPosition", 0, (long(rootX) << 16) | rootY, CurrentTime, long(XInternAtom(display_, action, False)));
}

void XdndDragSource::leave(Window target) { send(target, "XdndLeave", 0, 0, 0, 0); }

void XdndDragSource::drop(Window target) { send(target, "XdndDrop", 0, CurrentTime, 0, 0); }

std::string XdndDragSource::name(Atom atom)
{
    // None is not a valid atom, and asking the server for its name would raise an X error.
    if (atom == None)
        return "";
    char* text = XGetAtomName(display_, atom);
    std::string result = text ? text : "";
    if (text)
        XFree(text);
    return result;
}

void XdndDragSource::poll()
{
    // XNextEvent blocks on an empty queue, so it is called only while something is pending.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == SelectionRequest) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            ++requests;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            // None tells the requestor it was refused; that stands unless the type offered was
            // asked for.
            reply.xselection.property = None;
            if (request.target == type_) {
                // The data must be in the property before the notify goes out, since the requestor
                // reads it on that signal.
                XChangeProperty(display_, request.requestor, request.property, type_, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data_.data()), int(data_.size()));
                reply.xselection.property = request.property;
            }
            XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
            XFlush(display_);
        } else if (event.type == ClientMessage) {
            const std::string type = name(event.xclient.message_type);
            if (type == "XdndStatus") {
                ++statuses;
                accepted = event.xclient.data.l[1] & 1;
                statusAction = name(Atom(event.xclient.data.l[4]));
            } else if (type == "XdndFinished") {
                finished = true;
                finishedAccepted = event.xclient.data.l[1] & 1;
                // The finished message has its action in l[2], the status message in l[4].
                finishedAction = name(Atom(event.xclient.data.l[2]));
            }
        }
    }
}

}  // namespace displaytest
