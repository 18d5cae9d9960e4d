#pragma once

#include <cstdint>

#include "Controls/Merra_ActionButton.h"
#include "source/editor/IMidiDropShapeDraw.h"
#include "source/editor/widgets/CModResponderViewTemplate.h"
#include "source/editor/widgets/IModControl.h"
#include "source/editor/widgets/IModDragNDropResponderMulti.h"

// An on/off button for a parameter that also takes a dropped modulation source and shows the
// modulated state: its film strip holds off, on, modulated off and modulated on, one image
// height each. Copies are plain drop-target buttons.
class CQuorvelModTargetButton
    : public Merra::CModResponderViewTemplate<Merra::Merra_ActionButton, Merra::IModDragNDropResponderMulti, 0>,
      public Merra::IModControl,
      public Merra::IMidiDropShapeDraw {
public:
    using Template =
        Merra::CModResponderViewTemplate<Merra::Merra_ActionButton, Merra::IModDragNDropResponderMulti, 0>;

    // No fade; the bitmap becomes the background.
    CQuorvelModTargetButton(const Merra::CRect& size, Merra::CFrame* frame, CControlListener* listener, int32_t tag,
                            Merra::CBitmap* bitmap, int32_t heightOfOneState);
    CQuorvelModTargetButton(const CQuorvelModTargetButton& other) = default;

    // The control, the modulation display and one drop zone over the button for the
    // parameter's target.
    void setParameter(Ostra::IPluginParameter* parameter) override;
    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override;
    void draw(Merra::CDrawContext* context) override;
    void drawDropShape(Merra::CDrawContext* context, const Merra::CRect& rect) override;

    // The modulated value is past 0.5 (false while no target is bound).
    bool isModulatedOn() const;
};
