#include "platform/gui/clipboard/X11Clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

#include "platform/gui/window/X11WindowSystem.h"

namespace gui {

namespace {

// STRING is Latin-1: characters beyond it become '?'.
std::string latin1OfUtf8(const std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char lead = uint8_t(utf8[i]);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        if (i + length > utf8.size())
            length = 1;
        uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k)
            code = (code << 6) | (uint8_t(utf8[i + k]) & 0x3F);
        out += code < 0x100 && (length > 1 || lead < 0x80) ? char(code) : '?';
        i += length;
    }
    return out;
}

std::string utf8OfLatin1(const std::string& latin1)
{
    std::string out;
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

X11Clipboard::X11Clipboard(X11WindowSystem& system, Selection selection) : system_(system), selection_(selection)
{
    Display* d = static_cast<Display*>(system_.display());
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    window_ = XCreateWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask,
                            &attributes);
    clipboard_ = selection == Selection::kClipboard ? XInternAtom(d, "CLIPBOARD", False) : XA_PRIMARY;
    utf8_ = XInternAtom(d, "UTF8_STRING", False);
    targets_ = XInternAtom(d, "TARGETS", False);
    incr_ = XInternAtom(d, "INCR", False);
    property_ = XInternAtom(d, "QUORVEL_CLIPBOARD", False);
    system_.addRawHandler(window_, [this](XEvent& event) { return onEvent(event); });
    if (selection_ == Selection::kClipboard)
        os::installClipboardBackend(this);
}

X11Clipboard::~X11Clipboard()
{
    if (selection_ == Selection::kClipboard)
        os::removeClipboardBackend(this);
    system_.removeRawHandler(window_);
    XDestroyWindow(static_cast<Display*>(system_.display()), Window(window_));
}

bool X11Clipboard::owns() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return owning_;
}

bool X11Clipboard::setText(const std::string& text)
{
    if (system_.onGuiThread()) {
        claim(text);
        return true;
    }
    // The loop runs on another thread: the claim waits for its next pump.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        owned_ = text;
    }
    system_.post([this, text] { claim(text); });
    return true;
}

void X11Clipboard::claim(const std::string& text)
{
    Display* d = static_cast<Display*>(system_.display());
    XSetSelectionOwner(d, Atom(clipboard_), Window(window_), CurrentTime);
    const bool owning = XGetSelectionOwner(d, Atom(clipboard_)) == Window(window_);
    std::lock_guard<std::mutex> lock(mutex_);
    owned_ = text;
    owning_ = owning;
}

bool X11Clipboard::text(std::optional<std::string>& out)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (owning_) {
            out = owned_;
            return true;
        }
    }
    if (!system_.onGuiThread())
        return false;
    out = read();
    return true;
}

bool X11Clipboard::waitFor(int type, XEvent& event, std::chrono::steady_clock::time_point deadline)
{
    Display* d = static_cast<Display*>(system_.display());
    for (;;) {
        if (XCheckTypedWindowEvent(d, Window(window_), type, &event))
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        // Rounded up: the wait never ends before the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        XFlush(d);
        pollfd fd = {ConnectionNumber(d), POLLIN, 0};
        if (poll(&fd, 1, int(left)) > 0)
            XEventsQueued(d, QueuedAfterReading);
    }
}

std::optional<std::string> X11Clipboard::read()
{
    Display* d = static_cast<Display*>(system_.display());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadLimitMs);
    // Without an owner the server answers at once with no property.
    if (XGetSelectionOwner(d, Atom(clipboard_)) == None)
        return std::nullopt;
    XEvent event;
    Atom asked = Atom(utf8_);
    for (;;) {
        XDeleteProperty(d, Window(window_), Atom(property_));
        XConvertSelection(d, Atom(clipboard_), asked, Atom(property_), Window(window_), CurrentTime);
        if (!waitFor(SelectionNotify, event, deadline))
            return std::nullopt;
        if (event.xselection.property != None)
            break;
        if (asked == XA_STRING)
            return std::nullopt;
        asked = XA_STRING;  // an owner that offers no UTF-8
    }
    std::string bytes;
    Atom type = None;
    const auto take = [&](std::string& into, Atom& typeOut) {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, Window(window_), Atom(property_), 0, 0x7FFFFFFF, True, AnyPropertyType, &typeOut,
                               &format, &count, &after, &data) != Success)
            return false;
        if (data) {
            if (format == 8)
                into.append(reinterpret_cast<const char*>(data), count);
            XFree(data);
        }
        return true;
    };
    // Deleting the property as it is read also tells an incremental owner to send the next part.
    if (!take(bytes, type))
        return std::nullopt;
    if (type == Atom(incr_)) {
        bytes.clear();
        for (;;) {
            if (!waitFor(PropertyNotify, event, deadline))
                return std::nullopt;
            if (event.xproperty.atom != Atom(property_) || event.xproperty.state != PropertyNewValue)
                continue;
            std::string part;
            if (!take(part, type))
                return std::nullopt;
            if (part.empty())
                break;
            bytes += part;
        }
    }
    if (type == XA_STRING)
        return utf8OfLatin1(bytes);
    return bytes;
}

bool X11Clipboard::onEvent(XEvent& event)
{
    Display* d = static_cast<Display*>(system_.display());
    if (event.type == SelectionClear) {
        if (event.xselectionclear.selection == Atom(clipboard_)) {
            std::lock_guard<std::mutex> lock(mutex_);
            owning_ = false;
        }
        return true;
    }
    if (event.type != SelectionRequest)
        return true;  // late answers and property notes of reads that ended
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = d;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    // Clients of old give no property: the target names it.
    const Atom property = request.property != None ? request.property : request.target;
    std::string text;
    bool owning = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        text = owned_;
        owning = owning_;
    }
    // Texts longer than one request could carry are refused rather than sent in parts.
    const long maxBytes = (XExtendedMaxRequestSize(d) ? XExtendedMaxRequestSize(d) : XMaxRequestSize(d)) * 4 - 256;
    if (owning && request.selection == Atom(clipboard_)) {
        if (request.target == Atom(targets_)) {
            const Atom targets[] = {Atom(targets_), Atom(utf8_), XA_STRING};
            XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets), 3);
            reply.xselection.property = property;
        } else if (request.target == Atom(utf8_) || request.target == XA_STRING) {
            const std::string bytes = request.target == XA_STRING ? latin1OfUtf8(text) : text;
            if (long(bytes.size()) <= maxBytes) {
                XChangeProperty(d, request.requestor, property, request.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
                reply.xselection.property = property;
            }
        }
    }
    XSendEvent(d, request.requestor, False, NoEventMask, &reply);
    XFlush(d);
    return true;
}

}  // namespace gui
