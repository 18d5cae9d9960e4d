/*
 * Builds the side chain's mix controls and trigger menu and carries the trigger mode both ways:
 * valueChanged writes the menu's choice to the chain, and showMode brings the chain's mode back to
 * the menu.
 */
#include "source/editor/fx/FXSideChainControls.h"

#include <string>

#include "Controls/Merra_CustomOptionMenu.h"
#include "source/fx/effects/CFXMiniChain.h"

namespace Merra {

namespace {

// The position is the mode number given to setSyncMode, so choosing "Seq. BD" sets mode 2; the
// order must not change.
const char* const kTriggerModeNames[] = {"First Note", "Host Sync", "Seq. BD", "Seq. Start"};

}  // namespace

void FXSideChainControls::build(CFXGenericEditor& editor, const char* prefix, CFXMiniChain* chain)
{
    if (triggerMenu || !chain)
        return;
    const std::string p(prefix);
    Ostra::ParameterProperty* mix = chain->getProperty(CFXMiniChain::kMix);
    modable_knob_result_t out;
    editor.addDial(&out, (p + "dial_scmix").c_str(), mix);
    editor.addTextBox((p + "textbox.scmix").c_str(), mix);
    // Made without a parameter: the mode travels through the editor as listener and is recognised
    // by the tag set below.
    CCustomOptionMenu* menu = editor.addOptionMenu((p + "textbox.sctrigger").c_str(), nullptr, nullptr, 0);
    if (!menu)
        return;
    for (const char* name : kTriggerModeNames)
        menu->addEntry(name, -1);
    menu->setTag(kSyncTag);
    menu->setTransparency(true);
    menu->setListener(&editor);
    menu->setValue(float(chain->getSyncMode()));
    triggerMenu = menu;
}

bool FXSideChainControls::valueChanged(CControl* control, CFXMiniChain* chain)
{
    if (!control || control->getTag() != kSyncTag)
        return false;
    if (auto* menu = dynamic_cast<COptionMenu*>(control); menu && chain)
        chain->setSyncMode(menu->getCurrentIndex(false));
    // The tag alone claims the control, so the caller stops looking even when there was no chain
    // to set.
    return true;
}

void FXSideChainControls::showMode(CFXMiniChain* chain)
{
    if (!triggerMenu || !chain)
        return;
    triggerMenu->setValue(float(chain->getSyncMode()));
    triggerMenu->setDirty(true);
}

}  // namespace Merra
