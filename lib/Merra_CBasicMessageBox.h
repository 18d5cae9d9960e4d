#pragma once

#include <cstdint>
#include <vector>

#include "lib/Merra_CBasicWindow.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_MessageBox.h"

namespace Merra {

// The editor's question and warning dialog: a 500 x 200 modal window centred in the frame with
// a title, a message and one or two push buttons from an option string ("OK|CANCEL"). A release
// on a button closes the box and then reports the button's index. GUI thread only.
class CBasicMessageBox : public CBasicModalWindow {
public:
    // Handed (value, button index, user data).
    using ResultCallback = void (*)(int32_t value, int32_t button, void* userData);

    struct Button {
        static constexpr size_t kTextCapacity = 64;  // 63 characters and the terminating zero
        CRect rect;                                  // frame coordinates; empty when not laid out
        char text[kTextCapacity] = {};
    };

    static constexpr int32_t kWidth = 500;
    static constexpr int32_t kHeight = 200;
    static constexpr int32_t kButtonWidth = 150;
    static constexpr int32_t kButtonHeight = 20;

    // The frame takes over the box's reference; options may be null (no buttons).
    CBasicMessageBox(CFrame* frame, const char* options, const char* title, const char* text,
                     ResultCallback callback, int32_t value, void* userData);
    // The same with a function object; the plain callback stays null.
    CBasicMessageBox(CFrame* frame, const char* options, const char* title, const char* text,
                     MessageBoxHandler handler, int32_t value, void* userData);
    ~CBasicMessageBox() override = default;

    // The text is the format filled printf-style; a text from outside goes in through "%s".
    static CBasicMessageBox* createFormatted(CFrame* frame, const char* options, ResultCallback callback,
                                             int32_t value, void* userData, const char* title, const char* format,
                                             ...) __attribute__((format(printf, 7, 8)));

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    // Hover follows the pointer anywhere in the frame.
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    void drawContent(CDrawContext* context, const CRect& windowRect) override;
    // The colour is not used here; derived boxes may.
    virtual void drawButton(CDrawContext* context, const CRect& rect, const char* text, const CColor& colour);

    const std::vector<Button>& getButtons() const { return buttons_; }
    const std::string& getText() const { return text_; }
    bool isPressed() const { return pressed_; }

private:
    void construct(const char* options, const char* title, const char* text);

    CPoint mousePoint_;
    bool pressed_ = false;
    std::vector<Button> buttons_;
    std::string text_;
    int32_t value_;
    void* userData_;
    ResultCallback callback_ = nullptr;
    MessageBoxHandler handler_;
};

}  // namespace Merra
