#pragma once

#include <cstdint>

#include "Controls/Merra_CKnob.h"

namespace Merra {

// A control drawn from images of one size stacked vertically in its background picture.
class IMultiBitmapControl {
public:
    virtual ~IMultiBitmapControl() = default;
    virtual void setHeightOfOneImage(double height) { heightOfOneImage = height; }
    virtual double getHeightOfOneImage() const { return heightOfOneImage; }
    // Kept for the layout of the interface; does nothing.
    virtual void reserved() {}

    double heightOfOneImage = 0.0;
    int32_t subPixmaps = 0;  // image count
    bool inverted = false;
};

// A knob drawn as one image of a film strip, chosen by the value; it draws no handle.
class CAnimKnob : public CKnob, public IMultiBitmapControl {
public:
    // One image per view height; needs a background.
    CAnimKnob(const CRect& size, CFrame* frame, CControlListener* listener, int32_t tag, CBitmap* background,
              const CPoint& backgroundOffset = CPoint());
    // The count is recomputed from the background when there is one and the height is not 0.
    CAnimKnob(const CRect& size, CFrame* frame, CControlListener* listener, int32_t tag, int32_t imageCount,
              double heightOfOneImage, CBitmap* background, const CPoint& backgroundOffset = CPoint());
    CAnimKnob(const CAnimKnob& other) = default;

    void setHeightOfOneImage(double height) override;
    // The source row of the image the value shows: 0 for values at or below the minimum, the
    // last image's row for values at or above the maximum.
    double imageOffset() const;

    void draw(CDrawContext* context) override;
    bool isDirty() const override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CAnimKnob(*this); }
    const char* getClassName() const override { return "CAnimKnob"; }

private:
    void countImages();

    CPoint lastDrawnPoint_;
};

}  // namespace Merra
