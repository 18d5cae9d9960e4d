// The chord side of the dispatcher: what the chord trackers recognise reaches the oscillators'
// chord records and the arpeggiators, and a released chord releases its chord voices.

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/voices/CVoicePool.h"
#include "source/engine/voices/voice_t.h"

namespace {

// A chord voice carries this value plus its oscillator's index in sourceTag, so 2003 marks
// oscillator 3. The note side defines the same value for the chord voices it restarts; both must
// stay equal or chordStopped won't find those voices.
constexpr int32_t kChordTag = 2000;
constexpr int32_t kFirstArpTracker = 8;
constexpr int32_t kDrumTracker = 16;

// Tracker numbers 8 to 15 stand for arpeggiators, so tracker 10 feeds arpeggiator 2.
bool isArpTracker(int32_t index) { return index >= kFirstArpTracker && index < kDrumTracker; }

}  // namespace

void CModuleDispatcher::chordChanged(int32_t index, const CChord* oldChord, const CChord* newChord, float,
                                     int32_t frameOffset)
{
    if (!newChord)
        return;
    // An unchanged chord id leaves the record and the arpeggiator untouched.
    if (oldChord && oldChord->getChordId() == newChord->getChordId())
        return;
    if (index >= 0 && index < kNumOscillators)
        oscillatorChords_[index].assign(*newChord);
    else if (isArpTracker(index))
        voiceModules_->arpUpdateTransport(index - kFirstArpTracker, newChord, frameOffset);
}

void CModuleDispatcher::chordStarted(int32_t index, const CChord* chord, float, int32_t frameOffset)
{
    if (chord && isArpTracker(index))
        voiceModules_->arpUpdateTransport(index - kFirstArpTracker, chord, frameOffset);
}

void CModuleDispatcher::chordStopped(int32_t index, const CChord* chord, int32_t frameOffset)
{
    if (isArpTracker(index)) {
        voiceModules_->arpAllNotesOff(index - kFirstArpTracker, chord, frameOffset);
        return;
    }
    if (index < 0 || index >= kNumOscillators)
        return;
    // Releasing may reorder the pool's lists: work on a copy.
    voice_t* chordVoices[kNumVoices] = {};
    int32_t n = 0;
    const VoiceList& active = pool_->getActiveList();
    for (uint64_t i = 0; i < active.count && n < kNumVoices; ++i) {
        voice_t* voice = active.items[i];
        // A null chord releases the oscillator's chord voices whatever their id. Voices already
        // released are left out so that they aren't released twice.
        if (voice->sourceTag == kChordTag + index && !voice->released &&
            (!chord || voice->chordId == chord->getChordId()))
            chordVoices[n++] = voice;
    }
    for (int32_t i = 0; i < n; ++i) {
        voice_t* voice = chordVoices[i];
        // The pedal can hold chord voices as it holds played keys; setSustain then releases them
        // when it comes up.
        releaseOrSustain(voice, sustainHoldsNotes_ && sustainDown_ && !voice->drumVoice, frameOffset);
    }
    oscillatorChords_[index] = CChord();
}
