/*
 * Builds three views from the skin's layout, adds them to the centre container and then hands out
 * plain pointers to them. The control overlay has to exist before the sample overlay can be linked
 * to it, and the editor and the page are told last, when the views are in place.
 */
#include "source/editor/freeform/ResamplerOverlays.h"

#include "Controls/Merra_CSimpleButtonBar.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/freeform/COscFreeformEditorContainer.h"
#include "source/editor/resampler/CControlOverlay.h"
#include "source/editor/resampler/CWavetableSampleOverlay.h"
#include "source/skin/CBitmapCache.h"

void createResamplerOverlays(CQuorvelEditor* editor, CQuorvel* core, Merra::CViewContainer* centreContainer,
                             Merra::COscFreeformEditorContainer* page)
{
    // Without a container nothing is built, and the editor and the page keep the pointers they
    // held.
    if (!centreContainer)
        return;
    const Merra::CSkinFile::freeform_layout_t& layout = Merra::getSkinFile()->freeformLayout;
    // The container may itself be the frame; otherwise it is asked for its frame.
    auto* frame = dynamic_cast<Merra::CFrame*>(centreContainer);
    if (!frame)
        frame = centreContainer->getFrame();

    // Set to show: the editor repeats the switch's state whenever a resampler oscillator comes up.
    const Merra::CSkinFile::bitmap_item_t& switchItem = layout.overlay_display_switch;
    auto* displaySwitch = new Merra::CSimpleButtonBar(switchItem.pos, frame, editor, kResamplerDisplaySwitchTag, 2);
    displaySwitch->setBackground(Merra::getCachedBitmap(switchItem.bitmap_path.c_str()));
    displaySwitch->setSelected(switchItem.height_of_one);
    displaySwitch->setValue(1.0f);
    centreContainer->addView(displaySwitch);

    auto* controlOverlay = new Merra::CControlOverlay(layout.controller_pos, centreContainer, core);
    centreContainer->addView(controlOverlay);

    auto* sampleOverlay = new Merra::CWavetableSampleOverlay(layout.overlay_pos, centreContainer, core);
    sampleOverlay->setControlOverlay(controlOverlay);
    centreContainer->addView(sampleOverlay);
    sampleOverlay->setVisible(true);

    // Editor and page are each optional: the views are in the container by now either way.
    if (editor) {
        editor->pages.resamplerOverlaySwitch = displaySwitch;
        editor->pages.resamplerOverlay = sampleOverlay;
    }
    if (page)
        page->setWavetableSampleOverlay(sampleOverlay);
}
