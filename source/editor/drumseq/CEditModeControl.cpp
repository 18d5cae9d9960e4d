/*
 * Draws two stacked icons and keeps which of the two edit modes is chosen. A click stores the mode
 * by view half and tells the frame, while messages set or clear a forced mode on top of it. The
 * forced flags never alter the chosen mode, so clearing them brings it back. Drawing asks
 * isEditLit and isSelectLit, which combine both states.
 */
#include "source/editor/drumseq/CEditModeControl.h"

#include <cmath>
#include <string_view>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorDrawing.h"
#include "source/editor/drumseq/CDrumKitSequencerView.h"
#include "source/editor/drumseq/DrumSeqNotifications.h"

namespace Merra {

namespace {

constexpr double kMissingIconSize = 16.0;

}  // namespace

CEditModeControl::CEditModeControl(const CRect& size, CDrumKitSequencerView* grid) : CView(size), grid_(grid)
{
    // Without a skin both icons stay null; iconBox then falls back to a fixed size and draw shows
    // just the brackets.
    if (CSkinFile* skin = getSkinFile()) {
        editIcon_ = skin->getBitmap("center.drumsq.display.icon.edit.bitmap_path");
        selectIcon_ = skin->getBitmap("center.drumsq.display.icon.select.bitmap_path");
    }
    setTransparency(true);
}

bool CEditModeControl::isTypeOf(const char* className) const
{
    return std::string_view(className) == "CEditModeControl" || CView::isTypeOf(className);
}

CRect CEditModeControl::iconBox(bool lower) const
{
    const CRect& r = getViewSize();
    // Each half is inset by one pixel and the icon centred in it, floored to whole pixels. In a
    // view from 0,0 to 20,40 with 16-pixel icons, the upper box is 2,2 to 18,18 and the lower one
    // starts at y 22.
    const double h = (r.bottom - r.top) * 0.5;
    const CRect button = lower ? CRect(r.left + 1, r.top + h + 1, r.right - 1, r.top + 2 * h - 1)
                               : CRect(r.left + 1, r.top + 1, r.right - 1, r.top + h - 1);
    CBitmap* icon = lower ? selectIcon_ : editIcon_;
    const double w = icon ? icon->getWidth() : kMissingIconSize;
    const double ih = icon ? icon->getHeight() : kMissingIconSize;
    const double left = std::floor(button.left + (button.getWidth() - w) / 2.0);
    const double top = std::floor(button.top + (button.getHeight() - ih) / 2.0);
    return CRect(left, top, left + w, top + ih);
}

void CEditModeControl::draw(CDrawContext* context)
{
    CSkinFile* skin = getSkinFile();
    const CColor highlight = skin ? skin->kDisplayTextColor : CColor(255, 255, 255, 255);
    for (const bool lower : {false, true}) {
        const CRect box = iconBox(lower);
        if (CBitmap* icon = lower ? selectIcon_ : editIcon_)
            icon->draw(context, box, CPoint(0, 0));
        // With select chosen and edit forced, only the edit icon gets brackets. They sit two
        // pixels outside the icon.
        if (lower ? isSelectLit() : isEditLit()) {
            context->setFrameColor(highlight);
            context->setLineWidth(1.0);
            drawCornerBrackets(context, CRect(box.left - 2, box.top - 2, box.right + 2, box.bottom + 2), 4, 4);
        }
    }
    setDirty(false);
}

CMouseEventResult CEditModeControl::onMouseDown(CPoint& where, const CButtonState& /*buttons*/)
{
    CFrame* frame = getFrame();
    if (frame)
        frame->setFocusView(this);
    const CRect& r = getViewSize();
    // A click exactly on the middle line counts as edit. The mode is stored before the message
    // goes out, so a receiver that calls getMode sees the new one.
    mode_ = where.y > (r.top + r.bottom) * 0.5 ? kSelect : kEdit;
    setDirty(true);
    if (frame)
        frame->notify(this, DrumSeqMessage::MouseEditModeChanged);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

int32_t CEditModeControl::onKeyDown(CKeyCode& key) { return grid_ ? grid_->onKeyDown(key) : -1; }

CMessageResult CEditModeControl::notify(CBaseObject* sender, const char* message)
{
    // These compare pointers, so a string with the same text at another address does not match.
    // Each branch sets both flags, which keeps the two forced modes from being on together.
    if (message == DrumSeqMessage::ForceEdit) {
        forceEdit_ = true, forceSelect_ = false;
        setDirty(true);
    } else if (message == DrumSeqMessage::ForceSelect) {
        forceEdit_ = false, forceSelect_ = true;
        setDirty(true);
    } else if (message == DrumSeqMessage::ResetEditSelect) {
        forceEdit_ = forceSelect_ = false;
        setDirty(true);
    }
    return CView::notify(sender, message);
}

}  // namespace Merra
