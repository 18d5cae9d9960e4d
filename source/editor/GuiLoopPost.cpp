/*
 * Posted work carries a weak reference to the owner's token; revoking or destroying the owner
 * expires it, and the work is skipped.
 */
#include "source/editor/GuiLoopPost.h"

#include "platform/gui/window/WindowSystem.h"

namespace Merra {

void GuiLoopPost::post(std::function<void()> work)
{
    std::weak_ptr<char> owner = alive_;
    gui::activeWindowSystem().post([owner, work = std::move(work)] {
        if (!owner.expired())
            work();
    });
}

}  // namespace Merra
