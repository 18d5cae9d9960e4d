/*
 * Draws the rows of the sound browser's lists and turns presses in the file list into loading and
 * previewing. The base list draws an optional icon and leaves background and text to drawRowText,
 * which the file list also calls after painting its progress bar. A press goes through
 * onItemClicked to the owner's loadItem; the release goes through onItemMouseUp, which measures
 * from the time the press stored. The previewed item's hash ties the running preview to a row and
 * is atomic, because the preview job writes it while the GUI thread reads it.
 */
#include "source/content/soundbrowser/CSoundBrowserListView.h"

#include <algorithm>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/content/soundbrowser/CSoundBrowserContainer.h"
#include "source/content/soundbrowser/CSoundBrowserControls.h"
#include "source/content/soundbrowser/SoundBrowserContent.h"
#include "source/content/soundbrowser/SoundBrowserDisplaySkin.h"
#include "source/editor/EditorFonts.h"
#include "source/engine/CQuorvel.h"
#include "platform/os/OsThread.h"

namespace Merra {

namespace {

constexpr int32_t kSoundBrowserListStyle = 4;
constexpr int32_t kSoundBrowserScrollbarWidth = 14;
constexpr int32_t kSoundBrowserBlendMode = 20;

SoundBrowserTickSource soundBrowserTickSource = nullptr;

// The source is looked up at each call, so a newly installed one counts at once. A press and its
// release should be timed by the same source, as their ticks are subtracted.
uint64_t soundBrowserTicksNow()
{
    return uint64_t{soundBrowserTickSource ? soundBrowserTickSource() : os::tickCount()};
}

}  // namespace

void installSoundBrowserTickSource(SoundBrowserTickSource source) { soundBrowserTickSource = source; }

CSoundBrowserListView::CSoundBrowserListView(const CRect& size, CFrame* frame, CSoundBrowserContainer* owner_,
                                             bool showIcons_)
    : Merra_ListView(size, frame, kSoundBrowserListStyle, kSoundBrowserScrollbarWidth),
      owner(owner_),
      showIcons(showIcons_)
{
    setScrollbarDrawer(&CSoundBrowserScrollBarDrawer::shared());
    // Read once, here: a font size of 20 gives rows of 22 pixels. Drawing reads browserFontSize
    // afresh each time, so a later change reaches the text but not this height.
    rowHeight = browserFontSize + 2;
}

void CSoundBrowserListView::drawRect(CDrawContext* context, const CRect& updateRect)
{
    context->setBlendMode(kSoundBrowserBlendMode);
    Merra_ListView::drawRect(context, updateRect);
}

void CSoundBrowserListView::drawItem(CDrawContext* context, const CRect& cell, int32_t row)
{
    context->setBlendMode(kSoundBrowserBlendMode);
    const item_info_t* item = getItem(row);
    if (!item)
        return;
    double textLeft = cell.left;
    if (showIcons && owner) {
        // The square's side is the row height: a 22-pixel row at left 0 has its icon from 0 to 22
        // and textLeft at 24, to which drawRowText adds 4 more.
        const CRect square(cell.left, cell.top, cell.left + cell.getHeight(), cell.bottom);
        textLeft = square.right + 2;
        CBitmap* icon = nullptr;
        const int32_t key = int32_t(item->key);
        if (this == owner->groupList) {
            // A group entered without an expansion shows the factory library's icon.
            CExpansion*& expansion = owner->groupExpansions[key];
            // Only this local pointer falls back to the factory library. The group's own entry is
            // bound by reference above and must keep its null.
            CExpansion* shown = expansion;
            if (!shown)
                shown = CExpansionManager::getInstance().findExpansionById(kSoundBrowserFactoryId);
            if (shown)
                icon = shown->loadIcon();
        } else {
            // Looked up with find, so a key without an icon adds no entry; the row then keeps an
            // empty square and its text stays aligned.
            const auto found = owner->categoryIcons.find(key);
            if (found != owner->categoryIcons.end())
                icon = found->second;
        }
        // Fitted into the square, whatever the row height.
        if (icon)
            icon->drawStretched(context, CRect(0, 0, icon->getWidth(), icon->getHeight()), square, 255);
    }
    drawRowText(context, cell, row, textLeft);
}

void CSoundBrowserListView::drawRowText(CDrawContext* context, const CRect& cell, int32_t row, double textLeft)
{
    const item_info_t* item = getItem(row);
    if (!item)
        return;
    const SoundBrowserDisplaySkin& skin = getSoundBrowserDisplaySkin();
    if (item->selected) {
        context->setFillColor(skin.selectedBgColor);
        context->drawRoundRect(cell, 2.0f, kDrawFilled);
    }
    context->setFont(&kFontRoboto, double(browserFontSize), 1);
    context->setFontColor(skin.fontColor);
    context->drawString(item->text.c_str(), CRect(textLeft + 4, cell.top, cell.right - 4, cell.bottom), true,
                        kLeftText);
}

// The file list ---------------------------------------------------------------------------------

CSoundBrowserListView_File::CSoundBrowserListView_File(const CRect& size, CFrame* frame,
                                                       CSoundBrowserContainer* owner_)
    : CSoundBrowserListView(size, frame, owner_, false)
{
    CSkinFile* skin = getSkinFile();
    if (skin) {
        // Each colour is read only if the skin has its key, otherwise the white default stays.
        if (skin->hasKey("browser.files.colors.files.preview_left"))
            previewColorLeft = skin->getColor("browser.files.colors.files.preview_left");
        if (skin->hasKey("browser.files.colors.files.preview_right"))
            previewColorRight = skin->getColor("browser.files.colors.files.preview_right");
    }
    lastPressTicks = soundBrowserTicksNow();
}

void CSoundBrowserListView_File::drawItem(CDrawContext* context, const CRect& cell, int32_t row)
{
    const item_info_t* item = getItem(row);
    if (!item)
        return;
    CQuorvel* core = owner ? owner->core : nullptr;
    // One load serves the whole row, so the test for 0 and the comparison below see the same value
    // even if the preview job stores another meanwhile.
    const uint32_t previewed = previewHash.load(std::memory_order_acquire);
    if (core && previewed != 0 && core->isPlaying()) {
        const int64_t index = item->key;
        // A file row's key is its index in the owner's itemTable; it is range-checked before use,
        // and a row outside the table is drawn without a bar.
        if (index >= 0 && index < int64_t(owner->itemTable.size()) && owner->itemTable[size_t(index)]->hash == previewed) {
            const double played = std::clamp(double(core->getPosition()), 0.0, 1.0);
            // Half played on a cell 200 wide at left 0 gives a bar from 1 to 99.
            const CRect bar(cell.left + 1, cell.top + 1, cell.left + played * cell.getWidth() - 1, cell.bottom - 1);
            context->fillRectLinearGradient(CRect(bar.left, bar.top, bar.right, bar.top), previewColorLeft,
                                            previewColorRight, 0.0);
            context->drawRoundRect(bar, 1.0f, kDrawFilled);
            CColor head = getSkinFile() ? getSkinFile()->kDisplayTextColor : CColor(255, 255, 255, 255);
            head.alpha = 90;
            context->setLineWidth(1);
            context->setFrameColor(head);
            context->drawLine(bar.right, cell.top + 3, bar.right, cell.bottom - 2);
        }
    }
    context->setBlendMode(kSoundBrowserBlendMode);
    drawRowText(context, cell, row, cell.left);
}

void CSoundBrowserListView_File::onItemClicked(int32_t row, const CRect& /*cell*/, const CPoint& /*where*/,
                                               CButtonState buttons)
{
    if (buttons == kRButton) {
        if (owner)
            owner->setVisible(false);
    } else if (owner) {
        const item_info_t* item = getItem(row);
        // Stays raised through the selection, focus change and load, so the owner can tell that
        // these come from its own list. An early exit added in between would have to lower it
        // again.
        owner->selfLoading = true;
        selectOnly(row);
        if (CFrame* frame = getFrame())
            frame->setFocusView(this);
        if (item)
            owner->loadItem(int32_t(item->key), owner->stackerSlot());
        owner->selfLoading = false;
        // The item has already been loaded above; the double click only adds closing the browser
        // and stopping the preview.
        if (buttons == (kLButton | kDoubleClick)) {
            owner->setVisible(false);
            if (owner->core)
                owner->core->stopPreview();
        }
    }
    // Stamped after the load, so time spent loading does not count as holding the button.
    lastPressTicks = soundBrowserTicksNow();
    setDirty(true);
}

void CSoundBrowserListView_File::onItemMouseUp(int32_t /*row*/, const CRect& /*cell*/, const CPoint& /*where*/,
                                               CButtonState /*buttons*/)
{
    if (previewHash.load(std::memory_order_acquire) == 0 || !owner || !owner->core)
        return;
    // At 3000 ms this still only requests a stop and leaves previewHash set, so the bar can go on.
    // At 3001 ms the preview is stopped and the hash cleared, which removes the bar at the next
    // draw.
    if (soundBrowserTicksNow() - lastPressTicks <= kPreviewHoldMs) {
        owner->core->requestStop();
    } else {
        owner->core->stopPreview();
        previewHash.store(0, std::memory_order_release);
    }
}

}  // namespace Merra
