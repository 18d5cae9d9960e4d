/*
 * Paints a response curve with a live marker and lets the user edit, copy and paste it. Each draw
 * samples the slot's source, has the envelope locate that value on the curve, refreshes the
 * handles if the envelope has changed, and then paints in layers from the background up to the
 * marker. Copy writes the envelope into one store for the whole process, guarded by its own mutex.
 * Paste is posted to run later and takes a private copy of that store before it asks for the
 * processing lock and then the frame lock; this order has to be kept.
 */
#include "source/editor/modmatrix/CStaticEnvelopeDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "CORE/CDataStore.h"
#include "CORE/Lock.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_DrawingHelpers.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CGraphicsPath.h"
#include "lib/Merra_CSkinFile.h"
#include "libFX/CNPointEnvelope.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/modmatrix/CModMatrixShapeEditor.h"
#include "source/engine/CQuorvel.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/CModMatrixShapeEnv.h"
#include "source/presets/NPointEnvelopeBlock.h"

namespace Merra {

namespace {

constexpr const char* kMiniChainKey = "fx.insertfx.minichain.display";
constexpr int32_t kShapeUndoKind = 10;

// The last copied shape, for every editor of every instance in the process.
struct ShapeClipboard {
    // Guards the store: every function here that touches the store holds it while doing so.
    std::mutex mutex;
    Core::CDataStore store;
};

ShapeClipboard& shapeClipboard()
{
    // Built on first use; C++ makes this initialisation happen once even if two threads arrive
    // together.
    static ShapeClipboard clipboard;
    return clipboard;
}

CColor withAlpha(CColor colour, uint8_t alpha)
{
    colour.alpha = alpha;
    return colour;
}

}  // namespace

bool CStaticEnvelopeDisplay::clipboardHoldsShape()
{
    ShapeClipboard& clipboard = shapeClipboard();
    std::lock_guard<std::mutex> guard(clipboard.mutex);
    // The answer can be out of date as soon as the guard is released, which is why pasteShape
    // counts the entries again under its own guard.
    return clipboard.store.entry_count() > 0;
}

void CStaticEnvelopeDisplay::clearClipboard()
{
    ShapeClipboard& clipboard = shapeClipboard();
    std::lock_guard<std::mutex> guard(clipboard.mutex);
    clipboard.store.clear();
}

CStaticEnvelopeDisplay::CStaticEnvelopeDisplay(CModMatrixShapeEditor* editor, CQuorvel* core_)
    : CNPointEnvelopeDisplay(CRect(0, 0, 100, 100), nullptr, nullptr, nullptr, false),
      shapeEditor(editor),
      core(core_)
{
    CSkinFile* skin = getSkinFile();
    undoContext = core;
    undoKind = kShapeUndoKind;
    absoluteTimeReadout = true;
    frameColour = skin->getColor(kMiniChainKey, ".frame_color");
    const CSkinFile::font_item_t grid = skin->getFont(kMiniChainKey, ".grid_font");
    gridFontColour = grid.color;
    gridFontSize = grid.size;
    gridFontStyle = grid.face;
    lineWidth = float(skin->getInt(kMiniChainKey, ".line_width"));
    // Line and handles share one skin colour.
    lineColour = handleColour = skin->getColor(kMiniChainKey, ".line_color");
    labelFont = &kFontOswald;
    readoutFontSize = 11.0f;
    handleCurveFactor = 1.0f;
    // The fill is drawn here, up to the marker; the base's would cover the whole width.
    fillCurve = false;
    levelDisplayMode = -1;
    // The display listens to itself, so pointAdded and pointRemoved below are called for its own
    // edits. resetEnvelope checks for this case before it calls a listener.
    setChangeListener(this);
    Merra_NPointEnvelopeDisplay::setTimeZoom(1.0f);
}

bool CStaticEnvelopeDisplay::isTypeOf(const char* className) const
{
    // A null name is answered with false here and does not reach the base.
    return className &&
           (std::strcmp(className, "CStaticEnvelopeDisplay") == 0 || CNPointEnvelopeDisplay::isTypeOf(className));
}

void CStaticEnvelopeDisplay::setTimeZoom(float /*zoom*/)
{
    Merra_NPointEnvelopeDisplay::setTimeZoom(1.0f);
}

float CStaticEnvelopeDisplay::readInputValue() const
{
    // A missing editor, engine, slot or source gives 0, which puts the marker at the start of the
    // curve.
    if (!shapeEditor || !core)
        return 0.0f;
    CModHandler* matrix = core->getModHandler();
    const mod_slot_t* slot = matrix ? matrix->getSlot(shapeEditor->getSlotIndex()) : nullptr;
    const mod_source_t* source = slot ? slot->source : nullptr;
    if (!source || !source->values)
        return 0.0f;
    // A source without a voice index is read at element 0, and so is one whose index is negative,
    // as when no voice is selected.
    const int32_t voice = source->voiceIndex ? std::max(*source->voiceIndex, 0) : 0;
    // Read without a lock: the value is only shown.
    const float value = std::fabs(source->values[voice]);
    // The marker shows the magnitude: a source at -0.4 appears at 0.4, and one at 1.3 is held at
    // 1. NaN and infinity become 0, so they cannot reach the coordinates.
    return std::isfinite(value) ? std::min(value, 1.0f) : 0.0f;
}

void CStaticEnvelopeDisplay::getPlayMarker(int32_t /*marker*/, int32_t& index, float& fraction)
{
    index = playIndex;
    fraction = playFraction;
}

void CStaticEnvelopeDisplay::draw(CDrawContext* context)
{
    // Painting does not wait for the lock. If it is held elsewhere, this frame is skipped and the
    // view stays dirty for another try. Once taken, the lock is released by hand near the end, so
    // a new early return in between would leave it held.
    if (!Core::Threads::try_lock(displayLock)) {
        setDirty(true);
        return;
    }
    inputValue = readInputValue();
    // The cast also fails for a null envelope; the play position then stays as it was.
    if (auto* shape = dynamic_cast<CModMatrixShapeEnv*>(envelope)) {
        double position = 0.0;
        int32_t segment = 0;
        shape->locateInput(double(inputValue), &position, &segment);
        setPlayPosition(segment, float(position));
    }
    if (envelope && envelope->consumeChanged(true))
        syncFromEnvelope();
    drawBackground(context, area);

    // The area under the curve, filled up to the marker.
    buildSegments(area, 0.0f);
    // The marker starts at the bottom left corner. A negative x afterwards counts as no position
    // and is moved to the left edge, so nothing inside the area is filled.
    CPoint marker(area.left, area.bottom);
    playMarkerPoint(marker, playIndex, playFraction);
    if (marker.x < 0.0)
        marker.x = area.left;
    // The minimum keeps the new clip within the present one: with a clip from 0 to 100 and the
    // marker at 60, the fill is limited to 0 to 60.
    const CRect kept = context->getClipRectLocal();
    CRect clip(kept.left, kept.top, std::min(kept.right, marker.x), kept.bottom);
    // The test for empty segments also protects the call of segments.back() below.
    if (clip.right > clip.left && !segments.empty()) {
        context->setClipRect(clip);
        const CColor colour = getSkinFile()->kDialModulationColor;
        CGraphicsPath path(context, true);
        // The outline begins and ends 2 pixels outside the area, which keeps its upright sides off
        // the visible edges.
        path.moveTo(float(area.left - 2.0), float(area.bottom));
        path.lineTo(float(area.left), float(area.bottom));
        for (const EnvelopeSegment& segment : segments)
            drawSegment(context, segment.end, segment.start, segment.curve, false);
        path.lineTo(float(area.right + 2.0), float(segments.back().end.y));
        path.lineTo(float(area.right + 2.0), float(area.bottom));
        context->fillRectLinearGradient(CRect(area.left, area.top, area.left, area.bottom), withAlpha(colour, 110),
                                        withAlpha(colour, 50), 1.0);
        path.drawPath(kDrawFilled, true, false);
        path.beginPath();
        // The curve and handles are drawn over the full width, so the clip has to be restored
        // before them.
        context->setClipRect(kept);
    }

    drawCurve(context, area);
    drawHandles(context, area);
    drawPlayMarkers(context, area);
    Core::Threads::unlock(displayLock);
    setDirty(false);
}

void CStaticEnvelopeDisplay::drawGrid(CDrawContext* context, const CRect& rect)
{
    static constexpr const char* kLabels[] = {"0", "0.25", "0.5", "0.75", "1"};
    const double width = rect.getWidth();
    for (int32_t i = 0; i <= 4; ++i) {
        // Rounding down and adding a half centres the line on a pixel: with left = 10 and width =
        // 101, the line for 0.25 falls at 35.25 and is drawn at 35.5.
        const double x = std::floor(rect.left + double(i) * 0.25 * width) + 0.5;
        context->setLineWidth(0.5);
        context->setFrameColor(frameColour);
        // The 8 pixels left free at each end hold the labels drawn below.
        context->drawLine(x, rect.top + 8.0, x, rect.bottom - 8.0);
        context->setFont(&kFontOswald, double(gridFontSize), gridFontStyle);
        context->setFontColor(gridFontColour);
        const CRect top(x - 10.0, rect.top, x + 10.0, rect.top + 8.0);
        context->drawString(kLabels[i], top, true, kCenterText);
        const CRect bottom(x - 10.0, rect.bottom - 8.0, x + 10.0, rect.bottom);
        context->drawString(kLabels[i], bottom, true, kCenterText);
    }
}

void CStaticEnvelopeDisplay::drawLevelGrid(CDrawContext* context, const CRect& rect)
{
    context->setFont(&kFontOswald, double(gridFontSize), gridFontStyle);
    context->setFontColor(gridFontColour);
    context->setLineWidth(0.5);
    context->setFrameColor(frameColour);
    const double height = rect.getHeight();
    char label[16];
    for (double level : {0.0, 0.75, 0.5, 0.25}) {
        // Distance from the top, as y grows downwards: at a height of 100, level 0.75 lies at 25
        // and level 0 at 100. The strict comparison below therefore gives level 0 a label but no
        // line.
        const double d = (1.0 - level) * height;
        if (d > 0.0 && d < height) {
            const double y = std::floor(rect.top + d) + 0.5;
            context->drawLine(std::floor(rect.left + 5.0) + 0.5, y, std::floor(rect.right - 1.0) + 0.5, y);
        }
        std::snprintf(label, sizeof label, "%i%%", int32_t(level * 100.0));
        // The label stands on its line, 8 pixels high. In a low view it could stick out at the
        // top: at a height of 20, level 0.75 has d = 5 and the box starts 3 pixels too high, so it
        // is shifted down by those 3.
        CRect box(rect.left + 3.0, rect.top + d - 8.0, rect.left + 43.0, rect.top + d);
        if (box.top < rect.top)
            box.offset(CPoint(0.0, rect.top - box.top));
        context->drawString(label, box, true, kLeftText);
    }
}

int32_t CStaticEnvelopeDisplay::writeHoverReadout(EnvelopePointView* handle)
{
    char input[libFX::CNPointEnvelope::kFormatTextCapacity] = {};
    char output[libFX::CNPointEnvelope::kFormatTextCapacity] = {};
    if (hoverKind == 1 && handle->point) {
        envelope->formatCurve(handle->point, output);
        std::snprintf(readoutText, sizeof readoutText, "Curve: %s", output);
        return 3;
    } else if (handle->point) {
        // The absolute input position of the point: the segment's start plus its own time.
        envelope->formatTime(handle->point, float(handle->startTime), input);
        envelope->formatPointLevel(handle->point, output);
        std::snprintf(readoutText, sizeof readoutText, "remap: %s %s", input, output);
    } else if (handle->flags & EnvelopePointView::kStartLevelFlag) {
        // Reached only when the handle has no point. The null asks for the level at the very start
        // of the curve, whose input is fixed at 0%. A handle that fits none of the branches leaves
        // the text unchanged.
        envelope->formatPointLevel(nullptr, output);
        std::snprintf(readoutText, sizeof readoutText, "remap:  0%% -> %s", output);
    }
    return 0;
}

void CStaticEnvelopeDisplay::onHandleLaidOut(EnvelopePointView* handle) { keepHandleInArea(handle); }

void CStaticEnvelopeDisplay::prepareContextMenu(const CPoint& where, CCustomOptionMenu* menu)
{
    // Copy and Paste have to stay the first two entries, since copyShape looks for Paste at index
    // 1.
    if (CMenuItem* item = menu->addEntry("Copy"))
        item->setTag(kCopyTag);
    if (CMenuItem* item = menu->addEntry("Paste", -1, clipboardHoldsShape() ? 0 : CMenuItem::kDisabled))
        item->setTag(kPasteTag);
    menu->addSeparator();
    CNPointEnvelopeDisplay::prepareContextMenu(where, menu);
}

void CStaticEnvelopeDisplay::onMenuResult(CMenuItem* item)
{
    // No item gives tag 0, which matches neither entry here and goes on to the base.
    const int32_t tag = item ? item->getTag() : 0;
    if (tag == kCopyTag) {
        copyShape();
        return;
    }
    if (tag == kPasteTag) {
        // Into the shape shown now: one shown later keeps its own.
        pastes_.post([this, shown = envelope] {
            if (envelope == shown)
                pasteShape();
        });
        return;
    }
    CNPointEnvelopeDisplay::onMenuResult(item);
}

void CStaticEnvelopeDisplay::copyShape()
{
    if (!envelope)
        return;
    ShapeClipboard& clipboard = shapeClipboard();
    std::lock_guard<std::mutex> guard(clipboard.mutex);
    // Emptied first, so that nothing from the previous shape remains beside the new one.
    clipboard.store.clear();
    clipboard.store.set_folder(nullptr);
    Core::Threads::ScopedLock envelopeGuard(envelope->lock);
    saveNPointEnvelope(envelope, &clipboard.store, false);
    // Paste was disabled if the menu was built while the clipboard was empty; now there is
    // something to paste. The tag check makes sure that entry 1 really is Paste.
    if (CMenuItem* paste = contextMenu->getEntry(1))
        if (paste->getTag() == kPasteTag)
            paste->setEnabled(true);
}

void CStaticEnvelopeDisplay::pasteShape()
{
    // Pasting needs an editable display, whereas copying works without that.
    if (!envelope || !core || !editable)
        return;
    // A copy of the clipboard, whose mutex a copy takes inside the frame lock: held while this
    // waits for the frame lock below, the two would be taken in opposite orders.
    Core::CDataStore pasted;
    {
        ShapeClipboard& clipboard = shapeClipboard();
        std::lock_guard<std::mutex> guard(clipboard.mutex);
        // The clipboard may have been cleared between the menu choice and this posted call.
        if (clipboard.store.entry_count() == 0)
            return;
        pasted.copy_from(clipboard.store);
    }
    // The engine may be reading the shape: the block renders before or after the paste.
    Core::Threads::ScopedLock processing(core->getProcessingLock());
    // Without a frame there is no frame lock to take, but the paste still goes ahead.
    CFrame* frame = getFrame();
    if (frame)
        frame->lock();
    // Save and load both start with the folder set to null, so the shape is read from where it was
    // written.
    pasted.set_folder(nullptr);
    // If loading fails, a matrix shape falls back to the straight line, so it is not left with
    // whatever the attempt produced.
    if (!loadNPointEnvelope(envelope, &pasted, false))
        if (auto* shape = dynamic_cast<CModMatrixShapeEnv*>(envelope))
            shape->resetToLinear();
    envelope->updateAllPoints();
    if (frame)
        frame->unlock();
    // The handles pointed at the replaced points: a move before the next draw must not reach them.
    syncFromEnvelope();
    setDirty(true);
}

void CStaticEnvelopeDisplay::resetEnvelope()
{
    if (!envelope || !editable)
        return;
    resetToRamp(0.0f, 1.0f);
    syncFromEnvelope();
    // This is for a foreign listener only; with the constructor's setting the listener is this
    // display and the call is skipped.
    if (changeListener && changeListener != this)
        changeListener->pointsChanged(this);
}

void CStaticEnvelopeDisplay::pointRemoved(Merra_NPointEnvelopeDisplay* /*editor*/)
{
    if (envelope)
        envelope->updateAllPoints();
}

void CStaticEnvelopeDisplay::pointAdded(Merra_NPointEnvelopeDisplay* /*editor*/)
{
    if (envelope)
        envelope->updateAllPoints();
}

}  // namespace Merra
