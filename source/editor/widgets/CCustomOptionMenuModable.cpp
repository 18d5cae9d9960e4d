/*
 * Joins a menu's parameter to a modulation target and paints the menu with the entry that
 * modulation currently selects. setParameter binds the menu first, then the drop zone and the
 * modulation reading; draw recalculates the modulated value on every paint and swaps text and
 * colour for that paint only.
 */
#include "source/editor/widgets/CCustomOptionMenuModable.h"

#include "framework/ParameterProperty.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/fx/CFXManager.h"
#include "source/modmatrix/ModRecords.h"

namespace Merra {

void bindModulationOfParameter(IModDragNDropResponderMulti& responder, IModControl& control,
                               Ostra::IPluginParameter* parameter, const CRect& rect)
{
    if (auto* hostParameter = dynamic_cast<CQuorvelParam*>(parameter)) {
        responder.setModTargetFromParameter(hostParameter, rect);
        control.setParameter(hostParameter);
        return;
    }
    auto* property = dynamic_cast<Ostra::ParameterProperty*>(parameter);
    // The cast is unchecked, so whatever is stored under this key must be a mod_target_t.
    auto* target = property ? static_cast<mod_target_t*>(property->getValueLabel(CFXManager::kTargetLabelKey)) : nullptr;
    if (!target)
        return;
    responder.setModHandler(target->core ? target->core->getModHandler() : nullptr);
    responder.setModTarget(target, rect);
    control.setModTarget(target, property);
}

// The entries go in before the parameter is bound. A null array counts as no entries; otherwise
// the array must outlive the menu, which keeps the pointer.
CCustomOptionMenuModable::CCustomOptionMenuModable(const CRect& rect, CFrame* frame, Ostra::IPluginParameter* parameter,
                                                   const char* const* entries, int32_t count)
    : Template(rect, frame, nullptr, nullptr, 0),
      modulationTextColour_(getSkinFile()->kDialModulationColor),
      entryTexts_(entries),
      entryCount_(entries ? count : 0)
{
    for (int32_t i = 0; i < entryCount_; ++i)
        addEntry(entryTexts_[i], -1, 0);
    if (parameter)
        setParameter(parameter);
    idleMode = 0;
}

void CCustomOptionMenuModable::setParameter(Ostra::IPluginParameter* parameter)
{
    Template::setParameter(parameter);
    bindModulationOfParameter(*this, *this, parameter, getViewSize());
}

void CCustomOptionMenuModable::setDirty(bool dirty)
{
    // Only requests to become dirty are held back during a paint; clearing the flag still passes.
    if (dirty && drawing_)
        return;
    Template::setDirty(dirty);
}

void CCustomOptionMenuModable::draw(CDrawContext* context)
{
    drawing_ = true;
    CFrame* frame = getFrame();
    const bool focused = frame && frame->getFocusView() == this;
    const char* text = getDisplayText();
    calcModulatedValue(0);
    const CColor fontColour = getFontColor();
    Ostra::IPluginParameter* parameter = getParameter();
    if (parameter && hasModulationChanged()) {
        // The cast cuts off the fraction, and 0.02 makes up for a value just short of a whole
        // number: 2.99 gives 3, while 2.5 still gives 2.
        const int32_t index = int32_t(parameter->fromNormalized(modulatedValue) + 0.02);
        CMenuItem* entry = index >= 0 && index < getNbEntries() ? getEntry(index) : nullptr;
        if (entry && entry != getCurrent()) {
            text = entry->getTitle();
            setFontColor(modulationTextColour_);
        }
    }
    const float alpha = context->getGlobalAlpha();
    if (!getEnabled())
        context->setGlobalAlpha(0.5f);
    drawText(context, text, focused ? getPressedBackground() : nullptr);
    context->setGlobalAlpha(alpha);
    // The normal colour is put back while drawing_ is still set, so the change cannot request
    // another paint.
    setFontColor(fontColour);
    drawing_ = false;
    Template::setDirty(false);
    drawHighlight(context);
}

}  // namespace Merra
