#pragma once

#include <cstdint>

#include "lib/Merra_CControl.h"
#include "source/editor/widgets/CModResponderViewTemplate.h"
#include "source/editor/widgets/IModControl.h"
#include "source/editor/widgets/IModDragNDropResponderMulti.h"

namespace Merra {

// The sub oscillator's four shapes side by side: a click picks the shape under it, a dropped
// modulation source modulates the choice, and a modulated shape shows half transparent over the
// set one. Its picture holds four states stacked, one per shape. GUI thread.
class CSubOscShapeSelector
    : public CModResponderViewTemplate<CControl, IModDragNDropResponderMulti, 0>,
      public IModControl {
public:
    using Template = CModResponderViewTemplate<CControl, IModDragNDropResponderMulti, 0>;
    static constexpr int32_t kShapes = 4;
    static constexpr uint8_t kModulatedAlpha = 128;

    CSubOscShapeSelector(const CRect& rect, CFrame* frame, CControlListener* listener, int32_t tag);
    CSubOscShapeSelector(const CSubOscShapeSelector& other) = default;

    void draw(CDrawContext* context) override;
    // Any button picks the shape under the point, in equal quarters of the mouse area.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CSubOscShapeSelector(*this); }
    const char* getClassName() const override { return "CSubOscShapeSelector"; }
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    // The plain shape 0..3.
    void setValue(float value) override;
    void setParameter(Ostra::IPluginParameter* parameter) override;

    // In the parent's coordinates, as the view rectangle.
    void setMouseArea(const CRect& area);
    const CRect& getMouseArea() const { return mouseArea_; }
    int32_t getShape() const { return shape_; }
    // The shape a press at x picks.
    int32_t shapeAt(double x) const;

private:
    CRect mouseArea_;
    int32_t shape_ = 0;
};

}  // namespace Merra
