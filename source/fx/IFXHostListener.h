#pragma once

#include <cstdint>

class CFXManager;

namespace Merra {
class CFrame;
class CViewContainer;
}

// What the effect host tells the editor layer of its changes: the bus views that show effect
// editors (which the host knows only as pointers), and the undo steps of slot edits made from
// the FX list. The editor layer implements it and installs it in FXEditorRegistry at start-up;
// without one the host changes no view and records no step. A null view is never passed on.
class IFXHostListener {
public:
    virtual ~IFXHostListener() = default;

    // Takes the frame lock (re-entrant for its holder) of the window that shows the view and
    // returns that window for unlockFrame; null when the view is in none.
    virtual Merra::CFrame* lockView(Merra::CViewContainer* view) = 0;
    virtual void unlockFrame(Merra::CFrame* frame) = 0;
    // The view is emptied (its children not released) before an editor is shown in it.
    virtual void clearView(Merra::CViewContainer* view) = 0;
    // The view needs painting again.
    virtual void viewChanged(Merra::CViewContainer* view) = 0;
    // An effect's editor is shown in the view now: it paints again and its modulation display
    // follows.
    virtual void editorShown(Merra::CViewContainer* view) = 0;

    // An effect was assigned to a slot (-1: removed); snapshot: the slot before, or null.
    virtual void fxAssigned(CFXManager* host, int32_t bus, int32_t slot, int32_t effectId, const void* snapshot,
                            int32_t size) = 0;
    // Two slots changed places (mode 0) or one moved (mode 1); snapshot: the whole bus before.
    virtual void fxSlotsSwapped(CFXManager* host, int32_t bus, int32_t slotA, int32_t slotB, const void* snapshot,
                                int32_t size, int32_t mode) = 0;
};
