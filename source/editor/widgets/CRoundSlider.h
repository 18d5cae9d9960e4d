#pragma once

#include <cstdint>

#include "source/editor/widgets/CMiniSlider.h"

namespace Merra {

// A slider drawn as a quarter-circle arc: a background arc, a value arc growing upward along it
// and a thin arc in the modulation colour. A positive radius draws the circle's left quarter, a
// negative one its right quarter. Presses and drops reach it only over its ring; it drags and
// steps as the mini slider does and answers as one.
class CRoundSlider : public CMiniSlider {
public:
    static constexpr int32_t kArcPoints = 16;
    static constexpr int32_t kMinArcPoints = 10;

    // Everything from the skin key: ".pos", ".radius", ".center" (the arc's middle point),
    // ".line_width", the optional ".line_width_bg", ".bg_color" and ".fill_color".
    CRoundSlider(const char* skinKey, CFrame* frame, int32_t orientation, Ostra::IPluginParameter* parameter);
    CRoundSlider(const CRoundSlider& other) = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    // Over the ring only, in the view rectangle (edges included).
    bool hitTest(const CPoint& where, const CButtonState& buttons) override;
    void onDragEnter(CDragContainer* drag, const CPoint& where) override;
    CView* newCopy() const override { return new CRoundSlider(*this); }

    float getRadius() const { return radius_; }
    const CPoint& getCentre() const { return centre_; }
    float getLineWidth() const { return lineWidth_; }
    float getBackgroundLineWidth() const { return backgroundLineWidth_; }
    const CRect& getCircleBox() const { return circleBox_; }
    const CPoint& getValueArcStart() const { return valueStart_; }
    const CPoint& getBackgroundArcStart() const { return backgroundStart_; }
    const CPoint& getModulationArcStart() const { return modulationStart_; }

private:
    // The polyline of n points from the start over the sweep, upward from the arc's lower end.
    void drawArc(CDrawContext* context, const CPoint& start, float sweep, int32_t points) const;

    float radius_;
    CPoint centre_;
    float lineWidth_;
    float backgroundLineWidth_;
    float widthExcess_;
    float modulationLineWidth_;
    CColor backgroundColour_;
    CRect circleBox_;
    CPoint valueStart_;
    CPoint backgroundStart_;
    CPoint modulationStart_;
};

}  // namespace Merra
