#pragma once

#include <cstdint>

#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CColor.h"
#include "source/editor/widgets/CModResponderViewTemplate.h"
#include "source/editor/widgets/IModControl.h"
#include "source/editor/widgets/IModDragNDropResponderMulti.h"

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

// Binds the modulation side of a control to its parameter: a host parameter of the core by its
// matrix target, an effect parameter by the target kept under 'mmxt'; anything else leaves the
// zones and binding as they were. One zone over the control's rectangle.
void bindModulationOfParameter(IModDragNDropResponderMulti& responder, IModControl& control,
                               Ostra::IPluginParameter* parameter, const CRect& rect);

// An option menu over a list parameter that takes a dropped modulation source and shows the entry
// the modulated value selects, in the skin's modulation colour.
class CCustomOptionMenuModable : public CModResponderViewTemplate<CCustomOptionMenu, IModDragNDropResponderMulti, 0>,
                                 public IModControl {
public:
    using Template = CModResponderViewTemplate<CCustomOptionMenu, IModDragNDropResponderMulti, 0>;

    // The texts are kept (not copied) and added as entries in order.
    CCustomOptionMenuModable(const CRect& rect, CFrame* frame, Ostra::IPluginParameter* parameter,
                             const char* const* entries, int32_t count);

    void draw(CDrawContext* context) override;
    // The control's binding first, then the modulation side's.
    void setParameter(Ostra::IPluginParameter* parameter) override;
    // Colour changes while drawing do not ask for another paint.
    void setDirty(bool dirty = true) override;

    const CColor& getModulationTextColor() const { return modulationTextColour_; }

private:
    CColor modulationTextColour_;
    const char* const* entryTexts_;
    int32_t entryCount_;
    bool drawing_ = false;
};

}  // namespace Merra
