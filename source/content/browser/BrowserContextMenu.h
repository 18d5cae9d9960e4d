#pragma once

// The context menus of the FILES tab's lists: one menu per list, made on first use and emptied
// for every opening, popped up where the mouse is.

namespace Merra {

class CCustomOptionMenu;
class CFrame;

// The list's menu, made when there is none, else closed and emptied.
CCustomOptionMenu* freshContextMenu(CCustomOptionMenu*& menu, CFrame* frame);
// Opens the menu at the frame's mouse position; a menu without entries stays closed.
void popUpAtMouse(CCustomOptionMenu* menu, CFrame* frame);
// Closes an open pop-up (it lives in the frame, not under the list) and lets the menu go.
void releaseContextMenu(CCustomOptionMenu*& menu);

}  // namespace Merra
