/*
 * Opens a plain top-level X11 window to act as a host's window, then inspects and drives whatever
 * child windows are put inside it. Opening makes a display connection of its own, which every
 * later call uses and the destructor closes. The calls that read back wait for the server's
 * answer, while those that only send requests flush them at the end. The last function stands
 * apart from the window and works on the libraries loaded in the process.
 */
#include "platform/gui/window/HostTopLevel.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <link.h>

#include "platform/gui/window/PixelChannels.h"

namespace gui {

std::unique_ptr<HostTopLevel> HostTopLevel::open(int width, int height, const std::string& title, std::string& error)
{
    // Checked before the casts to unsigned below, where a negative size would turn into a huge
    // one.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        error = "the editor reports no usable size (" + std::to_string(width) + " x " + std::to_string(height) + ")";
        return nullptr;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        error = "no X display to open the editor on (is DISPLAY set?)";
        return nullptr;
    }
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, unsigned(width),
                                              unsigned(height), 0, BlackPixel(display, screen),
                                              BlackPixel(display, screen));
    if (!window) {
        XCloseDisplay(display);
        error = "the host window could not be made";
        return nullptr;
    }
    XStoreName(display, window, title.c_str());
    // Must come before the map request: without StructureNotifyMask no MapNotify would arrive and
    // the loop below would wait forever.
    XSelectInput(display, window, StructureNotifyMask | ExposureMask);
    XMapWindow(display, window);
    // Mapped before the editor opens in it.
    XEvent event;
    // Blocks until the server reports this window mapped; other events read on the way are
    // dropped.
    do
        XNextEvent(display, &event);
    while (event.type != MapNotify || event.xmap.window != window);
    std::unique_ptr<HostTopLevel> host(new HostTopLevel());
    host->display_ = display;
    host->window_ = window;
    return host;
}

HostTopLevel::~HostTopLevel()
{
    auto* display = static_cast<Display*>(display_);
    if (!display)
        return;
    XDestroyWindow(display, Window(window_));
    XCloseDisplay(display);
}

void HostTopLevel::sync()
{
    auto* display = static_cast<Display*>(display_);
    // False keeps the queued events, so the loop below reads and discards them; otherwise the
    // events selected in open would pile up.
    XSync(display, False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

bool HostTopLevel::capture(int& width, int& height, std::vector<uint8_t>& rgba)
{
    auto* display = static_cast<Display*>(display_);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, Window(window_), &attributes))
        return false;
    XImage* image = XGetImage(display, Window(window_), 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return false;
    // The masks give each channel's place in the pixel: with a red mask of 0xff0000 the shift is
    // 16, so the pixel 0x336699 yields red 0x33. The casts below cut off the channels above, which
    // takes channels to be eight bits wide.
    const int rs = channelShiftOf(image->red_mask);
    const int gs = channelShiftOf(image->green_mask);
    const int bs = channelShiftOf(image->blue_mask);
    width = attributes.width;
    height = attributes.height;
    rgba.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long value = XGetPixel(image, x, y);
            uint8_t* p = rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
            p[0] = uint8_t(value >> rs);
            p[1] = uint8_t(value >> gs);
            p[2] = uint8_t(value >> bs);
            p[3] = 255;
        }
    // Frees the pixel data along with the image structure.
    XDestroyImage(image);
    return true;
}

std::vector<HostTopLevel::ChildSize> HostTopLevel::children()
{
    auto* display = static_cast<Display*>(display_);
    std::vector<ChildSize> sizes;
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, Window(window_), &root, &parent, &list, &count))
        return sizes;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // A child whose attributes cannot be read is left out, so the result may be shorter than
        // the server's list.
        if (XGetWindowAttributes(display, list[i], &attributes))
            sizes.push_back({attributes.width, attributes.height});
    }
    // The list stays null when the window has no children.
    if (list)
        XFree(list);
    return sizes;
}

void HostTopLevel::exposeChildren()
{
    auto* display = static_cast<Display*>(display_);
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, Window(window_), &root, &parent, &list, &count))
        return;
    for (unsigned i = 0; i < count; ++i)
        XClearArea(display, list[i], 0, 0, 0, 0, True);
    if (list)
        XFree(list);
    XFlush(display);
}

namespace {

void sendButton(Display* display, Window target, int type, int x, int y, int rootX, int rootY)
{
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.display = display;
    event.xbutton.window = target;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.subwindow = None;
    event.xbutton.time = CurrentTime;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.x_root = rootX;
    event.xbutton.y_root = rootY;
    event.xbutton.button = Button1;
    // X reports the buttons held before the event: none at the press, the left one at the release.
    event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
    event.xbutton.same_screen = True;
    // With propagation on, an event that no client selected on the target goes up to the nearest
    // ancestor where one did.
    XSendEvent(display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
}

}  // namespace

bool HostTopLevel::click(int x, int y)
{
    auto* display = static_cast<Display*>(display_);
    Window target = Window(window_);
    int localX = x, localY = y;
    // Down to the deepest mapped child under the point.
    for (;;) {
        Window child = None, unused = None;
        int childX = 0, childY = 0;
        // Source and destination are the same window, so the call only serves to name the child
        // under the point.
        if (!XTranslateCoordinates(display, target, target, localX, localY, &childX, &childY, &child) ||
            child == None)
            break;
        // Moves the point into the child's coordinates: (30, 40) becomes (20, 30) in a borderless
        // child placed at (10, 10).
        XTranslateCoordinates(display, target, child, localX, localY, &childX, &childY, &unused);
        target = child;
        localX = childX;
        localY = childY;
    }
    if (target == Window(window_))
        return false;
    int rootX = 0, rootY = 0;
    Window ignored = None;
    // Starts from the original x and y, as localX and localY now belong to the target.
    XTranslateCoordinates(display, Window(window_), DefaultRootWindow(display), x, y, &rootX, &rootY, &ignored);
    sendButton(display, target, ButtonPress, localX, localY, rootX, rootY);
    sendButton(display, target, ButtonRelease, localX, localY, rootX, rootY);
    XFlush(display);
    return true;
}

void keepLoadedGlDrivers()
{
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.size() > 7 && name.compare(name.size() - 7, 7, "_dri.so") == 0)
                static_cast<std::vector<std::string>*>(found)->push_back(name);
            // Zero lets the walk go on to the next library.
            return 0;
        },
        &drivers);
    // Only those already loaded; the handles are kept on purpose.
    for (const std::string& driver : drivers)
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace gui
