/*
 * Creates the freeform page for a centre container, builds its views, records it in the editor and
 * then adds the resampler overlays, which receive the finished page.
 */
#include <new>

#include "lib/Merra_CFrame.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/freeform/COscFreeformEditorContainer.h"
#include "source/editor/freeform/ResamplerOverlays.h"

Merra::COscFreeformEditorContainer* CQuorvelEditor::createFreeformEditor(CQuorvelEditor* editor, CQuorvel* core,
                                                                        Merra::CViewContainer* centreContainer)
{
    if (!centreContainer)
        return nullptr;
    // The container may itself be the frame; otherwise its own frame is used.
    Merra::CFrame* frame = dynamic_cast<Merra::CFrame*>(centreContainer);
    if (!frame)
        frame = centreContainer->getFrame();
    auto* page = new (std::nothrow) Merra::COscFreeformEditorContainer(frame, core);
    if (!page)
        return nullptr;
    // The show-source callback installed further down selects these tabs, so they are handed over
    // first.
    if (editor)
        page->setEditorTabs(editor->pages.centerTabs, editor->pages.oscillatorTabs);
    page->buildViews();
    if (editor)
        editor->pages.wavetableEditor = page;
    page->assignShowModElements();

    createResamplerOverlays(editor, core, centreContainer, page);
    return page;
}
