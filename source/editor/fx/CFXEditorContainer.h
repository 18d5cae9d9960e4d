#pragma once

#include "lib/Merra_CViewContainer.h"

class CDynamicTabView;
class CQuorvel;

// The effect page: one tab view with a bus editor per effect bus, the master bus and the send
// rack. GUI thread.
class CFXEditorContainer : public Merra::CViewContainer {
public:
    using Merra::CViewContainer::CViewContainer;

    CDynamicTabView* getTabView() const { return tabView; }

    CDynamicTabView* tabView = nullptr;  // a child
};

// Builds the effect page into the parent (the editor's frame) and returns it.
Merra::CViewContainer* CreateFXGUIModule(CQuorvel* core, Merra::CFrame* parent);
