/*
 * Shows a parameter's or plain value's text in a control that can be typed into or dragged up and
 * down. Typing starts in takeFocus, which opens a native field. Every way of ending it leads to
 * finishEdit, where endReason_ and the edit options decide between commit and cancel. A drag
 * starts in onMouseDown, which fixes a start value and a value-per-pixel coefficient; onMouseMoved
 * computes the new value from those, and reportDragValue passes changes on. The reason must be
 * stored before the focus moves, because the focus change may finish the edit at once.
 */
#include "Controls/Merra_TextEdit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CORE/CString.h"
#include "framework/CKeyCode.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_IOSTextEdit.h"

namespace Merra {

namespace {

constexpr int32_t kValueTextCapacity = 64;     // a parameter's display text of a value
constexpr int32_t kDisplayTextCapacity = 128;  // a parameter's display text of its own value
// Lets unsnapped treat a value as lying on the snap point despite float rounding.
constexpr float kSnapTolerance = 1e-5f;
constexpr int32_t kDragCursor = 3;  // north-south

// One mask character per UTF-8 character.
std::string maskOf(const char* text)
{
    std::string stars;
    // Continuation bytes have the form 10xxxxxx and are skipped, so a two-byte character such as
    // C3 A9 gives one star and the mask does not reveal byte lengths.
    for (const char* p = text; *p; ++p)
        if ((uint8_t(*p) & 0xC0) != 0x80)
            stars += '*';
    return stars;
}

}  // namespace

// The info object also keeps a pointer to the control it built; a second call overwrites that
// pointer with the newer control.
void* Merra_TextEdit::CInfo::build()
{
    auto* edit = new Merra_TextEdit(*this);
    object = edit;
    return edit;
}

Merra_TextEdit::Merra_TextEdit(const CInfo& info)
    : CTextEdit(CRect(info.left, info.top, info.right, info.bottom), nullptr, 0, nullptr, nullptr, 0)
{
    setReadoutVisible(info.interactive);
    setFont(info.font ? info.font : getFont(), info.fontSize);
    setEditFontSize(info.editFontSize);
    setFontColor(info.fontColour);
    setBackColor(info.backColour);
    setHoriAlign(info.alignment);
    unitLine_ = info.unitLine;
    formatMode_ = info.formatMode;
    dragEnabled_ = info.dragEnabled;
    setMaxLength(info.maxLength);
    setTransparency(true);
    // Must stay last: filling in the parameter's text reads formatMode_, which is set above.
    bindAndFill(info.parameter);
}

Merra_TextEdit::Merra_TextEdit(const CRect& size, int32_t tag, const char* text, CBitmap* background, uint32_t style,
                               Ostra::IPluginParameter* parameter)
    : CTextEdit(size, nullptr, tag, text, background, style)
{
    // With a parameter, its display text replaces the text passed in; without one, the passed text
    // stays.
    bindAndFill(parameter);
}

Merra_TextEdit::Merra_TextEdit(const CRect& size, CFrame* frame, int32_t tag, const char* text, CBitmap* background,
                               uint32_t style, Ostra::IPluginParameter* parameter)
    : CTextEdit(size, frame, tag, text, background, style)
{
    bindAndFill(parameter);
}

// Copies settings and callbacks only. An open native field and a running drag are not taken over,
// since two controls must not both delete the same field.
Merra_TextEdit::Merra_TextEdit(const Merra_TextEdit& other)
    : CTextEdit(other),
      ITextEditCallback(),
      cancelCallback(other.cancelCallback),
      editOptions(other.editOptions),
      commitCallback_(other.commitCallback_),
      textCallback_(other.textCallback_),
      dragEnabled_(other.dragEnabled_),
      snapEnabled_(other.snapEnabled_),
      snapValue_(other.snapValue_),
      snapWidth_(other.snapWidth_),
      unitLine_(other.unitLine_),
      formatMode_(other.formatMode_),
      fineFactor_(other.fineFactor_),
      dragRange_(other.dragRange_)
{
}

// A field still open here is ended by the usual rule, so the typed text is committed only if
// endReason_ and the options say so. It has to happen while this class's members still exist.
Merra_TextEdit::~Merra_TextEdit() { finishEdit(); }

void Merra_TextEdit::bindAndFill(Ostra::IPluginParameter* parameter)
{
    setWantsFocus(true);
    // Binding comes first, because updateFromParameter hands any parameter other than the bound
    // one to the base class.
    setParameter(parameter);
    if (parameter)
        updateFromParameter(parameter);
}

bool Merra_TextEdit::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "Merra_TextEdit") == 0) || CTextEdit::isTypeOf(className);
}

// Switches mouse input only; drawing does not look at it. The rectangle at -1 has no extent, so no
// point falls inside it.
void Merra_TextEdit::setReadoutVisible(bool visible)
{
    setMouseEnabled(visible);
    setMouseableArea(visible ? getViewSize() : CRect(-1, -1, -1, -1));
}

void Merra_TextEdit::setFormatMode(bool on)
{
    formatMode_ = on;
    if (Ostra::IPluginParameter* parameter = getParameter())
        updateFromParameter(parameter);
}

// Texts from values ------------------------------------------------------------------------------

void Merra_TextEdit::setValue(float value)
{
    // The base call stores the number without going through this override again. The mouse
    // handlers call it directly when the text need not be rebuilt yet.
    CTextEdit::setValue(value);
    if (Ostra::IPluginParameter* parameter = getParameter()) {
        char buffer[kValueTextCapacity] = {};
        Core::CString text(buffer, kValueTextCapacity);
        // Formats the value passed in, whereas updateFromParameter formats the value the parameter
        // holds. With neither a parameter nor a format function, the old text stays.
        parameter->getDisplayText(value, &text);
        storeText(text.c_str());
    } else if (CValueToString format = getValueToStringFunction()) {
        char buffer[kTextCapacity] = {};
        format(value, buffer);
        // The format function is not told the buffer's size, so the last byte is forced to zero to
        // end the string in any case.
        buffer[kTextCapacity - 1] = 0;
        storeText(buffer);
    }
    setDirty(true);
}

void Merra_TextEdit::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (!parameter || parameter != getParameter()) {
        CTextEdit::updateFromParameter(parameter);
        return;
    }
    char buffer[kDisplayTextCapacity] = {};
    Core::CString text(buffer, kDisplayTextCapacity);
    parameter->getDisplayTextEx(parameter->getNormalized(), &text, formatMode_ ? kFormatModeOption : kPlainFormatOption);
    setText(text.c_str());
    setDirty(true);
}

// Drawing ------------------------------------------------------------------------------------

CColor Merra_TextEdit::drawFieldBackground(CDrawContext* context)
{
    const CRect& size = getViewSize();
    if (!getTransparency()) {
        context->setFillColor(getBackColor());
        // Edges go to pixel centres: a left edge of 10.3 is drawn at 10.5.
        context->drawRect(CRect(std::floor(size.left) + 0.5, std::floor(size.top) + 0.5, std::floor(size.right) + 0.5,
                                std::floor(size.bottom) + 0.5),
                          kDrawFilled);
    }
    const bool disabled = !getEnabled();
    // The lowered global alpha stays in force for the text the caller draws afterwards; draw sets
    // it back to 1 at its end. The font colour's own alpha is halved as well, for example from 200
    // to 100.
    if (disabled)
        context->setGlobalAlpha(context->getGlobalAlpha() * 0.5f);
    context->setFont(getFont(), double(getFontSize()), getTextFace() == 1 ? 1 : 0, -1);
    CColor colour = getFontColor();
    if (disabled)
        colour.alpha = uint8_t(colour.alpha / 2);
    return colour;
}

void Merra_TextEdit::draw(CDrawContext* context)
{
    const CRect& size = getViewSize();
    CColor fontColour = drawFieldBackground(context);
    context->setFontColor(fontColour);

    const CTextAlignment alignment = getHoriAlign();
    Ostra::IPluginParameter* parameter = getParameter();
    if (unitLine_ && parameter) {
        // Value and unit each move half a font size from the middle, so their lines lie about one
        // font size apart. Size 12 gives 6 up and 6 down; size 11 is cut to 5 each way.
        const int32_t half = getFontSize() / 2;
        CRect upper = size, lower = size;
        upper.top -= half, upper.bottom -= half;
        lower.top += half, lower.bottom += half;
        context->drawString(text_, upper, true, alignment);
        Core::IString* unit = parameter->getUnit();
        const char* unitText = unit ? unit->get() : nullptr;
        context->drawString(unitText ? unitText : "", lower, true, alignment);
    } else if (isPassword()) {
        context->drawString(maskOf(text_).c_str(), size, true, alignment);
    } else {
        context->drawString(text_, size, true, alignment);
    }
    context->setGlobalAlpha(1.0f);
    setDirty(false);
}

// Editing ------------------------------------------------------------------------------------

void Merra_TextEdit::takeFocus()
{
    CFrame* frame = getFrame();
    if (nativeEdit_ || !frame)
        return;
    // The default reason: an edit that ends without endEditing counts as a loss of focus. It is
    // set before the focus moves.
    endReason_ = kLostFocus;
    frame->setFocusView(this);
    IOSTextEdit* edit = frame->createTextEdit(static_cast<ITextEditCallback*>(this));
    if (!edit) {
        // No field on this window platform: the control stays as it was, idle and usable.
        endReason_ = 0;
        // Checked because another view may hold the focus by now. If giving it up leads to
        // looseFocus, finishEdit finds no native field and does nothing.
        if (frame->getFocusView() == this)
            frame->setFocusView(nullptr);
        return;
    }
    nativeEdit_ = edit;
}

void Merra_TextEdit::looseFocus()
{
    // The extra reference keeps this control alive if a callback run by finishEdit releases it.
    remember();
    finishEdit();
    forget();
}

void Merra_TextEdit::finishEdit()
{
    IOSTextEdit* edit = nativeEdit_;
    if (!edit)
        return;
    // Cleared before any callback runs, so a nested call returns at the top and the field is
    // neither committed nor deleted twice.
    nativeEdit_ = nullptr;
    const std::string typed = edit->getText();

    beginEdit();
    // An explicit commit always counts, while a focus loss counts only with kCommitOnFocusLoss.
    // Reason 0 has neither bit and therefore cancels.
    const bool commit = (endReason_ & kCommit) || ((editOptions & kCommitOnFocusLoss) && (endReason_ & kLostFocus));
    if (commit) {
        if (Ostra::IPluginParameter* parameter = getParameter()) {
            // Sized to the typed bytes plus the terminator, so long input is not cut.
            std::vector<char> buffer(typed.size() + 1);
            Core::CString text(buffer.data(), int32_t(buffer.size()));
            text.set(typed.c_str());
            parameter->setFromText(&text);
            // Reads the text back after parsing, so the control shows the parameter's own
            // formatting instead of what was typed.
            updateFromParameter(parameter);
            performEditParam(parameter);
        } else if (StringToValueFunction toValue = getStringToValue()) {
            setValue(toValue(typed.c_str()));
        } else {
            setText(typed.c_str());
        }
        if (CControlListener* listener = getListener()) {
            listener->valueChanged(this);
            listener->controlEndEdit(this);
        }
        if (commitCallback_)
            commitCallback_(typed.c_str(), this);
    } else if (cancelCallback) {
        cancelCallback(this);
    }
    if (CFrame* frame = getFrame())
        frame->setDirty(true);
    endEdit();
    endReason_ = 0;
    // Deleted last, after the callbacks, so the field object still exists while they run.
    delete edit;
}

void Merra_TextEdit::endEditing(int32_t reason)
{
    // The field's last focus loss while the edit is already ending finds nothing to end.
    if (!nativeEdit_)
        return;
    remember();
    // Stored before the focus is released, since that may run looseFocus and finishEdit, which
    // read it and then reset it to 0.
    endReason_ = reason;
    if (CFrame* frame = getFrame())
        frame->setFocusView(nullptr);
    // Not the frame's focus view, or inside another focus change: the edit still ends here,
    // since the native edit relies on being deleted inside this call.
    if (nativeEdit_)
        finishEdit();
    // On a cancel, the receiver of the live typing from editTextChanged gets the stored text
    // again, so it can drop what it showed meanwhile.
    if (reason == 0 && textCallback_)
        textCallback_(text_, this);
    forget();
}

void Merra_TextEdit::editTextChanged(const char* text)
{
    // Passes on the text while typing; the stored text and the value do not change until the
    // commit.
    if (textCallback_)
        textCallback_(text, this);
}

int32_t Merra_TextEdit::onKeyDown(CKeyCode& key) { return nativeEdit_ ? nativeEdit_->onKeyDown(key) : -1; }

int32_t Merra_TextEdit::onKeyUp(CKeyCode& key) { return nativeEdit_ ? nativeEdit_->onKeyUp(key) : -1; }

// The callback part ------------------------------------------------------------------------------

CColor Merra_TextEdit::getEditFontColor() const
{
    CColor opaque;
    CColor::flattenAlpha(opaque, getFontColor());
    return opaque;
}

CRect Merra_TextEdit::getEditRect() const
{
    const CRect& size = getViewSize();
    CPoint corner(size.left, size.top);
    localToFrame(corner);
    // Only the corner is converted; width and height are kept from the view, so the rectangle is
    // moved but not scaled.
    return CRect(corner.x, corner.y, corner.x + size.getWidth(), corner.y + size.getHeight());
}

CRect Merra_TextEdit::getEditVisibleRect() const
{
    CRect visible;
    getVisibleSize(visible);
    // Converting (0, 0) yields the offset from local to frame coordinates, which then shifts the
    // visible part.
    CPoint origin(0, 0);
    localToFrame(origin);
    return visible.offset(origin);
}

bool Merra_TextEdit::forwardKeyDown(CKeyCode& key)
{
    CFrame* frame = getFrame();
    return frame && frame->onKeyDown(key) == 1;
}

void Merra_TextEdit::toWindowRect(CRect& rect)
{
    CFrame* frame = getFrame();
    if (!frame || !frame->getEditor())
        return;
    // A copy serves as input because the result is written into the same rectangle. Without a
    // frame or editor the rectangle stays unchanged.
    CRect in = rect;
    frame->toPlatformRect(rect, in);
}

// The value drag ---------------------------------------------------------------------------------

float Merra_TextEdit::snapped(float v) const
{
    // Maps the raw drag position to a value with a dead zone around the snap point. With snap
    // value 0.5 and width 0.1, raw 0.45 gives 0.5, raw 0.35 gives 0.45 and raw 0.65 gives 0.55, so
    // the value leaves the zone without a jump.
    if (v >= snapValue_ - snapWidth_ && v <= snapValue_ + snapWidth_)
        return snapValue_;
    return snapValue_ > v ? v + snapWidth_ : v - snapWidth_;
}

float Merra_TextEdit::unsnapped(float v) const
{
    // The inverse of snapped: with 0.5 and 0.1, the value 0.45 goes back to raw 0.35. The snap
    // point itself stands for the whole zone, so it is returned as its middle.
    if (std::fabs(v - snapValue_) < kSnapTolerance)
        return v;
    return snapValue_ > v ? v - snapWidth_ : v + snapWidth_;
}

void Merra_TextEdit::reportDragValue()
{
    valueChanged();
    performEditParam(getParameter());
    // Setting the value to itself goes through the override and rebuilds the text, which the
    // direct base calls in the mouse handlers leave out. The listener below then finds the new
    // text.
    setValue(getValue());
    if (CControlListener* listener = getListener())
        listener->valueChanged(this);
}

CMouseEventResult Merra_TextEdit::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    const bool doubleClick = (buttons & kDoubleClick) != 0;
    // A single click opens the field only with kEditOnSingleClick, and kDoubleClickEditStyle
    // demands a double click even then.
    if ((buttons & kLButton) && (doubleClick || (editOptions & kEditOnSingleClick)) &&
        (!(getStyle() & kDoubleClickEditStyle) || doubleClick)) {
        if (editOptions & kClearOnEdit)
            setText("");
        takeFocus();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (!dragEnabled_)
        return kMouseEventNotHandled;

    dragging_ = true;
    // Opens the edit gesture. The reset below closes it itself, because it asks for no mouse-up; a
    // drag leaves that to onMouseUp.
    beginEdit();
    // Exact comparison: a middle click or control with the left button resets to the default, but
    // a further modifier makes it an ordinary press.
    if (buttons == kMButton || buttons == (kControl | kLButton)) {
        CTextEdit::setValue(getDefaultValue());
        dragging_ = false;
        if (getValue() != getOldValue())
            reportDragValue();
        endEdit();
        setDirty(true);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    firstPoint_ = where;
    lastPoint_ = CPoint(-1, -1);
    currentRange_ = dragRange_;
    fineFactor_ = kDefaultFineFactor;
    // Starts from the parameter's current value, which may differ from the one stored in the
    // control.
    if (Ostra::IPluginParameter* parameter = getParameter())
        CTextEdit::setValue(float(parameter->getNormalized()));
    // The drag computes in raw positions, so the start value is converted back first. Otherwise a
    // shown 0.45 would jump to 0.5 on the first movement in the example at snapped.
    entryValue_ = (snapEnabled_ && !(buttons & kShift)) ? unsnapped(getValue()) : getValue();
    if (currentRange_ == 0.0f)
        currentRange_ = kDefaultDragRange;
    // Value change per pixel: a span of 1 over a range of 200 pixels gives 0.005.
    coefficient_ = (getMax() - getMin()) / currentRange_;
    lastButtons_ = buttons;
    if (buttons & (kLButton | kRButton)) {
        if (buttons & (kShift | kRButton)) {
            currentRange_ *= fineFactor_;
            coefficient_ = (getMax() - getMin()) / currentRange_;
        }
        // Makes the onMouseMoved call below see no vertical movement, so a press alone does not
        // alter the value.
        lastPoint_ = where;
    }
    return onMouseMoved(where, buttons);
}

CMouseEventResult Merra_TextEdit::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    CFrame* frame = getFrame();
    if ((buttons & (kLButton | kRButton)) && dragging_ && dragEnabled_) {
        if (frame)
            frame->setCursor(kDragCursor);
        // Only vertical movement counts.
        if (where.y == lastPoint_.y)
            return kMouseEventHandled;
        lastPoint_ = where;
        // Screen y grows downwards, so dragging up gives a positive distance and raises the value.
        const auto d = float(firstPoint_.y - where.y);
        if (buttons != lastButtons_) {
            // Keeps the value where it is at this distance when fine mode comes or goes.
            currentRange_ = kDefaultDragRange * ((buttons & (kShift | kRButton)) ? fineFactor_ : 1.0f);
            const float c2 = (getMax() - getMin()) / currentRange_;
            // Example: start 0.2, distance 40 and coefficient 0.005 give 0.4. With a new
            // coefficient of 0.0005 the start becomes 0.38, and 0.38 + 40 * 0.0005 is again 0.4.
            entryValue_ += (coefficient_ - c2) * d;
            coefficient_ = c2;
            lastButtons_ = buttons;
        }
        // Computed from the press point each time, not added up per event, so rounding does not
        // build up. After overshooting a limit, the pointer must come back the same distance
        // before the value moves again.
        float v = entryValue_ + d * coefficient_;
        if (snapEnabled_ && !(buttons & kShift))
            v = snapped(v);
        CTextEdit::setValue(std::clamp(v, 0.0f, 1.0f));
        bounceValue();
        if (getValue() != getOldValue())
            reportDragValue();
        setDirty(true);
        updateHint(nullptr);
        return kMouseEventHandled;
    }
    updateHint(nullptr);
    if (dragEnabled_ && frame)
        frame->setCursor(kDragCursor);
    return kMouseEventNotHandled;
}

CMouseEventResult Merra_TextEdit::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // Closes the gesture that onMouseDown opened for the drag.
    endEdit();
    if (dragEnabled_ && getFrame())
        getFrame()->setCursor(0);
    dragging_ = false;
    return kMouseEventHandled;
}

CMouseEventResult Merra_TextEdit::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    if (dragEnabled_ && getFrame())
        getFrame()->setCursor(0);
    return CTextEdit::onMouseExited(where, buttons);
}

}  // namespace Merra
