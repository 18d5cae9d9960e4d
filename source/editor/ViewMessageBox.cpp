#include "source/editor/ViewMessageBox.h"

#include <cstdarg>
#include <string>

#include "CORE/StringUtils.h"
#include "Controls/Merra_CLookAndFeel.h"
#include "lib/Merra_CFrame.h"

namespace Merra {

namespace {

std::string formatted(const char* format, va_list arguments)
{
    return format ? Core::vformat(format, arguments) : std::string();
}

}  // namespace

// The editor's own look replaces the framework's here once it exists.
CLookAndFeel* getMessageBoxLookAndFeel() { return CLookAndFeel::getDefault(); }

void showMessageBox(CView* view, const char* captions, MessageBoxHandler handler, int32_t value, void* userData,
                    const char* title, const char* format, ...)
{
    CFrame* frame = view ? view->getFrame() : nullptr;
    if (!frame)
        return;
    va_list arguments;
    va_start(arguments, format);
    const std::string text = formatted(format, arguments);
    va_end(arguments);
    // The frame takes over the box.
    auto* box = new CBasicMessageBox(frame, captions, title, text.c_str(), std::move(handler), value, userData);
    box->setLookAndFeel(getMessageBoxLookAndFeel());
}

void showMessageBoxWithHandler(CView* view, const char* captions, CBasicMessageBox::ResultCallback handler,
                               int32_t value, void* userData, const char* title, const char* format, ...)
{
    CFrame* frame = view ? view->getFrame() : nullptr;
    if (!frame)
        return;
    va_list arguments;
    va_start(arguments, format);
    const std::string text = formatted(format, arguments);
    va_end(arguments);
    CBasicMessageBox* box =
        CBasicMessageBox::createFormatted(frame, captions, handler, value, userData, title, "%s", text.c_str());
    box->setLookAndFeel(getMessageBoxLookAndFeel());
}

}  // namespace Merra
