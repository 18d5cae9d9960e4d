/*
 * Paints a list field as prefix plus entry title, swapping in the entry that modulation currently
 * selects, in the modulation colour. The flag drawing_ spans the temporary colour change, during
 * which setDirty drops requests to repaint; otherwise painting could keep asking for another
 * paint.
 */
#include "source/editor/osc/UnisonoTextEdit.h"

#include "Controls/Merra_CMenuItem.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"

namespace Merra {

void UnisonoTextEdit::setDirty(bool dirty)
{
    if (dirty && drawing_)
        return;
    CCustomOptionMenuModable::setDirty(dirty);
}

void UnisonoTextEdit::draw(CDrawContext* context)
{
    drawing_ = true;
    CFrame* frame = getFrame();
    const bool focused = frame && frame->getFocusView() == this;
    CMenuItem* current = getCurrent();
    shown_ = prefix_ + (current ? current->getTitle() : "");
    shownModulated_ = false;
    calcModulatedValue(0);
    const CColor fontColour = getFontColor();
    Ostra::IPluginParameter* parameter = getParameter();
    if (parameter && hasModulationChanged()) {
        // The 0.02 makes up for values just below a whole number: 2.99 gives entry 3, while 2.9
        // still gives 2. An index outside the menu keeps the unmodulated text.
        const int32_t index = int32_t(parameter->fromNormalized(getModulatedValue()) + 0.02);
        CMenuItem* entry = index >= 0 && index < getNbEntries() ? getEntry(index) : nullptr;
        if (entry) {
            shown_ = prefix_ + entry->getTitle();
            shownModulated_ = true;
            setFontColor(getModulationTextColor());
        }
    }
    const float alpha = context->getGlobalAlpha();
    if (!getEnabled())
        context->setGlobalAlpha(0.5f);
    drawText(context, shown_.c_str(), focused ? getPressedBackground() : nullptr);
    context->setGlobalAlpha(alpha);
    // Restored while drawing_ is still set, so this colour change is swallowed too.
    setFontColor(fontColour);
    drawing_ = false;
    CCustomOptionMenuModable::setDirty(false);
    drawHighlight(context);
}

}  // namespace Merra
