/*
 * Writes an oscillator's granular envelope with the current tempo to a file, and reads it back
 * into a running oscillator. Reading decodes the file first, then under the core's processing lock
 * notes where the active voices are, replaces the envelope, fits its times to the tempo and puts
 * the voices back.
 */
#include "source/presets/GranularEnvelopePreset.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "CORE/CDataStore.h"
#include "CORE/Lock.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/oscillator/CGranularEnvelope.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/presets/NPointEnvelopeBlock.h"

namespace {

constexpr const char kFolder[] = "granularenvelopepreset";
constexpr const char kTempoKey[] = "stored_tempo";
constexpr float kDefaultTempo = 120.0f;

}  // namespace

bool writeGranularEnvelopePreset(COscillator* oscillator, const char* path)
{
    if (!oscillator || !oscillator->granularEnvelope || !path)
        return false;
    Core::CDataStore store(0);
    // The reader sets the same two options before it loads, so a change here must be made there
    // too.
    store.set_compress(true);
    store.set_scramble(true);
    store.set_folder("%s", kFolder);
    saveNPointEnvelope(&oscillator->granularEnvelope->envelope, &store, true);
    const float tempo = oscillator->getTempo();
    store.set_data(kTempoKey, &tempo, sizeof tempo);
    return store.save_to_file(path);
}

void readGranularEnvelopePreset(COscillator* oscillator, const char* path)
{
    if (!oscillator || !oscillator->granularEnvelope)
        return;
    Core::CDataStore store(0);
    store.set_compress(true);
    store.set_scramble(true);
    if (path)
        store.load_from_file(path);
    store.set_folder("%s", kFolder);

    CQuorvel* core = oscillator->getPluginCore();
    // Taken after the file has been read, so processing does not wait for the disk, and held until
    // the voices are seated again.
    Core::Threads::ScopedLock guard(core ? core->getProcessingLock() : nullptr);
    libFX::CNPointEnvelope& envelope = oscillator->granularEnvelope->envelope;

    struct Seat {
        libFX::NPointVoiceState* state;
        int32_t position;
    };
    Seat seats[CBasicModule::kMaxActiveVoices];
    int32_t seated = 0;
    // The qualified calls use the base class's voice list even if COscillator overrides these
    // methods.
    const int32_t voices = oscillator->CBasicModule::getNumActiveVoices();
    for (int32_t k = 0; k < voices && seated < CBasicModule::kMaxActiveVoices; ++k) {
        // The position is noted before the envelope is replaced; voices without envelope state are
        // skipped.
        if (libFX::NPointVoiceState* state = envelope.getVoiceState(oscillator->CBasicModule::getActiveVoice(k)))
            seats[seated++] = {state, state->samplePosition};
    }

    loadNPointEnvelope(&envelope, &store, true);
    float stored = kDefaultTempo;
    void* bytes = nullptr;
    uint32_t size = 0;
    store.get_data(kTempoKey, &bytes, &size);
    // A missing entry or one of another size leaves the default of 120.
    if (bytes && size == sizeof stored)
        std::memcpy(&stored, bytes, sizeof stored);
    // A damaged tempo would scale every time to zero or infinity.
    if (!std::isfinite(stored) || stored <= 0.0f)
        stored = kDefaultTempo;
    if (oscillator->granularEnvelope->isTempoSynced()) {
        // A tempo of 128.7 counts as 128; one below 1 becomes 0 and skips the scaling.
        const float current = std::trunc(oscillator->getTempo());
        if (current > 0.0f)
            envelope.scaleTimes(current, stored);
    }

    for (int32_t k = 0; k < seated; ++k) {
        envelope.setVoiceReleaseCountdown(seats[k].state, 0);
        envelope.triggerVoice(seats[k].state, 0.0);
        // The seek follows the trigger so that the voice ends on its noted position. That position
        // is in samples and is not rescaled with the times.
        envelope.seekVoice(static_cast<double>(seats[k].position), seats[k].state);
    }
}
