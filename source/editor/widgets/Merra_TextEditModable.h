#pragma once

#include <cstdint>

#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CColor.h"
#include "source/editor/widgets/CModResponderViewTemplate.h"
#include "source/editor/widgets/IModControl.h"
#include "source/editor/widgets/IModDragNDropResponderMulti.h"

namespace Merra {

// A text field over a parameter that takes a dropped modulation source and, when its flag is
// set, shows the parameter's text for the modulated value in the skin's modulation colour, except
// while the pointer is over it or its value is being dragged.
class Merra_TextEditModable : public CModResponderViewTemplate<Merra_TextEdit, IModDragNDropResponderMulti, 0>,
                              public IModControl {
public:
    using Template = CModResponderViewTemplate<Merra_TextEdit, IModDragNDropResponderMulti, 0>;
    // Bit 0 of the flag word: show the modulated text.
    static constexpr uint32_t kShowModulatedText = 1;

    Merra_TextEditModable(const CRect& rect, int32_t tag, const char* text, CBitmap* background, uint32_t style,
                          Ostra::IPluginParameter* parameter);

    void draw(CDrawContext* context) override;
    // The control's binding first, then the modulation side's.
    void setParameter(Ostra::IPluginParameter* parameter) override;

    void setShowModulatedText(uint32_t flags) { showModulatedText_ = flags; }
    uint32_t getShowModulatedText() const { return showModulatedText_; }
    const CColor& getModulationTextColor() const { return modulationTextColour_; }

private:
    uint32_t showModulatedText_ = 0;
    CColor modulationTextColour_{255, 255, 255, 255};
};

}  // namespace Merra
