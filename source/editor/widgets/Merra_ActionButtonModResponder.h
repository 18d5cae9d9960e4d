#pragma once

#include "Controls/Merra_ActionButton.h"
#include "lib/Merra_CColor.h"
#include "source/editor/IMidiDropShapeDraw.h"
#include "source/editor/widgets/CModResponderViewTemplate.h"
#include "source/editor/widgets/IModControl.h"
#include "source/editor/widgets/IModDragNDropResponderMulti.h"

namespace Merra {

// An action button that takes dropped modulation sources, shows its parameter's modulation and
// outlines itself while a MIDI controller assignment is dragged over it.
class Merra_ActionButtonModResponder
    : public CModResponderViewTemplate<Merra_ActionButton, IModDragNDropResponderMulti, 0>,
      public IModControl,
      public IMidiDropShapeDraw {
public:
    using Template = CModResponderViewTemplate<Merra_ActionButton, IModDragNDropResponderMulti, 0>;

    using Template::Template;
    Merra_ActionButtonModResponder(const Merra_ActionButtonModResponder& other) = default;
    ~Merra_ActionButtonModResponder() override = default;

    // The rectangle stroked in the drop-shape colour.
    void drawDropShape(CDrawContext* context, const CRect& rect) override;
    CView* newCopy() const override { return new Merra_ActionButtonModResponder(*this); }

    void setDropShapeColor(const CColor& colour) { dropShapeColour_ = colour; }
    const CColor& getDropShapeColor() const { return dropShapeColour_; }

private:
    CColor dropShapeColour_;
};

}  // namespace Merra
