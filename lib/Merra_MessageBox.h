#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Merra {

class CMerrabelEditor;

// Called with the index of the pressed button, counted from 0 in the order of the captions.
using MessageBoxHandler = std::function<void(int32_t button)>;

// One message box as the editor is asked to open it: the captions joined by "|" ("OK",
// "OK|CANCEL"), the title, the formatted text, and what the pressed button is handed to.
struct MessageBoxRequest {
    std::string captions;
    std::string title;
    std::string text;
    MessageBoxHandler handler;
    int32_t value = 0;
    void* userData = nullptr;
};

// Opens a modal message box on the editor's frame and returns at once. The text is formatted
// printf-style: a text that comes from outside is passed with "%s", never as the format.
void showMessageBox(CMerrabelEditor* editor, const char* captions, MessageBoxHandler handler, int32_t value,
                    void* userData, const char* title, const char* format, ...) __attribute__((format(printf, 7, 8)));

}  // namespace Merra
