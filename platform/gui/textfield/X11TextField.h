#pragma once

// The native text field on X11: a child window of the frame's window, or an override-redirect
// window at a screen point kept above the host, drawn on the CPU canvas and copied in with
// putImage. It types through the connection's input method (UTF-8 from Xutf8LookupString),
// takes the keyboard focus when asked, reports a real loss of it, and copies, cuts and pastes
// through the os clipboard. GUI thread only.

#include <memory>
#include <string>

#include "platform/gui/textfield/TextField.h"
#include "platform/gui/textfield/TextFieldBuffer.h"
#include "platform/gui/textfield/TextFieldPainter.h"

union _XEvent;

namespace gui {

class X11WindowSystem;

class X11TextField : public TextField {
public:
    // Null when the window cannot be made.
    static std::unique_ptr<TextField> create(X11WindowSystem& system, const TextFieldRequest& request);
    ~X11TextField() override;

    std::u16string text() const override { return buffer_.text(); }
    bool setText(const std::u16string& text) override;
    void setLimit(size_t units) override { buffer_.setLimit(units); }
    void select(int start, int end) override;
    void takeFocus() override;
    void sendKey(uint32_t virtualKey, uint32_t modifiers, bool down) override;

    // The field's own window id.
    uintptr_t handle() const;
    const TextFieldBuffer& buffer() const { return buffer_; }

private:
    X11TextField(X11WindowSystem& system, const TextFieldRequest& request);
    bool open();
    bool onEvent(union _XEvent& event);
    void onKeyPress(union _XEvent& event);
    // The key through the owner's handler and then the field's own editing; typed is the text
    // the key makes (UTF-8), if any.
    void press(uint32_t virtualKey, uint32_t modifiers, const std::string& typed);
    // The field's own keys; true when the key was one of them.
    bool editKey(uint32_t virtualKey, uint32_t modifiers);
    void copySelection();
    void pasteClipboard();
    void changed();
    void redraw();

    X11WindowSystem& system_;
    TextFieldRequest request_;
    TextFieldBuffer buffer_;
    TextFieldPainter painter_;
    std::unique_ptr<NativeWindow> window_;
    void* inputContext_ = nullptr;  // the XIC
    unsigned long previousFocus_ = 0;
    bool focused_ = false;
    bool dragging_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace gui
