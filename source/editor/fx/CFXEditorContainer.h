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

// Builds the effect page and returns it; its views take the parent (the editor's frame) as their
// frame. The page goes into the host view, or into the parent when there is none.
Merra::CViewContainer* CreateFXGUIModule(CQuorvel* core, Merra::CFrame* parent, Merra::CViewContainer* host = nullptr);
