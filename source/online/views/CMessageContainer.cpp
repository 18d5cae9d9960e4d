/*
 * The constructor lays out the box, its text area and its button once, relative to the view's
 * top-left corner; drawing and press tests shift those rectangles to the view's position.
 * showMessage stores the text, picks colour and button by kind and shows the view, and a press on
 * the button hides it again.
 */
#include "source/online/views/CMessageContainer.h"

#include <cmath>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"

namespace Merra {

namespace {

constexpr double kBoxHeight = 200.0;
constexpr double kCloseHalfWidth = 33.0;
constexpr double kCloseHalfHeight = 15.0;
constexpr double kCloseCentreAboveBottom = 30.0;
constexpr double kInset = 4.0;
constexpr int32_t kBold = 1;

// Edges on pixel centres, so that a one-pixel outline covers whole pixels.
CRect snapped(const CRect& r)
{
    // Edges 4 and 100 become 4.5 and 99.5.
    return CRect(std::floor(r.left) + 0.5, std::floor(r.top) + 0.5, std::floor(r.right) - 0.5,
                 std::floor(r.bottom) - 0.5);
}

}  // namespace

CMessageContainer::CMessageContainer(const CRect& size, CFrame* frame)
    : CView(size, frame), colour_(255, 255, 255, 100)
{
    const double w = size.right - size.left;
    const double h = size.bottom - size.top;
    // The half height is cut to a whole number: a view 301 high gives 150 - 100 = 50. Below a
    // height of 200 the top is negative and the box sticks out of the view.
    const double top = double(int32_t(h * 0.5)) - 100.0;
    box_ = CRect(0, top, w, top + kBoxHeight);
    const double cx = (box_.left + box_.right) / 2.0;
    const double cy = box_.bottom - kCloseCentreAboveBottom;
    closeButton_ = CRect(cx - kCloseHalfWidth, cy - kCloseHalfHeight, cx + kCloseHalfWidth, cy + kCloseHalfHeight);
    // With the box from 50 to 250, the button spans 205 to 235 and the text ends at 201, 4 above
    // it.
    textRect_ = CRect(box_.left + kInset, box_.top + kInset, box_.right - kInset, closeButton_.top - kInset);
    setVisible(false);
}

CRect CMessageContainer::placed(const CRect& rect) const
{
    const CRect& size = getViewSize();
    return CRect(rect.left + size.left, rect.top + size.top, rect.right + size.left, rect.bottom + size.top);
}

void CMessageContainer::draw(CDrawContext* context)
{
    const CRect box = placed(box_);
    context->setFillColor(colour_);
    context->drawRoundRect(box, 2.0f, kDrawFilled);
    context->setLineWidth(1.0);
    context->drawRect(snapped(CRect(box.left + kInset, box.top + kInset, box.right - kInset, box.bottom - kInset)),
                      kDrawStroked);
    context->setFont(&standardFont, 14.0, kBold);
    context->setFontColor(CColor(255, 255, 255, 255));
    context->drawStringMultiLine(text_.c_str(), placed(textRect_), true, kCenterText);
    if (closeButtonShown_) {
        const CRect close = placed(closeButton_);
        context->setFont(&standardFont, 16.0, kBold);
        context->drawRect(snapped(close), kDrawStroked);
        context->drawString("CLOSE", close, true, kCenterText);
    }
    setDirty(false);
}

CMouseEventResult CMessageContainer::onMouseDown(CPoint& where, const CButtonState&)
{
    const CRect close = placed(closeButton_);
    const bool onClose = where.x >= close.left && where.x <= close.right && where.y >= close.top &&
                         where.y <= close.bottom;
    // The button's area reacts only while the button is shown, so a press cannot dismiss a wait
    // message.
    if (closeButtonShown_ && onClose)
        setVisible(false);
    return kMouseEventHandled;
}

void CMessageContainer::showMessage(uint32_t kind, const std::string& text)
{
    text_ = text;
    closeButtonShown_ = true;
    switch (kind) {
    case kPlain:
        colour_ = CColor(32, 32, 32, 250);
        break;
    case kError:
        colour_ = CColor(48, 0, 0, 250);
        break;
    case kSuccess:
        colour_ = CColor(0, 48, 0, 250);
        break;
    case kWait:
        colour_ = CColor(32, 32, 32, 250);
        closeButtonShown_ = false;
        break;
    case kHide:
        // Returns at once, since the setVisible(true) below would undo the hiding. The colour
        // stays that of the message before.
        setVisible(false);
        return;
    default:
        // An unknown kind is still shown, with a close button and the previous colour.
        break;
    }
    setVisible(true);
    setDirty(true);
}

}  // namespace Merra
