#include <new>

#include "lib/Merra_CFrame.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorPageStandIns.h"
#include "source/editor/freeform/COscFreeformEditorContainer.h"

Merra::COscFreeformEditorContainer* CQuorvelEditor::createFreeformEditor(CQuorvelEditor* editor, CQuorvel* core,
                                                                        Merra::CViewContainer* centreContainer)
{
    if (!centreContainer)
        return nullptr;
    Merra::CFrame* frame = dynamic_cast<Merra::CFrame*>(centreContainer);
    if (!frame)
        frame = centreContainer->getFrame();
    auto* page = new (std::nothrow) Merra::COscFreeformEditorContainer(frame, core);
    if (!page)
        return nullptr;
    if (editor)
        page->setEditorTabs(editor->pages.centerTabs, editor->pages.oscillatorTabs);
    page->buildViews();
    if (editor)
        editor->pages.wavetableEditor = page;
    page->assignShowModElements();

    // The resampler's sample overlay and its switch, as stood in until they are built.
    auto* overlay = new Merra::CSampleOverlay("resamplerOverlay", page->getViewSize());
    auto* toggle = new Merra::COverlaySwitch(Merra::CRect(0, 0, 20, 20), editor);
    centreContainer->addView(overlay);
    centreContainer->addView(toggle);
    if (editor) {
        editor->pages.resamplerOverlay = overlay;
        editor->pages.resamplerOverlaySwitch = toggle;
    }
    return page;
}
