/*
 * Turns the printf-style arguments into a finished string first, then builds the box on the frame
 * the view sits in. Both entry points share these two steps and differ in the kind of handler they
 * pass on. The text is formatted even when there is no frame to open a box on.
 */
#include "source/editor/ViewMessageBox.h"

#include <cstdarg>
#include <string>

#include "CORE/StringUtils.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/widgets/CQuorvelLookAndFeel.h"

namespace Merra {

namespace {

std::string formatted(const char* format, va_list arguments)
{
    return format ? Core::vformat(format, arguments) : std::string();
}

// The box make builds on the view's frame, in the message boxes' look; nothing without a frame.
template <typename Make>
void openMessageBox(CView* view, Make make)
{
    CFrame* frame = view ? view->getFrame() : nullptr;
    if (frame)
        make(frame)->setLookAndFeel(getMessageBoxLookAndFeel());
}

}  // namespace

CLookAndFeel* getMessageBoxLookAndFeel() { return gQuorvelLookAndFeel; }

void showMessageBox(CView* view, const char* captions, MessageBoxHandler handler, int32_t value, void* userData,
                    const char* title, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = formatted(format, arguments);
    va_end(arguments);
    // The frame takes over the box.
    openMessageBox(view, [&](CFrame* frame) {
        // Moving the handler is fine because openMessageBox calls this at most once.
        return new CBasicMessageBox(frame, captions, title, text.c_str(), std::move(handler), value, userData);
    });
}

void showMessageBoxWithHandler(CView* view, const char* captions, CBasicMessageBox::ResultCallback handler,
                               int32_t value, void* userData, const char* title, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = formatted(format, arguments);
    va_end(arguments);
    openMessageBox(view, [&](CFrame* frame) {
        // The text is already formatted: a "%i%%" with 50 has become "50%", whose percent sign
        // would start a new conversion if it were the format here.
        return CBasicMessageBox::createFormatted(frame, captions, handler, value, userData, title, "%s", text.c_str());
    });
}

}  // namespace Merra
