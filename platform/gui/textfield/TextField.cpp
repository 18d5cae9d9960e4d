#include "platform/gui/textfield/TextField.h"

#include <mutex>

#include "platform/gui/textfield/X11TextField.h"
#include "platform/gui/window/X11WindowSystem.h"

namespace gui {

namespace {

std::mutex makerMutex;
std::unique_ptr<TextFieldMaker> installed;

}  // namespace

std::unique_ptr<TextField> createTextField(const TextFieldRequest& request)
{
    TextFieldMaker* maker = nullptr;
    {
        std::lock_guard<std::mutex> lock(makerMutex);
        maker = installed.get();
    }
    if (maker)
        return maker->make(request);
    if (auto* x11 = dynamic_cast<X11WindowSystem*>(&activeWindowSystem()))
        return X11TextField::create(*x11, request);
    return nullptr;
}

void installTextFieldMaker(std::unique_ptr<TextFieldMaker> maker)
{
    std::unique_ptr<TextFieldMaker> old;
    {
        std::lock_guard<std::mutex> lock(makerMutex);
        old = std::move(installed);
        installed = std::move(maker);
    }
}

}  // namespace gui
