#include "platform/gui/textfield/X11TextField.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/gui/clipboard/X11Clipboard.h"
#include "platform/gui/popup/PopupMenu.h"
#include "platform/gui/textfield/TextCodec.h"
#include "platform/gui/window/Utf8Text.h"
#include "platform/gui/window/InputTranslator.h"
#include "platform/gui/window/NativeWindow.h"
#include "platform/gui/window/X11WindowSystem.h"
#include "platform/os/OsClipboard.h"
#include "platform/os/OsTimer.h"

namespace gui {

namespace {

// The longest clipboard text a paste reads, in UTF-16 units; the field's limit cuts it further.
constexpr size_t kPasteUnits = 32767;

constexpr long kEventMask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                            Button1MotionMask | KeyPressMask | KeyReleaseMask | FocusChangeMask | VisibilityChangeMask;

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

std::optional<std::u16string> utf16OfSelection(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    return toUtf16(*text, kPasteUnits);
}

std::u32string charactersOf(const XIMText* text)
{
    if (!text || text->length == 0)
        return {};
    if (text->encoding_is_wchar)
        return charactersOfWide(text->string.wide_char, text->length);
    return charactersOfMultiByte(text->string.multi_byte);
}

int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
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
    : system_(system), request_(request), editor_(*this, request.password), painter_(request), clock_(steadyMs)
{
    editor_.setText(request.text);
    editor_.placeCaretAtEnd();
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
    openInputContext(mask);
    XSelectInput(d, window, mask);
    system_.addRawHandler(window, [this](XEvent& event) { return onEvent(event); });
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    previousFocus_ = focus;
    redraw();
    return true;
}

void X11TextField::openInputContext(long& eventMask)
{
    XIM im = static_cast<XIM>(system_.inputMethod());
    if (!im)
        return;
    Display* d = static_cast<Display*>(system_.display());
    const Window window = Window(window_->handle());
    XIMStyles* styles = nullptr;
    const auto offers = [&](XIMStyle style) {
        if (!styles)
            return false;
        for (unsigned short i = 0; i < styles->count_styles; ++i)
            if (styles->supported_styles[i] == style)
                return true;
        return false;
    };
    // The style with a composition of that kind and no status the field would have to show.
    const auto styleOf = [&](XIMStyle preedit) -> XIMStyle {
        return offers(preedit | XIMStatusNothing) ? preedit | XIMStatusNothing
               : offers(preedit | XIMStatusNone)  ? preedit | XIMStatusNone
                                                  : 0;
    };
    if (XGetIMValues(im, XNQueryInputStyle, &styles, nullptr))
        styles = nullptr;
    XIC ic = nullptr;
    // The composition drawn by the field itself first, then by the method at the caret.
    if (const XIMStyle style = styleOf(XIMPreeditCallbacks)) {
        XICCallback start{XPointer(this), preeditStart};
        XIMCallback done{XPointer(this), preeditDone}, draw{XPointer(this), preeditDraw},
            caret{XPointer(this), preeditCaret};
        XVaNestedList callbacks = XVaCreateNestedList(0, XNPreeditStartCallback, &start, XNPreeditDoneCallback, &done,
                                                      XNPreeditDrawCallback, &draw, XNPreeditCaretCallback, &caret,
                                                      nullptr);
        ic = XCreateIC(im, XNInputStyle, style, XNClientWindow, window, XNFocusWindow, window, XNPreeditAttributes,
                       callbacks, nullptr);
        XFree(callbacks);
    }
    const XIMStyle spotStyle = styleOf(XIMPreeditPosition);
    if (!ic && spotStyle) {
        char** missing = nullptr;
        int missingCount = 0;
        char* fallback = nullptr;
        XFontSet fonts = XCreateFontSet(d, "-*-*-medium-r-normal--*-*-*-*-*-*-*-*,-*-*-*-*-*--*-*-*-*-*-*-*-*",
                                        &missing, &missingCount, &fallback);
        if (missing)
            XFreeStringList(missing);
        if (fonts) {
            XPoint spot{0, short(request_.height - 3)};
            XVaNestedList place = XVaCreateNestedList(0, XNSpotLocation, &spot, XNFontSet, fonts, nullptr);
            ic = XCreateIC(im, XNInputStyle, spotStyle, XNClientWindow, window, XNFocusWindow, window,
                           XNPreeditAttributes, place, nullptr);
            XFree(place);
            if (ic) {
                overTheSpot_ = true;
                fontSet_ = fonts;
            } else {
                XFreeFontSet(d, fonts);
            }
        }
    }
    if (styles)
        XFree(styles);
    if (!ic)
        ic = XCreateIC(im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window, XNFocusWindow,
                       window, nullptr);
    if (!ic)
        ic = XCreateIC(im, XNInputStyle, XIMPreeditNone | XIMStatusNone, XNClientWindow, window, XNFocusWindow,
                       window, nullptr);
    if (!ic)
        return;
    long filter = 0;
    if (!XGetICValues(ic, XNFilterEvents, &filter, nullptr))
        eventMask |= filter;
    inputContext_ = ic;
}

X11TextField::~X11TextField()
{
    *alive_ = false;
    stopBlink();
    if (!window_)
        return;
    Display* d = static_cast<Display*>(system_.display());
    system_.removeRawHandler(window_->handle());
    if (inputContext_)
        XDestroyIC(static_cast<XIC>(inputContext_));
    if (fontSet_)
        XFreeFontSet(d, static_cast<XFontSet>(fontSet_));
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
    editor_.setText(text);
    changed();
    return true;
}

void X11TextField::select(int start, int end)
{
    editor_.select(start, end);
    redraw();
}

void X11TextField::takeFocus()
{
    if (!window_)
        return;
    window_->takeFocus();
    focusGained();
}

void X11TextField::focusGained()
{
    focused_ = true;
    if (inputContext_)
        XSetICFocus(static_cast<XIC>(inputContext_));
    restartBlink();
    redraw();
}

void X11TextField::focusGone()
{
    cancelComposition();
    focused_ = false;
    dragging_ = false;
    editor_.cancelDrag();
    stopBlink();
    if (inputContext_)
        XUnsetICFocus(static_cast<XIC>(inputContext_));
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

void X11TextField::apply(const TextFieldEdit& edit)
{
    if (edit.changed)
        changed();
    else if (edit.moved)
        redraw();
}

void X11TextField::redraw()
{
    if (!window_)
        return;
    caretShown_ = focused_ && blink_.visible(clock_());
    if (!painter_.paint(editor_.buffer(), request_.width, request_.height, caretShown_))
        return;
    window_->putImage(0, 0, request_.width, request_.height, painter_.pixels(), painter_.stride());
    if (overTheSpot_)
        placeSpot();
}

// The blink ------------------------------------------------------------------------------

void X11TextField::restartBlink()
{
    blink_.restart(clock_());
    scheduleBlink();
}

void X11TextField::stopBlink()
{
    if (blinkTimer_)
        os::killTimer(blinkTimer_);
    blinkTimer_ = 0;
}

void X11TextField::scheduleBlink()
{
    stopBlink();
    if (!focused_)
        return;
    // One tick at each change of the caret, so that it never drifts from its phase.
    const int64_t wait = std::clamp<int64_t>(blink_.untilChange(clock_()), 1, CaretBlink::kHalfPeriodMs);
    blinkTimer_ = os::setTimer(uint32_t(wait), blinkTick, this);
}

void X11TextField::blinkTick(void* context, uint32_t, uint32_t)
{
    auto* field = static_cast<X11TextField*>(context);
    if (field->focused_ && field->blink_.visible(field->clock_()) != field->caretShown_)
        field->redraw();
    field->scheduleBlink();
}

// Events ---------------------------------------------------------------------------------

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
        onButtonPress(event);
        return true;
    case MotionNotify:
        if (dragging_)
            apply(editor_.drag(painter_.indexAt(event.xmotion.x), painter_.characterAt(event.xmotion.x)));
        return true;
    case ButtonRelease:
        if (event.xbutton.button == Button1 && dragging_) {
            dragging_ = false;
            apply(editor_.release((event.xbutton.state & ControlMask) != 0));
        }
        return true;
    case FocusIn:
        if (event.xfocus.mode != NotifyGrab && event.xfocus.mode != NotifyUngrab && !focused_)
            focusGained();
        return true;
    case FocusOut: {
        // A keyboard grab borrows the keys for a while; only a move of the focus ends the edit.
        if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab ||
            event.xfocus.detail == NotifyInferior || event.xfocus.detail == NotifyPointer || !focused_)
            return true;
        focusGone();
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

void X11TextField::onButtonPress(XEvent& event)
{
    const XButtonEvent& button = event.xbutton;
    // A click somewhere else in the text drops what the method was composing, as native fields do.
    if (button.button == Button1 || button.button == Button2)
        cancelComposition();
    if (button.button == Button1) {
        const int clicks = clicks_.press(uint64_t(button.time), button.x, button.y);
        dragging_ = true;
        restartBlink();
        apply(editor_.press(painter_.indexAt(button.x), painter_.characterAt(button.x), clicks,
                            (button.state & ShiftMask) != 0));
    } else if (button.button == Button2) {
        restartBlink();
        std::shared_ptr<bool> alive = alive_;
        const TextFieldEdit edit = editor_.middleClick(painter_.indexAt(button.x));
        if (*alive)
            apply(edit);
    } else if (button.button == Button3) {
        showContextMenu(button.x_root, button.y_root);
    }
}

void X11TextField::showContextMenu(int screenX, int screenY)
{
    const PopupMenu menu = editor_.contextMenu();
    PopupRequest popup;
    popup.menu = &menu;
    popup.x = screenX, popup.y = screenY;
    popup.owner = window_.get();
    popup.font = {request_.fontData, request_.fontBytes};
    // The menu's own loop may close the field.
    std::shared_ptr<bool> alive = alive_;
    const int32_t choice = presentPopup(popup);
    if (*alive)
        apply(editor_.command(choice));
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
    restartBlink();
    if (virtualKey)
        if (auto keyDown = handlers_.keyDown)
            if (keyDown(virtualKey, modifiers) || !*alive)
                return;
    const TextFieldEdit edit = editor_.key(virtualKey, modifiers);
    if (!*alive)
        return;
    if (edit.handled) {
        apply(edit);
        return;
    }
    // Control makes commands, not text; control with alt is AltGr on some keyboards.
    const bool command = (modifiers & kModifierControl) && !(modifiers & kModifierAlt);
    if (command || !printable(typed))
        return;
    apply(editor_.type(toUtf16(typed, typed.size())));
}

// The composition ------------------------------------------------------------------------

int X11TextField::preeditStart(XIC, XPointer client, XPointer)
{
    static_cast<X11TextField*>(static_cast<void*>(client))->preedit_.clear();
    return -1;  // no limit on its length
}

void X11TextField::preeditDone(XIM, XPointer client, XPointer)
{
    auto* field = static_cast<X11TextField*>(static_cast<void*>(client));
    field->preedit_.clear();
    field->showPreedit();
}

void X11TextField::preeditDraw(XIM, XPointer client, XPointer call)
{
    auto* field = static_cast<X11TextField*>(static_cast<void*>(client));
    const auto* draw = reinterpret_cast<const XIMPreeditDrawCallbackStruct*>(call);
    if (!draw)
        return;
    field->preedit_.draw(draw->chg_first, draw->chg_length, charactersOf(draw->text), draw->caret);
    field->showPreedit();
}

void X11TextField::preeditCaret(XIM, XPointer client, XPointer call)
{
    auto* field = static_cast<X11TextField*>(static_cast<void*>(client));
    auto* move = reinterpret_cast<XIMPreeditCaretCallbackStruct*>(call);
    if (!move)
        return;
    PreeditText& text = field->preedit_;
    switch (move->direction) {
    case XIMForwardChar:
        text.setCaret(text.caret() + 1);
        break;
    case XIMBackwardChar:
        text.setCaret(text.caret() - 1);
        break;
    case XIMLineStart:
        text.setCaret(0);
        break;
    case XIMLineEnd:
        text.setCaret(text.length());
        break;
    case XIMAbsolutePosition:
        text.setCaret(move->position);
        break;
    default:
        break;  // word and line moves: a one-line field's method rarely asks
    }
    move->position = text.caret();
    field->showPreedit();
}

void X11TextField::cancelComposition()
{
    if (!inputContext_ || editor_.buffer().preedit().empty())
        return;
    // The method hands back what it held; the field keeps none of it.
    if (char* held = Xutf8ResetIC(static_cast<XIC>(inputContext_)))
        XFree(held);
    preedit_.clear();
    showPreedit();
}

void X11TextField::showPreedit() { apply(editor_.compose(preedit_.units(), preedit_.unitCaret())); }

void X11TextField::placeSpot()
{
    const int x = int(painter_.caretX(editor_.buffer().caret()));
    if (x == spotX_)
        return;
    spotX_ = x;
    XPoint spot{short(x), short(request_.height - 3)};
    XVaNestedList place = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
    XSetICValues(static_cast<XIC>(inputContext_), XNPreeditAttributes, place, nullptr);
    XFree(place);
}

// The selections -------------------------------------------------------------------------

void X11TextField::setClipboard(const std::u16string& text) { os::setClipboardText(toUtf8(text, text.size() * 3)); }

std::optional<std::u16string> X11TextField::clipboard() { return utf16OfSelection(os::clipboardText()); }

void X11TextField::setPrimary(const std::u16string& text)
{
    system_.primarySelection().setText(toUtf8(text, text.size() * 3));
}

std::optional<std::u16string> X11TextField::primary()
{
    std::optional<std::string> text;
    if (!system_.primarySelection().text(text))
        return std::nullopt;
    return utf16OfSelection(text);
}

}  // namespace gui
