/*
 * Shows a modal window with a text and a row of buttons, and reports the index of the chosen one.
 * Both constructors go through construct, which splits the option string and places the buttons in
 * the window's rectangle. The mouse methods keep the pointer position and the pressed flag and
 * mark the window dirty; drawContent then derives each button's look from those two. A release
 * over a button closes the window and passes the index to the callback or handler.
 */
#include "lib/Merra_CBasicMessageBox.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "CORE/StringUtils.h"
#include "Controls/Merra_CLookAndFeel.h"

namespace Merra {

namespace {

// The button row sits 50 above the window's bottom; the edges keep 75 free at either side.
constexpr double kButtonRowFromBottom = 50.0;
constexpr double kButtonInset = 75.0;
const CColor kButtonColour(40, 40, 80, 255);

// Right and bottom edges count as inside. Hit testing and hover drawing share this test, so a
// highlighted button is also the one a release picks.
bool edgesIncluded(const CRect& rect, const CPoint& p)
{
    return p.x >= rect.left && p.x <= rect.right && p.y >= rect.top && p.y <= rect.bottom;
}

}  // namespace

CBasicMessageBox::CBasicMessageBox(CFrame* frame, const char* options, const char* title, const char* text,
                                   ResultCallback callback, int32_t value, void* userData)
    : CBasicModalWindow(kWidth, kHeight, frame), value_(value), userData_(userData), callback_(callback)
{
    construct(options, title, text);
}

CBasicMessageBox::CBasicMessageBox(CFrame* frame, const char* options, const char* title, const char* text,
                                   MessageBoxHandler handler, int32_t value, void* userData)
    : CBasicModalWindow(kWidth, kHeight, frame), value_(value), userData_(userData), handler_(std::move(handler))
{
    construct(options, title, text);
}

CBasicMessageBox* CBasicMessageBox::createFormatted(CFrame* frame, const char* options, ResultCallback callback,
                                                    int32_t value, void* userData, const char* title,
                                                    const char* format, ...)
{
    // Stays empty for a null format. A local is enough, because construct copies the text before
    // this function returns.
    std::string text;
    if (format) {
        va_list arguments;
        va_start(arguments, format);
        text = Core::vformat(format, arguments);
        va_end(arguments);
    }
    return new CBasicMessageBox(frame, options, title, text.c_str(), callback, value, userData);
}

void CBasicMessageBox::construct(const char* options, const char* title, const char* text)
{
    setTitle(title);
    text_ = text ? text : "";

    // Choices of any length are split from a copy; each button keeps its first 63 characters.
    const std::string working = options ? options : "";
    size_t from = 0;
    // With "OK|CANCEL" the bar is found at 2, the next search starts at 3, finds none and takes
    // the end, 9; from becomes 10 and the loop ends. Empty parts make no button and use up no
    // index, so "A||B" reports 0 and 1.
    while (from <= working.size()) {
        size_t bar = working.find('|', from);
        if (bar == std::string::npos)
            bar = working.size();
        if (bar > from) {
            Button button;
            // One byte of the capacity is held back for the terminating zero written below.
            const size_t length = std::min(bar - from, Button::kTextCapacity - 1);
            std::memcpy(button.text, working.data() + from, length);
            button.text[length] = 0;
            buttons_.push_back(button);
        }
        from = bar + 1;
    }

    const CRect& w = windowRect_;
    const double top = w.bottom - kButtonRowFromBottom;
    const auto place = [top](Button& button, double left) {
        button.rect = CRect(left, top, left + kButtonWidth, top + kButtonHeight);
    };
    // The rectangles are computed once, from the window's position at construction. Drawing and
    // hit testing both read them, so a window moved later would need them placed again.
    if (buttons_.size() == 1) {
        CPoint centre;
        w.getCenter(centre);
        place(buttons_[0], centre.x - 225.0);
    } else if (buttons_.size() == 2) {
        // The first choice (OK, NO) on the right.
        place(buttons_[0], w.right - kButtonInset - kButtonWidth);
        place(buttons_[1], w.left + kButtonInset);
    }
}

CMouseEventResult CBasicMessageBox::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    const CMouseEventResult result = CBasicModalWindow::onMouseDown(where, buttons);
    pressed_ = true;
    setDirty(true);
    return result;
}

CMouseEventResult CBasicMessageBox::onMouseMoved(CPoint& where, const CButtonState& /*buttons*/)
{
    mousePoint_ = where;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CBasicMessageBox::onMouseUp(CPoint& where, const CButtonState& /*buttons*/)
{
    // Cleared before the search, so a release that hits no button still redraws without the
    // pressed look.
    pressed_ = false;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        // A button with an empty rectangle can't be chosen, even when the point lies exactly on
        // it.
        if (!edgesIncluded(buttons_[i].rect, where) || buttons_[i].rect.isEmpty())
            continue;
        // The removal is deferred, so the box stays valid while the owner hears of the choice;
        // the copy runs even when a callback replaces the box's own handler.
        const MessageBoxHandler handler = handler_;
        // Closing comes before the notifications, so the owner hears of the choice with the
        // removal already requested.
        close();
        if (callback_)
            callback_(value_, int32_t(i), userData_);
        if (handler)
            handler(int32_t(i));
        return kMouseEventHandled;
    }
    setDirty(true);
    return kMouseEventHandled;
}

void CBasicMessageBox::drawContent(CDrawContext* context, const CRect& windowRect)
{
    if (CLookAndFeel* lookAndFeel = getLookAndFeel())
        lookAndFeel->drawMessageText(context, windowRect, text_.c_str(), 0);
    for (const Button& button : buttons_)
        drawButton(context, button.rect, button.text, kButtonColour);
}

void CBasicMessageBox::drawButton(CDrawContext* context, const CRect& rect, const char* text,
                                  const CColor& /*colour*/)
{
    // Hovered and pressed are combined as bits. Pressed is added only under the pointer, so
    // dragging off a button with the mouse held drops both, and dragging onto another one shows
    // that as pressed.
    int32_t state = 0;
    if (edgesIncluded(rect, mousePoint_)) {
        state = CLookAndFeel::kButtonHovered;
        if (pressed_)
            state |= CLookAndFeel::kButtonPressed;
    }
    if (CLookAndFeel* lookAndFeel = getLookAndFeel())
        lookAndFeel->drawButton(context, text, rect, state);
}

}  // namespace Merra
