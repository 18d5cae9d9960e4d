#pragma once

#include <cstdint>

#include "lib/Merra_CBasicMessageBox.h"
#include "lib/Merra_MessageBox.h"

namespace Merra {

class CLookAndFeel;
class CView;

// The way pages ask or tell the user something: a modal message box in the frame of the view,
// with buttons from the captions ("OK", "OK|CANCEL", "NO|YES"). The text is formatted
// printf-style; a text from outside goes in through "%s", never as the format. Returns at once;
// a click closes the box first and then hands the button's index (counted from 0 in the order
// of the captions) to the handler, which may be null. Nothing opens for a view outside a frame.
// GUI thread.
void showMessageBox(CView* view, const char* captions, MessageBoxHandler handler, int32_t value, void* userData,
                    const char* title, const char* format, ...) __attribute__((format(printf, 7, 8)));
// The same with a plain handler, given (value, button index, user data).
void showMessageBoxWithHandler(CView* view, const char* captions, CBasicMessageBox::ResultCallback handler,
                               int32_t value, void* userData, const char* title, const char* format, ...)
    __attribute__((format(printf, 7, 8)));

// The look of the editor's message boxes.
CLookAndFeel* getMessageBoxLookAndFeel();

}  // namespace Merra
