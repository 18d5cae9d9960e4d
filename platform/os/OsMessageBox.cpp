#include "platform/os/OsMessageBox.h"

#include "platform/os/OsInstallable.h"

namespace os {

namespace {

InstallableFunction<MessageBoxResponder>& installedResponder()
{
    static InstallableFunction<MessageBoxResponder> responder;
    return responder;
}

}  // namespace

int32_t headlessMessageBoxAnswer(const MessageBoxRequest& request)
{
    switch (request.style & kMessageBoxButtonMask) {
    case kMessageBoxOk: return kAnswerOk;
    case kMessageBoxYesNo: return kAnswerNo;
    default: return kAnswerCancel;
    }
}

int32_t showMessageBox(const MessageBoxRequest& request)
{
    const MessageBoxResponder responder = installedResponder().get();
    // Called without the lock: the box is modal and may take as long as the user likes.
    return responder ? responder(request) : headlessMessageBoxAnswer(request);
}

void installMessageBoxResponder(MessageBoxResponder responder)
{
    installedResponder().install(std::move(responder));
}

bool installMessageBoxResponderIfNone(MessageBoxResponder responder)
{
    return installedResponder().installIfEmpty(std::move(responder));
}

}  // namespace os
