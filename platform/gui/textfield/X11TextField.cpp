#include "platform/gui/textfield/X11TextField.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <vector>

#include "platform/gui/textfield/TextCodec.h"
#include "platform/gui/window/InputTranslator.h"
#include "platform/gui/window/NativeWindow.h"
#include "platform/gui/window/X11WindowSystem.h"
#include "platform/os/OsClipboard.h"

namespace gui {

namespace {

// Windows virtual keys the field handles itself.
constexpr uint32_t kKeyBack = 0x08;
constexpr uint32_t kKeyEnd = 0x23;
constexpr uint32_t kKeyHome = 0x24;
constexpr uint32_t kKeyLeft = 0x25;
constexpr uint32_t kKeyUp = 0x26;
constexpr uint32_t kKeyRight = 0x27;
constexpr uint32_t kKeyDown = 0x28;
constexpr uint32_t kKeyInsert = 0x2D;
constexpr uint32_t kKeyDelete = 0x2E;
constexpr uint32_t kKeyA = 0x41, kKeyC = 0x43, kKeyV = 0x56, kKeyX = 0x58;

// The longest clipboard text a paste reads, in UTF-16 units; the field's limit cuts it further.
constexpr size_t kPasteUnits = 32767;

constexpr long kEventMask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                            Button1MotionMask | KeyPressMask | KeyReleaseMask | FocusChangeMask | VisibilityChangeMask;

void appendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x110000) {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Without an input method: the character of a Latin-1 or Unicode keysym.
std::string textOfKeysym(KeySym keysym)
{
    std::string out;
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        appendUtf8(out, uint32_t(keysym));
    else if ((keysym & 0xFF000000ul) == 0x01000000ul)
        appendUtf8(out, uint32_t(keysym & 0x00FFFFFFul));
    return out;
}

// Text a key may type: no control characters.
bool printable(const std::string& utf8)
{
    if (utf8.empty())
        return false;
    for (unsigned char byte : utf8)
        if (byte < 0x20 || byte == 0x7F)
            return false;
    return true;
}

}  // namespace

std::unique_ptr<TextField> X11TextField::create(X11WindowSystem& system, const TextFieldRequest& request)
{
    std::unique_ptr<X11TextField> field(new X11TextField(system, request));
    if (!field->open())
        return nullptr;
    return field;
}

X11TextField::X11TextField(X11WindowSystem& system, const TextFieldRequest& request)
    : system_(system), request_(request), painter_(request)
{
    buffer_.setText(request.text);
    buffer_.end(false);
}

bool X11TextField::open()
{
    if (request_.width <= 0 || request_.height <= 0)
        return false;
    Display* d = static_cast<Display*>(system_.display());
    if (request_.placement == TextFieldPlacement::kChild) {
        if (!request_.parent)
            return false;
        window_ = system_.createChild(request_.parent->handle(), request_.width, request_.height);
        if (window_)
            XMoveWindow(d, Window(window_->handle()), request_.x, request_.y);
    } else {
        window_ = system_.createPopup(request_.x, request_.y, request_.width, request_.height);
    }
    if (!window_)
        return false;
    const Window window = Window(window_->handle());
    long mask = kEventMask;
    if (XIM im = static_cast<XIM>(system_.inputMethod())) {
        XIC ic = XCreateIC(im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window,
                           XNFocusWindow, window, nullptr);
        if (!ic)
            ic = XCreateIC(im, XNInputStyle, XIMPreeditNone | XIMStatusNone, XNClientWindow, window, XNFocusWindow,
                           window, nullptr);
        if (ic) {
            long filter = 0;
            if (!XGetICValues(ic, XNFilterEvents, &filter, nullptr))
                mask |= filter;
            inputContext_ = ic;
        }
    }
    XSelectInput(d, window, mask);
    system_.addRawHandler(window, [this](XEvent& event) { return onEvent(event); });
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    previousFocus_ = focus;
    redraw();
    return true;
}

X11TextField::~X11TextField()
{
    *alive_ = false;
    if (!window_)
        return;
    Display* d = static_cast<Display*>(system_.display());
    system_.removeRawHandler(window_->handle());
    if (inputContext_)
        XDestroyIC(static_cast<XIC>(inputContext_));
    if (focused_) {
        // The keyboard goes back where it was, as it would from a destroyed native field.
        if (previousFocus_ != None && previousFocus_ != PointerRoot && previousFocus_ != window_->handle())
            XSetInputFocus(d, Window(previousFocus_), RevertToParent, CurrentTime);
        if (auto lost = handlers_.focusLost)
            lost();
    }
    window_.reset();
}

uintptr_t X11TextField::handle() const { return window_ ? window_->handle() : 0; }

bool X11TextField::setText(const std::u16string& text)
{
    buffer_.setText(text);
    changed();
    return true;
}

void X11TextField::select(int start, int end)
{
    buffer_.select(start, end);
    redraw();
}

void X11TextField::takeFocus()
{
    if (!window_)
        return;
    window_->takeFocus();
    focused_ = true;
    if (inputContext_)
        XSetICFocus(static_cast<XIC>(inputContext_));
    redraw();
}

void X11TextField::sendKey(uint32_t virtualKey, uint32_t modifiers, bool down)
{
    if (down)
        press(virtualKey, modifiers, std::string());
}

void X11TextField::changed()
{
    std::shared_ptr<bool> alive = alive_;
    redraw();
    if (auto report = handlers_.changed)
        report();
}

void X11TextField::redraw()
{
    if (!window_ || !painter_.paint(buffer_, request_.width, request_.height, focused_))
        return;
    window_->putImage(0, 0, request_.width, request_.height, painter_.pixels(), painter_.stride());
}

bool X11TextField::onEvent(XEvent& event)
{
    switch (event.type) {
    case Expose:
        if (event.xexpose.count == 0)
            redraw();
        return true;
    case KeyPress:
        onKeyPress(event);
        return true;
    case ButtonPress:
        if (event.xbutton.button == Button1) {
            dragging_ = true;
            buffer_.moveTo(painter_.indexAt(event.xbutton.x), (event.xbutton.state & ShiftMask) != 0);
            redraw();
        }
        return true;
    case MotionNotify:
        if (dragging_) {
            buffer_.moveTo(painter_.indexAt(event.xmotion.x), true);
            redraw();
        }
        return true;
    case ButtonRelease:
        if (event.xbutton.button == Button1)
            dragging_ = false;
        return true;
    case FocusIn:
        if (event.xfocus.mode != NotifyGrab && event.xfocus.mode != NotifyUngrab && !focused_) {
            focused_ = true;
            if (inputContext_)
                XSetICFocus(static_cast<XIC>(inputContext_));
            redraw();
        }
        return true;
    case FocusOut: {
        // A keyboard grab borrows the keys for a while; only a move of the focus ends the edit.
        if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab ||
            event.xfocus.detail == NotifyInferior || event.xfocus.detail == NotifyPointer || !focused_)
            return true;
        focused_ = false;
        dragging_ = false;
        if (inputContext_)
            XUnsetICFocus(static_cast<XIC>(inputContext_));
        std::shared_ptr<bool> alive = alive_;
        if (auto lost = handlers_.focusLost)
            lost();
        if (*alive)
            redraw();
        return true;
    }
    case VisibilityNotify:
        // The pop-up stays above the host's windows.
        if (request_.placement == TextFieldPlacement::kPopup && event.xvisibility.state != VisibilityUnobscured)
            XRaiseWindow(static_cast<Display*>(system_.display()), Window(window_->handle()));
        return true;
    default:
        // Key releases, configure and map notices: nothing for a field to do.
        return true;
    }
}

void X11TextField::onKeyPress(XEvent& event)
{
    KeySym keysym = XLookupKeysym(&event.xkey, 0);
    if (keysym >= XK_KP_Home && keysym <= XK_KP_Delete && (event.xkey.state & Mod2Mask))
        keysym = XLookupKeysym(&event.xkey, 1);
    std::string typed;
    if (inputContext_) {
        std::vector<char> text(64);
        KeySym symbol = 0;
        Status status = 0;
        int length = Xutf8LookupString(static_cast<XIC>(inputContext_), &event.xkey, text.data(), int(text.size()),
                                       &symbol, &status);
        if (status == XBufferOverflow) {
            text.resize(size_t(length) + 1);
            length = Xutf8LookupString(static_cast<XIC>(inputContext_), &event.xkey, text.data(), int(text.size()),
                                       &symbol, &status);
        }
        if ((status == XLookupChars || status == XLookupBoth) && length > 0)
            typed.assign(text.data(), size_t(length));
    } else {
        char bytes[16];
        KeySym symbol = 0;
        XLookupString(&event.xkey, bytes, sizeof bytes, &symbol, nullptr);
        typed = textOfKeysym(symbol);
    }
    press(virtualKeyOfKeysym(uint32_t(keysym)), modifierBits(event.xkey.state), typed);
}

void X11TextField::press(uint32_t virtualKey, uint32_t modifiers, const std::string& typed)
{
    std::shared_ptr<bool> alive = alive_;
    if (virtualKey)
        if (auto keyDown = handlers_.keyDown)
            if (keyDown(virtualKey, modifiers) || !*alive)
                return;
    if (editKey(virtualKey, modifiers))
        return;
    // Control makes commands, not text; control with alt is AltGr on some keyboards.
    const bool command = (modifiers & kModifierControl) && !(modifiers & kModifierAlt);
    if (command || !printable(typed))
        return;
    if (buffer_.type(toUtf16(typed, typed.size())))
        changed();
}

bool X11TextField::editKey(uint32_t virtualKey, uint32_t modifiers)
{
    const bool shift = (modifiers & kModifierShift) != 0;
    const bool control = (modifiers & kModifierControl) != 0 && !(modifiers & kModifierAlt);
    switch (virtualKey) {
    case kKeyBack:
        if (buffer_.backspace())
            changed();
        return true;
    case kKeyDelete:
        if (shift) {
            copySelection();
            if (!request_.password && buffer_.eraseSelection())
                changed();
        } else if (buffer_.deleteForward()) {
            changed();
        }
        return true;
    case kKeyInsert:
        if (control)
            copySelection();
        else if (shift)
            pasteClipboard();
        return true;
    case kKeyLeft:
    case kKeyUp:
        buffer_.left(shift);
        redraw();
        return true;
    case kKeyRight:
    case kKeyDown:
        buffer_.right(shift);
        redraw();
        return true;
    case kKeyHome:
        buffer_.home(shift);
        redraw();
        return true;
    case kKeyEnd:
        buffer_.end(shift);
        redraw();
        return true;
    default:
        break;
    }
    if (!control)
        return false;
    switch (virtualKey) {
    case kKeyA:
        buffer_.selectAll();
        redraw();
        return true;
    case kKeyC:
        copySelection();
        return true;
    case kKeyX:
        copySelection();
        if (!request_.password && buffer_.eraseSelection())
            changed();
        return true;
    case kKeyV:
        pasteClipboard();
        return true;
    default:
        return false;
    }
}

void X11TextField::copySelection()
{
    // A password never leaves its field.
    if (request_.password || !buffer_.hasSelection())
        return;
    const std::u16string selected = buffer_.selectedText();
    os::setClipboardText(toUtf8(selected, selected.size() * 3));
}

void X11TextField::pasteClipboard()
{
    std::shared_ptr<bool> alive = alive_;
    const std::optional<std::string> text = os::clipboardText();
    if (!*alive || !text)
        return;
    if (buffer_.paste(toUtf16(*text, kPasteUnits)))
        changed();
}

}  // namespace gui
