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

}  // namespace

CLookAndFeel* getMessageBoxLookAndFeel() { return gQuorvelLookAndFeel; }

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
