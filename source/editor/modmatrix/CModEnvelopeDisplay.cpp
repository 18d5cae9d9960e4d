/*
 * Shows the points of one modulation envelope over a level grid that moves with its offset.
 * Painting, the mouse handlers and later tempo changes go through holdThePoints, which tries the
 * preset holder's lock and refreshes stale handles, and call releasePoints once it has returned
 * true. While the lock is taken, a paint is asked for again, a press or move is dropped, a release
 * loses its undo capture, and a new tempo waits in hostTempoPending. Each paint that gets the lock
 * collects the voice positions anew, and drawLevelGrid recomputes the shown range from the
 * modulated offset.
 */
#include "source/editor/modmatrix/CModEnvelopeDisplay.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/widgets/IModControl.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CModEnvelope.h"
#include "source/modmatrix/SplitBalance.h"
#include "source/presets/CQuorvelPreset.h"

namespace Merra {

namespace {

// Null without a core or without a module at this index, so the display can exist with no
// envelope; handlesPointAtThePoints then reports nothing stale.
libFX::CNPointEnvelope* envelopeOf(CQuorvel* core, int32_t index)
{
    CModEnvelope* module = core ? core->getModEnvelope(index) : nullptr;
    return module ? &module->getEnvelope() : nullptr;
}

}  // namespace

CModEnvelopeDisplay::CModEnvelopeDisplay(const CRect& size, CFrame* frame, CQuorvel* core_, int32_t index_)
    : CNPointEnvelopeDisplay(size, frame, envelopeOf(core_, index_), nullptr, false),
      index(index_),
      core(core_)
{
    undoContext = core;
    undoKind = kUndoKind;
    undoIndex = index;
    handleCurveFactor = kHandleCurveFactor;
    levelDisplayMode = kNoSnapLevelMode;
    setRange(0.0f);
    if (core) {
        offsetParameter = core->getModuleParam(kParamKindModEnvelope, index, CModEnvelope::kOffset);
        syncParameter = core->getModuleParam(kParamKindModEnvelope, index, CModEnvelope::kSync);
        speedParameter = core->getModuleParam(kParamKindModEnvelope, index, CModEnvelope::kSpeed);
    }
    offsetModControl = new IModControl(offsetParameter);
    // Registration needs an editor. The flag records that it happened, so removed() unregisters
    // only what was registered here.
    if (getEditor()) {
        for (CQuorvelParam* parameter : {offsetParameter, syncParameter, speedParameter})
            if (parameter)
                registerForParameter(parameter);
        registered = true;
    }
    takeSnapMode();
    if (core)
        setTempo(core->getTempo());
    syncFromEnvelope();
}

// The destructor deletes offsetModControl, so sharing the other view's pointer would free it
// twice. registered and hostTempoPending keep their false defaults: the copy has registered for
// nothing, and its removed() unregisters nothing.
CModEnvelopeDisplay::CModEnvelopeDisplay(const CModEnvelopeDisplay& other)
    : CNPointEnvelopeDisplay(other),
      index(other.index),
      core(other.core),
      offsetParameter(other.offsetParameter),
      syncParameter(other.syncParameter),
      speedParameter(other.speedParameter),
      offsetModControl(new IModControl(other.offsetParameter)),
      displayedOffset(other.displayedOffset),
      rangeTop(other.rangeTop),
      rangeBottom(other.rangeBottom)
{
}

CModEnvelopeDisplay::~CModEnvelopeDisplay()
{
    delete offsetModControl;
}

bool CModEnvelopeDisplay::isTypeOf(const char* className) const
{
    return className &&
           (std::strcmp(className, "CModEnvelopeDisplay") == 0 || CNPointEnvelopeDisplay::isTypeOf(className));
}

void CModEnvelopeDisplay::setRange(float offset)
{
    splitBalance(offset, &rangeTop, &rangeBottom);
}

void CModEnvelopeDisplay::takeSnapMode() { takeSyncMode(syncParameter); }

CMessageResult CModEnvelopeDisplay::notify(CBaseObject* sender, const char* message)
{
    // A pending tempo is retried on whatever message comes next, and the base class still receives
    // that message. The core check belongs here because takeHostTempo uses core unchecked.
    if (core && (message == Notify::HostTempoChanged || hostTempoPending))
        takeHostTempo();
    return CNPointEnvelopeDisplay::notify(sender, message);
}

// A load frees and rebuilds the envelope's points on the host's thread, under the preset
// holder's lock, and the handles keep pointers to them until the load's end message reaches
// this view. So handles that no longer point at the points are read again from them, while no
// load runs, before a tempo, a paint or the mouse follows them; a tempo met during a load is taken
// with the next message. The holder's lock is only tried: a paint and the mouse run under the
// frame lock, which comes after it.
bool CModEnvelopeDisplay::handlesPointAtThePoints() const
{
    libFX::CNPointEnvelope* shown = getEnvelope();
    if (!shown)
        return true;
    // One walk of the list beside the handles: looking each point up by index walks it again.
    const libFX::NPointNode* node = shown->firstPoint;
    for (const EnvelopePointView& handle : handles) {
        if (handle.kind == EnvelopePointView::kPlaceholder || !handle.point)
            continue;
        // Only compared, never followed: a freed point's address is still a number.
        if (!node || handle.point != &node->point)
            return false;
        node = node->next;
    }
    // The list must end together with the handles. With three handles and four points the walk
    // stops at the fourth node, so the handles count as stale even though every compared address
    // matched.
    return node == nullptr;
}

bool CModEnvelopeDisplay::holdThePoints()
{
    CQuorvelPreset* holder = core ? core->getPresetHolder() : nullptr;
    // Nothing is locked on this path, so a caller that gets false must not call releasePoints.
    // Without a preset holder there is no lock to try, and releasePoints does nothing either.
    if (holder && !Core::Threads::try_lock(holder->lock))
        return false;
    if (!handlesPointAtThePoints())
        syncFromEnvelope();
    return true;
}

void CModEnvelopeDisplay::releasePoints()
{
    if (CQuorvelPreset* holder = core ? core->getPresetHolder() : nullptr)
        Core::Threads::unlock(holder->lock);
}

void CModEnvelopeDisplay::takeHostTempo()
{
    if (!holdThePoints()) {
        hostTempoPending = true;
        return;
    }
    // getTempo is read at this moment, so several tempo changes missed during a load collapse into
    // the latest one.
    hostTempoPending = false;
    setTempo(core->getTempo());
    releasePoints();
}

void CModEnvelopeDisplay::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    // The null test keeps a null argument from matching a missing sync parameter. Offset changes
    // need no case here, because drawLevelGrid reads the offset each time it runs.
    if (parameter && parameter == syncParameter) {
        takeSnapMode();
        setDirty(true);
    }
}

CMouseEventResult CModEnvelopeDisplay::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (!holdThePoints()) {
        // The step would read the points the load is freeing.
        CUndoHandler::discardEnvelopeCapture(pendingUndo);
        pendingUndo = nullptr;
        return CNPointEnvelopeDisplay::onMouseUp(where, buttons);
    }
    const CMouseEventResult result = CNPointEnvelopeDisplay::onMouseUp(where, buttons);
    releasePoints();
    return result;
}

void CModEnvelopeDisplay::onSizeChanged() { fitToParentWidth(); }

bool CModEnvelopeDisplay::removed(CView* parent)
{
    // Clearing the flag makes a second removal harmless: the parameters are unregistered once,
    // before the base class handles the removal.
    if (registered) {
        for (CQuorvelParam* parameter : {offsetParameter, syncParameter, speedParameter})
            if (parameter)
                unregisterForParameter(parameter);
        registered = false;
    }
    return CNPointEnvelopeDisplay::removed(parent);
}

void CModEnvelopeDisplay::addVoicePositions()
{
    CModEnvelope* module = core ? core->getModEnvelope(index) : nullptr;
    if (!module)
        return;
    // Shared modes render one slot for every voice: its position stands for all of them.
    const bool shared = module->isSelectionValid();
    addActiveVoicePositions(*module, -1.0f, [module, shared](int32_t voice, int32_t* point, float* phase) {
        module->getVoicePosition(shared ? module->getSharedSlot() : voice, point, phase);
        return !shared;
    });
}

void CModEnvelopeDisplay::draw(CDrawContext* context)
{
    if (!holdThePoints()) {
        // The skipped paint has to be requested again, or the view could stay as it was after the
        // load ends.
        setDirty(true);
        return;
    }
    // Positions from the last paint go first; otherwise markers would pile up and ended voices
    // would stay visible.
    clearPlayPositions();
    addVoicePositions();
    CNPointEnvelopeDisplay::draw(context);
    releasePoints();
}

CMouseEventResult CModEnvelopeDisplay::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!holdThePoints())
        return kMouseEventNotHandled;
    const CMouseEventResult result = CNPointEnvelopeDisplay::onMouseDown(where, buttons);
    releasePoints();
    return result;
}

CMouseEventResult CModEnvelopeDisplay::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!holdThePoints())
        return kMouseEventHandled;
    const CMouseEventResult result = CNPointEnvelopeDisplay::onMouseMoved(where, buttons);
    releasePoints();
    return result;
}

void CModEnvelopeDisplay::drawLevelGrid(CDrawContext* context, const CRect& rect)
{
    float offset = 0.0f;
    if (offsetParameter) {
        double normalized = offsetParameter->getNormalized();
        if (offsetModControl) {
            // The modulated value has to be calculated before it is fetched. It is normalized,
            // like the plain parameter value it replaces, so both take the same conversion to an
            // offset below.
            offsetModControl->calcModulatedValue(0);
            normalized = double(offsetModControl->getModulatedValue());
        }
        offset = float(offsetParameter->fromNormalized(normalized));
    }
    displayedOffset = offset;
    readoutBias = offset;
    setRange(offset);
    // Marking the view dirty from inside its own drawing asks for a further paint, so the scale
    // can follow an offset that modulation keeps moving.
    setDirty(true);

    CSkinFile* skin = getSkinFile();
    context->setLineWidth(0.5);
    context->setFrameColor(skin->kDisplayColor3);
    context->setFont(&standardFont, 9.0, 0);
    context->setFontColor(skin->kDisplayTextColorDARK);
    const double span = double(rangeTop - rangeBottom);
    // Written as a negated comparison so that a NaN span also leaves here, as zero and negative
    // ones do, before the division below.
    if (!(span > 0.0))
        return;
    char label[16];
    for (int32_t p = -80; p <= 80; p += 20) {
        // Maps a level to a height, with rangeBottom at the lower edge. For a range of -1 to 1 and
        // a rect from 0 to 201, p = 80 lies 0.9 of the way up: 201 - 180.9 = 20.1, floored to 20,
        // and the line is drawn at 20.5. The half keeps a thin line centred on a pixel row.
        const double y =
            std::floor(rect.bottom - (rect.bottom - rect.top) * ((double(p) / 100.0 - double(rangeBottom)) / span)) +
            0.5;
        // Levels outside the shifted range fall beyond the rect and are skipped, so a strong
        // offset shows fewer of the nine labels.
        if (!(y > rect.top && y < rect.bottom))
            continue;
        context->setLineWidth(p == 0 ? 1.0 : 0.5);
        context->drawLine(rect.left + 15.0, y, rect.right - 1.0, y);
        std::snprintf(label, sizeof label, "%d", int(p));
        CRect box(rect.left + 1.0, y - 5.0, rect.left + 15.0, y + 5.0);
        // A label near the top or bottom edge is pushed back into the view, so it may sit slightly
        // off its line.
        box.moveInside(getViewSize());
        context->drawString(label, box, true, kRightText);
    }
}

}  // namespace Merra
