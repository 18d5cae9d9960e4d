#pragma once

#include <cstdint>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CPoint.h"
#include "lib/Merra_CRect.h"
#include "lib/Merra_CView.h"

class COscillator;
class CQuorvel;

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

class CControl;
class CDrawContext;

// The granular range of a granular oscillator drawn over its sample, with a "Start" and an
// "End" handle to drag. The containing view supplies the rectangle the whole sample occupies
// (getSampleRect) and runs these operations before its own. The values mirror the oscillator's
// range parameters; a drag writes the parameters, never the values. GUI thread.
class CGranularRangeView {
public:
    static constexpr int32_t kNoHandle = 0;
    static constexpr int32_t kStartHandle = 1;
    static constexpr int32_t kEndHandle = 2;
    // 50 ms at the engine rate: the least distance of the handles with the loop off.
    static constexpr double kUnloopedGapFrames = 2205.0;

    CGranularRangeView() = default;
    CGranularRangeView(const CGranularRangeView&) = default;
    CGranularRangeView& operator=(const CGranularRangeView&) = default;
    virtual ~CGranularRangeView() = default;

    virtual void draw(CDrawContext* context);
    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons);
    virtual void updateFromParameter(Ostra::IPluginParameter* parameter);
    virtual void getSampleRect(CRect& rect) const = 0;

    // 1 start, 2 end, 0 none; near a line or on its label. Left of the sample rectangle's
    // centre the start handle wins, right of it the end handle.
    int32_t hitTestHandle(const CPoint& where) const;

    // The oscillator's grid size (4, 8, 16 or 32; 0 when a preset stored none).
    int32_t getGridSize() const;
    // The least distance of the handles as a fraction of the sample.
    double getMinimumGap() const;
    // The oscillator's stored loop setting: an oscillator without a sounding engine keeps it too.
    bool isLoopOn() const;

    double start = 0.0;
    double end = 1.0;
    int32_t dragHandle = kNoHandle;
    int32_t hoverHandle = kNoHandle;
    CColor rangeFillColor{255, 255, 255, 255};
    Ostra::IPluginParameter* startParameter = nullptr;  // not owned
    Ostra::IPluginParameter* endParameter = nullptr;    // not owned
    CRect startLabelRect{0, 0, 35, 13};
    CRect endLabelRect{0, 0, 35, 13};
    CQuorvel* core = nullptr;             // not owned
    COscillator* oscillator = nullptr;    // not owned
    CControl* tooltipView = nullptr;      // not owned

private:
    bool nearLine(double px, double line, const CRect& label, const CPoint& where) const;
    void redrawTooltipView();
};

}  // namespace Merra
