/*
 * Manages a pop-up menu through a pointer the caller keeps: releasing it sets that pointer to
 * null, so the next request for a menu builds a new one instead of reusing the old.
 */
#include "source/content/browser/BrowserContextMenu.h"

#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CFrame.h"

namespace Merra {

CCustomOptionMenu* freshContextMenu(CCustomOptionMenu*& menu, CFrame* frame)
{
    if (!menu) {
        menu = new CCustomOptionMenu(CRect(), frame, nullptr, nullptr, 0);
    } else {
        menu->closePopup();
        menu->removeAllEntries();
    }
    return menu;
}

void popUpAtMouse(CCustomOptionMenu* menu, CFrame* frame)
{
    if (!menu || menu->getNbEntries() == 0)
        return;
    CPoint at;
    if (frame)
        frame->getCurrentMouseLocationOut(at);
    // An empty rectangle at the mouse, which gives the menu a position but no area.
    menu->setViewSize(CRect(at.x, at.y, at.x, at.y), false);
    menu->popupAt(at);
}

void releaseContextMenu(CCustomOptionMenu*& menu)
{
    if (!menu)
        return;
    menu->closePopup();
    menu->forget();
    menu = nullptr;
}

}  // namespace Merra
