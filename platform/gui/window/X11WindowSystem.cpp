/*
 * Runs the GUI's windows over one Xlib connection: it opens the display, creates child, pop-up and
 * dialog windows, copies pixels into them and turns X events into GUI events. The system and its
 * windows share a Connection, so a window has to be destroyed before the system that made it.
 * Events go from the connection through the input method, raw handlers, window lookup and drop
 * handling, and then to the translator or straight to the window. Xlib reports errors late, so
 * code that must know whether a request worked clears the last error, syncs or makes a round trip,
 * and then reads it. Waking the loop touches an eventfd and not Xlib, which lets other threads do
 * it.
 */
#include "platform/gui/window/X11WindowSystem.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/gui/clipboard/X11Clipboard.h"
#include "platform/gui/dialogs/NativeMessageBox.h"
#include "platform/gui/dnd/XdndTarget.h"
#include "platform/gui/window/PixelChannels.h"

namespace gui {

namespace {

// The code of the latest error on our connection; a newer error overwrites it. It is file-level
// because Xlib's handler carries no user pointer, and it means something only to code that zeroed
// it before its requests.
std::atomic<unsigned long> lastXError{0};
// Used only to tell our errors from those of other connections in the process; the handler
// compares the pointer and does not follow it.
std::atomic<Display*> ourDisplay{nullptr};
// The handler found in place when ours was installed; errors of other connections are passed to
// it.
XErrorHandler previousHandler = nullptr;

// Errors of our connection are kept; the host's go on to the handler it had.
int keepError(Display* display, XErrorEvent* error)
{
    // Xlib has one error handler per process, so errors of the host's own connections arrive here
    // too.
    if (display != ourDisplay.load() && previousHandler)
        return previousHandler(display, error);
    // Recording the code and returning keeps the process alive: Xlib's default handler would end
    // it on the first error, such as a request on a window the host has already destroyed.
    lastXError = error->error_code;
    return 0;
}

// Cursor-font shapes by kind (see NativeWindow.h).
constexpr unsigned kCursorShapes[kCursorKinds] = {XC_left_ptr,           XC_watch,
                                                  XC_sb_h_double_arrow, XC_sb_v_double_arrow,
                                                  XC_fleur,             XC_bottom_left_corner,
                                                  XC_bottom_right_corner, XC_left_ptr,
                                                  XC_circle,            XC_hand2};

// The window's parent and root; false when the server knows no such window.
bool parentOf(Display* d, Window window, Window& parent, Window& root)
{
    // XQueryTree allocates the list of children even though only the parent and root are wanted,
    // so it is freed here; it stays null for a window without children.
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, window, &root, &parent, &children, &count))
        return false;
    if (children)
        XFree(children);
    return true;
}

// Asks the server for the map, unmap and reparent events of every parent of the window up to
// the root (the host's windows among them), keeping what this connection selected there before.
bool watchParents(Display* d, Window window)
{
    Window current = window;
    // Climbs one parent per pass. With our window in a host window H, and H in a frame F below the
    // root, the passes select on H, then on F, then stop because F's parent is the root. The limit
    // of 64 bounds the round trips; reaching it counts as failure, so the caller tries again
    // later.
    for (int depth = 0; depth < 64; ++depth) {
        Window root = 0, parent = 0;
        if (!parentOf(d, current, parent, root))
            return false;
        if (!parent || parent == root)
            return true;
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(d, parent, &attributes))
            return false;
        // XSelectInput replaces this connection's whole mask for the window, so the old bits are
        // passed along with the new one. Other clients' selections are separate and not affected.
        if (!(attributes.your_event_mask & StructureNotifyMask))
            XSelectInput(d, parent, attributes.your_event_mask | StructureNotifyMask);
        current = parent;
    }
    return false;
}

}  // namespace

// What the system and its windows share for as long as the display is open. It owns the display,
// the wake-up descriptor, the cursors and the input method.
struct X11WindowSystem::Connection {
    Display* display = nullptr;
    // Stays negative when no eventfd could be made; the loop then waits on the display connection
    // alone, and wake() does nothing.
    int wakeFd = -1;
    // Filled on first use by setCursor and shared by all windows, so a window must not free one of
    // these.
    Cursor cursors[kCursorKinds] = {};
    // Kept between calls so that repeated paints of the same size do not allocate again.
    std::vector<uint32_t> pixels;  // putImage scratch
    std::unique_ptr<XdndTarget> xdnd;  // drops from other clients
    // At most one handler per window, which addRawHandler ensures.
    std::vector<std::pair<Window, RawHandler>> raw;
    XIM inputMethod = nullptr;
    // Remembers the attempt and not its success, so a failed open is not repeated at every
    // request.
    bool inputMethodTried = false;
    // Both are 0 until the first dialog is made; drainEvents takes a zero wmProtocols to mean that
    // no close message can match.
    Atom wmProtocols = 0, wmDeleteWindow = 0;  // the close button of our top-level windows

    ~Connection()
    {
        // The input method and the cursors belong to the display, so they have to go before it is
        // closed.
        if (inputMethod)
            XCloseIM(inputMethod);
        for (Cursor cursor : cursors)
            if (cursor)
                XFreeCursor(display, cursor);
        if (display)
            XCloseDisplay(display);
        if (wakeFd >= 0)
            close(wakeFd);
    }
};

// One native window. It owns the X window, its graphics context, its custom cursor and any
// colormap made for it, and it reaches the display through the system it refers to.
class X11Window : public NativeWindow {
public:
    // Takes over a window that already exists on the server; a colormap of 0 means there is none
    // to free. The caller attaches the object to the system afterwards.
    X11Window(X11WindowSystem& system, Window window, uintptr_t parent, Visual* visual, int depth, Colormap colormap,
              int width, int height)
        : NativeWindow(system, width, height), x11_(system), window_(window), parent_(parent), visual_(visual),
          depth_(depth), colormap_(colormap)
    {
        // Made on the window itself so that its depth matches, which XPutImage requires even when
        // the visual is not the default one.
        gc_ = XCreateGC(display(), window_, 0, nullptr);
    }

    ~X11Window() override
    {
        x11_.noteNativeCall();
        // Detached before anything is freed, so that event lookup can no longer find a window that
        // is half gone.
        x11_.detach(this);
        if (grabbed_)
            XUngrabPointer(display(), CurrentTime);
        if (keyboardGrabbed_)
            XUngrabKeyboard(display(), CurrentTime);
        if (customCursor_)
            XFreeCursor(display(), customCursor_);
        XFreeGC(display(), gc_);
        XDestroyWindow(display(), window_);
        if (colormap_)
            XFreeColormap(display(), colormap_);
        // Gone for every other client once this returns.
        XSync(display(), False);
    }

    Display* display() const { return x11_.x_->display; }
    Window window() const { return window_; }
    // Only records a size the server has reported; setSize is the one that asks for a change.
    void resized(int width, int height) { width_ = width, height_ = height; }

    uintptr_t handle() const override { return window_; }
    uintptr_t parentHandle() const override { return parent_; }

    bool setSize(int width, int height) override
    {
        x11_.noteNativeCall();
        // X does not allow a window with a zero width or height, and a negative value would turn
        // into a huge unsigned one.
        if (width <= 0 || height <= 0)
            return false;
        XResizeWindow(display(), window_, unsigned(width), unsigned(height));
        // Recorded before the server confirms it. The ConfigureNotify that follows then carries
        // the size already held, so drainEvents sends no kSize for a resize made here, only for
        // one made by someone else.
        width_ = width, height_ = height;
        XFlush(display());
        return true;
    }

    // Asked at every idle pass: the server is asked only after a map, unmap or reparent of this
    // window or a parent has come in since the last answer.
    bool isViewable() override
    {
        x11_.noteNativeCall();
        if (viewableKnown_)
            return viewable_;
        // Watching starts before the state is read: a change that falls between the two steps
        // still sends an event, which clears the cached answer.
        if (!parentsWatched_)
            parentsWatched_ = watchParents(display(), window_);
        XWindowAttributes attributes{};
        // When the server gives no attributes the window counts as viewable, and nothing is
        // cached, so the next call asks again.
        if (XGetWindowAttributes(display(), window_, &attributes) == 0)
            return true;
        // IsViewable means that the window and all its ancestors are mapped, which is why events
        // of the ancestors matter as well.
        viewable_ = attributes.map_state == IsViewable;
        // Without the parents' events the answer would go stale: asked again next time.
        viewableKnown_ = parentsWatched_;
        return viewable_;
    }

    // A map or unmap somewhere may have changed what shows; a reparent also changes the parents.
    void forgetViewable(bool reparented)
    {
        viewableKnown_ = false;
        // The new ancestors have not been asked for their events yet, so the next isViewable walks
        // up the tree again.
        if (reparented)
            parentsWatched_ = false;
    }

    // Translates the window's own corner (0, 0) into root coordinates, which stays right however
    // deeply the window is nested in a host.
    bool screenOrigin(int& x, int& y) override
    {
        x11_.noteNativeCall();
        Window child = 0;
        return XTranslateCoordinates(display(), window_, DefaultRootWindow(display()), 0, 0, &x, &y, &child) != 0;
    }

    bool pointerState(int& x, int& y, uint32_t& buttons) override
    {
        x11_.noteNativeCall();
        Window root, child;
        int rootX, rootY;
        unsigned mask = 0;
        // False when the pointer is on another screen than the window; buttons is then left as it
        // was.
        if (!XQueryPointer(display(), window_, &root, &child, &rootX, &rootY, &x, &y, &mask))
            return false;
        buttons = buttonBits(mask) | modifierBits(mask);
        return true;
    }

    bool buttonsSwapped() override
    {
        x11_.noteNativeCall();
        unsigned char map[16] = {};
        // Each map entry is the logical number of one physical button. The usual 1, 2, 3 gives
        // false; a left-handed 3, 2, 1 gives true. The count is checked first because a device
        // with fewer than three buttons has no right button to swap with.
        const int count = XGetPointerMapping(display(), map, 16);
        return count >= 3 && map[0] == 3;
    }

    bool grabPointer() override
    {
        x11_.noteNativeCall();
        const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
        // With owner_events False, pointer events are reported to this window even while the
        // pointer is over another one, so a drag can leave its bounds. The server refuses when
        // another client holds a grab or the window is not viewable, so the result has to be
        // checked.
        grabbed_ = XGrabPointer(display(), window_, False, mask, GrabModeAsync, GrabModeAsync, None, None,
                                CurrentTime) == GrabSuccess;
        return grabbed_;
    }

    void ungrabPointer() override
    {
        x11_.noteNativeCall();
        if (grabbed_)
            XUngrabPointer(display(), CurrentTime);
        grabbed_ = false;
        // Sent at once: a pointer that stays grabbed until the next pump would block the user's
        // clicks in other programs.
        XFlush(display());
    }

    bool hasGrab() const override { return grabbed_; }

    bool grabKeyboard() override
    {
        x11_.noteNativeCall();
        // Brings key events to this window without moving the input focus, for as long as the grab
        // lasts.
        keyboardGrabbed_ = XGrabKeyboard(display(), window_, False, GrabModeAsync, GrabModeAsync, CurrentTime) ==
                           GrabSuccess;
        return keyboardGrabbed_;
    }

    void ungrabKeyboard() override
    {
        x11_.noteNativeCall();
        if (keyboardGrabbed_)
            XUngrabKeyboard(display(), CurrentTime);
        keyboardGrabbed_ = false;
        XFlush(display());
    }

    void takeFocus() override
    {
        x11_.noteNativeCall();
        // With RevertToParent the focus falls back to the parent if this window stops being
        // viewable. The server rejects the request for a window that is not viewable; that shows
        // up only as a recorded error.
        XSetInputFocus(display(), window_, RevertToParent, CurrentTime);
        XFlush(display());
    }

    bool setCursor(int kind) override
    {
        x11_.noteNativeCall();
        // An unknown kind falls back to kind 0, the ordinary arrow, and does not fail.
        if (kind < 0 || kind >= kCursorKinds)
            kind = 0;
        // A reference into the shared cache, so a cursor made below is stored for the other
        // windows too.
        Cursor& cursor = x11_.x_->cursors[kind];
        if (!cursor)
            cursor = XCreateFontCursor(display(), kCursorShapes[kind]);
        if (!cursor)
            return false;
        XDefineCursor(display(), window_, cursor);
        XFlush(display());
        return true;
    }

    bool setCustomCursor(const uint8_t* rgba, int width, int height, int hotX, int hotY) override
    {
        x11_.noteNativeCall();
        if (!rgba || width <= 0 || height <= 0)
            return false;
        XcursorImage* image = XcursorImageCreate(width, height);
        if (!image)
            return false;
        // The hot spot has to lie inside the image: for a width of 32, a hotX of 40 becomes 31 and
        // one of -3 becomes 0.
        image->xhot = XcursorDim(std::min(std::max(hotX, 0), width - 1));
        image->yhot = XcursorDim(std::min(std::max(hotY, 0), height - 1));
        // Xcursor takes premultiplied ARGB, as the bitmap holds it.
        for (int k = 0; k < width * height; ++k) {
            // The bytes are red, green, blue, alpha with no padding between rows. The bytes 10 20
            // 30 FF (hex) become the word 0xFF102030.
            const uint8_t* p = rgba + size_t(k) * 4;
            image->pixels[k] = (XcursorPixel(p[3]) << 24) | (XcursorPixel(p[0]) << 16) | (XcursorPixel(p[1]) << 8) | p[2];
        }
        const Cursor cursor = XcursorImageLoadCursor(display(), image);
        XcursorImageDestroy(image);
        if (!cursor)
            return false;
        // The new cursor is set before the old one is freed, so the window is not left without
        // one, and a failed load above leaves the old cursor in place.
        XDefineCursor(display(), window_, cursor);
        if (customCursor_)
            XFreeCursor(display(), customCursor_);
        customCursor_ = cursor;
        XFlush(display());
        return true;
    }

    // Sends a key the GUI did not use to the host's top-level window. Only the kind, the virtual
    // key and the three modifier bits of the event are used.
    bool postKeyToTopLevel(const GuiEvent& key) override
    {
        x11_.noteNativeCall();
        // The top-most ancestor below the root.
        Window current = window_, top = window_;
        for (;;) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display(), current, &root, &parent, &children, &count))
                return false;
            if (children)
                XFree(children);
            if (parent == root || parent == 0)
                break;
            top = current = parent;
        }
        XEvent event{};
        event.xkey.type = key.kind == EventKind::kKeyUp ? KeyRelease : KeyPress;
        event.xkey.display = display();
        event.xkey.window = top;
        event.xkey.root = DefaultRootWindow(display());
        event.xkey.subwindow = None;
        event.xkey.time = CurrentTime;
        event.xkey.same_screen = True;
        // The reverse of reading modifiers from an event: shift and control together give
        // ShiftMask | ControlMask.
        event.xkey.state = ((key.buttons & kModifierShift) ? ShiftMask : 0) |
                           ((key.buttons & kModifierControl) ? ControlMask : 0) |
                           ((key.buttons & kModifierAlt) ? Mod1Mask : 0);
        // An X key event carries a keycode of the current keyboard map, so the virtual key goes to
        // a keysym first and from there to a keycode.
        event.xkey.keycode = XKeysymToKeycode(display(), keysymOfVirtualKey(key.virtualKey));
        // With propagation on, the event climbs to an ancestor if no client selected keys on the
        // window. A nonzero status says only that the event could be sent, not that the host acted
        // on it.
        const Status sent = XSendEvent(display(), top, True,
                                       key.kind == EventKind::kKeyUp ? KeyReleaseMask : KeyPressMask, &event);
        XFlush(display());
        return sent != 0;
    }

    // Converts the rows to the visual's pixel layout in the shared scratch buffer and sends them
    // to the window. Alpha is dropped, so the caller has to pass pixels that are already blended.
    bool putImage(int x, int y, int width, int height, const uint8_t* rgba, int stride) override
    {
        x11_.noteNativeCall();
        // A stride may exceed the row, for padding or for a part of a larger bitmap, but may not
        // be shorter: a width of 100 needs at least 400 bytes. Only TrueColor visuals have fixed
        // channel masks from which a pixel can be put together.
        if (!rgba || width <= 0 || height <= 0 || stride < width * 4 || visual_->c_class != TrueColor)
            return false;
        std::vector<uint32_t>& pixels = x11_.x_->pixels;
        pixels.resize(size_t(width) * size_t(height));
        // The channel positions come from the visual because servers differ in their order. With
        // shifts of 16, 8 and 0, the bytes 11 22 33 (hex) become 0x112233.
        const int rs = channelShiftOf(visual_->red_mask);
        const int gs = channelShiftOf(visual_->green_mask);
        const int bs = channelShiftOf(visual_->blue_mask);
        for (int row = 0; row < height; ++row) {
            const uint8_t* src = rgba + size_t(row) * size_t(stride);
            uint32_t* dst = pixels.data() + size_t(row) * size_t(width);
            for (int col = 0; col < width; ++col, src += 4)
                dst[col] = (uint32_t(src[0]) << rs) | (uint32_t(src[1]) << gs) | (uint32_t(src[2]) << bs);
        }
        // The image borrows the scratch buffer and copies nothing; the row length of width * 4
        // matches the rows packed above without gaps.
        XImage* image = XCreateImage(display(), visual_, unsigned(depth_), ZPixmap, 0,
                                     reinterpret_cast<char*>(pixels.data()), unsigned(width), unsigned(height), 32,
                                     width * 4);
        if (!image)
            return false;
        // The values are host-order 32-bit words; Xlib converts for the server.
        image->byte_order = LSBFirst;
        image->bitmap_bit_order = LSBFirst;
        XPutImage(display(), window_, gc_, image, 0, 0, x, y, unsigned(width), unsigned(height));
        // XDestroyImage frees the data along with the image, and this memory belongs to the
        // vector.
        image->data = nullptr;  // ours
        XDestroyImage(image);
        XFlush(display());
        return true;
    }

private:
    X11WindowSystem& x11_;
    Window window_;
    // The parent given at creation; a later reparent does not change it.
    uintptr_t parent_;
    Visual* visual_;
    int depth_;
    Colormap colormap_;  // ours, for a visual of the caller's choice
    GC gc_ = nullptr;
    Cursor customCursor_ = 0;
    // The server's answer to the last grab request; ungrabbing and destruction send a release only
    // when it is true.
    bool grabbed_ = false;
    bool keyboardGrabbed_ = false;
    // Means something only while viewableKnown_ is true.
    bool viewable_ = true;
    bool viewableKnown_ = false;
    bool parentsWatched_ = false;
};

// Returns null when Xlib cannot be readied for threads or the display does not open, so the caller
// can fall back to another system.
std::unique_ptr<X11WindowSystem> X11WindowSystem::open(const char* displayName)
{
    // XInitThreads has to come before the Xlib calls it is to protect; the static makes it run
    // once, however often a display is opened.
    static const bool threadsReady = XInitThreads() != 0;
    if (!threadsReady)
        return nullptr;
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(displayName);
    if (!connection->display)
        return nullptr;
    // Non-blocking, so that drainEvents can read it when nobody has written; close-on-exec, so
    // that programs started by the process do not inherit it.
    connection->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    ourDisplay = connection->display;
    XErrorHandler previous = XSetErrorHandler(keepError);
    // On a second open the handler already in place is ours. Storing it as the previous one would
    // make keepError call itself without end for errors of other connections.
    if (previous != keepError)
        previousHandler = previous;
    return std::unique_ptr<X11WindowSystem>(new X11WindowSystem(std::move(connection)));
}

X11WindowSystem::X11WindowSystem(std::unique_ptr<Connection> connection) : x_(std::move(connection))
{
    // Made in the body, after the connection is in place, because each clipboard is handed the
    // system itself.
    clipboard_ = std::make_unique<X11Clipboard>(*this);
    primary_ = std::make_unique<X11Clipboard>(*this, X11Clipboard::Selection::kPrimary);
}

X11WindowSystem::~X11WindowSystem()
{
    forgetNativeMessageBoxes(*this);
    // The clipboard's window goes while the connection is still open.
    clipboard_.reset();
    primary_.reset();
}

unsigned long X11WindowSystem::lastError() const
{
    // Reading also clears: a second call returns 0 unless another error has come in.
    return lastXError.exchange(0);
}

void* X11WindowSystem::display() const
{
    return x_->display;
}

void X11WindowSystem::addRawHandler(unsigned long window, RawHandler handler)
{
    // The new handler replaces any earlier one for the window, so an event goes to one handler at
    // most.
    removeRawHandler(window);
    x_->raw.emplace_back(Window(window), std::move(handler));
}

void X11WindowSystem::removeRawHandler(unsigned long window)
{
    // Does nothing when the window has no handler.
    auto& raw = x_->raw;
    raw.erase(std::remove_if(raw.begin(), raw.end(), [window](const auto& entry) { return entry.first == window; }),
              raw.end());
}

// Opened on first request and kept until the connection closes; null when neither attempt worked.
// Once one is open, drainEvents offers it every event first.
void* X11WindowSystem::inputMethod()
{
    noteNativeCall();
    if (!x_->inputMethodTried) {
        x_->inputMethodTried = true;
        // The user's input method first, then Xlib's own compose-only one.
        XSetLocaleModifiers("");
        x_->inputMethod = XOpenIM(x_->display, nullptr, nullptr, nullptr);
        if (!x_->inputMethod) {
            XSetLocaleModifiers("@im=none");
            x_->inputMethod = XOpenIM(x_->display, nullptr, nullptr, nullptr);
        }
    }
    return x_->inputMethod;
}

void X11WindowSystem::wake()
{
    // No Xlib here: any thread may wake the loop.
    if (x_->wakeFd >= 0) {
        // An eventfd adds up what is written: three wakes before the next drain make a count of 3,
        // which a single read clears. The result of the write can be ignored, since it would be
        // refused only when the counter is full, and the descriptor is readable then anyway.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(x_->wakeFd, &one, sizeof one);
    }
}

std::vector<int> X11WindowSystem::eventDescriptors() const
{
    // The wake-up too: a host loop that watches both runs posted work as soon as it is posted.
    if (x_->wakeFd >= 0)
        return {ConnectionNumber(x_->display), x_->wakeFd};
    return {ConnectionNumber(x_->display)};
}

std::unique_ptr<NativeWindow> X11WindowSystem::createChild(uintptr_t parent, int width, int height, uintptr_t visualId)
{
    noteNativeCall();
    Display* d = x_->display;
    if (!parent || width <= 0 || height <= 0)
        return nullptr;
    const int screen = DefaultScreen(d);
    Visual* visual = DefaultVisual(d, screen);
    int depth = DefaultDepth(d, screen);
    Colormap colormap = 0;
    // A visual of the caller's choice has to be looked up to learn its depth; an id the server
    // does not know gives null.
    if (visualId) {
        XVisualInfo wanted{};
        wanted.visualid = VisualID(visualId);
        int count = 0;
        XVisualInfo* found = XGetVisualInfo(d, VisualIDMask, &wanted, &count);
        if (!found)
            return nullptr;
        // The visual outlives the list freed below, since it belongs to the display and the list
        // only points to it.
        visual = found->visual;
        depth = found->depth;
        XFree(found);
        // A window whose visual differs from its parent's needs a colormap of that same visual,
        // otherwise the server refuses to create it.
        colormap = XCreateColormap(d, Window(parent), visual, AllocNone);
    }
    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | LeaveWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask;
    attributes.background_pixel = 0;
    // Set explicitly because the default copies the parent's border, which is an error when the
    // depths differ.
    attributes.border_pixel = 0;
    unsigned long mask = CWEventMask | CWBackPixel | CWBorderPixel;
    if (colormap) {
        attributes.colormap = colormap;
        mask |= CWColormap;
    }
    // Cleared so that the check after the sync sees only errors of the requests in between.
    // XCreateWindow hands out an id before the server has answered, so a nonzero window alone
    // proves nothing.
    lastXError = 0;
    const Window window = XCreateWindow(d, Window(parent), 0, 0, unsigned(width), unsigned(height), 0, depth,
                                        InputOutput, visual, mask, &attributes);
    XSync(d, False);
    if (!window || lastXError != 0) {
        if (window && lastXError == 0)
            XDestroyWindow(d, window);
        if (colormap)
            XFreeColormap(d, colormap);
        return nullptr;
    }
    // Made with the first child window and shared by later ones; pop-ups and dialogs are not
    // registered for drops.
    if (!x_->xdnd)
        x_->xdnd = std::make_unique<XdndTarget>(d);
    x_->xdnd->makeAware(window);
    XMapWindow(d, window);
    XSync(d, False);
    auto created = std::make_unique<X11Window>(*this, window, parent, visual, depth, colormap, width, height);
    // The sync above keeps the events it reads in the queue, so the first Expose is still there
    // when the next drain finds the window in the list.
    attach(created.get());
    return created;
}

std::unique_ptr<NativeWindow> X11WindowSystem::createPopup(int x, int y, int width, int height)
{
    noteNativeCall();
    Display* d = x_->display;
    if (width <= 0 || height <= 0)
        return nullptr;
    const int screen = DefaultScreen(d);
    XSetWindowAttributes attributes{};
    // Tells the window manager to leave the window alone, which keeps it exactly at the given
    // place and without a frame.
    attributes.override_redirect = True;
    // A hint that the server may keep the pixels underneath, which spares the windows below a
    // repaint when the pop-up closes.
    attributes.save_under = True;
    attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | KeyPressMask | KeyReleaseMask;
    attributes.background_pixel = WhitePixel(d, screen);
    attributes.border_pixel = 0;
    lastXError = 0;
    const Window window =
        XCreateWindow(d, RootWindow(d, screen), x, y, unsigned(width), unsigned(height), 0, DefaultDepth(d, screen),
                      InputOutput, DefaultVisual(d, screen),
                      CWOverrideRedirect | CWSaveUnder | CWEventMask | CWBackPixel | CWBorderPixel, &attributes);
    XSync(d, False);
    if (!window || lastXError != 0) {
        if (window && lastXError == 0)
            XDestroyWindow(d, window);
        return nullptr;
    }
    XMapRaised(d, window);
    // Viewable once the server has mapped it: grabs need that.
    XSync(d, False);
    // The default visual uses the root's colormap, so 0 is passed and the window frees none.
    auto created = std::make_unique<X11Window>(*this, window, uintptr_t(RootWindow(d, screen)), DefaultVisual(d, screen),
                                               DefaultDepth(d, screen), 0, width, height);
    attach(created.get());
    return created;
}

namespace {

// The child of the root that holds the window (its top-level), or the window when the walk fails.
Window topLevelWindowOf(Display* d, Window window)
{
    Window current = window;
    // Climbs until the next parent is the root: for a window in H, in a frame F below the root,
    // the result is F. Asked about the root itself, it returns the root, which has no parent.
    for (int depth = 0; depth < 64 && current; ++depth) {
        Window root = 0, parent = 0;
        if (!parentOf(d, current, parent, root))
            return window;
        if (!parent || parent == root)
            return current;
        current = parent;
    }
    return window;
}

}  // namespace

uintptr_t X11WindowSystem::topLevelOf(uintptr_t window)
{
    noteNativeCall();
    if (!window)
        return 0;
    lastXError = 0;
    const Window found = topLevelWindowOf(x_->display, Window(window));
    // The walk returns the window itself on failure, so the error tells the two cases apart. No
    // sync is needed: each step waits for the server's reply, and an error has arrived by then.
    return lastXError == 0 ? uintptr_t(found) : 0;
}

int X11WindowSystem::makeProcessWindowsTransient(int processId, uintptr_t owner)
{
    noteNativeCall();
    Display* d = x_->display;
    if (processId <= 0 || !owner)
        return 0;
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    lastXError = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return 0;
    int marked = 0;
    for (unsigned i = 0; i < count; ++i) {
        const Window window = children[i];
        // A window cannot be transient for itself, and the owner may belong to the same process.
        if (window == Window(owner))
            continue;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* value = nullptr;
        // Reads one 32-bit item. The type, format and count are all checked because any client may
        // store anything under this name.
        const bool hasPid = XGetWindowProperty(d, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                               &remaining, &value) == Success &&
                            value && type == XA_CARDINAL && format == 32 && items == 1;
        // Xlib hands out format 32 data as an array of long, also where a long has 64 bits, so the
        // value is read as one.
        const bool ours = hasPid && long(*reinterpret_cast<unsigned long*>(value)) == processId;
        // Freed before the decision below, because memory can be returned even when the property
        // has the wrong type or no items.
        if (value)
            XFree(value);
        if (!ours)
            continue;
        XWindowAttributes attributes{};
        Window transientFor = 0;
        // A window that is shown: toolkits keep unmapped leader windows that no one sees.
        if (!XGetWindowAttributes(d, window, &attributes) || attributes.map_state != IsViewable ||
            attributes.override_redirect || XGetTransientForHint(d, window, &transientFor))
            continue;
        // Only windows without the hint get here, so a dialog's own children keep the parent their
        // program gave them, and a second call marks nothing twice.
        XSetTransientForHint(d, window, Window(owner));
        ++marked;
    }
    if (children)
        XFree(children);
    // A window that went meanwhile only makes an error that is dropped.
    XSync(d, False);
    lastXError = 0;
    return marked;
}

std::unique_ptr<NativeWindow> X11WindowSystem::createDialog(uintptr_t owner, int width, int height,
                                                           const std::string& title)
{
    noteNativeCall();
    Display* d = x_->display;
    if (width <= 0 || height <= 0)
        return nullptr;
    const int screen = DefaultScreen(d);
    const Window root = RootWindow(d, screen);
    lastXError = 0;
    Window transientFor = owner ? topLevelWindowOf(d, Window(owner)) : 0;
    // An owner that no longer exists raises an error during the walk; the dialog is then made as
    // if it had none.
    if (lastXError != 0)
        transientFor = 0;
    // Over the owner's top-level window when there is one, else in the middle of the screen.
    int x = (DisplayWidth(d, screen) - width) / 2, y = (DisplayHeight(d, screen) - height) / 2;
    XWindowAttributes ownerAttributes{};
    if (transientFor && XGetWindowAttributes(d, transientFor, &ownerAttributes)) {
        // The top-level window's position is relative to the root, so it serves as screen
        // coordinates. An 800x600 owner at (100, 50) puts a 400x200 dialog at x = 100 + 200 = 300
        // and y = 50 + 200 = 250.
        x = ownerAttributes.x + (ownerAttributes.width - width) / 2;
        y = ownerAttributes.y + (ownerAttributes.height - height) / 2;
    }
    // Keeps the title and left edge reachable: a 400 wide dialog over a 300 wide owner at x = 0
    // would start at -50, and starts at 0.
    x = std::max(0, x), y = std::max(0, y);

    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | KeyPressMask | KeyReleaseMask | FocusChangeMask;
    attributes.background_pixel = WhitePixel(d, screen);
    attributes.border_pixel = 0;
    lastXError = 0;
    const Window window = XCreateWindow(d, root, x, y, unsigned(width), unsigned(height), 0, DefaultDepth(d, screen),
                                        InputOutput, DefaultVisual(d, screen),
                                        CWEventMask | CWBackPixel | CWBorderPixel, &attributes);
    XSync(d, False);
    if (!window || lastXError != 0) {
        if (window && lastXError == 0)
            XDestroyWindow(d, window);
        return nullptr;
    }
    // The hints and properties from here on are set before the window is mapped, since a window
    // manager reads them when it first sees the window.
    if (transientFor)
        XSetTransientForHint(d, window, transientFor);
    XSizeHints* hints = XAllocSizeHints();
    if (hints) {
        // A fixed size at a chosen place.
        hints->flags = PPosition | PMinSize | PMaxSize;
        hints->x = x, hints->y = y;
        // Equal minimum and maximum sizes are how a window manager is told that the user may not
        // resize the window.
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
        XSetWMNormalHints(d, window, hints);
        XFree(hints);
    }
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    // The title is stored twice: the plain name for older window managers, and the UTF-8 property,
    // which takes its length from the string, for those that know it.
    XStoreName(d, window, title.c_str());
    XChangeProperty(d, window, XInternAtom(d, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
    const Atom dialogType = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    // Format 32 data is passed as an array of long, which is the size of an Atom, so its address
    // can be given directly.
    XChangeProperty(d, window, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialogType), 1);
    // Asked of the server once per connection and reused by later dialogs; drainEvents compares
    // close messages with these.
    if (!x_->wmProtocols) {
        x_->wmProtocols = XInternAtom(d, "WM_PROTOCOLS", False);
        x_->wmDeleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    }
    // Without the protocol a window manager's close button would end our whole connection.
    XSetWMProtocols(d, window, &x_->wmDeleteWindow, 1);
    XMapRaised(d, window);
    XSync(d, False);
    auto created = std::make_unique<X11Window>(*this, window, uintptr_t(root), DefaultVisual(d, screen),
                                               DefaultDepth(d, screen), 0, width, height);
    attach(created.get());
    return created;
}

bool X11WindowSystem::screenSize(int& width, int& height)
{
    noteNativeCall();
    Display* d = x_->display;
    // Taken from what Xlib learned when the display opened, so there is no round trip and no
    // failure to report.
    width = DisplayWidth(d, DefaultScreen(d));
    height = DisplayHeight(d, DefaultScreen(d));
    return true;
}

// Empties the event queue and routes each event to the first stage that takes it. The count covers
// events taken by raw handlers or delivered to windows; those used by the input method or by
// drops, and plain exposures, are not in it.
int X11WindowSystem::drainEvents()
{
    noteNativeCall();
    Display* d = x_->display;
    if (x_->wakeFd >= 0) {
        // Reading resets the wake-up count to 0, and it happens before the events are handled: a
        // wake that comes in during this drain makes the descriptor readable again and is not
        // lost.
        uint64_t count;
        [[maybe_unused]] const ssize_t read_ = read(x_->wakeFd, &count, sizeof count);
    }
    int delivered = 0;
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        // The input method takes the key events it composes from.
        if (x_->inputMethod && XFilterEvent(&event, None))
            continue;
        if (event.type == MappingNotify) {
            // A changed keyboard map reaches every client: keysyms follow it.
            XRefreshKeyboardMapping(&event.xmapping);
            continue;
        }
        // Every window forgets its answer, because the event names only the window that changed,
        // which may be a host window above any of ours. The event then goes on to the routing
        // below.
        if (event.type == MapNotify || event.type == UnmapNotify || event.type == ReparentNotify)
            for (NativeWindow* window : windows_)
                static_cast<X11Window*>(window)->forgetViewable(event.type == ReparentNotify);
        // Copied before it is called, since a handler may add or remove handlers and so change the
        // list it came from.
        RawHandler raw;
        for (const auto& entry : x_->raw)
            if (entry.first == event.xany.window)
                raw = entry.second;
        if (raw && raw(event)) {
            ++delivered;
            continue;
        }
        X11Window* target = nullptr;
        for (NativeWindow* window : windows_)
            if (window->handle() == event.xany.window)
                target = static_cast<X11Window*>(window);
        // Events of host windows watched only for isViewable, and of windows already detached, end
        // here.
        if (!target)
            continue;
        // Drop messages are taken before the switches so that they are not read as other client
        // messages.
        if (x_->xdnd && x_->xdnd->handle(event))
            continue;
        RawInput input;
        // Input goes through the translator in the first switch; everything else falls to the
        // second. A continue inside either switch moves on to the next event of the loop.
        bool isInput = true;
        switch (event.type) {
        case ButtonPress:
        case ButtonRelease:
            input.type = event.type == ButtonPress ? RawInput::kButtonPress : RawInput::kButtonRelease;
            input.x = event.xbutton.x, input.y = event.xbutton.y;
            input.rootX = event.xbutton.x_root, input.rootY = event.xbutton.y_root;
            input.state = event.xbutton.state;
            input.button = event.xbutton.button;
            input.timeMs = event.xbutton.time;
            break;
        case MotionNotify:
            input.type = RawInput::kMotion;
            input.x = event.xmotion.x, input.y = event.xmotion.y;
            input.rootX = event.xmotion.x_root, input.rootY = event.xmotion.y_root;
            input.state = event.xmotion.state;
            input.timeMs = event.xmotion.time;
            break;
        case LeaveNotify:
            // Grabs and ungrabs also leave; only a real exit counts.
            if (event.xcrossing.mode != NotifyNormal)
                continue;
            input.type = RawInput::kLeave;
            input.x = event.xcrossing.x, input.y = event.xcrossing.y;
            input.rootX = event.xcrossing.x_root, input.rootY = event.xcrossing.y_root;
            input.state = event.xcrossing.state;
            input.timeMs = event.xcrossing.time;
            break;
        case KeyPress:
        case KeyRelease: {
            input.type = event.type == KeyPress ? RawInput::kKeyPress : RawInput::kKeyRelease;
            input.state = event.xkey.state;
            input.timeMs = event.xkey.time;
            // Index 0 is the key without shift, so a key keeps the same keysym whatever modifiers
            // are held; those travel in the state.
            KeySym keysym = XLookupKeysym(&event.xkey, 0);
            // Keypad keys give their digits while num lock is on.
            if (keysym >= XK_KP_Home && keysym <= XK_KP_Delete && (event.xkey.state & Mod2Mask))
                keysym = XLookupKeysym(&event.xkey, 1);
            input.keysym = uint32_t(keysym);
            break;
        }
        default:
            isInput = false;
            break;
        }
        if (isInput) {
            // The translator may give nothing for an event; it is then dropped and not counted.
            if (const std::optional<GuiEvent> translated = translator_.translate(input)) {
                // Goes through the modal check, so input for a window blocked by a modal loop
                // waits there.
                deliverInput(target, *translated);
                ++delivered;
            }
            continue;
        }
        GuiEvent other;
        switch (event.type) {
        case Expose:
            // Turns a position and size into two corners: an exposure at (10, 20) of 30x40 becomes
            // (10, 20, 40, 60). This only adds damage; the pump paints it later.
            target->invalidate(event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                               event.xexpose.y + event.xexpose.height);
            break;
        case ConfigureNotify:
            // The server also sends this event for plain moves, and after our own setSize; only a
            // size that differs from the recorded one matters.
            if (event.xconfigure.width != target->width() || event.xconfigure.height != target->height()) {
                target->resized(event.xconfigure.width, event.xconfigure.height);
                other.kind = EventKind::kSize;
                other.right = event.xconfigure.width;
                other.bottom = event.xconfigure.height;
                // Size and focus changes go directly to the window, not through deliverInput, so a
                // window blocked by a modal loop still follows its real state.
                target->deliver(other);
                // The whole window is damaged because a new size can move everything in it.
                target->invalidate(0, 0, event.xconfigure.width, event.xconfigure.height);
                ++delivered;
            }
            break;
        case FocusIn:
        case FocusOut:
            other.kind = event.type == FocusIn ? EventKind::kFocusIn : EventKind::kFocusOut;
            target->deliver(other);
            ++delivered;
            break;
        case ClientMessage:
            // Without the first test, a message of type 0 would match before any dialog has set
            // the atoms.
            if (x_->wmProtocols && event.xclient.message_type == x_->wmProtocols &&
                Atom(event.xclient.data.l[0]) == x_->wmDeleteWindow) {
                other.kind = EventKind::kClose;
                // Sent the way input is, so that a window blocked by a modal loop is not closed
                // under it.
                deliverInput(target, other);
                ++delivered;
            }
            break;
        default:
            break;
        }
    }
    return delivered;
}

void X11WindowSystem::waitForEvents(int timeoutMs)
{
    noteNativeCall();
    Display* d = x_->display;
    // Requests still in Xlib's buffer have to leave before the wait, or the server could not
    // answer them while we sleep.
    XFlush(d);
    // Events Xlib has already read sit in its own queue and no longer make the connection
    // readable, so poll would sleep although there is work.
    if (XPending(d) > 0)
        return;
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {x_->wakeFd, POLLIN, 0}};
    // The second entry is left out when there is no wake-up descriptor. The result is ignored:
    // input, a wake, the timeout and a signal all just end the wait, and the pump that follows
    // finds out what there is to do.
    poll(fds, x_->wakeFd >= 0 ? 2 : 1, timeoutMs);
}

int X11WindowSystem::endPump()
{
    noteNativeCall();
    Display* d = x_->display;
    XFlush(d);
    // A paint's round trips may have read events into the queue, where poll() cannot see them.
    return XEventsQueued(d, QueuedAlready) > 0 ? drainEvents() : 0;
}

// The inverse of virtualKeyOfKeysym, found by trying keysyms until one maps back to the virtual
// key, so the two cannot drift apart for the keys searched here. The first match wins, which makes
// the order of the groups part of the result. It returns 0 when no keysym fits.
uint32_t keysymOfVirtualKey(uint8_t virtualKey)
{
    // Letters are computed directly as lower case, the keysym of the key without shift: 0x43
    // becomes XK_c. Shift is sent separately in the event's state.
    if (virtualKey >= 0x41 && virtualKey <= 0x5A)
        return uint32_t(XK_a + (virtualKey - 0x41));
    static const uint32_t kCandidates[] = {XK_BackSpace, XK_Tab, XK_Clear, XK_Return, XK_Pause, XK_Scroll_Lock,
                                           XK_Escape, XK_space, XK_Prior, XK_Next, XK_End, XK_Home, XK_Left,
                                           XK_Up, XK_Right, XK_Down, XK_Select, XK_Print, XK_Execute, XK_Insert,
                                           XK_Delete, XK_Help, XK_Num_Lock, XK_Shift_L, XK_Control_L, XK_Alt_L};
    for (uint32_t keysym : kCandidates)
        if (virtualKeyOfKeysym(keysym) == virtualKey)
            return keysym;
    for (uint32_t keysym = XK_0; keysym <= XK_9; ++keysym)
        if (virtualKeyOfKeysym(keysym) == virtualKey)
            return keysym;
    // Searched after the digits of the main row, so a virtual key that both could produce resolves
    // to the main row. The range also holds the keypad's operators.
    for (uint32_t keysym = XK_KP_Multiply; keysym <= XK_KP_9; ++keysym)
        if (virtualKeyOfKeysym(keysym) == virtualKey)
            return keysym;
    for (uint32_t keysym = XK_F1; keysym <= XK_F12; ++keysym)
        if (virtualKeyOfKeysym(keysym) == virtualKey)
            return keysym;
    return 0;
}

}  // namespace gui
