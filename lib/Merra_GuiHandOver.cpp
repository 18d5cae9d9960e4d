/*
 * Work runs under the token's lock, so revoke either waits for it or makes it skip.
 */
#include "lib/Merra_GuiHandOver.h"

#include "platform/gui/window/WindowSystem.h"

namespace Merra {

void GuiHandOver::post(std::function<void()> work)
{
    // The copy keeps the lock alive after this object is destroyed.
    std::shared_ptr<Token> token = token_;
    gui::activeWindowSystem().post([token, work = std::move(work)] {
        std::lock_guard<std::recursive_mutex> guard(token->lock);
        if (token->alive)
            work();
    });
}

void GuiHandOver::revoke()
{
    std::lock_guard<std::recursive_mutex> guard(token_->lock);
    token_->alive = false;
}

}  // namespace Merra
