#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lib/Merra_IOSTextEdit.h"
#include "lib/Merra_CRect.h"
#include "platform/os/OsWindow.h"

namespace gui {
class TextField;
}

namespace Merra {

class CFrame;
class ITextEditCallback;

// The native edit on the window platform: a one-line text field laid over the text field being
// edited, sized to its font, scaled to window pixels, in a top-most pop-up window of its own
// (or, when the editor asks for it, inside the frame's window). Return, Escape, Tab and a loss
// of the field's keyboard focus end the edit through the callback, whose owner deletes this
// object inside that call. GUI thread only.
class Merra_TextEditWin32 : public IOSTextEdit {
public:
    // Input the field accepts, in UTF-16 units.
    static constexpr size_t kInputLimit = 255;
    // The longest text handed to the field, in UTF-16 units.
    static constexpr size_t kMaxTextUnits = 1023;
    // The longest text read back, in UTF-8 bytes: room for any text the field can hold.
    static constexpr size_t kMaxTextBytes = 4 * kMaxTextUnits;

    // The parent window is the frame's; the callback is not owned.
    Merra_TextEditWin32(os::WindowHandle parentWindow, ITextEditCallback* callback);
    ~Merra_TextEditWin32() override;
    Merra_TextEditWin32(const Merra_TextEditWin32&) = delete;
    Merra_TextEditWin32& operator=(const Merra_TextEditWin32&) = delete;

    // A new native edit, or null when there is no callback or the field cannot be made.
    static IOSTextEdit* create(os::WindowHandle parentWindow, ITextEditCallback* callback);

    const char* getText() override;
    bool setText(const char* text) override;
    int32_t getStatus() override { return 0; }
    // The framework's clear, return, escape and caret keys go to the field; others answer -1.
    int32_t onKeyDown(CKeyCode& key) override;
    int32_t onKeyUp(CKeyCode& key) override;

    bool hasField() const { return field_ != nullptr; }
    bool isPopup() const { return popup_; }
    // The field's rectangle in window pixels of the frame, before the placement.
    const CRect& getFieldRect() const { return fieldRect_; }
    // Windows key of a framework key of the key record; 0 for one the field does not take.
    static uint32_t toWindowsKey(uint8_t virtualKey);

private:
    // The field's handlers: the subclassed field's and the pop-up window's rules.
    bool onFieldKey(uint32_t virtualKey, uint32_t modifiers);
    void onFieldChanged();
    void onFieldFocusLost();
    int32_t sendKey(const CKeyCode& key, bool down);

    ITextEditCallback* callback_;
    os::WindowHandle parentWindow_;
    std::unique_ptr<gui::TextField> field_;
    std::string text_;
    CRect fieldRect_;
    CFrame* frame_ = nullptr;
    bool popup_ = false;
};

}  // namespace Merra
