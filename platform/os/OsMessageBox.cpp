#include "platform/os/OsMessageBox.h"

#include <mutex>

namespace os {

namespace {

std::mutex& responderLock()
{
    static std::mutex lock;
    return lock;
}

MessageBoxResponder& installedResponder()
{
    static MessageBoxResponder responder;
    return responder;
}

int32_t headlessAnswer(const MessageBoxRequest& request)
{
    switch (request.style & kMessageBoxButtonMask) {
    case kMessageBoxOk: return kAnswerOk;
    case kMessageBoxYesNo: return kAnswerNo;
    default: return kAnswerCancel;
    }
}

}  // namespace

int32_t showMessageBox(const MessageBoxRequest& request)
{
    MessageBoxResponder responder;
    {
        std::lock_guard<std::mutex> guard(responderLock());
        responder = installedResponder();
    }
    // Called without the lock: the box is modal and may take as long as the user likes.
    return responder ? responder(request) : headlessAnswer(request);
}

void installMessageBoxResponder(MessageBoxResponder responder)
{
    std::lock_guard<std::mutex> guard(responderLock());
    installedResponder() = std::move(responder);
}

}  // namespace os
