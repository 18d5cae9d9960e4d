/*
 * Shows the processor's rendered row 0 as a filled shape, resampled to one value per pixel of the
 * view's initial width. Messages drive it: an idle tick or a freeform change leads to a refresh,
 * which copies the row into a scratch buffer under the locks and swaps it in only if it differs.
 * Painting reads just the front buffer, so it takes no lock and can repeat at any time.
 */
#include "source/editor/freeform/CFreeformWaveDisplay.h"

#include <algorithm>
#include <cstring>

#include "CORE/Lock.h"
#include "CORE/VectorOps.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CGraphicsPath.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/freeform/FreeformEngineWrites.h"
#include "source/editor/freeform/FreeformWavePath.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"

namespace Merra {

CFreeformWaveDisplay::CFreeformWaveDisplay(const CRect& size, CFrame* frame, CQuorvel* core)
    : CView(size, frame), core_(core), length_(std::max(0, static_cast<int32_t>(size.getWidth())))
{
    // The trailing parentheses zero the samples, so a paint before the first refresh has defined
    // data. The minimum of one element covers a view of zero width.
    buffer_.reset(new float[size_t(std::max(length_, 1))]());
    scratch_.reset(new float[size_t(std::max(length_, 1))]());
    processor_ = freeformProcessor(core_, 0);
    if (CSkinFile* skin = getSkinFile())
        colour_ = skin->getColor("editor.freeform.backgroundwave.color");
    setDirty(true);
}

CFreeformWaveDisplay::~CFreeformWaveDisplay() = default;

void CFreeformWaveDisplay::refresh(bool force)
{
    if (!processor_ || length_ < 1)
        return;
    // Read before the copy: a render that ends during it moves the count again.
    const uint32_t changes = processor_->getRowChangeCount();
    // A new processor clears shown_, so its first refresh runs even if its change count happens to
    // equal the old one's.
    if (!force && shown_ && changes == shownRowChanges_)
        return;
    shown_ = true;
    shownRowChanges_ = changes;
    {
        // The table worker renders and hands out the same row under the engine's locks.
        FreeformEngineLock locked(core_);
        // The engine lock is taken first and the processor's second; keep that order.
        Core::Threads::ScopedLock guard(&processor_->lock);
        // The wave size is held to 1..kWave, so the resampler gets at least one source sample and
        // at most kWave.
        const int32_t n = std::clamp(processor_->getWaveSize(), 1, CWaveTableProcessor::kWave);
        Core::vec_resample_linear(processor_->getRowWave(0), n, scratch_.get(), length_);
    }
    // The comparison is bitwise. After the swap, scratch_ holds the outdated picture, which the
    // next reload overwrites.
    if (std::memcmp(scratch_.get(), buffer_.get(), sizeof(float) * size_t(length_)) != 0) {
        std::swap(scratch_, buffer_);
        setDirty(true);
    }
}

CMessageResult CFreeformWaveDisplay::notify(CBaseObject* sender, const char* message)
{
    if (message) {
        if (std::strcmp(message, Notify::BeginSetPreset) == 0) {
            busy_ = true;
        } else if (std::strcmp(message, Notify::EndSetPreset) == 0) {
            // Nothing is reloaded here; the next idle tick sees the moved change count.
            busy_ = false;
        } else if (std::strcmp(message, kFreeformChangedMessage) == 0) {
            // Forced, so this reload skips the change count, the visibility test and the preset
            // flag.
            if (sender != this)
                refresh(true);
        } else if (std::strcmp(message, Notify::kOnEditorIdle) == 0) {
            if (!busy_ && isVisibleInHierarchy())
                refresh(false);
        }
    }
    return CView::notify(sender, message);
}

void CFreeformWaveDisplay::draw(CDrawContext* context)
{
    const double l = viewSize_.left, t = viewSize_.top, r = viewSize_.right, b = viewSize_.bottom;
    const auto n = static_cast<int32_t>(r - l);
    if (n > 0 && length_ > 0) {
        const double h = (b - t) * 0.5;
        // Cutting to a whole pixel and adding a half puts the centre line mid-pixel: top 10 and
        // bottom 110 give h = 50 and c = 60.5.
        const double c = static_cast<int32_t>(h + t) + 0.5;
        context->setLineWidth(1);
        context->setFrameColor(colour_);
        context->setFillColor(colour_);
        CGraphicsPath path(context, true);
        path.setLineWidth(1);
        path.setColor(colour_);
        addFreeformWavePath(path, buffer_.get(), length_, l, r - l, c, h);
        path.drawPath(2, false, false);
    }
    setDirty(false);
}

}  // namespace Merra
