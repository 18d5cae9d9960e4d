/*
 * Connects the generic point editor to one pitch module's envelope. The constructor looks up the
 * parameters and the flip's modulation target, then sets grid and tempo before it loads the
 * handles. Each draw collects the voice markers and the current flip anew and leaves the painting
 * to the base class. Edits that replace levels or points hold the envelope's lock while they
 * change it and refresh the handles after releasing it.
 */
#include "source/editor/panels/CPitchEnvelopeDisplay.h"

#include <algorithm>
#include <cstring>

#include "lib/Merra_CFrame.h"
#include "libFX/CNPointEnvelope.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"

namespace Merra {

namespace {

// Runs in the constructor's initialiser list, before any member is set, and therefore takes core
// and index as arguments. Null means there is no envelope to edit.
libFX::CNPointEnvelope* pitchEnvelopeOf(CQuorvel* core, int32_t index)
{
    CPitchModule* module = core ? core->getPitchModule(index) : nullptr;
    return module ? &module->getEnvelope() : nullptr;
}

}  // namespace

CPitchEnvelopeDisplay::CPitchEnvelopeDisplay(const CRect& size, CFrame* frame, CQuorvel* core_, int32_t index_)
    : CNPointEnvelopeDisplay(size, frame, pitchEnvelopeOf(core_, index_), nullptr, false),
      index(index_),
      core(core_)
{
    undoContext = core;
    undoKind = kUndoKind;
    undoIndex = index;
    levelDisplayMode = kBipolar;
    if (core) {
        flipParameter = core->getModuleParam(kParamKindPitch, index, CPitchModule::kFlip);
        syncParameter = core->getModuleParam(kParamKindPitch, index, CPitchModule::kEnvSync);
        speedParameter = core->getModuleParam(kParamKindPitch, index, CPitchModule::kEnvSpeed);
        if (CModHandler* matrix = core->getModHandler())
            flipTarget = matrix->findTarget(kParamKindPitch, index, CPitchModule::kFlip);
    }
    // Registration needs an editor. The flag records that it took place, so that removed undoes it
    // only then.
    if (getEditor()) {
        for (CQuorvelParam* parameter : {syncParameter, speedParameter})
            if (parameter)
                registerForParameter(parameter);
        registered = true;
    }
    // Sync mode and tempo are set before the envelope is loaded, so the first handles are built
    // with the grid already in place.
    takeSyncMode(syncParameter);
    if (core)
        setTempo(core->getTempo());
    syncFromEnvelope();
}

bool CPitchEnvelopeDisplay::isTypeOf(const char* className) const
{
    return className &&
           (std::strcmp(className, "CPitchEnvelopeDisplay") == 0 || CNPointEnvelopeDisplay::isTypeOf(className));
}

CMessageResult CPitchEnvelopeDisplay::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::HostTempoChanged && core)
        setTempo(core->getTempo());
    return CNPointEnvelopeDisplay::notify(sender, message);
}

void CPitchEnvelopeDisplay::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (parameter && parameter == syncParameter) {
        takeSyncMode(syncParameter);
        setDirty(true);
    }
}

void CPitchEnvelopeDisplay::onSizeChanged() { fitToParentWidth(); }

bool CPitchEnvelopeDisplay::removed(CView* parent)
{
    // Clearing the flag keeps a second removal from unregistering the same parameters again.
    if (registered) {
        for (CQuorvelParam* parameter : {syncParameter, speedParameter})
            if (parameter)
                unregisterForParameter(parameter);
        registered = false;
    }
    return CNPointEnvelopeDisplay::removed(parent);
}

void CPitchEnvelopeDisplay::addVoicePositions()
{
    CPitchModule* module = core ? core->getPitchModule(index) : nullptr;
    if (!module)
        return;
    // The lambda asks the module for each voice's envelope point and phase, and accepts every
    // voice it is called for.
    addActiveVoicePositions(*module, 0.0f, [module](int32_t voice, int32_t* point, float* phase) {
        module->getEnvelopeStage(voice, point, phase);
        return true;
    });
}

float CPitchEnvelopeDisplay::currentFlip() const
{
    float flip = flipParameter ? float(flipParameter->getNormalized()) : 0.0f;
    if (flipTarget && flipTarget->values) {
        int32_t voice = 0;
        // A per-voice target is read at the newest voice, clamped so that a result of -1 reads
        // entry 0. Other targets use entry 0 alone.
        if (flipTarget->perVoice && flipTarget->owner)
            voice = std::clamp(flipTarget->owner->getNewestVoice(), 0, CPitchModule::kNumVoices - 1);
        // Read while the engine may write them: a torn value lasts one frame.
        const float scaled = flipTarget->values[voice];
        const float additive = flipTarget->offsets ? flipTarget->offsets[voice] : 0.0f;
        // A positive amount moves the flip towards 1, a negative one towards 0, in proportion to
        // the distance left. From 0.25, an amount of 0.5 gives 0.625 and -0.5 gives 0.125; an
        // offset of 0.1 then makes the first 0.725.
        flip = scaled > 0.0f ? flip + (1.0f - flip) * scaled : flip + scaled * flip;
        flip = std::clamp(flip + additive, 0.0f, 1.0f);
    }
    return flip;
}

void CPitchEnvelopeDisplay::draw(CDrawContext* context)
{
    clearPlayPositions();
    addVoicePositions();
    setFlipAmount(currentFlip());
    CNPointEnvelopeDisplay::draw(context);
}

void CPitchEnvelopeDisplay::onPointMiddleClick(EnvelopePointView* handle)
{
    if (!handle || !envelope)
        return;
    {
        Core::Threads::ScopedLock guard(envelope->lock);
        const float centre = envelope->normalizedToLevel(0.5f);
        // The handle keeps a normalised level, where 0.5 is the middle; the point and the start
        // level take the same position converted to the envelope's own units.
        handle->level = 0.5f;
        if (handle->point)
            handle->point->level = centre;
        if (handle == handleAt(0) || (handle->flags & EnvelopePointView::kStartLevelFlag))
            envelope->startLevel = centre;
        envelope->updateAllPoints();
    }
    notifyEnvelopeChanged();
    rebuildHandles(1);
}

void CPitchEnvelopeDisplay::resetEnvelope()
{
    if (!envelope)
        return;
    beginUndo();
    {
        Core::Threads::ScopedLock guard(envelope->lock);
        const float centre = envelope->normalizedToLevel(0.5f);
        envelope->startLevel = centre;
        envelope->updateAllPoints();
        envelope->clearPoints();
        libFX::NPoint point;
        point.flag = 0;
        // The single point lies at 250 ms, or at the envelope's longest time if that is shorter: a
        // maximum of 100 gives 100.
        point.timeMs = std::min(double(envelope->maxTime), 250.0);
        point.level = centre;
        point.curve = 0.0f;
        envelope->insertPoint(-1, point);
        envelope->updateAllPoints();
    }
    // The undo step opened before the lock closes only after its release, when the new envelope is
    // complete.
    endEdit();
    syncFromEnvelope();
    tellPointsChanged();
}

}  // namespace Merra
