// An oscillator's sound browser as the oscillator area builds it, shown and drawn in its three
// places, with a row selected in each list and a preview playing on a file row.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/content/soundbrowser/CSoundBrowserContainer.h"
#include "source/content/soundbrowser/CSoundBrowserControls.h"
#include "source/content/soundbrowser/CSoundBrowserListView.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorPageBuilders.h"
#include "source/engine/CQuorvel.h"
#include "support/engine/EngineTestHarness.h"

namespace {

void buildSoundBrowser(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CQuorvelEditor* editor = core.getQuorvelEditor();
    {
        // The scope ends the frame's life before the page entries are reset at the bottom.
        Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, editor);
        createOscillatorTabs(editor, &frame);
        Merra::CSoundBrowserContainer* browser = nullptr;
        // The tab view returned above is not needed; the browser is looked for among the frame's
        // direct children, and the search stops at the first match.
        for (int32_t i = 0; i < frame.getNbViews() && !browser; ++i)
            browser = dynamic_cast<Merra::CSoundBrowserContainer*>(frame.getView(i));
        if (browser) {
            browser->setVisible(true);
            // The casts to the common base give the braced list a single element type, which the
            // loop needs.
            for (Merra::Merra_ListView* list : {static_cast<Merra::Merra_ListView*>(browser->categoryList),
                                                static_cast<Merra::Merra_ListView*>(browser->groupList)}) {
                list->addItem("Row")->key = 0;
                list->selectOnly(0);
                list->recalculateLayout(false);
            }
            // The item is added first and its address taken afterwards, because the table stores a
            // pointer to the element inside items, not a copy.
            browser->items.emplace_back();
            browser->items.back().hash = 1;
            browser->itemTable.push_back(&browser->items.back());
            browser->fileList->addItem("Sound")->key = 0;
            browser->fileList->selectOnly(0);
            browser->fileList->recalculateLayout(false);
            core.previewSoundBrowserItem("#WT_PRESET:IDSINE");
            // Matches the hash of 1 given to the item above, which ties the preview to that item's
            // row.
            browser->fileList->previewHash = 1;
            // The mode is written directly and then applied, so each of the values 0, 1 and 2 is
            // laid out before its draw.
            for (int32_t mode = 0; mode < 3; ++mode) {
                browser->expandMode = mode;
                browser->applyExpandMode(browser->expandButton);
                frame.draw(&canvas);
            }
            // Ends the preview started above while the browser and frame still exist.
            core.stopPreview();
        }
    }
    editor->pages = CQuorvelEditor::PageViews{};
    // This value lives outside the browser, so it is put back to its default; otherwise a change
    // made here would carry over to later pages.
    Merra::browserFontSize = Merra::kDefaultBrowserFontSize;
}

}  // namespace

QV_COVERAGE_PAGE("sound browser", buildSoundBrowser);
