#pragma once

#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXHostListener.h"

// What the effect host does to the views that show its buses' editors, through the host
// listener the editor layer installed; nothing without a view or a listener.
namespace FXBusViews {

// The frame lock of the view's window for one scope.
class Lock {
public:
    explicit Lock(Merra::CViewContainer* view)
        : listener_(view ? FXEditorRegistry::getHostListener() : nullptr)
    {
        if (listener_)
            frame_ = listener_->lockView(view);
    }
    ~Lock()
    {
        if (frame_)
            listener_->unlockFrame(frame_);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    IFXHostListener* listener_;
    Merra::CFrame* frame_ = nullptr;
};

inline void clear(Merra::CViewContainer* view)
{
    if (IFXHostListener* listener = FXEditorRegistry::getHostListener(); listener && view)
        listener->clearView(view);
}

inline void changed(Merra::CViewContainer* view)
{
    if (IFXHostListener* listener = FXEditorRegistry::getHostListener(); listener && view)
        listener->viewChanged(view);
}

inline void editorShown(Merra::CViewContainer* view)
{
    if (IFXHostListener* listener = FXEditorRegistry::getHostListener(); listener && view)
        listener->editorShown(view);
}

}  // namespace FXBusViews
