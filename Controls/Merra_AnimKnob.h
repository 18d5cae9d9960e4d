#pragma once

#include <cstdint>
#include <vector>

#include "lib/Merra_CControl.h"

namespace Merra {

// The editor's film-strip knob: dragged vertically, with a snap zone around a centre value, a
// detent table, stepped values and a circular hit area. The value it shows glides towards the
// real value over successive paints and is drawn as a cross-fade of the two film-strip frames
// around it, composed in a bitmap of its own.
//
// Dials derive from it: onMouseDown leaves the drag fields set so that an overriding
// onMouseMoved continues with the same formulas, valueFromPoint alone measures the drag
// distance, draw can be replaced or called after a dial drew underneath, and the mouse, wheel
// and hit test stay here when a dial replaces only draw. GUI thread only.
class Merra_AnimKnob : public CControl {
public:
    static constexpr float kDefaultDragRange = 200.0f;
    // The displayed value stops gliding this close to the value.
    static constexpr float kGlideStop = 0.001f;
    static constexpr uint8_t kDisabledAlpha = 60;

    // The film strip becomes the background; the offset is not used.
    Merra_AnimKnob(const CRect& size, CFrame* frame, CControlListener* listener, int32_t tag, int32_t frameCount,
                   double frameHeight, CBitmap* filmStrip, const CPoint& offset, Ostra::IPluginParameter* parameter);
    // The copy composes into a bitmap of its own.
    Merra_AnimKnob(const Merra_AnimKnob& other);
    Merra_AnimKnob& operator=(const Merra_AnimKnob&) = delete;
    ~Merra_AnimKnob() override;

    virtual void setSnapValue(float value) { snapValue_ = value; }
    virtual void setSnapWidth(float width) { snapWidth_ = width; }
    virtual void setSnapEnabled(bool enabled) { snapEnabled_ = enabled; }
    // Points in ascending order within 0..1; the drag dwells on each over 2 x halfWidth pixels.
    virtual void setDetents(bool enabled, int32_t halfWidth, const float* points, int32_t count);
    virtual void setDragRange(float range) { dragRange_ = range; }
    virtual void setKnobRect(const CRect& rect);
    virtual void setStepped(bool stepped);
    // Fewer than two steps leave the values unstepped.
    virtual void setStepCount(int32_t count) { stepCount_ = count; }
    bool isStepped() const { return stepped_; }
    float getDragRange() const { return dragRange_; }
    int32_t getStepCount() const { return stepCount_; }
    // The drag distance of a point from the press; upward movement is positive.
    virtual double valueFromPoint(const CPoint& first, const CPoint& point);

    void draw(CDrawContext* context) override;
    bool isDirty() const override;
    void setVisible(bool visible) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool hitTest(const CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    bool attached(CView* parent) override;
    void setValue(float value) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new Merra_AnimKnob(*this); }
    const char* getClassName() const override { return "Merra_AnimKnob"; }

    // Dials call it as they draw: the editor's root frame paints the shadow bitmap under the
    // rectangle after the tree; any other frame ignores it. The offset is the draw context's.
    void drawFrameShadow(const CRect& rect, CBitmap* bitmap, const CPoint& offset, float intensity);

    float getDisplayedValue() const { return displayedValue_; }
    // Shows the value at once, without the glide.
    void showValueNow()
    {
        displayedValue_ = getValue();
        setDirty(true);
    }
    int32_t getFrameCount() const { return frameCount_; }
    int32_t getFrameHeight() const { return frameHeight_; }
    const std::vector<float>& getDetentTable() const { return detents_; }
    CBitmap* getCompositionBitmap() const { return composition_; }
    bool isDragging() const { return dragging_; }
    void setGlide(bool glide) { glide_ = glide; }
    void setCircularHit(bool circular) { circularHit_ = circular; }
    void setFineFactor(float factor) { fineFactor_ = factor; }
    void setFineWheelInc(float increment) { fineWheelIncrement_ = increment; }

protected:
    // Writes the value through the control's order of reports.
    void reportValue();
    // The end of a drag step: a value other than the press value is shown, set and reported;
    // the hint and the knob are redrawn either way.
    CMouseEventResult applyDraggedValue(float v);

    float snapValue_ = 0.5f;
    float snapWidth_ = 0.03f;
    bool snapEnabled_ = false;
    CPoint firstPoint_;
    CPoint lastPoint_;
    float entryValue_ = 0.0f;
    float dragRange_ = kDefaultDragRange;
    float currentRange_ = kDefaultDragRange;
    float coefficient_ = 0.0f;
    CButtonState lastButtons_ = 0;
    int32_t hitRadius_ = 0;
    bool circularHit_ = true;
    bool dragging_ = false;
    float fineFactor_ = 10.0f;
    float fineWheelIncrement_ = 0.01f;
    bool stepped_ = false;
    int32_t stepCount_ = 0;
    int32_t frameCount_ = 0;
    int32_t frameHeight_ = 0;
    CBitmap* composition_ = nullptr;  // owned
    int32_t lastDrawnKey_ = -1;
    float displayedValue_ = 0.0f;
    bool glide_ = true;
    float glideRate_ = 0.4f;
    int32_t lastComposedKey_ = -100;
    bool detentsEnabled_ = false;
    std::vector<float> detents_;
};

}  // namespace Merra
