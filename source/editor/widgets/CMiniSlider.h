#pragma once

#include <cstdint>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CControl.h"
#include "source/editor/widgets/IModControl.h"
#include "source/editor/widgets/IModDragNDropResponderMulti.h"

namespace Merra {

class CBitmap;

// A small bar slider for one parameter: a bar grows from one edge in proportion to the value, a
// second bar in the modulation colour shows where modulation moves it, and a dropped modulation
// source routes to the parameter's target. Disabled sliders still take drops. GUI thread.
class CMiniSlider : public CControl, public IModControl, public IModDragNDropResponderMulti {
public:
    // Where the bar grows from.
    static constexpr int32_t kFromLeft = 0;
    static constexpr int32_t kFromTop = 1;
    static constexpr int32_t kFromRight = 2;
    static constexpr int32_t kFromBottom = 3;
    static constexpr float kWheelIncrement = 0.05f;
    // Right-button or shift+left drags move this much per pixel of the plain drag.
    static constexpr float kFineFactor = 0.05f;
    static const CColor kModulationBarColour;

    // The handle's picture is optional (the pages pass none): only its size counts, taken off
    // the travel. The bar takes the colour of the skin's slider element.
    CMiniSlider(const CRect& rect, CFrame* frame, CBitmap* handle, int32_t orientation,
                Ostra::IPluginParameter* parameter);
    // The rectangle from key + ".pos", the bar colour from key + ".color".
    CMiniSlider(const char* skinKey, CFrame* frame, CBitmap* handle, int32_t orientation,
                Ostra::IPluginParameter* parameter);
    CMiniSlider(const CMiniSlider& other) = default;
    ~CMiniSlider() override = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;

    // With steps, a step number 0 .. n - 1; else the value 0..1.
    void setValue(float value) override;
    float getValue() const override;
    // The bound parameter gets the stored value 0..1, also with steps.
    void valueChanged() override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    // Binds the control, and for a host parameter of the core makes one drop zone over the slider
    // for that parameter's target; the modulation display keeps its binding.
    void setParameter(Ostra::IPluginParameter* parameter) override;

    // Both the view's drag operations and the responder's; no enabled test.
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    void onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    void onDragMove(CDragContainer* drag, const CPoint& where) override;
    // Tells the frame once a route was tried.
    void assign(mod_source_t* source, mod_target_t* target) override;

    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CMiniSlider"; }
    CView* newCopy() const override { return new CMiniSlider(*this); }

    // 0: continuous; n > 0: n positions, the value in step numbers.
    void setStepCount(int32_t count) { stepCount_ = count > 0 ? count : 0; }
    int32_t getStepCount() const { return stepCount_; }
    void setBarColor(const CColor& colour) { barColour_ = colour; }
    const CColor& getBarColor() const { return barColour_; }
    int32_t getOrientation() const { return orientation_; }
    const CRect& getHandleRect() const { return handleRect_; }
    bool isDragging() const { return dragging_; }
    float getClickValue() const { return clickValue_; }

protected:
    bool isHorizontal() const { return orientation_ == kFromLeft || orientation_ == kFromRight; }
    // Width (horizontal) or height less the handle's, whole pixels.
    int32_t travel() const;
    // Starts a drag from the click value: the value jumps to the pointer at once.
    void beginDrag(CPoint& where, const CButtonState& buttons, float clickValue);
    void resetToDefault();
    void drawHighlightOverView(CDrawContext* context);

    bool dragging_ = false;
    CRect handleRect_;
    int32_t orientation_;
    CPoint mouseDownPoint_;
    float clickValue_ = 0.0f;
    CColor barColour_;
    int32_t stepCount_ = 0;

private:
    void bindZone(Ostra::IPluginParameter* parameter, mod_target_t* target);
    void placeHandle();
    bool editStarted_ = false;
};

}  // namespace Merra
