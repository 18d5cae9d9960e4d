#pragma once

// The native text field on X11: a child window of the frame's window, or an override-redirect
// window at a screen point kept above the host, drawn on the CPU canvas and copied in with
// putImage. It types through the connection's input method (UTF-8 from Xutf8LookupString),
// showing the method's composition at the caret when the method lets the field draw it, or
// telling the method where the caret is when it draws its own; takes the keyboard focus when
// asked, reports a real loss of it, blinks its caret while focused, counts double and triple
// clicks, copies, cuts and pastes through the os clipboard and offers and pastes the PRIMARY
// selection. GUI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/gui/textfield/PreeditText.h"
#include "platform/gui/textfield/TextField.h"
#include "platform/gui/textfield/TextFieldEditor.h"
#include "platform/gui/textfield/TextFieldPainter.h"
#include "platform/gui/textfield/TextFieldTiming.h"

union _XEvent;
struct _XIC;
struct _XIM;

namespace gui {

class X11WindowSystem;

class X11TextField : public TextField, private TextFieldSelections {
public:
    // Null when the window cannot be made.
    static std::unique_ptr<TextField> create(X11WindowSystem& system, const TextFieldRequest& request);
    ~X11TextField() override;

    std::u16string text() const override { return editor_.buffer().text(); }
    bool setText(const std::u16string& text) override;
    void setLimit(size_t units) override { editor_.setLimit(units); }
    void select(int start, int end) override;
    void takeFocus() override;
    void sendKey(uint32_t virtualKey, uint32_t modifiers, bool down) override;

    // The field's own window id.
    uintptr_t handle() const;
    const TextFieldBuffer& buffer() const { return editor_.buffer(); }
    // The blink's clock in milliseconds (a steady clock unless a test drives its own); the
    // next blink tick reads it.
    void setClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }

private:
    X11TextField(X11WindowSystem& system, const TextFieldRequest& request);
    bool open();
    void openInputContext(long& eventMask);
    bool onEvent(union _XEvent& event);
    void onKeyPress(union _XEvent& event);
    void onButtonPress(union _XEvent& event);
    // The right button's cut, copy, paste and select-all menu at a screen point.
    void showContextMenu(int screenX, int screenY);
    // The key through the owner's handler and then the field's own editing; typed is the text
    // the key makes (UTF-8), if any.
    void press(uint32_t virtualKey, uint32_t modifiers, const std::string& typed);
    void apply(const TextFieldEdit& edit);
    void changed();
    void redraw();
    void focusGained();
    void focusGone();

    // The caret's blink: restarted by keys, clicks and the focus, ticking while focused.
    void restartBlink();
    void stopBlink();
    void scheduleBlink();
    static void blinkTick(void* context, uint32_t timerId, uint32_t tickTime);

    // The input method's composition callbacks.
    static int preeditStart(struct _XIC* ic, char* client, char* call);
    static void preeditDone(struct _XIM* im, char* client, char* call);
    static void preeditDraw(struct _XIM* im, char* client, char* call);
    static void preeditCaret(struct _XIM* im, char* client, char* call);
    void showPreedit();
    void cancelComposition();
    void placeSpot();

    void setClipboard(const std::u16string& text) override;
    std::optional<std::u16string> clipboard() override;
    void setPrimary(const std::u16string& text) override;
    std::optional<std::u16string> primary() override;

    X11WindowSystem& system_;
    TextFieldRequest request_;
    TextFieldEditor editor_;
    TextFieldPainter painter_;
    std::unique_ptr<NativeWindow> window_;
    void* inputContext_ = nullptr;  // the XIC
    bool overTheSpot_ = false;      // the method draws its composition where the field says
    void* fontSet_ = nullptr;       // the XFontSet an over-the-spot method draws with
    int spotX_ = -1;
    PreeditText preedit_;
    unsigned long previousFocus_ = 0;
    bool focused_ = false;
    bool dragging_ = false;
    CaretBlink blink_;
    uint32_t blinkTimer_ = 0;
    bool caretShown_ = false;
    std::function<int64_t()> clock_;
    ClickCounter clicks_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace gui
