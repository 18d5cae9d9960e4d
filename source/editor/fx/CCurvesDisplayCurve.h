#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/ParameterProperty.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CPoint.h"
#include "lib/Merra_CRect.h"

class CFXTapeStop;

namespace Merra {

// The tape stop's power-down curve: playback speed falling from the top-left corner towards the
// bottom-right, bent by the curve parameter, its end raised by the range parameter, over a
// gradient area and a 25/50/75 % grid, with a dot at the effect's running stop position.
// Dragging on the curve bends it, near its right end moves the end; a middle click resets the
// parameter under the mouse. GUI thread; the parameters and the position are read at every draw.
class CCurvesDisplayCurve : public CControl {
public:
    // Joins two corners (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right).
    struct CurveItem {
        int32_t startCorner = 0;
        int32_t endCorner = 3;
        Ostra::ParameterProperty* curve = nullptr;
        Ostra::ParameterProperty* range = nullptr;
        int32_t endHandle = 1;  // the curve's t at which the end handle sits
    };
    // An item's start and end point, and its bend, as drawn now.
    struct Geometry {
        CPoint start, end;
        double bend = 0.0;
    };

    // With both parameters one item from corner 0 to corner 3; otherwise none.
    CCurvesDisplayCurve(const CRect& size, CFXTapeStop* effect, Ostra::ParameterProperty* curve,
                        Ostra::ParameterProperty* range);
    CCurvesDisplayCurve(const CCurvesDisplayCurve& other);

    void draw(CDrawContext* context) override;
    // Dirty while the picture it would draw differs from the last one: a stop runs, or a
    // parameter moved.
    bool isDirty() const override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CCurvesDisplayCurve"; }
    CView* newCopy() const override { return new CCurvesDisplayCurve(*this); }

    Geometry geometryOf(const CurveItem& item) const;
    // The curve point of an item at t.
    CPoint curvePoint(const CurveItem& item, float t) const;
    // The first item hit at the point (list order), or -1.
    int32_t hitTest(const CPoint& where) const;

    Ostra::ParameterProperty* getCurveParameter() const { return items_.empty() ? nullptr : items_[0]->curve; }
    Ostra::ParameterProperty* getRangeParameter() const { return items_.empty() ? nullptr : items_[0]->range; }
    int32_t getItemCount() const { return int32_t(items_.size()); }
    const CurveItem* getItem(int32_t index) const
    {
        return index >= 0 && index < getItemCount() ? items_[size_t(index)].get() : nullptr;
    }
    const CRect& getInnerRect() const { return inner_; }
    // The stop position the last draw read; -1 while no stop runs.
    float getPosition() const { return position_; }
    int32_t getDraggedItem() const { return draggedItem_; }
    bool isDraggingRange() const { return draggingRange_ != 0; }

    CColor frameColour{255, 255, 255, 255};
    CColor lineColour{255, 255, 255, 255};
    int32_t lineWidth = 0;
    CColor gridFontColour{255, 255, 255, 255};
    float gridFontSize = 12.0f;
    int32_t gridFontFace = 0;

private:
    void showHint(Ostra::ParameterProperty* parameter, float value);
    void placeCorners();
    void readSkin();
    std::vector<float> currentValues() const;

    CFXTapeStop* effect_;
    CPoint corners_[4];
    std::vector<std::unique_ptr<CurveItem>> items_;
    int32_t hoveredItem_ = -1;
    int32_t draggedItem_ = -1;
    uint8_t draggingRange_ = 0;
    CPoint dragStart_;
    float dragStartValue_ = 0.0f;
    Ostra::ParameterProperty* dragTarget_ = nullptr;  // the parameter whose edit is open
    CRect inner_;
    float position_ = 0.0f;
    // What the last draw showed, to tell whether a new one is needed.
    std::vector<float> drawnValues_;
};

// The tape stop's display with the skin's "fx.insertfx.ministop.display" look over the rectangle.
CCurvesDisplayCurve* createTapeStopCurveDisplay(const CRect& size, CFXTapeStop* effect, Ostra::ParameterProperty* curve,
                                                Ostra::ParameterProperty* range);

}  // namespace Merra
