/*
 * Keeps a control's value in step with a plug-in parameter and reports the user's edits. Values
 * come in through updateFromParameter and go out through valueChanged, which writes the parameter
 * and tells the editor. An edit is bracketed by beginEdit and endEdit, with performEdit in between
 * once the parameter holds the new value. The parameter pointer outlives a removal from the view
 * tree, while the registration with the editor is renewed on each successful attach.
 */
#include "lib/Merra_CControl.h"

#include <cmath>
#include <cstring>

#include "CORE/CString.h"
#include "framework/IPluginParameter.h"
#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CFrame.h"

namespace Merra {

CControl::CControl(const CRect& size, CFrame* frame, CControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size, frame), listener_(listener)
{
    setTag(tag);
    setBackground(background);
    setDirty(true);
}

// The copy starts unbound: parameter_, squareLaw_ and anchor_ keep their initial values, so it
// needs a setParameter call of its own.
CControl::CControl(const CControl& other)
    : CView(other),
      listener_(other.listener_),
      oldValue_(other.oldValue_),
      defaultValue_(other.defaultValue_),
      value_(other.value_),
      min_(other.min_),
      max_(other.max_),
      wheelIncrement_(other.wheelIncrement_),
      alternativeReset_(other.alternativeReset_)
{
    std::memcpy(hint_, other.hint_, sizeof(hint_));
    hint_[kHintCapacity - 1] = 0;
}

CControl::~CControl()
{
    if (parameter_)
        if (CMerrabelEditor* editor = getEditor())
            editor->unregisterView(this, parameter_);
}

bool CControl::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CControl") == 0 || CView::isTypeOf(className));
}

// A value changed through setValue makes the control dirty without a setDirty call. The exact
// comparison holds because value_ is assigned from floats here and so survives the trip through
// oldValue_.
bool CControl::isDirty() const { return value_ != double(oldValue_) || CView::isDirty(); }

void CControl::setDirty(bool dirty)
{
    CView::setDirty(dirty);
    // Picks an old value that cannot equal the current one, so isDirty stays true: -1 normally, 0
    // when the value itself is -1.
    if (dirty)
        oldValue_ = value_ == -1.0 ? 0.0f : -1.0f;
    else
        oldValue_ = float(value_);
}

float CControl::getDefaultValue() const
{
    return parameter_ ? float(parameter_->getDefaultNormalized()) : defaultValue_;
}

// Taking out the previous registration first keeps the view from being registered twice when
// previous is the current parameter, as in attached. A null parameter_ leaves the control
// unregistered.
void CControl::bind(Ostra::IPluginParameter* previous)
{
    CMerrabelEditor* editor = getEditor();
    if (previous && editor)
        editor->unregisterView(this, previous);
    if (parameter_ && editor) {
        editor->registerView(this, parameter_);
        updateFromParameter(parameter_);
    }
}

void CControl::setParameter(Ostra::IPluginParameter* parameter)
{
    Ostra::IPluginParameter* previous = parameter_;
    parameter_ = parameter;
    bind(previous);
}

void CControl::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (!parameter || parameter != parameter_)
        return;
    const double normalized = parameter->getNormalized();
    // With the square law the control holds the root and valueChanged writes the square back: 0.25
    // in the parameter is 0.5 here, and 0.5 writes 0.25.
    setValue(float(squareLaw_ ? std::sqrt(normalized) : normalized));
    if (isVisibleInHierarchy())
        setDirty(true);
}

void CControl::valueChanged()
{
    if (!parameter_)
        return;
    const double value = getValue();
    parameter_->setNormalized(squareLaw_ ? value * value : value, kEditorOrigin);
    notifyParameterChanged(parameter_);
}

void CControl::notifyParameterChanged(Ostra::IPluginParameter* parameter)
{
    if (!parameter)
        return;
    if (CMerrabelEditor* editor = getEditor())
        editor->parameterChanged(parameter, static_cast<CView*>(this));
}

bool CControl::attached(CView* parent)
{
    const bool result = CView::attached(parent);
    if (result && parameter_)
        bind(parameter_);
    return result;
}

bool CControl::removed(CView* parent)
{
    // Drops the registration before the base class handles the removal. parameter_ stays, so a
    // later attached can bind again.
    if (parameter_)
        if (CMerrabelEditor* editor = getEditor())
            editor->unregisterView(this, parameter_);
    return CView::removed(parent);
}

float CControl::bounceValue()
{
    if (value_ > max_)
        value_ = max_;
    else if (value_ < min_)
        value_ = min_;
    return float(value_);
}

bool CControl::checkDefaultValue(CButtonState buttons)
{
    const CButtonState leftGesture = alternativeReset_ ? (kDoubleClick | kLButton) : (kControl | kLButton);
    // The left gesture needs both of its bits, while the middle button is enough by itself.
    if ((buttons & leftGesture) != leftGesture && !(buttons & kMButton))
        return false;
    beginEdit();
    value_ = getDefaultValue();
    // The parameter is written before performEdit, which passes on the parameter but no value.
    valueChanged();
    performEdit();
    if (listener_)
        listener_->valueChanged(this);
    endEdit();
    return true;
}

void CControl::beginEditParam(Ostra::IPluginParameter* parameter)
{
    if (listener_)
        listener_->controlBeginEdit(this);
    // The listener has been told by now in either case; a control without a parameter takes no
    // focus and opens no bracket in the frame.
    if (CFrame* frame = getFrame(); frame && parameter) {
        frame->setFocusView(this);
        frame->beginEdit(parameter);
    }
}

void CControl::beginEdit() { beginEditParam(parameter_); }

void CControl::endEditParam(Ostra::IPluginParameter* parameter)
{
    if (listener_)
        listener_->controlEndEdit(this);
    if (CFrame* frame = getFrame(); frame && parameter)
        frame->endEdit(parameter);
}

// The listener hears the end twice: once with the parameter's bracket and once for the gesture.
void CControl::endEdit()
{
    endEditParam(parameter_);
    if (listener_)
        listener_->controlEndEdit(this);
}

void CControl::performEditParam(Ostra::IPluginParameter* parameter)
{
    if (CFrame* frame = getFrame(); frame && parameter)
        frame->performEdit(parameter);
}

void CControl::performEdit() { performEditParam(parameter_); }

void CControl::resetAnchorPoint() { anchor_ = CPoint(viewSize_.left, viewSize_.top); }

void CControl::setHintText(const char* text)
{
    if (!text)
        text = "";
    // strncpy writes no terminator when the text fills the buffer, so the last byte is set by hand
    // and at most 254 characters remain.
    std::strncpy(hint_, text, kHintCapacity);
    hint_[kHintCapacity - 1] = 0;
}

void CControl::updateHint(const char* text)
{
    if (!enabled_)
        return;
    if (parameter_) {
        char valueBuffer[64] = {};
        Core::CString valueText(valueBuffer, int32_t(sizeof(valueBuffer)));
        parameter_->getDisplayText(parameter_->getNormalized(), &valueText);
        Core::IString* name = parameter_->getName();
        // The buffer is rebuilt even when text is given. A parameter named Gain showing 0.5 yields
        // "Gain: 0.5".
        Core::CString hint(hint_, kHintCapacity);
        hint.set(name && name->get() ? name->get() : "");
        hint.append_format(": %s", valueText.get());
        hint_[kHintCapacity - 1] = 0;
    }
    if (CFrame* frame = getFrame())
        frame->setHintText(text ? text : hint_);
}

CMouseEventResult CControl::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!hitTest(where, buttons))
        return kMouseEventNotImplemented;
    updateHint(nullptr);
    return kMouseEventHandled;
}

CMouseEventResult CControl::onMouseEntered(CPoint& /*where*/, const CButtonState& buttons)
{
    // While a button is held the hint stays as it is, so dragging across other controls does not
    // replace it.
    if (buttons != 0)
        return kMouseEventHandled;
    updateHint(nullptr);
    return kMouseEventHandled;
}

CMouseEventResult CControl::onMouseExited(CPoint& /*where*/, const CButtonState& buttons)
{
    if (buttons != 0)
        return kMouseEventHandled;
    updateHint("");
    return kMouseEventHandled;
}

}  // namespace Merra
