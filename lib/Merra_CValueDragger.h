#pragma once

#include <cstdint>

#include "lib/Merra_CPoint.h"

namespace Merra {

// One mouse-drag gesture turned into a value 0..1: pixels from the start point, a fine mode on
// the right button or shift, discrete steps and a snap zone. A plain record owned by its control.
struct CValueDragger {
    static constexpr int32_t kHorizontal = 1;
    static constexpr int32_t kVertical = 2;

    void init(int32_t directionBits);
    void setRangePixels(int32_t pixels) { rangePixels = currentRange = float(pixels); }
    // Counts below 3 give 2.
    void setSteps(bool enabled, int32_t count);
    void setSnap(bool enabled, float centre, float width);
    void setInverted(bool flag) { inverted = flag; }
    void beginDrag(float startValue, const CPoint& point, int32_t buttonState);
    void drag(const CPoint& point, int32_t buttonState);
    float getValue() const { return value; }

    float snapCentre = 0.5f;
    float snapWidth = 0.02f;
    bool snapEnabled = false;
    CPoint startPoint;
    CPoint lastPoint;
    float startValueField = 0.0f;
    float baseValue = 0.0f;
    float rangePixels = 200.0f;
    float currentRange = 200.0f;
    float unitsPerPixel = 1.0f / 200.0f;
    int32_t lastButtons = 0;
    float fineFactor = 10.0f;
    int32_t stepsEnabled = 0;
    int32_t steps = 2;
    float value = 0.0f;
    int32_t directions = 0;
    int32_t inverted = 0;
    int32_t buttons = 0;
};

}  // namespace Merra
