/*
 * Paints a bitmap according to an on/off state and passes presses and messages to callables set by
 * the owner. A left press settles the toggle state first, then lets the press callable choose the
 * mouse result.
 */
#include "source/editor/granular/CLambdaButton_BitmapStandIn.h"

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"

CLambdaButton_Bitmap::CLambdaButton_Bitmap(const Merra::CRect& size) : Merra::CView(size) {}

void CLambdaButton_Bitmap::setOn(bool on)
{
    // Setting the current state again causes no redraw. The press callable is not run from here,
    // so an owner can set the state without triggering its own action.
    if (on == on_)
        return;
    on_ = on;
    setDirty(true);
}

void CLambdaButton_Bitmap::draw(Merra::CDrawContext* context)
{
    if (bitmap_) {
        const Merra::CRect& size = getViewSize();
        // The on frame lies below the off frame; a one-frame picture serves both states.
        const double frameHeight = size.getHeight();
        // In a view 20 high, a picture 40 high has two frames and the on state draws from y 20;
        // one 30 high draws from y 0 in both states.
        const bool twoFrames = bitmap_->getHeight() >= 2.0 * frameHeight;
        bitmap_->drawTransparent(context, size, Merra::CPoint(0.0, on_ && twoFrames ? frameHeight : 0.0));
    }
    setDirty(false);
}

Merra::CMouseEventResult CLambdaButton_Bitmap::onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons)
{
    if (!(buttons & Merra::kLButton))
        return Merra::kMouseEventNotHandled;
    if (toggle_)
        setOn(!on_);
    if (press_)
        return press_(where, buttons);
    return Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

Merra::CMessageResult CLambdaButton_Bitmap::notify(Merra::CBaseObject* sender, const char* message)
{
    if (message_) {
        const Merra::CMessageResult result = message_(sender, message);
        if (result != Merra::kMessageUnknown)
            return result;
    }
    return Merra::CView::notify(sender, message);
}
