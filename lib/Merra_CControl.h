#pragma once

#include <cstdint>

#include "CORE/RelaxedAtomic.h"
#include "lib/Merra_CView.h"

namespace Merra {
class CControl;
}

// Told of what the user does with a control.
class CControlListener {
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(Merra::CControl* control) = 0;
    // A click with a modifier; non-zero when the listener handled it.
    virtual int32_t controlModifierClicked(Merra::CControl* /*control*/, Merra::CButtonState /*buttons*/) { return 0; }
    virtual void controlBeginEdit(Merra::CControl* /*control*/) {}
    virtual void controlEndEdit(Merra::CControl* /*control*/) {}
};

namespace Merra {

// A view that shows and edits a value in a range: it tells a listener of changes, can be bound
// to a plug-in parameter (reading it, writing edits back and bracketing gestures towards the
// host), shows the parameter's name and value as hint, and resets to its default on a fixed
// gesture. Concrete controls draw and copy themselves.
class CControl : public CView {
public:
    static constexpr int32_t kHintCapacity = 255;
    // The origin passed with writes made in the editor.
    static constexpr int32_t kEditorOrigin = 4;

    CControl(const CRect& size, CFrame* frame, CControlListener* listener, int32_t tag,
             CBitmap* background = nullptr);
    CControl(const CControl& other);
    ~CControl() override;

    void draw(CDrawContext* context) override = 0;
    CView* newCopy() const override = 0;
    bool isTypeOf(const char* className) const override;
    bool isDirty() const override;
    void setDirty(bool dirty = true) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;

    virtual void setValue(float value) { value_ = value; }
    virtual float getValue() const { return float(value_); }
    virtual void setMin(float value) { min_ = value; }
    virtual float getMin() const { return min_; }
    virtual void setMax(float value) { max_ = value; }
    virtual float getMax() const { return max_; }
    virtual void setOldValue(float value) { oldValue_ = value; }
    virtual float getOldValue() const { return oldValue_; }
    virtual void setDefaultValue(float value) { defaultValue_ = value; }
    // The bound parameter's default, else the control's own.
    virtual float getDefaultValue() const;
    virtual void notifyParameterChanged(Ostra::IPluginParameter* parameter);
    virtual void setParameter(Ostra::IPluginParameter* parameter);
    virtual Ostra::IPluginParameter* getParameter() const { return parameter_; }
    // Writes the value to the bound parameter and lets the other views of it follow.
    virtual void valueChanged();
    virtual void setSquareLaw(bool on) { squareLaw_ = on; }
    virtual float bounceValue();
    // Resets to the default on control+left or middle (double click+left or middle with the
    // alternative reset); true when the gesture matched.
    virtual bool checkDefaultValue(CButtonState buttons);
    virtual void beginEditParam(Ostra::IPluginParameter* parameter);
    virtual void beginEdit();
    virtual void endEditParam(Ostra::IPluginParameter* parameter);
    virtual void endEdit();
    virtual void performEditParam(Ostra::IPluginParameter* parameter);
    virtual void performEdit();
    virtual CControlListener* getListener() const { return listener_; }
    virtual void setListener(CControlListener* listener) { listener_ = listener; }
    virtual void setAnchorPoint(const CPoint& point) { anchor_ = point; }
    virtual void resetAnchorPoint();
    virtual void setWheelInc(float increment) { wheelIncrement_ = increment; }
    virtual float getWheelInc() const { return wheelIncrement_; }
    // Null shows the hint buffer; "" clears the frame's hint.
    virtual void updateHint(const char* text);

    void setAlternativeDefaultReset() { alternativeReset_ = true; }
    bool getAlternativeDefaultReset() const { return alternativeReset_; }
    bool getSquareLaw() const { return squareLaw_; }
    const CPoint& getAnchorPoint() const { return anchor_; }
    void setHintText(const char* text);
    const char* getHintText() const { return hint_; }

private:
    // Unregisters, registers again and reads the parameter, when an editor is reachable.
    void bind(Ostra::IPluginParameter* previous);

    CControlListener* listener_;
    // Timer ticks mark controls dirty while the GUI thread sets them: both read whole.
    Core::RelaxedAtomic<float> oldValue_ = -1.0f;
    float defaultValue_ = 0.5f;
    Core::RelaxedAtomic<double> value_ = 0.0;
    float min_ = 0.0f;
    float max_ = 1.0f;
    float wheelIncrement_ = 0.1f;
    CPoint anchor_;
    char hint_[kHintCapacity] = {};
    Ostra::IPluginParameter* parameter_ = nullptr;
    bool squareLaw_ = false;
    bool alternativeReset_ = false;
};

}  // namespace Merra
