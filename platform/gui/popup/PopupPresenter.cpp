/*
 * Picks who shows a pop-up: the installed presenter if there is one, else a WindowPopup made for
 * this one call. The mutex guards only the pointer to the installed presenter, not the showing
 * itself.
 */
#include <mutex>

#include "platform/gui/popup/PopupMenu.h"
#include "platform/gui/popup/WindowPopup.h"
#include "platform/gui/window/WindowSystem.h"

namespace gui {

namespace {

std::mutex presenterMutex;
std::unique_ptr<PopupPresenter> installed;

}  // namespace

int32_t FakePopupChooser::present(const PopupRequest& request)
{
    shown_.push_back({request.menu ? *request.menu : PopupMenu{}, request.x, request.y, request.owner});
    if (choices_.empty())
        return kNoChoice;
    const int32_t id = choices_.front();
    choices_.pop_front();
    return id;
}

int32_t presentPopup(const PopupRequest& request)
{
    if (!request.menu)
        return kNoChoice;
    PopupPresenter* presenter = nullptr;
    {
        // The lock ends before present runs, as that may block for as long as the menu is open.
        // The installed presenter must therefore stay in place until its present returns.
        std::lock_guard<std::mutex> lock(presenterMutex);
        presenter = installed.get();
    }
    if (presenter)
        return presenter->present(request);
    WindowSystem& system = activeWindowSystem();
    if (system.canMakePopups())
        return WindowPopup(system).present(request);
    // Nothing to show it on: as if dismissed.
    return kNoChoice;
}

void installPopupPresenter(std::unique_ptr<PopupPresenter> presenter)
{
    std::lock_guard<std::mutex> lock(presenterMutex);
    installed = std::move(presenter);
}

}  // namespace gui
