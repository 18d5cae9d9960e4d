// COscillator: what drives the granular envelope beside the voices: the first-note and
// every-note hooks, the speed-mode switch and the recording of the grain position.

#include <algorithm>

#include "CORE/Lock.h"
#include "libFX/CValueRecorder.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"

namespace {

constexpr int32_t kParamGrainPosition = 139;
constexpr int32_t kParamGranularEnvSpeed = 151;

}  // namespace

// The argument is the frame offset of the note within the block, as the dispatcher's note-on
// hands it to the modulators' triggers.
void COscillator::onFirstNote(int32_t note)
{
    if (envSequencer->getTriggerMode() == CEnvelopeSequencer::kTriggerGlobalFirst)
        envSequencer->startVoice(note);
    if (granularEnvelope->getTriggerMode() == kModulationMode_FirstNote)
        granularEnvelope->triggerOnFirstNote(note);
}

void COscillator::onEveryNote(int32_t note)
{
    if (granularEnvelope->getTriggerMode() == kModulationMode_LastNote)
        granularEnvelope->triggerOnLastNote(note);
}

void COscillator::setEnvelopeSpeedMode(bool on)
{
    envelopeSpeedMode = on ? 1 : 0;
    if (on)
        applyParameter(kParamGranularEnvSpeed, nullptr, 0);
}

float COscillator::recordedGrainPosition() const
{
    const param_descriptor_t& row = OscillatorParameterTable[kParamGrainPosition];
    const float n = paramValues ? paramValues[kParamGrainPosition] : 0.0f;
    const float a = paramMods[kParamGrainPosition].valuesA[0];
    const float x = std::clamp(n + (a > 0.0f ? 1.0f - n : n) * a, 0.0f, 1.0f);
    return row.minValue + x * (row.maxValue - row.minValue);
}

void COscillator::setRecording(bool record, bool discard)
{
    // The envelope's points change under the voices that play them: the audio thread holds this
    // lock for its whole block.
    Core::Threads::ScopedLock guard(coreLock());
    const bool wasRecording = recording != 0;
    if (!wasRecording) {
        valueRecorder->clear();
        valueRecorder->setLengthFromEnvelope(recordedGrainPosition(), granularEnvelope->envelope);
    }
    recording = record ? 1 : 0;
    if (record || !wasRecording)
        return;
    if (!discard)
        takeRecordingIntoEnvelope();
    valueRecorder->clear();
}

void COscillator::takeRecordingIntoEnvelope()
{
    valueRecorder->toEnvelope(granularEnvelope->envelope);
    resetHostParameter(kParamGrainPosition, 0);
}

void COscillator::onValueRecorderDone(void* oscillator)
{
    auto* self = static_cast<COscillator*>(oscillator);
    if (!self)
        return;
    self->setRecording(false, false);
    self->postNotification(Notify::StopEnvelopeRecorder);
    if (self->dispatcher)
        self->dispatcher->resetVoicesAndNotes();
}
