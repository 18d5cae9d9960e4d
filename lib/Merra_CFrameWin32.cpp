/*
 * Runs the plugin frame's child window inside the host's window. open registers a window class,
 * creates the child from it and wires its events to windowProc, which finds the object through the
 * window's user data and passes the event to handleEvent. That turns window pixels into GUI units
 * and calls the frame under its lock. Redraw requests go the other way: GUI rectangles become
 * pixel damage on the native window and come back as paint events that copy the frame's back
 * buffer. A repaint thread, once started, works under the same lock, and close stops it before it
 * takes down the window and then the class.
 */
#include "lib/Merra_CFrameWin32.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "CORE/ThreadFunctions.h"
#include "CORE/TickCount.h"
#include "framework/ModuleEntry.h"
#include "framework/OstraCallback.h"
#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFrameWin32_OpenGL.h"
#include "lib/Merra_COptionMenu_WIN32.h"
#include "lib/Merra_IOSBitmap.h"
#include "lib/Merra_TextEditWin32.h"
#include "platform/gui/window/NativeWindow.h"

namespace Merra {

namespace {

constexpr uint32_t kClassStyleDoubleClicks = 0x0008;
constexpr uint32_t kClassStyleGlobal = 0x4000;
constexpr intptr_t kBlackBrush = 4;  // the stock object's index
constexpr int32_t kMinRepaintMs = 10;
constexpr int32_t kMaxRepaintMs = 500;

// Touched on the GUI thread only.
int32_t instanceCount = 0;

IFrame* createWin32Frame(CFrame* frame, const CRect& rect, void* parentWindow)
{
    return new CFrameWin32_OpenGL(frame, rect, parentWindow);
}

// Atomic, so installing a factory on one thread and creating a frame on another cannot tear the
// pointer. It holds a function from the start and is never set to null.
std::atomic<PlatformFrameFactory> platformFactory{&createWin32Frame};

// Turns a rate into a wait in whole milliseconds, held between 10 and 500. A rate of 25 gives 40;
// 1000 would give 1 and is raised to 10; 1 would give 1000 and is cut to 500.
int32_t repaintInterval(int32_t framesPerSecond)
{
    // A rate of 0 or below would divide by zero; it paints as slowly as allowed.
    if (framesPerSecond <= 0)
        return kMaxRepaintMs;
    return std::clamp(1000 / framesPerSecond, kMinRepaintMs, kMaxRepaintMs);
}

struct KeyRow {
    uint8_t first, last, code;  // virtual keys first..last give code, code + 1, ...
};

// The ranges do not overlap, so the order of the rows does not matter to the lookup. Within a row
// the codes count up with the keys: up is 0x26, the fourth key from 0x23, and gets 9 + 3 = 12. The
// lowest code is 1, which leaves 0 free to mean "no code".
constexpr KeyRow kKeyRows[] = {
    {0x08, 0x09, 1},   // back, tab
    {0x0C, 0x0D, 3},   // clear, return
    {0x13, 0x13, 5},   // pause
    {0x1B, 0x1B, 6},   // escape
    {0x20, 0x20, 7},   // space
    {0x21, 0x22, 15},  // page up, page down
    {0x23, 0x28, 9},   // end, home, left, up, right, down
    {0x29, 0x2A, 17},  // select, print
    {0x2C, 0x2F, 20},  // snapshot, insert, delete, help
    {0x39, 0x39, 57},  // the 9 key
    {0x60, 0x6F, 24},  // numpad 0..9, multiply, add, separator, subtract, decimal, divide
    {0x70, 0x7B, 40},  // F1..F12
    {0x90, 0x91, 52},  // num lock, scroll lock
    {0x10, 0x12, 54},  // shift, control, alt
};

}  // namespace

IFrame* createPlatformFrame(CFrame* frame, const CRect& rect, void* parentWindow)
{
    return platformFactory.load()(frame, rect, parentWindow);
}

// Null puts the built-in factory back. Only frames created after the call are affected.
void installPlatformFrameFactory(PlatformFrameFactory factory)
{
    platformFactory.store(factory ? factory : &createWin32Frame);
}

CFrameWin32::CFrameWin32(CFrame* frame, const CRect& rect, void* parentWindow)
    : frame_(frame), parentWindow_(parentWindow), windowRect_(rect), sourceRect_(rect)
{
}

// Does not destroy the window or unregister its class, so an opened frame needs close first. The
// timer goes before anything else because its thread calls into this object.
CFrameWin32::~CFrameWin32()
{
    releaseRepaintTimer();
    delete[] softwareBuffer_;
}

int32_t CFrameWin32::getInstanceCount() { return instanceCount; }

// Builds a class name for this object alone and registers it. The name stays in className_, where
// createChildWindow needs it and where a non-empty first character marks the class as still to be
// unregistered.
bool CFrameWin32::registerWindowClass()
{
    ++instanceCount;
    // The object's address keeps names apart within the process; the random part, across
    // module copies that may share one.
    std::minstd_rand random(getTickCount());
    char name[64];
    // The masked random part is at most 32767, so the whole name fits easily in 64 characters.
    std::snprintf(name, sizeof(name), "MerraGuiWin%i-%p", int(random() & 0x7FFF), static_cast<void*>(this));
    size_t i = 0;
    // The name is plain ASCII, so widening each character is a full conversion. The bound keeps
    // one place for the terminator.
    for (; name[i] && i + 1 < std::size(className_); ++i)
        className_[i] = char16_t(name[i]);
    className_[i] = 0;

    os::WindowClass windowClass;
    windowClass.style =
        kClassStyleGlobal | kClassStyleDoubleClicks | os::kClassStyleHorizontalRedraw | os::kClassStyleVerticalRedraw;
    // Events reach windowProc through the native window; the class's procedure sees none.
    windowClass.procedure = &os::defaultWindowProcedure;
    windowClass.instance = Ostra::getModuleHandle();
    windowClass.cursor = os::kCursorArrow;
    windowClass.background = kBlackBrush;
    windowClass.className = className_;
    return os::registerWindowClass(windowClass);
}

void CFrameWin32::unregisterWindowClass()
{
    if (className_[0])
        os::unregisterWindowClass(className_, Ostra::getModuleHandle());
}

// The order matters: the child window is created by class name and with the size in windowRect_,
// so both must be in place first. Returns 1 for success and 0 when no window could be made.
int32_t CFrameWin32::open()
{
    registerWindowClass();
    takeEditorSize();
    return createChildWindow(0) ? 1 : 0;
}

void CFrameWin32::takeEditorSize()
{
    // Without an editor the rectangle given to the constructor stays in force.
    if (CMerrabelEditor* editor = frame_ ? frame_->getEditor() : nullptr) {
        int32_t width = 0, height = 0;
        editor->getSize(width, height);
        windowRect_ = CRect(0, 0, width, height);
    }
}

bool CFrameWin32::createChildWindow(uintptr_t visual)
{
    window_ = os::createWindow(0, className_, u"Window", os::kWindowStyleChild | os::kWindowStyleVisible, 0, 0,
                               int32_t(windowRect_.getWidth()), int32_t(windowRect_.getHeight()),
                               static_cast<os::WindowHandle>(parentWindow_), Ostra::getModuleHandle(), visual);
    if (!window_)
        return false;
    // Set before the event handler, since windowProc drops events for a window whose user data is
    // null.
    os::setWindowUserData(window_, this);
    native_ = os::nativeWindow(window_);
    if (native_) {
        swappedButtons_ = native_->buttonsSwapped();
        // The handler captures the window handle rather than this. Each event looks the object up
        // again, so clearing the user data is enough to cut the object off from later events.
        const os::WindowHandle handle = window_;
        native_->setEventHandler([handle](const gui::GuiEvent& event) { windowProc(handle, event); });
    }
    return true;
}

// Undoes createChildWindow in reverse. The handler and the user data are cleared before the window
// is destroyed, so events raised by the destruction itself cannot reach a half-closed object. A
// second call finds window_ null and does nothing.
void CFrameWin32::destroyChildWindow()
{
    if (!window_)
        return;
    if (native_)
        native_->setEventHandler(nullptr);
    native_ = nullptr;
    os::setWindowUserData(window_, nullptr);
    os::destroyWindow(window_);
    window_ = nullptr;
}

void CFrameWin32::closeWindowClass()
{
    delete[] softwareBuffer_;
    softwareBuffer_ = nullptr;
    // The name doubles as the "registered" flag. Emptying it below keeps a second close from
    // lowering the instance count twice.
    if (className_[0]) {
        --instanceCount;
        unregisterWindowClass();
        className_[0] = 0;
    }
}

void CFrameWin32::close()
{
    // Must come first: a running tick uses native_, which destroyChildWindow clears. The class
    // goes last because the window was made from it.
    releaseRepaintTimer();
    destroyChildWindow();
    closeWindowClass();
}

// Sizes ---------------------------------------------------------------------------------------

bool CFrameWin32::updateSizeFromEditor()
{
    if (CMerrabelEditor* editor = frame_ ? frame_->getEditor() : nullptr) {
        int32_t width = 0, height = 0;
        editor->getSize(width, height);
        windowRect_ = CRect(0, 0, width, height);
    }
    // setSize takes window pixels and does the actual resizing; storing windowRect_ alone would
    // leave the window as it was.
    setSize(windowRect_);
    return true;
}

bool CFrameWin32::getPosition(CPoint& point)
{
    int x = 0, y = 0;
    if (native_)
        native_->screenOrigin(x, y);
    point = CPoint(x, y);
    return true;
}

// Resizes the window and then walks up through its parents, giving each the new size plus the
// margin it had around its child. A 400 wide window in a 420 wide parent, asked for 500, leaves
// the parent at 520. The host is told the plain size without margins.
bool CFrameWin32::setSize(const CRect& rect)
{
    const int32_t width = int32_t(rect.getWidth());
    const int32_t height = int32_t(rect.getHeight());
    int32_t extraWidth = 0, extraHeight = 0;
    // Up through our own windows: a host's window is told of the size, never resized by us.
    os::WindowHandle current = window_, last = nullptr;
    while (current) {
        const os::WindowHandle parent = os::getOwnParent(current);
        os::WindowInfo parentInfo, currentInfo;
        // The top of our own chain, or a window whose size cannot be read. It becomes the last one
        // to be resized, after the loop.
        if (!parent || !os::getWindowInfo(parent, parentInfo) || !os::getWindowInfo(current, currentInfo)) {
            last = current;
            break;
        }
        // The class name is compared in lower case, ASCII letters only. An MDI client area is
        // shared by other child windows, so the walk stops below it and never resizes it.
        std::u16string lower = parentInfo.className;
        for (char16_t& c : lower)
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c - u'A' + u'a');
        if (lower == u"mdiclient") {
            last = current;
            break;
        }
        // Both infos were read before this call. The margins below therefore compare the old
        // sizes; reading the child again after the resize would give a wrong margin.
        os::setWindowSize(current, width + extraWidth, height + extraHeight);
        extraWidth = std::abs(parentInfo.width - currentInfo.width);
        extraHeight = std::abs(parentInfo.height - currentInfo.height);
        // A margin of exactly two dialog frames marks the parent as the framing window. It still
        // gets the new size, and nothing above it does.
        if (extraWidth == 2 * os::kDialogFrameHeight) {
            last = parent;
            break;
        }
        // With a margin this large the parent holds more than this window. last is still null
        // here, so the parent and everything above it keep their size.
        if (extraWidth > 100 || extraHeight > 100)
            break;
        current = parent;
    }
    if (last)
        os::setWindowSize(last, width + extraWidth, height + extraHeight);

    CMerrabelEditor* editor = frame_ ? frame_->getEditor() : nullptr;
    if (editor && editor->getPlugin() && editor->getHostCallback())
        editor->getHostCallback()->resizeWindow(int32_t(rect.getWidth()), int32_t(rect.getHeight()));
    if (window_)
        os::invalidateWindow(os::getOwnTopLevel(window_));
    invalidRect(CRect(rect.left, rect.top, rect.left + width + extraWidth, rect.top + height + extraHeight));
    return true;
}

// Prefers the live window's size and falls back to the stored rectangle when there is no window.
// Either way the result starts at 0, 0; getPosition gives the place on screen.
bool CFrameWin32::getSize(CRect& rect)
{
    os::WindowInfo info;
    if (window_ && os::getWindowInfo(window_, info))
        rect = CRect(0, 0, info.width, info.height);
    else
        rect = CRect(0, 0, windowRect_.getWidth(), windowRect_.getHeight());
    return true;
}

// Pointer and cursors -------------------------------------------------------------------------

CPoint CFrameWin32::toGui(int32_t x, int32_t y) const
{
    CPoint pixels(x, y), gui;
    if (frame_)
        frame_->toGuiPoint(gui, pixels);
    else
        gui = pixels;
    return gui;
}

bool CFrameWin32::getCurrentMousePosition(CPoint& point)
{
    int x = 0, y = 0;
    uint32_t buttons = 0;
    // On failure point is left untouched, and the mouse leave handling relies on the false result
    // to use the event's own position.
    if (!native_ || !native_->pointerState(x, y, buttons))
        return false;
    point = toGui(x, y);
    return true;
}

bool CFrameWin32::getCurrentMouseButtons(CButtonState& buttons)
{
    int x = 0, y = 0;
    uint32_t state = 0;
    if (!native_ || !native_->pointerState(x, y, state))
        return false;
    // The window system reports buttons after its mapping: with swapped buttons the physical
    // left already counts as the right button, as the swap asks.
    buttons = CButtonState(state & (gui::kButtonLeft | gui::kButtonMiddle | gui::kButtonRight | gui::kModifierShift |
                                    gui::kModifierControl | gui::kModifierAlt));
    return true;
}

bool CFrameWin32::setCursor(int32_t kind)
{
    // Kinds outside 1 to 6, 8 and 9 fall back to cursor 0, so 7 or a negative kind never reaches
    // the native window.
    const bool known = (kind >= 1 && kind <= 6) || kind == 8 || kind == 9;
    if (native_)
        native_->setCursor(known ? kind : 0);
    return true;
}

bool CFrameWin32::setCustomCursor(CBitmap* /*bitmap*/, uint8_t /*hotSpotX*/, uint8_t /*hotSpotY*/) { return false; }

// Invalidation and painting ---------------------------------------------------------------------

CRect CFrameWin32::toDamagePixels(const CRect& guiRect) const
{
    CRect in = guiRect, pixels = guiRect;
    if (frame_ && frame_->getEditor())
        frame_->toPlatformRect(pixels, in);
    // Fractions are widened so that partly covered pixels are repainted too: edges at 1.5 and 4.5
    // become 1 and 5.
    return CRect(int(pixels.left), int(pixels.top), int(std::ceil(pixels.right)), int(std::ceil(pixels.bottom)));
}

void CFrameWin32::invalidatePixels(const CRect& guiRect)
{
    const CRect pixels = toDamagePixels(guiRect);
    if (native_)
        native_->invalidate(int(pixels.left), int(pixels.top), int(pixels.right), int(pixels.bottom));
}

bool CFrameWin32::invalidRect(const CRect& rect)
{
    invalidatePixels(rect);
    return true;
}

bool CFrameWin32::invalidCollectedRect(const CRect& rect)
{
    const CRect pixels = toDamagePixels(rect);
    // An empty area must not start or change a request, or the next paint would be compared with a
    // rectangle that was never asked for.
    if (pixels.isEmpty())
        return true;
    if (collectedDamage_.isEmpty())
        collectedDamage_ = pixels;
    else
        collectedDamage_.unite(pixels);
    // Passes the GUI rectangle, not pixels: invalidatePixels converts by itself, and converted
    // values would be zoomed twice.
    invalidatePixels(rect);
    return true;
}

// The request is cleared before the comparison, so it counts for one paint only. The edges must
// match exactly: if another exposure enlarged the damage, the answer is false and the paint has to
// be treated as an ordinary one.
bool CFrameWin32::takeCollectedDamage(const CRect& damage)
{
    const CRect asked = collectedDamage_;
    collectedDamage_ = CRect();
    return !asked.isEmpty() && asked.left == damage.left && asked.top == damage.top && asked.right == damage.right &&
           asked.bottom == damage.bottom;
}

IOSTextEdit* CFrameWin32::createTextEdit(CFrame* /*frame*/, ITextEditCallback* callback)
{
    return Merra_TextEditWin32::create(window_, callback);
}

IOSOptionMenu* CFrameWin32::createOptionMenu(CFrame* /*frame*/) { return new COptionMenu_WIN32(window_); }

bool CFrameWin32::isShown() { return !native_ || native_->isViewable(); }

void CFrameWin32::drawSoftware()
{
    if (!frame_ || !frame_->getSoftwareRenderer() || !frame_->getBackBuffer())
        return;
    CFrameLock lock(frame_);
    // The context is reference counted and is given up with forget, not delete. That happens while
    // the lock is still held, since the lock was declared first.
    auto* context = new CDrawContext_AGG(frame_, nullptr, window_);
    frame_->draw(context);
    context->forget();
}

void CFrameWin32::paint(os::WindowHandle /*window*/)
{
    CFrameLock lock(frame_);
    if (IOSBitmap* backBuffer = frame_ ? frame_->getBackBuffer() : nullptr)
        if (native_) {
            // Copies, because damagedPart narrows both rectangles for this one paint and the
            // members must keep the full size.
            CRect destination = windowRect_, source = sourceRect_;
            damagedPart(destination, source);
            backBuffer->blit(native_, &destination, &source);
        }
    // Set even when there was nothing to copy. onRepaintTimer reads it as "the last request was
    // served" and stops asking for a full repaint.
    painted_ = true;
}

void CFrameWin32::damagedPart(CRect& destination, CRect& source) const
{
    // Only an unscaled copy can be cut down to the damage.
    if (!hasPaintDamage_ || destination.getWidth() != source.getWidth() ||
        destination.getHeight() != source.getHeight())
        return;
    CRect damage = paintDamage_;
    damage.bound(destination);
    // Damage wholly outside the destination leaves both rectangles alone, so the full copy is
    // made.
    if (damage.isEmpty())
        return;
    // The bitmap's rows run bottom up: the source rectangle's top counts from its last row.
    const double dx = source.left - destination.left;
    const double sourceBottom = source.bottom;
    // With a 200 by 100 picture at 0, 0 and damage from 10, 20 to 50, 40, the source becomes left
    // 10, top 100 - 40 = 60, right 50, bottom 100 - 20 = 80. destination is replaced only
    // afterwards because its old top is needed here.
    source = CRect(damage.left + dx, sourceBottom - (damage.bottom - destination.top),
                   damage.right + dx, sourceBottom - (damage.top - destination.top));
    destination = damage;
}

// Repaint timer ---------------------------------------------------------------------------------

void CFrameWin32::setFrameRate(int32_t framesPerSecond)
{
    // Kept even without a timer, so that one started later uses it. A running timer rereads its
    // interval at each nap and follows the change within the current wait.
    frameRate_ = framesPerSecond;
    if (repaintTimer_)
        repaintTimer_->intervalMs = repaintInterval(framesPerSecond);
}

int32_t CFrameWin32::getRepaintInterval() const { return repaintTimer_ ? repaintTimer_->intervalMs.load() : 0; }

// Starts the thread at most once; a second call reports success and leaves the running timer
// alone. The record is allocated apart from the window so that the thread can still use it after
// repaintTimer_ has been cleared.
bool CFrameWin32::startRepaintTimer()
{
    if (repaintTimer_)
        return true;
    auto* timer = new RepaintTimer;
    timer->intervalMs = repaintInterval(frameRate_);
    timer->running = true;
    timer->task = new Core::Threads::CTaskThread;
    Core::Threads::run_async(timer->task, [this, timer] {
        while (timer->running.load()) {
            // Short naps, so that a release does not wait a whole interval.
            for (int32_t waited = 0; waited < timer->intervalMs.load() && timer->running.load(); waited += 5)
                Core::Threads::sleep_ms(5);
            if (timer->running.load())
                onRepaintTimer();
        }
        // Past the last tick the loop touches only the record, not the window object. The record
        // is freed here only if the release came from this thread; otherwise the releasing thread
        // frees it after the join.
        if (timer->orphaned.load())
            delete timer;
    });
    // No thread was started, so nothing else uses the record and it can be freed at once.
    // repaintTimer_ is still null, which lets a later call try again.
    if (!timer->task->thread) {
        Core::Threads::delete_task_thread(timer->task, 1);
        delete timer;
        return false;
    }
    repaintTimer_ = timer;
    return true;
}

// Clears the pointer first, so a nested or repeated release finds nothing to do. From another
// thread it waits for the current nap or tick to end. Do not hold the frame lock then: a tick
// waiting for that lock would never finish, and neither would the join.
void CFrameWin32::releaseRepaintTimer()
{
    RepaintTimer* timer = repaintTimer_;
    if (!timer)
        return;
    repaintTimer_ = nullptr;
    timer->running = false;
    if (!Core::Threads::is_other_thread(timer->task)) {
        // Released from its own tick: the thread frees the record as it leaves; its task
        // record stays, as a thread cannot free the job it is running.
        timer->orphaned = true;
        return;
    }
    Core::Threads::join_async(timer->task);
    Core::Threads::delete_task_thread(timer->task, 1);
    delete timer;
}

// Alternates between idling and asking. After a paint, one tick lets the editor idle and clears
// the flag; if no paint has followed by the next tick, the whole frame is invalidated, and again
// on each tick until one arrives.
void CFrameWin32::onRepaintTimer()
{
    if (!frame_)
        return;
    CFrameLock lock(frame_);
    if (painted_) {
        if (CMerrabelEditor* editor = frame_->getEditor())
            editor->idle();
        painted_ = false;
        return;
    }
    CRect size;
    if (frame_->getSize(size))
        invalidatePixels(size);
}

// Events ----------------------------------------------------------------------------------------

uint8_t CFrameWin32::translateVirtualKey(uint32_t virtualKey)
{
    for (const KeyRow& row : kKeyRows)
        if (virtualKey >= row.first && virtualKey <= row.last)
            return uint8_t(row.code + (virtualKey - row.first));
    return 0;
}

intptr_t CFrameWin32::windowProc(os::WindowHandle window, const gui::GuiEvent& event)
{
    // Null once destroyChildWindow has cleared it. Such events are dropped, though a wheel event
    // still gets the same answer as a handled one.
    auto* self = static_cast<CFrameWin32*>(os::getWindowUserData(window));
    if (!self)
        return event.kind == gui::EventKind::kWheel ? 1 : 0;
    if (!self->frame_ || !self->frame_->getEditor())
        return 0;
    return self->handleEvent(event);
}

void CFrameWin32::mouseDown(const gui::GuiEvent& event, CButtonState buttons)
{
    // Focus is taken on the first click only. The flag is set at once, without waiting for the
    // focus event, which later confirms or clears it.
    if (!focused_ && native_) {
        native_->takeFocus();
        focused_ = true;
    }
    CPoint where = toGui(event.x, event.y);
    // The pointer is grabbed only when a view took the click, so that a drag goes on receiving
    // moves outside the window. An unhandled click leaves the pointer free.
    if (frame_->onMouseDown(where, buttons) == kMouseEventHandled && native_)
        native_->grabPointer();
}

intptr_t CFrameWin32::key(const gui::GuiEvent& event)
{
    const bool down = event.kind == gui::EventKind::kKeyDown;
    // Keys outside the table, such as letters, skip the frame and go straight to the host. A
    // mapped key goes there too unless the frame answers with a value above 0.
    if (const uint8_t code = translateVirtualKey(event.virtualKey)) {
        CKeyCode key;
        key.virtualKey = code;
        key.modifiers = uint8_t(((event.buttons & gui::kModifierShift) ? CKeyCode::kModShift : 0) |
                                ((event.buttons & gui::kModifierControl) ? CKeyCode::kModControl : 0) |
                                ((event.buttons & gui::kModifierAlt) ? CKeyCode::kModAlt : 0));
        if ((down ? frame_->onKeyDown(key) : frame_->onKeyUp(key)) > 0)
            return 0;
    }
    // Nobody took it: the host's window gets it as it came.
    if (native_)
        native_->postKeyToTopLevel(event);
    return os::defaultWindowProcedure(window_, 0, 0, 0);
}

intptr_t CFrameWin32::handleEvent(const gui::GuiEvent& event)
{
    using gui::EventKind;
    // Input runs under the frame lock, as painting does: the GUI timer thread changes the tree
    // only while it holds that lock, so neither meets it half done.
    CFrameLock lock(event.kind == EventKind::kPaint || event.kind == EventKind::kSize ? nullptr : frame_);
    switch (event.kind) {
    case EventKind::kPaint:
    case EventKind::kSize:
        // Only a paint event carries damage that may limit the copy. After a size change the flag
        // is false and the whole picture is copied. It is reset after the paint, so a later call
        // to paint without an event is not cut to old damage.
        hasPaintDamage_ = event.kind == EventKind::kPaint;
        paintDamage_ = CRect(event.left, event.top, event.right, event.bottom);
        paint(window_);
        hasPaintDamage_ = false;
        return 0;
    case EventKind::kFocusIn:
    case EventKind::kFocusOut:
        focused_ = event.kind == EventKind::kFocusIn;
        return 0;
    case EventKind::kMouseMove: {
        // The window system reports the leave once it is asked for leave events, which our
        // windows always are; the flag keeps the request once per entry.
        leaveTracking_ = true;
        CPoint where = toGui(event.x, event.y);
        frame_->onMouseMoved(where, CButtonState(event.buttons));
        return 0;
    }
    case EventKind::kMouseDown:
        mouseDown(event, CButtonState(event.buttons));
        return 0;
    case EventKind::kMouseUp: {
        CPoint where = toGui(event.x, event.y);
        frame_->onMouseUp(where, CButtonState(event.buttons));
        if (event.buttons == 0 && native_)
            native_->ungrabPointer();
        return 0;
    }
    case EventKind::kWheel: {
        // Keeps only the modifiers; mouse buttons held during the turn are not passed on.
        const CButtonState buttons =
            CButtonState(event.buttons & (gui::kModifierShift | gui::kModifierControl | gui::kModifierAlt));
        int originX = 0, originY = 0;
        if (native_)
            native_->screenOrigin(originX, originY);
        // Wheel positions come in screen coordinates, so the window's origin is taken off first:
        // 500 on screen with the window at 300 is 200 inside it.
        const CPoint where = toGui(event.screenX - originX, event.screenY - originY);
        // One wheel notch is 120 units, so 240 gives 2.0 and a fine step of 60 gives 0.5. The
        // division is done in floating point to keep such part steps.
        frame_->onWheel(where, float(event.wheel / 120.0), buttons);
        return 1;
    }
    case EventKind::kMouseLeave: {
        CPoint where;
        // Asks for the pointer as it is now, since it may have moved on after the event was
        // queued. The event's own values serve when the native window cannot answer.
        if (!getCurrentMousePosition(where))
            where = toGui(event.x, event.y);
        CButtonState buttons = 0;
        if (!getCurrentMouseButtons(buttons))
            buttons = CButtonState(event.buttons);
        frame_->onMouseExited(where, buttons);
        leaveTracking_ = false;
        return 0;
    }
    case EventKind::kKeyDown:
    case EventKind::kKeyUp:
        return key(event);
    case EventKind::kClose:
        // Only top-level dialogs get it; the frame's window is a child.
        return 0;
    }
    return 0;
}

}  // namespace Merra
