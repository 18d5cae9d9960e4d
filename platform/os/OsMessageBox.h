#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace os {

// Button sets and icons of a message box's style word, and the answers it can give.
enum MessageBoxStyle : uint32_t {
    kMessageBoxOk = 0x0,
    kMessageBoxOkCancel = 0x1,
    kMessageBoxYesNo = 0x4,
    kMessageBoxButtonMask = 0xF,
    kMessageBoxIconError = 0x10,
    kMessageBoxIconQuestion = 0x20,
    kMessageBoxIconWarning = 0x30,
};

enum MessageBoxAnswer : int32_t {
    kAnswerOk = 1,
    kAnswerCancel = 2,
    kAnswerYes = 6,
    kAnswerNo = 7,
};

struct MessageBoxRequest {
    void* owner;  // the owner window, may be null
    std::u16string text;
    std::u16string caption;
    uint32_t style;
};

// Shows a modal message box through the installed responder and returns its answer. Without
// one, a headless answer: OK for a box with only OK, else Cancel or No.
int32_t showMessageBox(const MessageBoxRequest& request);

// What a box answers where nobody can: OK for a box with only OK, else Cancel or No.
int32_t headlessMessageBoxAnswer(const MessageBoxRequest& request);

// The GUI layer (or a test) answers message boxes; an empty function restores the headless one.
using MessageBoxResponder = std::function<int32_t(const MessageBoxRequest& request)>;
void installMessageBoxResponder(MessageBoxResponder responder);
// The same, but a responder already installed (a test's) stays; true when this one was installed.
bool installMessageBoxResponderIfNone(MessageBoxResponder responder);

}  // namespace os
