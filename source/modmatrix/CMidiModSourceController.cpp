#include "source/modmatrix/CMidiModSourceController.h"

#include <algorithm>

CMidiModSourceController::CMidiModSourceController(uint64_t* subBlockCounter, CQuorvel* core)
    : subBlockCounter_(subBlockCounter), core_(core)
{
    std::fill(std::begin(voiceNotes_), std::end(voiceNotes_), uint8_t(255));
}

void CMidiModSourceController::reset()
{
    std::fill(std::begin(controllers_), std::end(controllers_), 0.0f);
    std::fill(std::begin(voiceVelocities_), std::end(voiceVelocities_), 0.0f);
    std::fill(std::begin(voiceNotes_), std::end(voiceNotes_), uint8_t(255));
    pitchBend_ = 0.0f;
    pressure_ = 0.0f;
    changed_ = false;
    calls_.record("reset");
}

void CMidiModSourceController::processMidiEvent(const Ostra::MidiRecord& record)
{
    switch (record.kind) {
    case Ostra::MidiRecord::kController: {
        const int32_t controller = record.valueB.controllerNumber;
        calls_.record("processMidiEvent", record.kind, controller);
        if (controller < 0 || controller > 127)
            return;
        const float value = record.valueA.valueFloat;
        if (controllers_[controller] != value && (controller == 1 || controller == wheelController_))
            changed_ = true;
        controllers_[controller] = value;
        return;
    }
    case Ostra::MidiRecord::kPitchBend:
        pitchBend_ = record.valueA.valueFloat;
        break;
    case Ostra::MidiRecord::kPressure:
        pressure_ = record.valueB.pressure;
        break;
    default:
        break;
    }
    calls_.record("processMidiEvent", record.kind, record.note);
}

bool CMidiModSourceController::takeChangedFlag()
{
    const bool changed = changed_;
    changed_ = false;
    return changed;
}

float CMidiModSourceController::getControllerValue(int32_t controller) const
{
    return controller >= 0 && controller < 128 ? controllers_[controller] : 0.0f;
}

void CMidiModSourceController::setVoiceNote(int32_t voice, uint8_t note)
{
    if (voice >= 0 && voice < kNumVoices)
        voiceNotes_[voice] = note;
}

void CMidiModSourceController::setVoiceVelocity(int32_t voice, float velocity)
{
    if (voice >= 0 && voice < kNumVoices)
        voiceVelocities_[voice] = velocity;
}

void CMidiModSourceController::rollVoiceRandoms(int32_t voice) { calls_.record("rollVoiceRandoms", voice); }

uint8_t CMidiModSourceController::getVoiceNote(int32_t voice) const
{
    return voice >= 0 && voice < kNumVoices ? voiceNotes_[voice] : uint8_t(255);
}

float CMidiModSourceController::getVoiceVelocity(int32_t voice) const
{
    return voice >= 0 && voice < kNumVoices ? voiceVelocities_[voice] : 0.0f;
}
