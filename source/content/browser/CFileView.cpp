/*
 * Lists the files of one folder, previews the sounds among them and lets a row be dragged out. The
 * rows carry the folder as their item, and drawing goes back to it for the file of the same index.
 * A preview is started with this view as its listener; the reports land in atomics, which the
 * timer turns into repaints posted to the GUI loop. A mouse press arms a drag, enough movement
 * starts it and the release drops it, so the three mouse handlers share one set of drag fields.
 */
#include "source/content/browser/CFileView.h"

#include <cmath>
#include <cstdlib>

#include "CORE/PathUtils.h"
#include "CORE/SoundStartSignal.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_GuiHandOver.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "source/content/ContentImportDialog.h"
#include "source/content/browser/BrowserContextMenu.h"
#include "source/content/browser/CFolderItem.h"
#include "source/editor/CInternalDragContainer.h"
#include "source/editor/IconGlyph.h"
#include "source/engine/CAudioPreviews.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CQuorvelPreset.h"

namespace Merra {

namespace {

constexpr int32_t kRowFontSize = 16;
const CColor kPlayHeadColour(214, 145, 70, 90);
const CColor kStopSquareColour(255, 0, 0, 255);

}  // namespace

CFileView::CFileView(const CRect& size, CFrame* frame, IScrollViewScrollbarDrawer* drawer, CQuorvel* core)
    : GUI_ListView(size, frame, drawer),
      core_(core),
      previewColourLeft_(getSkinFile()->getColor("browser.files.colors.files.preview_left")),
      previewColourRight_(getSkinFile()->getColor("browser.files.colors.files.preview_right")),
      handOver_(std::make_unique<GuiHandOver>())
{
    Core::Threads::create_lock(previewLock_);
}

CFileView::~CFileView()
{
    // The order matters: timer and posted work end first, then the preview that reports here, and
    // the lock goes last.
    unregisterTimer(this);
    handOver_->revoke();
    releaseContextMenu(contextMenu_);
    // The previews must never report to a view that is gone.
    if (core_)
        static_cast<CAudioPreviews*>(core_)->stopPreview();
    if (dragContainer_)
        dragContainer_->forget();
    Core::Threads::destroy_lock(previewLock_);
}

bool CFileView::attached(CView* parent)
{
    registerTimer(this, kRepaintIntervalMs, false);
    return GUI_ListView::attached(parent);
}

bool CFileView::removed(CView* parent)
{
    unregisterTimer(this);
    handOver_->revoke();
    // A revoked hand-over is replaced so that the view can be attached again.
    handOver_ = std::make_unique<GuiHandOver>();
    // The posted repaint that would have cleared this flag may be gone with the old hand-over.
    // Left set, it would keep onTimer from ever posting again.
    repaintPending_ = false;
    return GUI_ListView::removed(parent);
}

void CFileView::requestPreviewRedraw()
{
    previewChanged_.store(true, std::memory_order_relaxed);
    // Wakes the timer where it rests for want of a preview.
    Core::countSoundStart();
}

void CFileView::onTimer(int32_t)
{
    // Read before the flags: a preview that changes after this read ends the rest below.
    const uint32_t soundStarts = Core::getSoundStartCount();
    // Taking the flag gives one more repaint after a preview has ended, which wipes its play head.
    // Without a change and without a running preview the timer rests.
    const bool changed = previewChanged_.exchange(false, std::memory_order_relaxed);
    if (!changed && !isPreviewPlaying()) {
        restUntilSoundStarts(soundStarts);
        return;
    }
    // At most one repaint waits at a time, however many ticks pass while the GUI loop is busy.
    if (!repaintPending_.exchange(true))
        handOver_->post([this] { repaintFromTimer(); });
}

void CFileView::repaintFromTimer()
{
    repaintPending_ = false;
    setDirty(true);
}

// ---- Rows --------------------------------------------------------------------------------------

void CFileView::setFolder(CFolderItem* folder)
{
    // Row i stands for file i of the folder; filePathOfRow and drawRowContent rely on it. The rows
    // keep a plain pointer, so the folder has to outlive them or be replaced here first. A null
    // folder leaves the list empty.
    lockRows();
    std::vector<Row>& rows = getRows();
    rows.clear();
    folder_ = folder;
    if (folder) {
        for (int32_t i = 0; i < folder->getNumFiles(); ++i) {
            Row row;
            row.item = folder;
            row.rowHeight = folder->getRowHeight();
            setRowText(row, folder->getFile(i)->path.c_str());
            row.font = &standardFont;
            row.fontSize = kRowFontSize;
            row.bold = false;
            row.textColour = CColor(0, 0, 0, 255);
            rows.push_back(row);
        }
    }
    recalculateLayout(true);
    unlockRows();
}

std::string CFileView::filePathOfRow(int32_t row) const
{
    return folder_ ? folder_->getFilePath(row) : std::string();
}

// ---- Previews ----------------------------------------------------------------------------------

void CFileView::setPreviewPosition(float position)
{
    previewPosition_.store(position, std::memory_order_relaxed);
}

void CFileView::setPreviewState(int32_t playing)
{
    // Reset before the state changes, so that a new preview does not begin with the play head
    // where the last one stopped.
    previewPosition_.store(0.0f, std::memory_order_relaxed);
    previewPlaying_.store(playing != 0, std::memory_order_relaxed);
    requestPreviewRedraw();
}

void CFileView::startPreview(int32_t row, const std::string& path)
{
    previewRow_ = row;
    // A row number alone would also match in the next folder shown, so showsPreviewOn compares the
    // folder as well.
    previewFolder_ = folder_;
    Core::Threads::ScopedLock guard(&previewLock_);
    previewPath_ = path;
    if (!core_)
        return;
    CAudioPreviews* previews = core_;
    // The running preview is ended before this view is handed over as listener for the next one.
    previews->stopPreview();
    previews->previewFile(previewPath_.c_str(), this);
    setDirty(true);
}

void CFileView::stopPreview()
{
    if (core_)
        static_cast<CAudioPreviews*>(core_)->stopPreview();
    setDirty(true);
}

bool CFileView::showsPreviewOn(int32_t row) const
{
    return isPreviewPlaying() && row == previewRow_ && folder_ && folder_ == previewFolder_;
}

void CFileView::onRowSelected(int32_t row)
{
    // Moving the selection back onto an ended preview does not play it again.
    if (row == previewRow_ || !folder_)
        return;
    const std::string path = filePathOfRow(row);
    if (Core::has_extension(path.c_str(), kPreviewedExtensions))
        startPreview(row, path);
}

// ---- Drawing -----------------------------------------------------------------------------------

void CFileView::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // Gathers the wishes of the rows drawn in this pass. The view is marked dirty after the base
    // class has finished, which leads to another pass.
    redrawRequest_ = false;
    GUI_ListView::drawRect(context, updateRect);
    if (redrawRequest_)
        setDirty(true);
}

void CFileView::drawRowContent(CDrawContext* context, const CRect& rect, int32_t row, int32_t flags)
{
    CRect fileRect = rect;
    if (showsPreviewOn(row)) {
        // The played part as a share of the row: with left 10, width 200 and position 0.25, x is
        // 60, the gradient spans 11 to 59 and the play head stands at 59.
        const double x = rect.left + double(getPreviewPosition()) * rect.getWidth();
        context->fillRectLinearGradient(CRect(rect.left + 1, rect.top + 1, x - 1, rect.bottom - 1), previewColourLeft_,
                                        previewColourRight_, 0.0);
        context->drawRoundRect(CRect(rect.left + 1, rect.top + 1, x - 1, rect.bottom - 1), 1.0f, kDrawFilled);
        context->setLineWidth(1);
        context->setFrameColor(kPlayHeadColour);
        context->drawLine(x - 1, rect.top + 3, x - 1, rect.bottom - 2);
        const CRect stop(rect.right - kStopAreaWidth, rect.top, rect.right, rect.bottom);
        context->setFontColor(kStopSquareColour);
        drawIconGlyph(context, stop, float(1.5 * rect.getHeight()), kStopGlyph, true);
        // Keeps the file's text clear of the stop square.
        fileRect.right -= kStopAreaWidth;
    }
    std::vector<Row>& rows = getRows();
    if (row < 0 || size_t(row) >= rows.size() || !rows[size_t(row)].item)
        return;
    auto* item = static_cast<CFolderItem*>(rows[size_t(row)].item);
    item->drawFile(context, fileRect, item->getFile(row), flags);
    if (item->wantsRedraw())
        redrawRequest_ = true;
}

// ---- Mouse -------------------------------------------------------------------------------------

CMouseEventResult CFileView::onRowMouseDown(const CPoint& where, const CButtonState& buttons, int32_t row, int32_t,
                                            CDataBrowser*)
{
    if (dragging_)
        return kMouseEventHandled;
    // A press only arms the drag; onRowMouseMoved starts it, so a plain click still selects and
    // previews.
    dragArmed_ = (buttons & kLButton) != 0;
    if (dragArmed_) {
        mouseDownPoint_ = where;
        mouseDownRow_ = row;
    }
    // Presets and expansion content are handled here and return early. A double click on another
    // file goes on to the preview code below.
    if ((buttons & kDoubleClick) && folder_) {
        const std::string path = filePathOfRow(row);
        if (Core::has_extension(path.c_str(), "qrvl")) {
            if (core_)
                core_->getPresetHolder()->loadPresetFile(path.c_str());
            return kMouseEventHandled;
        }
        if (Core::has_extension(path.c_str(), "quorvelcontent")) {
            openContentImportDialog(path.c_str(), getFrame(), 0);
            return kMouseEventHandled;
        }
    }
    bool stopped = false;
    if (isPreviewPlaying() && row == previewRow_) {
        // The same strip at the right edge in which drawRowContent puts the stop square, so both
        // must use the same width.
        CRect stopArea = getRowRectRelative(row);
        stopArea.left = stopArea.right - kStopAreaWidth;
        if (stopArea.pointInside(where)) {
            stopPreview();
            stopped = true;
        }
    }
    // A click on the stop square must not start the sound again. Elsewhere on a playing row, a
    // left click plays it from the beginning.
    if (!stopped && folder_ && (buttons & kLButton)) {
        const std::string path = filePathOfRow(row);
        if (Core::has_extension(path.c_str(), kPreviewedExtensions))
            startPreview(row, path);
    }
    if (buttons & kRButton) {
        // Disarms first, so that movement after the menu cannot turn this press into a drag.
        clearDragState();
        create_context_menu(where, row);
    }
    return kMouseEventHandled;
}

CMouseEventResult CFileView::onRowMouseMoved(const CPoint& where, const CButtonState& buttons, int32_t, int32_t,
                                             CDataBrowser*)
{
    CFrame* frame = getFrame();
    if (!dragging_ && dragArmed_ && (buttons & kLButton)) {
        // Horizontal and vertical movement are added up: 3 across and 4 down count as 7. The sum
        // has to exceed the threshold, not just reach it.
        const int32_t distance = int32_t(std::abs(where.x - mouseDownPoint_.x) + std::abs(where.y - mouseDownPoint_.y));
        if (distance > kDragThreshold && frame) {
            if (dragContainer_)
                dragContainer_->forget();
            // The path is that of the pressed row, since the pointer may be over another one by
            // now.
            dragContainer_ = new CInternalDragContainer(filePathOfRow(mouseDownRow_), kPathDragType);
            frame->onDragEnter(dragContainer_, frame->getCurrentMouseLocation());
            dragging_ = true;
            return kMouseEventHandled;
        }
    }
    if (dragging_ && frame)
        frame->onDragMove(dragContainer_, frame->getCurrentMouseLocation());
    return kMouseEventHandled;
}

CMouseEventResult CFileView::onRowMouseUp(const CPoint&, const CButtonState& buttons, int32_t, int32_t,
                                          CDataBrowser*)
{
    if (!dragging_) {
        dragArmed_ = false;
        return kMouseEventHandled;
    }
    // The drag goes on while a button or a modifier key is still held.
    if (buttons & (kAnyButton | kAnyModifier))
        return kMouseMoveEventHandledButDontNeedMoreEvents;
    dragArmed_ = false;
    if (CFrame* frame = getFrame()) {
        // Cleared ahead of the drop, so that a call back into this view from the drop finds no
        // drag running.
        dragging_ = false;
        frame->onDrop(dragContainer_, frame->getCurrentMouseLocation());
        // The target keeps its own reference when it needs the payload longer.
        dragContainer_->forget();
        dragContainer_ = nullptr;
        // The press that began the drag may also have started a preview of the file; it ends with
        // the drop.
        stopPreview();
    }
    return kMouseEventHandled;
}

void CFileView::clearDragState()
{
    dragArmed_ = false;
    mouseDownPoint_ = CPoint();
    mouseDownRow_ = -1;
    dragging_ = false;
    // Gives up this view's reference to a payload that was never dropped.
    if (dragContainer_)
        dragContainer_->forget();
    dragContainer_ = nullptr;
}

}  // namespace Merra
