/*
 * Input goes into the X server through XTest on a connection of its own, and the code under test
 * receives it on its connection, as from a real pointer or keyboard. What comes of it is read back
 * as window pixels, X events or the OpenGL back buffer. Sending input does not make the window
 * system handle it: a test on the GUI thread follows it with pumpUntil, while waitForEvent and
 * waitFor only sleep between looks.
 */
#include "DisplayTestSupport.h"

// GLEW's header, not gl.h: glew.h refuses to follow gl.h, and files compiled after this one use GLEW.
#include <GL/glew.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/gui/window/HostTopLevel.h"
#include "platform/gui/window/NativeWindow.h"

namespace displaytest {

bool onCi()
{
    const char* ci = std::getenv("CI");
    // Only the exact text "true" counts: CI=1 or CI=TRUE gives false.
    return ci && std::strcmp(ci, "true") == 0;
}

// A null name makes Xlib take the display from DISPLAY. A failed open leaves the pointer null, and
// the other methods use it unchecked, so ok() has to be asked first.
HostDisplay::HostDisplay() : display_(XOpenDisplay(nullptr)) {}

HostDisplay::~HostDisplay()
{
    if (!display_)
        return;
    // Editors opened on this display paint with OpenGL: its driver must outlive the test.
    keepGlDriversLoaded();
    for (Window window : windows_)
        XDestroyWindow(display_, window);
    XCloseDisplay(display_);
}

Window HostDisplay::createTopLevel(int x, int y, int width, int height)
{
    XSetWindowAttributes attributes{};
    // StructureNotifyMask is what brings the MapNotify awaited below; without it that wait would
    // run to its time limit.
    attributes.event_mask = KeyPressMask | KeyReleaseMask | StructureNotifyMask | SubstructureNotifyMask;
    attributes.background_pixel = 0x202020;
    // Keeps a window manager from moving or framing the window, so (x, y) stays its place on the
    // screen.
    attributes.override_redirect = True;
    const Window window = XCreateWindow(display_, DefaultRootWindow(display_), x, y, unsigned(width),
                                        unsigned(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWEventMask | CWBackPixel | CWOverrideRedirect, &attributes);
    XMapWindow(display_, window);
    XEvent event;
    waitForEvent(window, MapNotify, event);
    windows_.push_back(window);
    return window;
}

void HostDisplay::movePointer(Window window, int x, int y)
{
    int rootX = 0, rootY = 0;
    Window child;
    // XTest takes screen coordinates. In a borderless top-level window at (100, 80), the point
    // (10, 5) becomes (110, 85).
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
    // Returns once the server has processed the motion, so the order of input calls is kept; False
    // leaves events already queued on this connection in place.
    XSync(display_, False);
}

void HostDisplay::button(unsigned button, bool press)
{
    XTestFakeButtonEvent(display_, button, press ? True : False, CurrentTime);
    XSync(display_, False);
}

void HostDisplay::click(unsigned b)
{
    button(b, true);
    button(b, false);
}

void HostDisplay::key(unsigned long keysym, bool press)
{
    // Sends the bare key without modifiers: for a capital letter the caller has to press Shift
    // itself.
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keysym), press ? True : False, CurrentTime);
    XSync(display_, False);
}

std::vector<uint8_t> HostDisplay::pixel(Window window, int x, int y)
{
    // The window must be viewable and the pixel inside it, or the server answers with a BadMatch
    // error.
    XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return {};
    const unsigned long value = XGetPixel(image, 0, 0);
    // Shifts the channel down by the zero bits below its mask: 0xFF0000 gives 16, so 0x112233
    // yields 0x11. This relies on eight bits a channel; a zero mask ends the loop at once with
    // shift 0.
    const auto channel = [&](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1))
            mask >>= 1, ++shift;
        return uint8_t((value >> shift) & 0xFF);
    };
    std::vector<uint8_t> rgb = {channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask)};
    XDestroyImage(image);
    return rgb;
}

testsupport::RgbaImage HostDisplay::screenshot(Window window)
{
    testsupport::RgbaImage shot;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes))
        return shot;
    XImage* image = XGetImage(display_, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return shot;
    const auto shiftOf = [](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1))
            mask >>= 1, ++shift;
        return shift;
    };
    // Worked out once, as the masks hold for the whole image.
    const int rs = shiftOf(image->red_mask), gs = shiftOf(image->green_mask), bs = shiftOf(image->blue_mask);
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.pixels.resize(size_t(shot.width) * size_t(shot.height) * 4);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const unsigned long value = XGetPixel(image, x, y);
            // Four bytes a pixel without row padding: at width 300, pixel (2, 1) starts at byte
            // (300 + 2) * 4 = 1208.
            uint8_t* p = shot.pixels.data() + (size_t(y) * size_t(shot.width) + size_t(x)) * 4;
            p[0] = uint8_t(value >> rs), p[1] = uint8_t(value >> gs), p[2] = uint8_t(value >> bs), p[3] = 255;
        }
    XDestroyImage(image);
    return shot;
}

std::vector<Window> HostDisplay::children(Window window)
{
    Window root, parent, *list = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    // The list is null for a window without children, so that case and a failed query both return
    // an empty vector. Xlib allocates the list, hence the XFree.
    if (XQueryTree(display_, window, &root, &parent, &list, &count) && list) {
        result.assign(list, list + count);
        XFree(list);
    }
    return result;
}

bool HostDisplay::waitForEvent(Window window, int type, XEvent& event, int timeLimitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs);
    // The time is checked before the queue, so a limit of 0 returns false without reading an
    // event.
    while (std::chrono::steady_clock::now() < end) {
        while (XPending(display_)) {
            // Events that don't match are taken off the queue and lost to later waits; after a
            // timeout, event may hold the last of them.
            XNextEvent(display_, &event);
            if (event.xany.window == window && event.type == type)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

void keepGlDriversLoaded()
{
    gui::keepLoadedGlDrivers();
}

testsupport::RgbaImage readBackBuffer(int width, int height)
{
    testsupport::RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * size_t(height) * 4);
    std::vector<uint8_t> rows(image.pixels.size());
    glReadBuffer(GL_BACK);
    // With an alignment of 8, rows of an odd width would be padded and overrun the buffer. This
    // setting and the read buffer stay changed in the context.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // OpenGL's rows run bottom up.
    const size_t rowBytes = size_t(width) * 4;
    // At height 200, row 0 is copied from row 199 and row 199 from row 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(image.pixels.data() + size_t(y) * rowBytes, rows.data() + size_t(height - 1 - y) * rowBytes, rowBytes);
    return image;
}

bool pumpUntil(gui::WindowSystem& system, const std::function<bool()>& done, int timeLimitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs);
    // The condition is tested before the clock and before any pumping: one that already holds
    // returns true at once, even with a limit of 0.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        system.pumpWaiting(5);
    }
    return true;
}

bool showFrameWindow(os::WindowHandle handle, Window& frameWindow)
{
    os::WindowInfo info;
    if (!os::getWindowInfo(handle, info))
        return false;
    // Set before the remaining checks, so the caller's variable can change even when the result is
    // false.
    frameWindow = Window(info.nativeId);
    gui::NativeWindow* native = os::nativeWindow(handle);
    if (!native)
        return false;
    gui::WindowSystem& system = gui::activeWindowSystem();
    int x = 0, y = 0;
    if (!pumpUntil(system, [&] { return native->screenOrigin(x, y); }))
        return false;
    // The condition never holds, so this pumps for the full 100 ms and its false result means
    // nothing.
    pumpUntil(system, [] { return false; }, 100);
    return true;
}

bool waitFor(const std::function<bool()>& condition, int timeLimitMs)
{
    // Nothing is pumped here, so another thread must bring the condition about. It is evaluated on
    // the calling thread, and what it reads must allow for that.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace displaytest
