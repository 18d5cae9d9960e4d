/*
 * Packs the arguments into one request for the editor, formatting the text here because the
 * variadic arguments are gone once the call returns.
 */
#include "lib/Merra_MessageBox.h"

#include <cstdarg>

#include "CORE/StringUtils.h"
#include "lib/CMerrabelEditor.h"

namespace Merra {

void showMessageBox(CMerrabelEditor* editor, const char* captions, MessageBoxHandler handler, int32_t value,
                    void* userData, const char* title, const char* format, ...)
{
    // Without an editor the handler is dropped uncalled.
    if (!editor)
        return;
    MessageBoxRequest request;
    request.captions = captions ? captions : "";
    request.title = title ? title : "";
    // A null format leaves the text empty.
    if (format) {
        va_list arguments;
        va_start(arguments, format);
        request.text = Core::vformat(format, arguments);
        va_end(arguments);
    }
    request.handler = std::move(handler);
    request.value = value;
    request.userData = userData;
    editor->openMessageBox(std::move(request));
}

}  // namespace Merra
