// The native text field on a real display: an editor frame in a host's window holds two text
// edits; clicks through XTest open the field in its pop-up or child variant and XTest keys type
// into it. Changes, the 255 limit, Return, Escape, focus losses and shift+Tab, the field's
// pixels, a password's mask and a key remapped to a non-ASCII keysym.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <X11/Xatom.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Controls/Merra_TextEdit.h"
#include "DisplayTestSupport.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFrameWin32.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "platform/gui/clipboard/X11Clipboard.h"
#include "platform/gui/textfield/TextFieldPainter.h"
#include "platform/gui/window/X11WindowSystem.h"
#include "platform/os/OsClipboard.h"
#include "platform/os/OsWindow.h"
#include "support/PlainWindow.h"
#include "support/TextEditFixtures.h"

using Merra::CRect;
using Merra::Merra_TextEdit;

namespace {

// Drives a text edit end to end through a real X server: the fixture's host connection sends
// synthetic input and reads back focus, geometry and pixels, while pump() runs the window system's
// loop on the test thread so that the editor can react. A test opens the frame, clicks an edit
// until its field holds the focus, types, then waits for a condition before it checks. What the
// edit reports comes back through callbacks into the fixture's vectors and counter. The clipboard
// tests add a second X connection with its own thread, because the test thread is busy pumping or
// waiting inside a read meanwhile.
const CRect kFirstRect(20, 20, 220, 40);
const CRect kSecondRect(20, 60, 220, 80);

// Fixture whose helpers have an order: SetUp makes the host window, open() picks the variant and
// builds the frame, and startEditing() needs that frame's window.
class X11TextFieldDisplay : public testing::Test {
protected:
    void SetUp() override
    {
        QV_REQUIRE_DISPLAY(host);
        // The helpers below use window ids and Xlib calls directly, so they make sense on the X11
        // window system alone.
        ASSERT_STREQ(gui::activeWindowSystem().name(), "x11");
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
        hostWindow = host.createTopLevel(100, 80, 400, 300);
    }
    void TearDown() override
    {
        // The frame goes while its factory is still installed, and while the editor, the host
        // window and the vectors its callbacks write to still exist.
        frame.reset();
        Merra::installPlatformFrameFactory(nullptr);
    }
    void open(bool popup)
    {
        // This flag picks the variant: true gives the pop-up on the root window, false the child
        // inside the frame's window. It has to be set before a click opens a field.
        editor.replacement = popup;
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 300, 200), reinterpret_cast<void*>(hostWindow), &editor);
        first = addEdit(kFirstRect, "alpha");
        second = addEdit(kSecondRect, "beta");
        os::WindowInfo info;
        ASSERT_TRUE(os::getWindowInfo(frame->getPlatformFrame()->getWindowHandle(), info));
        frameWindow = Window(info.nativeId);
        // A click sent before the window is viewable would miss it, so open() returns after the
        // server reports it mapped.
        ASSERT_TRUE(pump([&] {
            XWindowAttributes attributes;
            return XGetWindowAttributes(host.display(), frameWindow, &attributes) && attributes.map_state == IsViewable;
        }));
    }
    Merra_TextEdit* addEdit(const CRect& rect, const char* text)
    {
        auto* edit = new Merra_TextEdit(rect, 1, text);
        edit->setFont(&Merra::standardFont, 12);
        // Settles where the field lies: 15 + 3 = 18 px in a 20 px control leaves 1 px above, so
        // the first field's top is 20 + 1 = 21, which the position checks expect.
        edit->setEditFontSize(15);
        edit->setHoriAlign(0);
        edit->setFontColor(Merra::CColor(0, 0, 0, 255));
        edit->setBackColor(Merra::CColor(255, 255, 255, 255));
        // startEditing sends a single click, so that must be enough to open the field. The
        // assignment also leaves commit-on-focus-loss off; the focus test switches it on for the
        // second edit.
        edit->editOptions = Merra_TextEdit::kEditOnSingleClick;
        // Both edits append to the same vectors, and nothing clears them during a test, so
        // expected counts run on across edits. The text is copied into a string here, so the
        // pointer need not outlive the call.
        edit->setTextCallback([this](const char* text, Merra_TextEdit*) { changes.emplace_back(text); });
        edit->setCommitCallback([this](const char* text, Merra_TextEdit*) { commits.emplace_back(text); });
        edit->cancelCallback = [this](Merra_TextEdit*) { ++cancels; };
        frame->addView(edit);
        return edit;
    }
    // Waits by running the loop until the condition holds, with false meaning that the time ran
    // out. The condition is evaluated repeatedly and may refresh captured variables as it goes.
    bool pump(const std::function<bool()>& done, int timeLimitMs = 3000)
    {
        return displaytest::pumpUntil(gui::activeWindowSystem(), done, timeLimitMs);
    }
    // The answer may also be None (0) or PointerRoot (1) instead of a window, which is why callers
    // test for values above PointerRoot.
    Window focus()
    {
        Window window = 0;
        int revert = 0;
        XGetInputFocus(host.display(), &window, &revert);
        return window;
    }
    Window parentOf(Window window)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        // The child list is allocated by Xlib even though the parent alone is wanted, and is null
        // for a window without children.
        if (XQueryTree(host.display(), window, &root, &parent, &children, &count) && children)
            XFree(children);
        return parent;
    }
    // Clicks a point of the frame and waits until the edit is editing in a field of its own
    // that holds the keyboard focus.
    Window startEditing(Merra_TextEdit* edit)
    {
        Merra::CPoint centre;
        // For the first edit this is (120, 30), in the frame window's coordinates.
        edit->getViewSize().getCenter(centre);
        host.movePointer(frameWindow, int(centre.x), int(centre.y));
        host.click(1);
        Window field = 0;
        // isEditing() alone would not do: XTest keys go to whichever window has the focus, so
        // typing must wait until that is neither the frame nor the host window.
        pump([&] {
            field = focus();
            return edit->isEditing() && field != frameWindow && field != hostWindow && field > PointerRoot;
        });
        EXPECT_TRUE(edit->isEditing());
        return field;
    }
    // Sends press and release without waiting for the effect. The server keeps the order of the
    // keys, so waiting for the result of the last one covers those before it.
    void tap(KeySym keysym, bool shift = false)
    {
        if (shift)
            host.key(XK_Shift_L, true);
        host.key(keysym, true);
        host.key(keysym, false);
        if (shift)
            host.key(XK_Shift_L, false);
    }
    // Works for printable ASCII, where a keysym equals the character code: 'a' is 0x61, the value
    // of XK_a.
    void type(const std::string& letters)
    {
        for (char c : letters)
            tap(KeySym(c));
    }
    // Return on the field, pumped until the edit ends.
    void commit(Merra_TextEdit* edit)
    {
        tap(XK_Return);
        EXPECT_TRUE(pump([&] { return !edit->isEditing(); }));
    }

    // Declared first and so destroyed last: the connection outlives the frame and the editor
    // declared after it.
    displaytest::HostDisplay host;
    Window hostWindow = 0, frameWindow = 0;
    texteditfixtures::ChoosingEditor editor{nullptr, 300, 200};
    std::unique_ptr<Merra::CFrame> frame;
    Merra_TextEdit* first = nullptr;
    Merra_TextEdit* second = nullptr;
    std::vector<std::string> changes, commits;
    int cancels = 0;
};

// A second X client with a connection and a thread of its own: it owns the CLIPBOARD with a
// text (answering requests for it, or, when mute, never), or reads the selection.
class OtherClient {
public:
    // The window is never mapped; it exists to be the owner or the requestor of a selection.
    // Selection events reach it whatever its event mask says.
    OtherClient() : display_(XOpenDisplay(nullptr))
    {
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(display_, window_, PropertyChangeMask);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        targets_ = XInternAtom(display_, "TARGETS", False);
    }
    ~OtherClient()
    {
        // Ends the answering loop of own(). The join must come before the display is closed, since
        // the thread uses it. A reading thread does not look at the flag and ends by its own 3
        // second limit. Destroying the window also gives up a selection it still owns.
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    // Takes the selection before the thread starts and syncs, so ownership stands when this
    // returns. Call it or startReading() once per object: assigning over a thread that is still
    // joinable terminates the program.
    void own(const std::string& text, bool mute = false)
    {
        XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        XSync(display_, False);
        thread_ = std::thread([this, text, mute] {
            while (!stop_) {
                XEvent event;
                // A check that does not block, so that the loop comes round to look at the stop
                // flag.
                if (!XCheckTypedWindowEvent(display_, window_, SelectionRequest, &event)) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                // The request is taken off the queue and dropped, so the requestor hears nothing
                // and has to run into its own deadline.
                if (mute)
                    continue;
                const XSelectionRequestEvent& request = event.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = request.requestor;
                reply.xselection.selection = request.selection;
                reply.xselection.target = request.target;
                reply.xselection.time = request.time;
                // None tells the requestor that the conversion was refused. It stays so for
                // targets other than UTF8_STRING, TARGETS included.
                reply.xselection.property = None;
                if (request.target == utf8_) {
                    // The data must be on the requestor's window before the notification goes out,
                    // because the requestor reads the property as soon as it is notified.
                    XChangeProperty(display_, request.requestor, request.property, utf8_, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
                    reply.xselection.property = request.property;
                }
                XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
                XSync(display_, False);
            }
        });
    }
    // Leaves the selection without an owner. The server itself then answers a conversion request
    // with a refusal, so a reader need not wait for a client.
    void disown()
    {
        XSetSelectionOwner(display_, clipboard_, None, CurrentTime);
        XSync(display_, False);
    }
    // On its thread: converts the selection to the target; the result is the property's bytes.
    void startReading(Atom target)
    {
        thread_ = std::thread([this, target] {
            const Atom property = XInternAtom(display_, "OTHER_CLIENT", False);
            XConvertSelection(display_, clipboard_, target, property, window_, CurrentTime);
            XFlush(display_);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            XEvent event;
            while (std::chrono::steady_clock::now() < end) {
                if (!XCheckTypedWindowEvent(display_, window_, SelectionNotify, &event)) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                std::string bytes;
                if (event.xselection.property != None) {
                    Atom type = None;
                    int format = 0;
                    unsigned long count = 0, after = 0;
                    unsigned char* data = nullptr;
                    // The length counts 32-bit units, so up to 16 KB are read, and True deletes
                    // the property once it has been read whole.
                    XGetWindowProperty(display_, window_, property, 0, 4096, True, AnyPropertyType, &type, &format,
                                       &count, &after, &data);
                    if (data) {
                        // Xlib hands 32-bit items over as longs.
                        bytes.assign(reinterpret_cast<const char*>(data), count * (format == 32 ? sizeof(long) : 1));
                        XFree(data);
                    }
                }
                // Holds the requested target or None for a refusal, not the type the property came
                // with.
                readType = event.xselection.property == None ? None : target;
                result = bytes;
                break;
            }
            // Set last, and on a timeout too, where the result stays empty. Result and type are
            // plain members, so another thread may read them after it has seen this flag true or
            // has joined.
            finished = true;
        });
    }
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }

    Atom utf8() const { return utf8_; }
    Atom targets() const { return targets_; }
    std::atomic<bool> finished{false};
    std::string result;
    Atom readType = None;

private:
    Display* display_;
    Window window_ = 0;
    Atom clipboard_ = 0, utf8_ = 0, targets_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Pixels of a screenshot equal to a colour.
int count(const testsupport::RgbaImage& image, uint8_t r, uint8_t g, uint8_t b)
{
    int n = 0;
    // Matches are exact and alpha is ignored, so blended pixels at a glyph's edge do not count.
    // The bound keeps a whole pixel in range and makes an empty image count as 0.
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4)
        n += image.pixels[i] == r && image.pixels[i + 1] == g && image.pixels[i + 2] == b;
    return n;
}

TEST_F(X11TextFieldDisplay, ThePopupReportsEachChangeAndStopsAt255Characters)
{
    open(true);
    const Window field = startEditing(first);
    ASSERT_NE(field, 0u);
    // An override-redirect window of the screen over the control: the frame's origin plus the
    // field's rectangle (15 + 3 px tall, centred in the 20 px control).
    EXPECT_EQ(parentOf(field), DefaultRootWindow(host.display()));
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(host.display(), field, &attributes));
    EXPECT_TRUE(attributes.override_redirect);
    int frameX = 0, frameY = 0, fieldX = 0, fieldY = 0;
    Window child;
    // Both origins are taken in root coordinates and subtracted, so the result does not depend on
    // where the host window ended up on the screen.
    XTranslateCoordinates(host.display(), frameWindow, DefaultRootWindow(host.display()), 0, 0, &frameX, &frameY, &child);
    XTranslateCoordinates(host.display(), field, DefaultRootWindow(host.display()), 0, 0, &fieldX, &fieldY, &child);
    EXPECT_EQ(fieldX - frameX, 20);
    EXPECT_EQ(fieldY - frameY, 21);
    EXPECT_EQ(attributes.width, 200);
    EXPECT_EQ(attributes.height, 18);

    // Kept above the host: raising the host's window brings the field back over it.
    XRaiseWindow(host.display(), hostWindow);
    XSync(host.display(), False);
    const auto above = [&] {
        const std::vector<Window> stack = host.children(DefaultRootWindow(host.display()));  // bottom first
        const auto fieldAt = std::find(stack.begin(), stack.end(), field);
        const auto hostAt = std::find(stack.begin(), stack.end(), hostWindow);
        return fieldAt != stack.end() && hostAt != stack.end() && fieldAt > hostAt;
    };
    EXPECT_TRUE(pump(above));

    // The whole text is selected: typing replaces it.
    type("ab");
    ASSERT_TRUE(pump([&] { return changes.size() == 2; }));
    EXPECT_EQ(changes, (std::vector<std::string>{"a", "ab"}));
    // After "ab" there is room for 253 of these 300 keys. The other 47 change nothing and report
    // nothing, hence 2 + 253 = 255 changes in total.
    type(std::string(300, 'x'));
    commit(first);
    ASSERT_EQ(changes.size(), 255u);
    EXPECT_EQ(changes.back(), "ab" + std::string(253, 'x'));
    EXPECT_EQ(commits, (std::vector<std::string>{"ab" + std::string(253, 'x')}));
    EXPECT_STREQ(first->getText(), ("ab" + std::string(253, 'x')).c_str());
    // The field is gone and the keyboard is back with the frame.
    const std::vector<Window> tops = host.children(DefaultRootWindow(host.display()));
    EXPECT_EQ(std::find(tops.begin(), tops.end(), field), tops.end());
    EXPECT_EQ(focus(), frameWindow);
}

TEST_F(X11TextFieldDisplay, TheChildVariantLiesInTheFrameWindowAndReportsNoChange)
{
    open(false);
    const Window field = startEditing(first);
    EXPECT_EQ(parentOf(field), frameWindow);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(host.display(), field, frameWindow, 0, 0, &x, &y, &child);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 21);
    // These keys do change the field, but in this variant the text first reaches the edit's
    // callbacks with the commit.
    type("xyz");
    commit(first);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(commits, (std::vector<std::string>{"xyz"}));
}

TEST_F(X11TextFieldDisplay, EscapeCancelsAClickElsewhereOrAFocusLossEndsAndShiftTabGoesBack)
{
    open(true);
    // Escape: nothing kept.
    startEditing(first);
    type("q");
    tap(XK_Escape);
    ASSERT_TRUE(pump([&] { return !first->isEditing(); }));
    EXPECT_EQ(cancels, 1);
    EXPECT_STREQ(first->getText(), "alpha");

    // A click on an empty part of the frame is a focus loss: without commit-on-focus-loss the
    // edit is dropped, with it the text is kept (which Escape never does).
    startEditing(first);
    type("q");
    // The first change was the "q" dropped by Escape, this is the second. Waiting for it makes
    // sure that the click finds an edited text to drop.
    ASSERT_TRUE(pump([&] { return changes.size() == 2; }));
    // Outside both edits, which span x 20 to 220 and y 20 to 80, yet inside the 300 x 200 frame.
    host.movePointer(frameWindow, 250, 150);
    host.click(1);
    ASSERT_TRUE(pump([&] { return !first->isEditing(); }));
    EXPECT_EQ(cancels, 2);
    EXPECT_STREQ(first->getText(), "alpha");

    second->editOptions |= Merra_TextEdit::kCommitOnFocusLoss;
    startEditing(second);
    type("w");
    ASSERT_TRUE(pump([&] { return changes.size() == 3; }));
    // Another client takes the keyboard.
    XSetInputFocus(host.display(), hostWindow, RevertToParent, CurrentTime);
    XSync(host.display(), False);
    ASSERT_TRUE(pump([&] { return !second->isEditing(); }));
    // A single entry also shows that the two cancelled edits committed nothing.
    EXPECT_EQ(commits, (std::vector<std::string>{"w"}));
    EXPECT_EQ(focus(), hostWindow);  // the field does not take the focus back as it goes

    // Shift+Tab from the second field commits it and starts editing the first at once.
    const Window old = startEditing(second);
    type("v");
    tap(XK_Tab, true);
    Window now = 0;
    // The old field's window is excluded as well, so that "z" cannot be typed before the first
    // edit's new field has the focus.
    ASSERT_TRUE(pump([&] {
        now = focus();
        return first->isEditing() && now != old && now > PointerRoot && now != frameWindow;
    }));
    EXPECT_FALSE(second->isEditing());
    EXPECT_STREQ(second->getText(), "v");
    type("z");
    commit(first);
    EXPECT_STREQ(first->getText(), "z");
}

TEST_F(X11TextFieldDisplay, TheFieldShowsItsTextTheSelectionAndAPasswordsMaskOnly)
{
    open(true);
    const Window field = startEditing(first);
    // All selected: the highlight behind white ink, no black ink.
    testsupport::RgbaImage shot = host.screenshot(field);
    ASSERT_EQ(shot.width, 200);
    const gui::TextFieldColour highlight = gui::TextFieldPainter::kHighlight;
    const int lit = count(shot, highlight.red, highlight.green, highlight.blue);
    EXPECT_GT(lit, 200);
    EXPECT_GT(count(shot, 255, 255, 255), 40);
    EXPECT_EQ(count(shot, 0, 0, 0), 0);
    // The highlight covers the left-aligned text only: its columns end where "alpha" does.
    int firstLitColumn = -1, lastLitColumn = -1;
    // Columns are the outer loop, so the first match is the leftmost column and the last
    // assignment the rightmost. A pixel starts at (y * width + x) * 4: (3, 2) in a 200 px wide
    // shot is byte 1612.
    for (int x = 0; x < shot.width; ++x)
        for (int y = 0; y < shot.height; ++y) {
            const uint8_t* p = shot.pixels.data() + (size_t(y) * size_t(shot.width) + size_t(x)) * 4;
            if (p[0] == highlight.red && p[1] == highlight.green && p[2] == highlight.blue) {
                lastLitColumn = x;
                if (firstLitColumn < 0)
                    firstLitColumn = x;
            }
        }
    EXPECT_EQ(firstLitColumn, 0);
    EXPECT_GT(lastLitColumn, 25);
    EXPECT_LT(lastLitColumn, 80);

    tap(XK_End);
    // End drops the selection. The shot that met the condition stays in the variable, so the ink
    // count below looks at that same picture.
    ASSERT_TRUE(pump([&] {
        shot = host.screenshot(field);
        return count(shot, highlight.red, highlight.green, highlight.blue) == 0;
    }));
    EXPECT_GT(count(shot, 0, 0, 0), 40);  // the text's ink and the caret
    tap(XK_Escape);
    ASSERT_TRUE(pump([&] { return !first->isEditing(); }));

    // A password shows exactly the mask's rendering: no glyph of "secret".
    second->setText("secret");
    second->setPassword(true);
    const Window masked = startEditing(second);
    tap(XK_End);
    gui::TextFieldRequest look;
    // These values must agree with what the edit asks of its own field, because the pictures are
    // compared byte for byte.
    look.width = 200, look.height = 18, look.fontHeight = 17, look.password = true;
    look.textColour = {0, 0, 0}, look.backColour = {255, 255, 255};
    const Merra::CFontFace& bold = Merra::standardFont.getBoldFace();
    look.fontData = bold.data, look.fontBytes = bold.byteCount;
    gui::TextFieldBuffer buffer;
    // Puts the buffer into the state the real field has after End: the caret behind the last
    // character and nothing selected.
    buffer.setText(u"secret");
    buffer.end(false);
    const auto render = [&](bool password) {
        look.password = password;
        gui::TextFieldPainter painter(look);
        EXPECT_TRUE(painter.paint(buffer, 200, 18, true));
        testsupport::RgbaImage image;
        image.width = 200, image.height = 18;
        image.pixels.resize(200 * 18 * 4);
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 200; ++x) {
                // The painter's rows lie stride() bytes apart, which need not be 800, so pixels
                // are copied one by one. Alpha is set to 255 to compare with a screenshot.
                const uint8_t* p = painter.pixels() + size_t(y) * size_t(painter.stride()) + size_t(x) * 4;
                uint8_t* q = image.pixels.data() + (size_t(y) * 200 + size_t(x)) * 4;
                q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = 255;
            }
        return image;
    };
    const testsupport::RgbaImage expected = render(true), plain = render(false);
    // If mask and plain text rendered alike, a match with the mask would prove nothing.
    ASSERT_NE(expected.pixels, plain.pixels);
    // The expected picture includes the caret, which blinks in the real field, so shots are
    // repeated until one catches it on.
    ASSERT_TRUE(pump([&] {
        shot = host.screenshot(masked);
        return shot.pixels == expected.pixels;
    }));
    EXPECT_NE(shot.pixels, plain.pixels);
    tap(XK_Escape);
    ASSERT_TRUE(pump([&] { return !second->isEditing(); }));
}

TEST_F(X11TextFieldDisplay, AKeyRemappedToADiaeresisTypesItAsUtf8)
{
    Display* d = host.display();
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(d, &minCode, &maxCode);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(d, KeyCode(minCode), maxCode - minCode + 1, &perCode);
    ASSERT_NE(map, nullptr);
    int spare = 0;
    // Looks for a key code without a keysym on any level. The table holds perCode entries per
    // code, counted from minCode: with minCode 8 and perCode 7, code 10 at level 1 is entry 2 * 7
    // + 1 = 15.
    for (int code = maxCode; code >= minCode && !spare; --code) {
        bool empty = true;
        for (int k = 0; k < perCode; ++k)
            empty = empty && map[(code - minCode) * perCode + k] == NoSymbol;
        if (empty)
            spare = code;
    }
    XFree(map);
    ASSERT_NE(spare, 0) << "no free key code to remap";
    KeySym umlaut[2] = {XK_adiaeresis, XK_Adiaeresis};
    // The two keysyms are the plain and the shifted level, so Shift with the same key gives the
    // capital. The mapping belongs to the server and affects its other clients until it is undone
    // below.
    XChangeKeyboardMapping(d, spare, 2, umlaut, 1);
    XSync(d, False);

    open(true);
    startEditing(first);
    const auto tapSpare = [&] {
        // Sends the key code itself, as the spare key was found by code and not by keysym.
        XTestFakeKeyEvent(d, unsigned(spare), True, CurrentTime);
        XTestFakeKeyEvent(d, unsigned(spare), False, CurrentTime);
        XSync(d, False);
    };
    tapSpare();
    host.key(XK_Shift_L, true);
    tapSpare();
    host.key(XK_Shift_L, false);
    commit(first);
    // Empties the key again before the results are compared. Nothing between the remapping and
    // this point may leave the test early, or the server would keep the changed key.
    KeySym none[2] = {NoSymbol, NoSymbol};
    XChangeKeyboardMapping(d, spare, 2, none, 1);
    XSync(d, False);
    // A change carries the whole text, so the second holds both letters. U+00E4 is C3 A4 in UTF-8
    // and U+00C4 is C3 84.
    EXPECT_EQ(changes, (std::vector<std::string>{"\xC3\xA4", "\xC3\xA4\xC3\x84"}));
    EXPECT_EQ(commits, (std::vector<std::string>{"\xC3\xA4\xC3\x84"}));
}

TEST_F(X11TextFieldDisplay, TheCaretKeysBackspaceAndDeleteEditWhereTheCaretIs)
{
    open(true);
    startEditing(first);
    type("abcd");
    tap(XK_Left);
    tap(XK_Left);
    tap(XK_BackSpace);  // a|cd
    tap(XK_Delete);     // a|d
    tap(XK_Home);
    type("x");  // x|ad
    tap(XK_End);
    tap(XK_Left, true);  // xa[d]
    type("y");           // xay
    // From "xay|" the caret goes to "xa|y", Up takes it to "x|ay" and Down back to "xa|y", where
    // "z" lands.
    tap(XK_Left);
    tap(XK_Up);  // up and down move like left and right in one line
    tap(XK_Down);
    type("z");  // xazy
    commit(first);
    EXPECT_STREQ(first->getText(), "xazy");
    EXPECT_EQ(changes.back(), "xazy");
}

TEST_F(X11TextFieldDisplay, APasswordIsNeitherCopiedNorCut)
{
    open(true);
    gui::activeWindowSystem().pump();
    os::setClipboardText("before");
    second->setText("secret");
    second->setPassword(true);
    // Opening selects the whole text, so Copy and Cut would have something to take if a password
    // allowed it.
    startEditing(second);
    host.key(XK_Control_L, true);
    tap(XK_c);
    tap(XK_x);
    host.key(XK_Control_L, false);
    commit(second);
    // The unchanged text shows that Cut removed nothing, the unchanged clipboard that neither key
    // put anything there.
    EXPECT_STREQ(second->getText(), "secret");
    EXPECT_EQ(os::clipboardText(), std::optional<std::string>("before"));
}

TEST_F(X11TextFieldDisplay, TextCopiedInTheFieldIsReadByAnotherClient)
{
    open(true);
    startEditing(first);
    type("copy me");
    host.key(XK_Control_L, true);
    tap(XK_a);
    tap(XK_c);
    host.key(XK_Control_L, false);
    ASSERT_TRUE(pump([&] { return changes.size() == 7; }));
    // The field keeps pumping while the other client asks, as the loop serves the selection.
    const auto readAs = [&](Atom target) {
        OtherClient other;
        other.startReading(target == None ? other.utf8() : target);
        EXPECT_TRUE(pump([&] { return other.finished.load(); }));
        other.join();
        return std::make_pair(other.readType, other.result);
    };
    EXPECT_EQ(readAs(None).second, "copy me");
    EXPECT_EQ(readAs(XA_STRING).second, "copy me");
    OtherClient forAtoms;
    const auto targets = readAs(forAtoms.targets());
    // Three atoms arrive as longs, 24 bytes where a long has 8, and are read back as longs below.
    ASSERT_EQ(targets.second.size(), 3 * sizeof(long));
    const long* atoms = reinterpret_cast<const long*>(targets.second.data());
    EXPECT_EQ(Atom(atoms[0]), forAtoms.targets());
    EXPECT_EQ(Atom(atoms[1]), forAtoms.utf8());
    EXPECT_EQ(Atom(atoms[2]), XA_STRING);
    commit(first);

    // Not Latin-1: STRING gets '?' for it, UTF8_STRING the bytes as they are.
    os::setClipboardText("\xC3\xA4\xE2\x82\xAC");
    EXPECT_EQ(readAs(None).second, "\xC3\xA4\xE2\x82\xAC");
    EXPECT_EQ(readAs(XA_STRING).second, "\xE4?");
}

TEST_F(X11TextFieldDisplay, TextOwnedByAnotherClientPastesIntoTheField)
{
    open(true);
    OtherClient other;
    other.own("pasted \xC3\xA4");
    startEditing(first);
    type("x");  // replaces the selected text
    host.key(XK_Control_L, true);
    tap(XK_v);
    host.key(XK_Control_L, false);
    // The "x" is the first change and the paste the second: it is reported as a whole, not letter
    // by letter.
    ASSERT_TRUE(pump([&] { return changes.size() == 2; }));
    EXPECT_EQ(changes.back(), "xpasted \xC3\xA4");
    commit(first);
    // The read runs on this thread with no pump() around it; the other client can answer because
    // it has a thread of its own.
    EXPECT_EQ(os::clipboardText(), std::optional<std::string>("pasted \xC3\xA4"));
}

TEST_F(X11TextFieldDisplay, WithoutAnOwnerOrAnAnswerTheReadEndsWithinItsLimitWithNothing)
{
    open(true);
    gui::activeWindowSystem().pump();  // this thread runs the loop
    // The process's own text would answer "ours" if a read did not go to the server.
    os::setClipboardText("ours");
    {
        OtherClient other;
        other.own("taken");
        // Our ownership ends once the loop hears of the new owner.
        ASSERT_TRUE(pump([] { return os::clipboardText() == std::optional<std::string>("taken"); }));
        other.disown();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(os::clipboardText(), std::nullopt);
        // With no owner the refusal comes from the server at once, so the read must not use up its
        // limit.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(gui::X11Clipboard::kReadLimitMs));
    }
    OtherClient mute;
    mute.own("never sent", true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(os::clipboardText(), std::nullopt);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The limit, and not much more: the wait is bounded by the deadline alone.
    EXPECT_GE(waited, std::chrono::milliseconds(gui::X11Clipboard::kReadLimitMs));
    // The extra second allows for a slow machine, while a wait that started its limit over and
    // over would still be caught.
    EXPECT_LT(waited, std::chrono::milliseconds(gui::X11Clipboard::kReadLimitMs + 1000));
}

}  // namespace
