/*
 * Records what the editor passes to the impulse effect's three displays and draws each as a plain
 * outline, the button with its label on top. An impulse reaches the scope through setImpulse,
 * which marks the view dirty, and the next draw clears that mark. The envelope turns a left press
 * and the following release into one begin/end pair for its control listener, with editing_
 * linking the two. A chosen path goes through the picker straight to its editor.
 */
#include "source/editor/fx/ImpulseDisplaysStandIn.h"

#include <algorithm>
#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/fx/CFXImpulseEditor.h"

namespace Merra {

namespace {

void drawImpulseStandInFrame(CDrawContext* context, const CRect& rect)
{
    if (!context)
        return;
    context->setLineWidth(1.0);
    context->setFrameColor(getSkinFile()->kDisplayColor4);
    // A line one unit wide is centred on its path, so the half-unit inset keeps it inside the
    // view: edges at 0 and 100 become 0.5 and 99.5, and the stroke covers 0 to 1 and 99 to 100.
    context->drawRect(CRect(rect.left + 0.5, rect.top + 0.5, rect.right - 0.5, rect.bottom - 0.5), kDrawStroked);
}

}  // namespace

CFXImpulseScope::CFXImpulseScope(const CRect& rect) : CView(rect) { setTransparency(true); }

void CFXImpulseScope::setImpulse(float* const* channels, int32_t frames, int32_t /*flags*/)
{
    // Counts every call, including one without usable channels.
    ++impulseCount_;
    // A missing channel or a negative count gives 0 frames, and the loop below reads a channel
    // only when frames_ is above 0, so it never follows a null pointer.
    frames_ = channels && channels[0] && channels[1] ? std::max(frames, int32_t(0)) : 0;
    for (size_t c = 0; c < 2; ++c)
        first_[c] = frames_ > 0 ? channels[c][0] : 0.0f;
    setDirty(true);
}

void CFXImpulseScope::draw(CDrawContext* context)
{
    drawImpulseStandInFrame(context, getViewSize());
    setDirty(false);
}

CFXImpulseEnvelope::CFXImpulseEnvelope(const CRect& rect, Ostra::ParameterProperty* startLevel,
                                       Ostra::ParameterProperty* attackLevel, Ostra::ParameterProperty* attackCurve,
                                       Ostra::ParameterProperty* attackTime, Ostra::ParameterProperty* releaseLevel,
                                       Ostra::ParameterProperty* releaseCurve, Ostra::ParameterProperty* releaseTime)
    : CControl(rect, nullptr, nullptr, kTag),
      parameters_{startLevel, attackLevel, attackCurve, attackTime, releaseLevel, releaseCurve, releaseTime}
{
    setTransparency(true);
}

CMouseEventResult CFXImpulseEnvelope::onMouseDown(CPoint& /*where*/, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    editing_ = true;
    if (CControlListener* listener = getListener())
        listener->controlBeginEdit(this);
    return kMouseEventHandled;
}

CMouseEventResult CFXImpulseEnvelope::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // A release without an earlier left press tells the listener nothing. The flag drops before
    // the call, so a nested release cannot end the same edit twice.
    if (editing_) {
        editing_ = false;
        if (CControlListener* listener = getListener())
            listener->controlEndEdit(this);
    }
    return kMouseEventHandled;
}

void CFXImpulseEnvelope::draw(CDrawContext* context)
{
    drawImpulseStandInFrame(context, getViewSize());
    setDirty(false);
}

bool CFXImpulseEnvelope::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXImpulseEnvelope") == 0) || CControl::isTypeOf(className);
}

CImpulsePicker::CImpulsePicker(const CRect& rect, CFXImpulseEditor* owner, CBitmap* /*background*/, int32_t tag)
    : CView(rect), owner_(owner)
{
    setTag(tag);
    setTransparency(true);
}

void CImpulsePicker::choose(const char* path)
{
    if (owner_ && path && *path)
        owner_->loadImpulseFile(path);
}

void CImpulsePicker::draw(CDrawContext* context)
{
    drawImpulseStandInFrame(context, getViewSize());
    if (context) {
        const CSkinFile::font_item_t font = getSkinFile()->getFont("fx.insertfx.impulse.button.load.font");
        // A skin size of 0 or less falls back to 12.
        context->setFont(&kFontOswald, double(font.size > 0.0f ? font.size : 12.0f), font.face);
        context->setFontColor(font.color);
        context->drawString("LOAD", getViewSize(), true, kCenterText);
    }
    setDirty(false);
}

}  // namespace Merra
