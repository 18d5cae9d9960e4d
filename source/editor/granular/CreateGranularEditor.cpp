#include "source/editor/EditorPageBuilders.h"

#include "Controls/Merra_CSimpleButtonBar.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/granular/CGranularEditorContainer.h"
#include "source/editor/granular/CGranularSampleOverlay.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"

Merra::CGranularEditorContainer* createGranularEditor(CQuorvelEditor* editor, CQuorvel* core,
                                                     Merra::CViewContainer* container)
{
    Merra::CFrame* frame = container ? container->getFrame() : nullptr;
    auto* page = new Merra::CGranularEditorContainer(frame, core);
    page->setVisible(false);
    // The overlay puts its controller row and display switch into the frame itself; it lies in
    // the container (the frame) so it can cover the other pages.
    auto* overlay = new Merra::CGranularSampleOverlay(frame, core);
    if (container)
        container->addView(overlay);
    if (editor) {
        editor->pages.granularEditor = page;
        editor->pages.granularOverlay = overlay;
        editor->pages.granularOverlaySwitch = overlay->getDisplaySwitch();
    }
    return page;
}
