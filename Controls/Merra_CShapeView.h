#pragma once

#include <cstdint>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CView.h"

namespace Merra {

// A plain view that draws one shape over its whole rectangle: a rectangle, a rounded rectangle
// or an ellipse, filled and/or stroked. Owners use it for backgrounds, separators and dimming
// layers and set its public fields directly.
class CShapeView : public CView {
public:
    static constexpr int32_t kRectangle = 0;
    static constexpr int32_t kRoundRectangle = 1;
    static constexpr int32_t kEllipse = 2;

    // Any other kind draws nothing.
    CShapeView(const CRect& size, int32_t kind, CDrawStyle drawStyle);
    ~CShapeView() override = default;

    // Neither the background bitmap nor the dirty flag is touched.
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CShapeView(*this); }
    const char* getClassName() const override { return "CShapeView"; }

    CColor frameColour{0, 0, 0, 255};
    CColor fillColour{255, 255, 255, 255};
    int32_t kind;
    float lineWidth = 2.0f;
    CDrawStyle drawStyle;
    float radius = 2.0f;  // of the rounded rectangle only
};

}  // namespace Merra
