/*
 * Creates the four matrix LFOs and passes note, voice and tempo events on to them. buildLFOs must
 * run first, since the other methods use the pointers in lfos_ without a null check. Note and
 * voice events reach active LFOs only, while the tempo reaches all four.
 */
#include "source/engine/CModuleDispatcher.h"

#include "source/engine/CQuorvel.h"
#include "source/modmatrix/CMMX_LFO.h"
#include "source/presets/CQuorvelPreset.h"

// The dispatcher's side of the four matrix LFOs: building them on the three custom shapes and
// the calls that notes, voices and the tempo make.

void CModuleDispatcher::buildLFOs()
{
    CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    for (int32_t k = 0; k < 4; ++k) {
        lfos_[k] = std::make_unique<CMMX_LFO>(k, presets ? presets->lfoParams[k] : nullptr);
        for (int32_t i = 0; i < CMMX_LFO::kNumCustomShapes; ++i)
            lfos_[k]->setCustomShape(i, customShapes_[i].getShapeTable());
        lfos_[k]->setHeldNotes(this);
        lfos_[k]->setTempo(tempo_);
    }
}

void CModuleDispatcher::startLFOs(bool drum, int32_t source, int32_t position, int32_t frameOffset)
{
    for (auto& lfo : lfos_)
        if (lfo->isActive() && lfo->isSourceEnabled(drum, source))
            lfo->triggerVoice(position, frameOffset);
}

void CModuleDispatcher::triggerLFOsOnNote(bool firstOfPhrase, int32_t frameOffset)
{
    for (auto& lfo : lfos_) {
        if (!lfo->isActive())
            continue;
        // The first note of a phrase fires both triggers, the first-note one before the last-note
        // one; later notes fire only the second.
        if (firstOfPhrase)
            lfo->triggerOnFirstNote(frameOffset);
        lfo->triggerOnLastNote(frameOffset);
    }
}

void CModuleDispatcher::finishLFOVoice(bool drum, int32_t source, int32_t position)
{
    // The test matches the one in startLFOs, so a voice is removed from the LFOs that would have
    // been triggered for it.
    for (auto& lfo : lfos_)
        if (lfo->isActive() && lfo->isSourceEnabled(drum, source))
            lfo->removeActiveVoice(position);
}

void CModuleDispatcher::setLFOsTempo(float bpm)
{
    for (auto& lfo : lfos_)
        lfo->setTempo(bpm);
}
