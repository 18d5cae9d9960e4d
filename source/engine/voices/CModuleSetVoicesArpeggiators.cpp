// The module set's answers for the pattern arpeggiators.

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/voices/CModuleSetVoices.h"

// Forwards each call to the pattern arpeggiator the dispatcher returns for the index, looked up
// afresh every time, so no pointer is kept here between calls. Where the lookup gives null,
// queries return the neutral answers of IVoiceModules and commands do nothing.
bool CModuleSetVoices::arpEnabled(int32_t arp)
{
    const CPatternArpeggiator* a = dispatcher_->getPatternArpeggiator(arp);
    return a && a->isEnabled();
}

int32_t CModuleSetVoices::arpStartNote(int32_t arp)
{
    const CPatternArpeggiator* a = dispatcher_->getPatternArpeggiator(arp);
    return a ? a->getStartNote() : 0;
}

int32_t CModuleSetVoices::arpEndNote(int32_t arp)
{
    const CPatternArpeggiator* a = dispatcher_->getPatternArpeggiator(arp);
    // With arpStartNote's 0 this spans keys 0 to 127 when there is no arpeggiator, so the range
    // alone does not show that one exists; arpEnabled is false then.
    return a ? a->getEndNote() : 127;
}

int32_t CModuleSetVoices::arpOctaveOffset(int32_t arp)
{
    const CPatternArpeggiator* a = dispatcher_->getPatternArpeggiator(arp);
    return a ? a->getPatternOctave() : 0;
}

void CModuleSetVoices::arpNoteOn(int32_t arp, int32_t key, float velocity, int32_t frameOffset)
{
    if (CPatternArpeggiator* a = dispatcher_->getPatternArpeggiator(arp))
        a->noteOn(key, velocity, frameOffset);
}

void CModuleSetVoices::arpNoteOff(int32_t arp, int32_t key, int32_t frameOffset)
{
    if (CPatternArpeggiator* a = dispatcher_->getPatternArpeggiator(arp))
        a->noteOff(key, frameOffset);
}

int32_t CModuleSetVoices::arpHeldNotes(int32_t arp)
{
    const CPatternArpeggiator* a = dispatcher_->getPatternArpeggiator(arp);
    // 0 stands both for no held notes and for no arpeggiator.
    return a ? a->getNumHeldNotes() : 0;
}

void CModuleSetVoices::arpResetPlayback(int32_t arp)
{
    if (CPatternArpeggiator* a = dispatcher_->getPatternArpeggiator(arp))
        a->resetPlayback();
}

void CModuleSetVoices::arpUpdateTransport(int32_t arp, const CChord* chord, int32_t /*frameOffset*/)
{
    if (CPatternArpeggiator* a = dispatcher_->getPatternArpeggiator(arp))
        a->setChord(chord);
}

void CModuleSetVoices::arpAllNotesOff(int32_t arp, const CChord* /*chord*/, int32_t /*frameOffset*/)
{
    // Neither chord nor frame offset reaches the arpeggiator, unlike arpNoteOff, which passes its
    // key and offset on.
    if (CPatternArpeggiator* a = dispatcher_->getPatternArpeggiator(arp))
        a->allNotesOff();
}
