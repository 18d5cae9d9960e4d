/*
 * Builds the trance-gate effect's page, a gate menu and a mix dial, and keeps the menu in step
 * with the instrument's active gates. A refresh request only raises an atomic flag. The GUI thread
 * answers it at an idle pass, on attach or when the menu pops up, by refilling the menu and
 * selecting the followed gate. Menu and editor work on the same flag, so whichever comes first
 * takes the request.
 */
#include "source/editor/fx/CFXTranceGateEditor.h"

#include <cstring>

#include "Controls/Merra_CMenuItem.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/FXPlainOptionMenu.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/fx/effects/CFXTranceGate.h"

namespace Merra {

// ---- Gate menu ----------------------------------------------------------------------------------

CTGSelector::CTGSelector(const CRect& size, CFrame* frame) : CCustomOptionMenu(size, frame, nullptr, nullptr, 0) {}

void CTGSelector::init(CFXTranceGate* effect, CQuorvel* core)
{
    effect_ = effect;
    core_ = core;
    fill();
    selectFollowedGate();
    setSelectCallback([this](CMenuItem* item) {
        if (item && effect_)
            effect_->setGateIndex(item->getTag());
    });
}

void CTGSelector::fill()
{
    removeAllEntries();
    if (!core_)
        return;
    for (int32_t i = 0; i < CFXTranceGate::kNumGates; ++i) {
        CBasicModule* gate = core_->getTranceGate(i);
        if (!gate || !gate->isActive())
            continue;
        // The tag carries the gate index because skipped gates shift the positions: with gates 0
        // and 2 active, the second entry sits at position 1 but has tag 2.
        if (CMenuItem* item = addEntry(gate->getName(), -1, 0))
            item->setTag(i);
    }
    setDirty(true);
}

void CTGSelector::selectFollowedGate()
{
    if (effect_ && setCurrentByTag(effect_->getGateIndex()))
        setDirty(true);
}

bool CTGSelector::popup()
{
    fill();
    // Read and cleared in one step, so a request raised after this stays set for the next idle
    // pass.
    if (stale_ && stale_->exchange(false, std::memory_order_acq_rel))
        selectFollowedGate();
    return CCustomOptionMenu::popup();
}

// ---- Editor -------------------------------------------------------------------------------------

CFXTranceGateEditor::CFXTranceGateEditor(CFXTranceGate* effect, CQuorvel* core)
    : CFXGenericEditor(effect), core_(core), gate_(effect)
{
    build();
}

// Written out because std::atomic cannot be copied. The copy points at the same menu and starts
// with no request pending.
CFXTranceGateEditor::CFXTranceGateEditor(const CFXTranceGateEditor& other)
    : CFXGenericEditor(other), core_(other.core_), gate_(other.gate_), menu_(other.menu_)
{
}

void CFXTranceGateEditor::build()
{
    addLabelLayer("fx.insertfx.trancegate.labels");
    const CSkinFile::textbox_item_t item = getSkinFile()->getTextBox("fx.insertfx.trancegate.textbox.stepsq");
    auto* menu = new CTGSelector(item.pos, getFrame());
    styleFXMenu(*menu, item);
    addFramedView(menu, this);
    addView(menu);
    menu->setStaleFlag(&stale_);
    menu->init(gate_, core_);
    menu_ = menu;
    modable_knob_result_t out;
    addDialWithTextBox(&out, "fx.insertfx.trancegate.dial_mix", "fx.insertfx.trancegate.textbox.mix",
                       gate_ ? gate_->getProperty(CFXTranceGate::kMix) : nullptr);
}

void CFXTranceGateEditor::applySkinLayout()
{
    CFXGenericEditor::applySkinLayout();
    build();
}

bool CFXTranceGateEditor::removeAll(bool withForget)
{
    // Forgotten before the base class drops the children, so a later refillMenu() finds null and
    // not a dead menu.
    menu_ = nullptr;
    return CFXGenericEditor::removeAll(withForget);
}

void CFXTranceGateEditor::refreshPatternMenu()
{
    tellListener("refreshPatternMenu");
    stale_.store(true, std::memory_order_release);
}

void CFXTranceGateEditor::refillMenu()
{
    // Cleared before filling: a request that arrives while the menu is being filled survives and
    // causes another pass.
    stale_.store(false, std::memory_order_release);
    if (!menu_)
        return;
    menu_->fill();
    menu_->selectFollowedGate();
}

CMessageResult CFXTranceGateEditor::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::PresetChanged || (message == Notify::kOnEditorIdle && isMenuStale()))
        refillMenu();
    return CFXGenericEditor::notify(sender, message);
}

bool CFXTranceGateEditor::attached(CView* parent)
{
    const bool result = CFXGenericEditor::attached(parent);
    if (isMenuStale())
        refillMenu();
    return result;
}

bool CFXTranceGateEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXTranceGateEditor") == 0) || CFXGenericEditor::isTypeOf(className);
}

}  // namespace Merra
