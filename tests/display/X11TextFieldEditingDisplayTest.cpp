// The native text field's own behaviour on a real display, fields made directly as pop-ups:
// the caret's blink on its pixels (the field's clock driven by the test, its timer ticked by
// hand) and typing that keeps it on; a double click that offers a word as PRIMARY, which a
// middle click in a second field pastes and another client reads; a password's selection that
// leaves PRIMARY alone; undo, redo and word keys typed through XTest.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DisplayTestSupport.h"
#include "lib/Merra_CFontDesc.h"
#include "platform/gui/popup/PopupMenu.h"
#include "platform/gui/textfield/TextFieldEditor.h"
#include "platform/gui/textfield/TextFieldPainter.h"
#include "platform/gui/textfield/X11TextField.h"
#include "platform/gui/window/X11WindowSystem.h"
#include "platform/os/OsClipboard.h"
#include "platform/os/OsTimer.h"

namespace fieldediting {

constexpr int kWidth = 200, kHeight = 18;

class X11TextFieldEditingDisplay : public testing::Test {
protected:
    void SetUp() override
    {
        QV_REQUIRE_DISPLAY(host);
        system = dynamic_cast<gui::X11WindowSystem*>(&gui::activeWindowSystem());
        ASSERT_NE(system, nullptr);
    }
    gui::TextFieldRequest look(int y, const char* utf8Text, bool password = false) const
    {
        gui::TextFieldRequest request;
        request.placement = gui::TextFieldPlacement::kPopup;
        request.x = 300, request.y = y, request.width = kWidth, request.height = kHeight;
        for (const char* c = utf8Text; *c; ++c)
            request.text += char16_t(*c);
        request.password = password;
        request.fontHeight = 15;
        request.textColour = {0, 0, 0}, request.backColour = {255, 255, 255};
        const Merra::CFontFace& face = Merra::standardFont.getBoldFace();
        request.fontData = face.data, request.fontBytes = face.byteCount;
        return request;
    }
    gui::X11TextField* open(const gui::TextFieldRequest& request)
    {
        owned.push_back(gui::X11TextField::create(*system, request));
        auto* field = static_cast<gui::X11TextField*>(owned.back().get());
        EXPECT_NE(field, nullptr);
        if (field)
            field->setClock([this] { return now; });
        return field;
    }
    bool pump(const std::function<bool()>& done) { return displaytest::pumpUntil(*system, done, 3000); }
    Window focus()
    {
        Window window = 0;
        int revert = 0;
        XGetInputFocus(host.display(), &window, &revert);
        return window;
    }
    void focusOn(gui::X11TextField* field)
    {
        field->takeFocus();
        ASSERT_TRUE(pump([&] { return focus() == Window(field->handle()); }));
    }
    // The field as its own painter draws its present state, with or without the caret.
    testsupport::RgbaImage expected(gui::X11TextField* field, const gui::TextFieldRequest& request, bool caret)
    {
        gui::TextFieldPainter painter(request);
        EXPECT_TRUE(painter.paint(field->buffer(), kWidth, kHeight, caret));
        testsupport::RgbaImage image;
        image.width = kWidth, image.height = kHeight;
        image.pixels.resize(size_t(kWidth) * kHeight * 4);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* p = painter.pixels() + size_t(y) * size_t(painter.stride()) + size_t(x) * 4;
                uint8_t* q = image.pixels.data() + (size_t(y) * kWidth + size_t(x)) * 4;
                q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = 255;
            }
        return image;
    }
    // Pumps until the field shows the state with or without its caret.
    bool shows(gui::X11TextField* field, const gui::TextFieldRequest& request, bool caret)
    {
        const testsupport::RgbaImage wanted = expected(field, request, caret);
        return pump([&] { return host.screenshot(Window(field->handle())).pixels == wanted.pixels; });
    }
    // The field's clock moves on and its blink timer gets its tick.
    void advanceTo(int64_t ms)
    {
        now = ms;
        os::dispatchTimersNow();
    }
    void tap(KeySym keysym)
    {
        host.key(keysym, true);
        host.key(keysym, false);
    }
    // The key with the modifier keys held.
    void chord(const std::vector<KeySym>& held, KeySym keysym)
    {
        for (KeySym modifier : held)
            host.key(modifier, true);
        tap(keysym);
        for (KeySym modifier : held)
            host.key(modifier, false);
    }
    // The caret boundary's x in a field showing the request's text.
    int xOf(const gui::TextFieldRequest& request, int index)
    {
        gui::TextFieldPainter painter(request);
        gui::TextFieldBuffer buffer;
        buffer.setText(request.text);
        painter.paint(buffer, kWidth, kHeight, false);
        return int(painter.caretX(index));
    }
    // Another client's read of PRIMARY as UTF8_STRING, answered while this loop pumps; none
    // when nobody owns it or the owner refuses.
    std::optional<std::string> readPrimary() { return readSelection(XA_PRIMARY); }
    std::optional<std::string> readClipboard() { return readSelection(XInternAtom(host.display(), "CLIPBOARD", False)); }
    std::optional<std::string> readSelection(Atom selection)
    {
        Display* d = host.display();
        const Window reader = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        const Atom utf8 = XInternAtom(d, "UTF8_STRING", False), property = XInternAtom(d, "READ_BACK", False);
        XConvertSelection(d, selection, utf8, property, reader, CurrentTime);
        XFlush(d);
        XEvent event{};
        const bool answered = pump([&] { return XCheckTypedWindowEvent(d, reader, SelectionNotify, &event) != 0; });
        std::optional<std::string> text;
        if (answered && event.xselection.property != None) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(d, reader, property, 0, 4096, True, AnyPropertyType, &type, &format, &count, &after,
                               &data);
            if (data) {
                text = std::string(reinterpret_cast<const char*>(data), count);
                XFree(data);
            }
        }
        XDestroyWindow(d, reader);
        return text;
    }

    displaytest::HostDisplay host;
    gui::X11WindowSystem* system = nullptr;
    std::vector<std::unique_ptr<gui::TextField>> owned;
    int64_t now = 0;
};

TEST_F(X11TextFieldEditingDisplay, TheCaretBlinksEveryHalfPeriodAndStaysOnWhileTyping)
{
    const gui::TextFieldRequest request = look(300, "ab");
    gui::X11TextField* field = open(request);
    ASSERT_NE(field, nullptr);
    focusOn(field);  // the blink starts at the clock's 0
    ASSERT_NE(expected(field, request, true).pixels, expected(field, request, false).pixels);
    const int64_t half = gui::CaretBlink::kHalfPeriodMs;
    // Two whole periods, sampled just inside each half.
    for (int phase = 0; phase < 4; ++phase) {
        SCOPED_TRACE(phase);
        advanceTo(phase * half + 5);
        EXPECT_TRUE(shows(field, request, phase % 2 == 0));
        advanceTo(phase * half + half - 5);
        EXPECT_TRUE(shows(field, request, phase % 2 == 0));
    }
    // Keys every 300 ms: each restarts the blink, so the caret never goes off, though without
    // them it would be off from 530 ms on.
    int64_t at = 4 * half;
    std::u16string text = u"ab";
    for (const KeySym letter : {XK_c, XK_d, XK_e, XK_f, XK_g}) {
        now = at;
        tap(letter);
        text += char16_t(letter);
        ASSERT_TRUE(pump([&] { return field->text() == text; }));
        for (int64_t later : {100, 290}) {
            advanceTo(at + later);
            EXPECT_TRUE(shows(field, request, true)) << "at " << at + later;
        }
        at += 300;
    }
    advanceTo(at - 300 + half + 5);
    EXPECT_TRUE(shows(field, request, false));
    // A selection holds the field steady, without a caret.
    host.key(XK_Shift_L, true);
    tap(XK_Home);
    host.key(XK_Shift_L, false);
    ASSERT_TRUE(pump([&] { return field->buffer().hasSelection(); }));
    for (int phase = 0; phase < 3; ++phase) {
        advanceTo(at + 1000 + phase * half);
        EXPECT_TRUE(shows(field, request, false));
    }
}

TEST_F(X11TextFieldEditingDisplay, AMiddleClickInASecondFieldPastesTheWordDoubleClickedInTheFirst)
{
    const gui::TextFieldRequest firstLook = look(300, "alpha beta"), secondLook = look(340, "one");
    gui::X11TextField* first = open(firstLook);
    gui::X11TextField* second = open(secondLook);
    ASSERT_TRUE(first && second);
    focusOn(first);
    // A double click over "beta" (XTest clicks at once, well inside the double-click time).
    host.movePointer(Window(first->handle()), (xOf(firstLook, 7) + xOf(firstLook, 8)) / 2, kHeight / 2);
    host.click(1);
    host.click(1);
    ASSERT_TRUE(pump([&] { return first->buffer().selectionStart() == 6 && first->buffer().selectionEnd() == 10; }));
    EXPECT_EQ(readPrimary(), std::optional<std::string>("beta"));
    // The middle button at the end of "one".
    host.movePointer(Window(second->handle()), xOf(secondLook, 3) + 1, kHeight / 2);
    host.click(2);
    ASSERT_TRUE(pump([&] { return second->text() == u"onebeta"; }));
    EXPECT_EQ(second->buffer().caret(), 7);
    EXPECT_EQ(first->text(), u"alpha beta");

    // A triple click takes the whole line; PRIMARY follows.
    host.movePointer(Window(first->handle()), xOf(firstLook, 2), kHeight / 2);
    host.click(1);
    host.click(1);
    host.click(1);
    ASSERT_TRUE(pump([&] { return first->buffer().selectionStart() == 0 && first->buffer().selectionEnd() == 10; }));
    EXPECT_EQ(readPrimary(), std::optional<std::string>("alpha beta"));
}

// The right button's menu (its choice scripted: the pop-up's own drawing and input have tests of
// their own) copies to the CLIPBOARD another client reads, and pastes; a pressed selection
// dragged with the real pointer moves.
TEST_F(X11TextFieldEditingDisplay, TheContextMenuCopiesAndPastesAndTheSelectionIsDraggedAway)
{
    auto owned = std::make_unique<gui::FakePopupChooser>();
    gui::FakePopupChooser* chooser = owned.get();
    gui::installPopupPresenter(std::move(owned));
    const gui::TextFieldRequest fieldLook = look(300, "alpha beta");
    gui::X11TextField* field = open(fieldLook);
    ASSERT_NE(field, nullptr);
    focusOn(field);
    const Window window = Window(field->handle());
    host.movePointer(window, (xOf(fieldLook, 7) + xOf(fieldLook, 8)) / 2, kHeight / 2);
    host.click(1);
    host.click(1);
    ASSERT_TRUE(pump([&] { return field->buffer().selectionStart() == 6 && field->buffer().selectionEnd() == 10; }));

    chooser->queueChoice(gui::TextFieldEditor::kCommandCopy);
    host.click(3);
    ASSERT_TRUE(pump([&] { return chooser->shown().size() == 1; }));
    ASSERT_EQ(chooser->shown()[0].menu.items.size(), 5u);
    EXPECT_EQ(chooser->shown()[0].menu.items[1].text, u"Copy");
    EXPECT_EQ(readClipboard(), std::optional<std::string>("beta"));

    // Paste at the start, after a click there.
    host.movePointer(window, xOf(fieldLook, 0), kHeight / 2);
    host.click(1);
    ASSERT_TRUE(pump([&] { return field->buffer().caret() == 0 && !field->buffer().hasSelection(); }));
    chooser->queueChoice(gui::TextFieldEditor::kCommandPaste);
    host.click(3);
    ASSERT_TRUE(pump([&] { return field->text() == u"betaalpha beta"; }));

    // "alpha" selected, pressed and carried to the end.
    field->select(4, 9);
    gui::TextFieldRequest pasted = fieldLook;
    pasted.text = u"betaalpha beta";
    host.movePointer(window, (xOf(pasted, 5) + xOf(pasted, 6)) / 2, kHeight / 2);
    host.button(1, true);
    ASSERT_TRUE(pump([&] { return field->buffer().hasSelection(); }));
    host.movePointer(window, kWidth - 2, kHeight / 2);
    host.button(1, false);
    ASSERT_TRUE(pump([&] { return field->text() == u"beta betaalpha"; }));
    EXPECT_EQ(field->buffer().selectionStart(), 9);
    EXPECT_EQ(field->buffer().selectionEnd(), 14);
    gui::installPopupPresenter(nullptr);
}

TEST_F(X11TextFieldEditingDisplay, APasswordsSelectionLeavesPrimaryAloneAndTakesNothingFromIt)
{
    const gui::TextFieldRequest plainLook = look(300, "shared"), secretLook = look(340, "hunter2", true);
    gui::X11TextField* plain = open(plainLook);
    gui::X11TextField* secret = open(secretLook);
    ASSERT_TRUE(plain && secret);
    host.movePointer(Window(plain->handle()), xOf(plainLook, 2), kHeight / 2);
    host.click(1);
    host.click(1);
    ASSERT_TRUE(pump([&] { return plain->buffer().hasSelection(); }));
    ASSERT_EQ(readPrimary(), std::optional<std::string>("shared"));

    focusOn(secret);
    host.movePointer(Window(secret->handle()), 20, kHeight / 2);
    host.click(1);
    host.click(1);  // a password's double click selects it all
    ASSERT_TRUE(pump([&] { return secret->buffer().selectionEnd() - secret->buffer().selectionStart() == 7; }));
    host.key(XK_Shift_L, true);
    tap(XK_Left);
    host.key(XK_Shift_L, false);
    ASSERT_TRUE(pump([&] { return secret->buffer().selectionEnd() == 6; }));
    EXPECT_EQ(readPrimary(), std::optional<std::string>("shared"));
    // A middle click in it pastes nothing.
    tap(XK_End);
    host.click(2);
    host.movePointer(Window(plain->handle()), 1, kHeight / 2);
    host.click(2);  // while the plain field takes it, as the check that the clicks arrived
    ASSERT_TRUE(pump([&] { return plain->text() == u"sharedshared"; }));
    EXPECT_EQ(secret->text(), u"hunter2");
}

TEST_F(X11TextFieldEditingDisplay, UndoWalksBackThroughTypingAPasteAndAWordDeleteTypedOnTheKeyboard)
{
    gui::X11TextField* field = open(look(300, ""));
    ASSERT_NE(field, nullptr);
    focusOn(field);
    system->pump();
    os::setClipboardText("x");
    for (const char c : std::string("abc def"))
        tap(c == ' ' ? XK_space : KeySym(c));
    chord({XK_Control_L}, XK_v);
    chord({XK_Control_L}, XK_BackSpace);
    ASSERT_TRUE(pump([&] { return field->text() == u"abc "; }));
    const struct {
        std::vector<KeySym> held;
        KeySym key;
        std::u16string text;
    } walk[] = {
        {{XK_Control_L}, XK_z, u"abc defx"},
        {{XK_Control_L}, XK_z, u"abc def"},
        {{XK_Control_L}, XK_z, u""},
        {{XK_Control_L, XK_Shift_L}, XK_z, u"abc def"},
        {{XK_Control_L}, XK_y, u"abc defx"},
    };
    for (size_t i = 0; i < std::size(walk); ++i) {
        SCOPED_TRACE(i);
        chord(walk[i].held, walk[i].key);
        EXPECT_TRUE(pump([&] { return field->text() == walk[i].text; }));
    }
    // Word moves and a word delete forward: "abc |defx" loses "defx".
    chord({XK_Control_L}, XK_Left);
    chord({XK_Control_L}, XK_Delete);
    EXPECT_TRUE(pump([&] { return field->text() == u"abc "; }));
    EXPECT_EQ(field->buffer().caret(), 4);
}

}  // namespace fieldediting
