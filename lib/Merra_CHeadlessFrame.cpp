/*
 * Answers the frame's window calls from stored values and appends most requests to lists, without
 * touching a window system. Requests report success, while the pointer queries return false and
 * leave their argument alone. drawSoftware() is the one call that paints, through a temporary draw
 * context.
 */
#include "lib/Merra_CHeadlessFrame.h"

#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_COptionMenu_WIN32.h"
#include "lib/Merra_TextEditWin32.h"

namespace Merra {

IFrame* createHeadlessFrame(CFrame* frame, const CRect& rect, void* parentWindow)
{
    return new CHeadlessFrame(frame, rect, parentWindow);
}

CHeadlessFrame::CHeadlessFrame(CFrame* frame, const CRect& rect, void* parentWindow)
    : frame_(frame), parentWindow_(parentWindow), size_(rect)
{
}

int32_t CHeadlessFrame::open()
{
    open_ = true;
    return 1;
}

void CHeadlessFrame::close() { open_ = false; }

bool CHeadlessFrame::updateSizeFromEditor()
{
    // The current size is the fallback without an editor. The origin returns to 0, 0 either way.
    int32_t width = int32_t(size_.getWidth());
    int32_t height = int32_t(size_.getHeight());
    if (CMerrabelEditor* editor = frame_ ? frame_->getEditor() : nullptr)
        editor->getSize(width, height);
    return setSize(CRect(0, 0, width, height));
}

bool CHeadlessFrame::getPosition(CPoint& point)
{
    point = CPoint();
    return true;
}

// Fractions of the width and height are cut off, not rounded: a rectangle from 10 to 110.7 is
// stored as 10 to 110.
bool CHeadlessFrame::setSize(const CRect& rect)
{
    // Whole pixels, as a window takes them.
    size_ = CRect(rect.left, rect.top, rect.left + double(int32_t(rect.getWidth())),
                  rect.top + double(int32_t(rect.getHeight())));
    sizes_.push_back(size_);
    return true;
}

bool CHeadlessFrame::getSize(CRect& rect)
{
    // Reported from a zero origin, whatever position setSize() was given.
    rect = CRect(0, 0, size_.getWidth(), size_.getHeight());
    return true;
}

bool CHeadlessFrame::getCurrentMousePosition(CPoint& /*point*/) { return false; }

bool CHeadlessFrame::getCurrentMouseButtons(CButtonState& /*buttons*/) { return false; }

bool CHeadlessFrame::setCursor(int32_t kind)
{
    // Kinds 1 to 6, 8 and 9 are kept; 7 and anything else is recorded as 0, still with success.
    const bool known = (kind >= 1 && kind <= 6) || kind == 8 || kind == 9;
    cursors_.push_back(known ? kind : 0);
    return true;
}

bool CHeadlessFrame::setCustomCursor(CBitmap* bitmap, uint8_t /*hotSpotX*/, uint8_t /*hotSpotY*/)
{
    // Just the pointer is kept, with no reference taken, so the bitmap must outlive its use
    // through getCustomCursor().
    customCursor_ = bitmap;
    return true;
}

bool CHeadlessFrame::invalidRect(const CRect& rect)
{
    // Requests are kept in order and unmerged until clearInvalidatedRects().
    invalidated_.push_back(rect);
    return true;
}

IOSTextEdit* CHeadlessFrame::createTextEdit(CFrame* /*frame*/, ITextEditCallback* callback)
{
    // A pop-up owned by no window: fields exist here only where a test installed their maker.
    return Merra_TextEditWin32::create(nullptr, callback);
}

// Without a window the pop-up has no owner; the installed presenter still shows it.
IOSOptionMenu* CHeadlessFrame::createOptionMenu(CFrame* /*frame*/) { return new COptionMenu_WIN32(nullptr); }

void CHeadlessFrame::drawSoftware()
{
    if (!frame_ || !frame_->getSoftwareRenderer() || !frame_->getBackBuffer())
        return;
    // Held until the function ends, so it covers both the draw and the release of the context.
    CFrameLock lock(frame_);
    auto* context = new CDrawContext_AGG(frame_, nullptr, nullptr);
    frame_->draw(context);
    // Gives back the reference that came with new; the context is not kept between paints.
    context->forget();
    ++softwarePaints_;
}

}  // namespace Merra
