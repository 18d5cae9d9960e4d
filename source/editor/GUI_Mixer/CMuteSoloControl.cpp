/*
 * Shows two toggle buttons for flags that the core keeps; mute_ and solo_ are copies for drawing.
 * A left click sends the changed flag to the core, tells the frame and then reads both flags back.
 * Other controls reread theirs in notify() on that same message. A right click opens a menu with
 * one entry, whose choice comes back through valueChanged() and clears the flags in the core.
 */
#include "source/editor/GUI_Mixer/CMuteSoloControl.h"

#include <cstring>

#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_DrawingHelpers.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"

namespace Merra {

namespace {

constexpr int32_t kMuteElement = 9;   // "common_button_mute"
constexpr int32_t kSoloElement = 10;  // "common_button_solo"
constexpr char kUnmuteAll[] = "unmute all";

void drawButton(CDrawContext* context, CBitmap* bitmap, const CRect& rect, bool on)
{
    // The offset picks the lower half for on: a bitmap 52 high is drawn from row 26. Without a
    // bitmap the button stays invisible but still takes clicks.
    if (bitmap)
        bitmap->draw(context, rect, CPoint(0, on ? bitmap->getHeight() / 2 : 0));
}

// Gives null for a missing skin or key, which drawButton() accepts.
CBitmap* bitmapOfItem(const char* key)
{
    CSkinFile* skin = getSkinFile();
    if (!skin || !key)
        return nullptr;
    const CSkinFile::bitmap_item_t item = skin->getBitmapItem(key);
    return skin->getBitmapByPath(item.bitmap_path.c_str());
}

}  // namespace

CMuteSoloControl::CMuteSoloControl(const CRect& size, CFrame* frame, CQuorvel* core, int32_t kind, int32_t index,
                                   const CRect* buttonRects)
    : CView(size, frame), core_(core), kind_(kind), index_(index)
{
    // Default places: a control from x = 0 to 60 has mute at 0 to 24 and solo at 30 to 54. Below a
    // width of 48 the two would overlap.
    const double middle = size.left + (size.right - size.left) * 0.5;
    muteRect_ = CRect(size.left, size.top, size.left + kButtonWidth, size.top + kButtonHeight);
    soloRect_ = CRect(middle, size.top, middle + kButtonWidth, size.top + kButtonHeight);
    if (buttonRects) {
        muteRect_ = buttonRects[0];
        soloRect_ = buttonRects[1];
    }
    readFlags();
    if (CSkinFile* skin = getSkinFile()) {
        soloBitmap_ = skin->getElementBitmap(kSoloElement);
        muteBitmap_ = skin->getElementBitmap(kMuteElement);
    }
    createMenu();
}

CMuteSoloControl::CMuteSoloControl(const CMuteSoloControl& other)
    : CView(other), core_(other.core_), kind_(other.kind_), index_(other.index_), mute_(other.mute_),
      solo_(other.solo_), muteRect_(other.muteRect_), soloRect_(other.soloRect_), soloBitmap_(other.soloBitmap_),
      muteBitmap_(other.muteBitmap_)
{
    // The copy needs a menu of its own: the menu reports to one control, and each destructor
    // releases the one it holds.
    createMenu();
}

CMuteSoloControl::~CMuteSoloControl()
{
    if (menu_) {
        // Cut before the release, so that a menu still held elsewhere cannot call a destroyed
        // control.
        menu_->setListener(nullptr);
        menu_->forget();
    }
}

void CMuteSoloControl::createMenu()
{
    menu_ = new CCustomOptionMenu(CRect(), getFrame(), nullptr, nullptr, 0);
    menu_->addEntry(kUnmuteAll);
    menu_->setListener(this);
}

bool CMuteSoloControl::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CMuteSoloControl") == 0) || CView::isTypeOf(className);
}

void CMuteSoloControl::readFlags()
{
    // Both stay 0 without a core, so the buttons then show off.
    int32_t mute = 0;
    int32_t solo = 0;
    if (core_)
        core_->getSoloMute(kind_, index_, &mute, &solo);
    mute_ = mute != 0;
    solo_ = solo != 0;
    setDirty(true);
}

void CMuteSoloControl::setMuteBitmapFromSkin(const char* key) { muteBitmap_ = bitmapOfItem(key); }

void CMuteSoloControl::setSoloBitmapFromSkin(const char* key) { soloBitmap_ = bitmapOfItem(key); }

void CMuteSoloControl::draw(CDrawContext* context)
{
    if (context) {
        drawButton(context, muteBitmap_, muteRect_, mute_);
        drawButton(context, soloBitmap_, soloRect_, solo_);
    }
    setDirty(false);
}

CMouseEventResult CMuteSoloControl::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons == kLButton) {
        // -1 stands for a flag the click did not touch: switching mute on sends 1 and -1,
        // switching solo off sends -1 and 0.
        int32_t muteArgument = -1;
        int32_t soloArgument = -1;
        switch (findRectIndex(where, 2, &muteRect_, &soloRect_)) {
        case 0:
            mute_ = !mute_;
            muteArgument = mute_ ? 1 : 0;
            break;
        case 1:
            solo_ = !solo_;
            soloArgument = solo_ ? 1 : 0;
            break;
        default:
            break;
        }
        if (core_)
            core_->setSoloMute(kind_, index_, muteArgument, soloArgument);
        notifyFrame(this, Notify::SoloMuteChanged);
        // The core's flags are the truth, also for a kind it does not know.
        readFlags();
    } else if (buttons == kRButton && menu_) {
        // The menu opens in this control's frame, below its buttons.
        CRect rect = muteRect_;
        rect.unite(soloRect_);
        // The menu is placed in the frame, while the button rectangles are in the parent's
        // coordinates.
        convertRectToAncestor(getFrame(), this, rect);
        // The control may have been built before it had a frame, so the menu gets the present one
        // at each opening.
        menu_->setFrame(getFrame());
        menu_->setViewSize(rect, false);
        menu_->popup();
    }
    return kMouseEventHandled;
}

void CMuteSoloControl::valueChanged(CControl* control)
{
    // Entry 0 is "unmute all"; a menu closed without a choice must not clear anything.
    if (control != menu_ || menu_->getCurrentIndex(false) != 0)
        return;
    if (core_)
        core_->clearSoloMute();
    notifyFrame(this, Notify::SoloMuteChanged);
}

CMessageResult CMuteSoloControl::notify(CBaseObject* sender, const char* message)
{
    // Only reads from the core and sends nothing, so controls answering each other's changes
    // cannot start a loop.
    if (message == Notify::PresetChanged || message == Notify::SoloMuteChanged)
        readFlags();
    return CView::notify(sender, message);
}

}  // namespace Merra
