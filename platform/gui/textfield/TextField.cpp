#include "platform/gui/textfield/TextField.h"

#include <mutex>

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
    return maker ? maker->make(request) : nullptr;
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
